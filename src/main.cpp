#include <cstdio>
#include <memory>
#include <stdexcept>

#include "console/terminal_console.hpp"
#include "maze/random.hpp"
#include "play/game.hpp"
#include "record/password.hpp"

#ifdef _WIN32
#include "console/tty_windows.hpp"
#else
#include <unistd.h>

#include "console/tty_posix.hpp"
#endif

namespace {

// The process's terminal, taken for the game.
std::unique_ptr<maze::Tty> open_terminal() {
#ifdef _WIN32
    return std::make_unique<maze::WindowsTty>();
#else
    return std::make_unique<maze::PosixTty>(STDIN_FILENO, STDOUT_FILENO);
#endif
}

}  // namespace

int main() {
    if (!maze::init_password_hashing()) {
        std::fputs("maze: the password hashing library cannot be used\n", stderr);
        return 1;
    }
    std::unique_ptr<maze::Tty> tty;
    try {
        tty = open_terminal();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "maze: %s\n", error.what());
        return 1;
    }
    maze::TerminalConsole console(*tty);
    maze::SeededRandom random;
    maze::Game game(console, random);
    return game.run();
}
