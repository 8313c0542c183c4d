#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "console/memory_console.hpp"
#include "console/terminal_console.hpp"
#include "console/tty_posix.hpp"
#include "play/game.hpp"
#include "support/fake_tty.hpp"

namespace maze {
namespace {

const std::string block = "\u2588\u2588";

// Runs body against a terminal console over a pipe and returns the bytes
// written, the terminal's own restoring at the end included.
template <typename Body>
std::string terminal_bytes(Body body) {
    std::array<int, 2> fds{};
    EXPECT_EQ(::pipe(fds.data()), 0);
    {
        PosixTty tty(fds[0], fds[1]);
        TerminalConsole console(tty);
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

// A row of the window as text and as the palette index of each cell's
// foreground and background ('.' for the terminal's own).
struct ShownRow {
    std::string text;
    std::string fg;
    std::string bg;
    bool operator==(const ShownRow&) const = default;
};

void PrintTo(const ShownRow& row, std::ostream* out) {
    *out << "\n  text |" << row.text << "|\n  fg   |" << row.fg << "|\n  bg   |" << row.bg << "|";
}

ShownRow shown_row(const testing::TermSnapshot& screen, int row, int columns) {
    ShownRow out;
    for (int column = 0; column < columns; ++column) {
        const testing::TermCell& cell = screen.at(row, column);
        testing::append_cell_text(out.text, cell.ch);
        out.fg += testing::color_code(cell.fg);
        out.bg += testing::color_code(cell.bg);
    }
    return out;
}

TEST(Drawing, ASmallBoardAsTheWindowShowsIt) {
    // An unknown code ('x') writes nothing; markers take two columns.
    const std::array<std::string_view, 3> rows{"S+*x", "**0+", "+*+F"};
    testing::FakeTty tty({12, 5});
    TerminalConsole console(tty);
    draw_rows(console, rows);
    console.write("after");
    console.flush();

    const testing::TermSnapshot screen = tty.screen().snapshot();
    const std::vector<ShownRow> expected{
        {"S " + block + block + "      ", "222211......", "000000......"},
        {block + block + "0 " + block + "    ", "11112222....", "00000000...."},
        {block + block + block + "F     ", "22112222....", "00000000...."},
        {"after       ", "22222.......", "00000......."},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown_row(screen, row, 12), expected[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(screen.cursor_row, 3);
    EXPECT_EQ(screen.cursor_column, 5) << "text goes on where the drawing left the cursor";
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

TEST(Drawing, WindowSetUpSavesTheTitleOnceItIsPaintedAndThePopComesLast) {
    const std::string bytes = terminal_bytes([](TerminalConsole& console) {
        console.clear();
        console.set_up_window();
        console.write("x");
        console.set_color(Color::green);
    });
    const std::string push_and_title = "\x1b[22;0t\x1b]0;Maze Game\x07";
    const auto painted = bytes.find("\x1b[33;40m\x1b[H\x1b[2J");
    const auto titled = bytes.find(push_and_title);
    ASSERT_NE(painted, std::string::npos) << ::testing::PrintToString(bytes);
    ASSERT_NE(titled, std::string::npos) << ::testing::PrintToString(bytes);
    EXPECT_LT(painted, titled) << "the window is painted yellow before the title is saved";
    EXPECT_EQ(bytes.find("x", titled + push_and_title.size()), titled + push_and_title.size());
    EXPECT_TRUE(bytes.ends_with("\x1b[0m\x1b[23;0t")) << "colours, then the title, put back last";
}

}  // namespace
}  // namespace maze
