#include <unistd.h>

#include "console/terminal.hpp"
#include "maze/random.hpp"
#include "play/game.hpp"

int main() {
    maze::Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
    maze::TerminalConsole console(terminal);
    maze::SeededRandom random;
    maze::Game game(console, random);
    return game.run();
}
