#include <cstdio>

#include <unistd.h>

#include "console/terminal_console.hpp"
#include "console/tty_posix.hpp"
#include "maze/random.hpp"
#include "play/game.hpp"
#include "record/password.hpp"

int main() {
    if (!maze::init_password_hashing()) {
        std::fputs("maze: the password hashing library cannot be used\n", stderr);
        return 1;
    }
    maze::PosixTty tty(STDIN_FILENO, STDOUT_FILENO);
    maze::TerminalConsole console(tty);
    maze::SeededRandom random;
    maze::Game game(console, random);
    return game.run();
}
