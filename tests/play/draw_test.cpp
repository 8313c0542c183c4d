#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "console/memory_console.hpp"
#include "console/terminal.hpp"
#include "play/game.hpp"

namespace maze {
namespace {

const std::string block = "\u2588\u2588";
const std::string green = "\x1b[32;40m";
const std::string red = "\x1b[31;40m";

// Runs body against a terminal console whose output goes into a pipe and
// returns the bytes written.
template <typename Body>
std::string terminal_bytes(Body body) {
    std::array<int, 2> fds{};
    EXPECT_EQ(::pipe(fds.data()), 0);
    {
        Terminal terminal(fds[0], fds[1]);
        TerminalConsole console(terminal);
        body(console);
    }
    ::close(fds[1]);
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = ::read(fds[0], chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    return bytes;
}

TEST(Drawing, ExactBytesOfASmallBoard) {
    // An unknown code ('x') writes nothing; markers take two columns.
    const std::array<std::string_view, 3> rows{"S+*x", "**0+", "+*+F"};
    const std::string bytes = terminal_bytes([&](TerminalConsole& console) {
        draw_rows(console, rows);
        console.write("after");
    });
    const std::string expected = "\x1b[?2026h\x1b[H\x1b[2J" +                    //
                                 green + "S " + block + red + block + "\n" +     //
                                 block + block + green + "0 " + block + "\n" +   //
                                 block + red + block + green + block + "F \n" +  //
                                 "\x1b[?2026l" + "after" + "\x1b[0m";
    EXPECT_EQ(bytes, expected);
}

TEST(Drawing, EveryRowOfTheBoardFillsOneHundredColumns) {
    MemoryConsole console;
    SeededRandom random([] { return 1765800000; });
    Game game(console, random);
    game.maze.generate(random);
    game.maze.arr[0][1] = PLAYER;
    game.output();

    // Colour marks take no room; a block takes two columns.
    const std::string screen = std::regex_replace(std::regex_replace(console.screen(), std::regex("<green>|<red>"), ""),
                                                  std::regex(block), "##");
    std::istringstream lines(screen);
    int rows = 0;
    for (std::string row; std::getline(lines, row); ++rows) {
        EXPECT_EQ(row.size(), 100U) << "row " << rows;
    }
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(console.color(), Color::green) << "text after a drawing is green";
}

TEST(Drawing, WindowSetUpSavesTheTitleAndThePopRestoresIt) {
    const std::string bytes = terminal_bytes([](TerminalConsole& console) {
        console.clear();
        console.set_up_window();
        console.write("x");
        console.set_color(Color::green);
    });
    EXPECT_EQ(bytes, "\x1b[H\x1b[2J\x1b[33;40m\x1b[2J\x1b[22;0t\x1b]0;Maze Game\x07x" + green + "\x1b[0m\x1b[23;0t");
}

}  // namespace
}  // namespace maze
