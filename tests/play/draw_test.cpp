#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>

#include "console/memory_console.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "support/fake_tty.hpp"

namespace maze {
namespace {

const std::string block = "\u2588\u2588";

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

}  // namespace
}  // namespace maze
