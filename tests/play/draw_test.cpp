#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>

#include "console/look.hpp"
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

// The same small board in every look and layout, as the window shows it:
// characters, and foreground and background colours ('.' the terminal's own,
// else the palette index: 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6
// cyan, 7 white, 0 black; '#' bright yellow, index 11).
TEST(Drawing, EachLookAndLayoutAsTheWindowShowsIt) {
    const std::array<std::string_view, 3> rows{"S+*", "*0+", "+*F"};
    const std::string half = "\u2580";
    const std::string full = "\u2588";
    const std::string legend =
        full + " wall  " + full + " path  " + full + " start  " + full + " finish  " + full + " you";
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        std::vector<ShownRow> expected;  // the first rows, as far as each expected row reaches
    };
    const Look compact{Palette::classic, true, true};
    const std::vector<Case> cases{
        {"safe: blue walls, bright yellow paths and markers",
         {Palette::safe, true, false},
         {100, 30},
         {{"S " + block + block, "####44", "000000"}, {block + "0 " + block, "44####", "000000"}}},
        {"mono: solid walls, blank paths, no colour",
         {Palette::mono, true, false},
         {100, 30},
         {{"S   " + block, "......", "......"}, {block + "0   ", "......", "......"}}},
        {"ASCII in the classic colours",
         {Palette::classic, false, false},
         {100, 30},
         {{"S ####", "222211", "000000"}, {"##0 ##", "112222", "000000"}}},
        {"ASCII without colour", {Palette::mono, false, false}, {100, 30}, {{"S   ##", "......", "......"}}},
        {"compact: two board rows to a text row, and a legend",
         compact,
         {60, 20},
         {{half + half + half, "621", "172"},
          {half + half + half, "215", "000"},
          {legend,
           "1" + std::string(7, '2') + "2" + std::string(7, '2') + "6" + std::string(8, '2') + "5" +
               std::string(9, '2') + "7" + std::string(4, '2'),
           std::string(40, '0')}}},
        {"compact and safe",
         {Palette::safe, true, true},
         {60, 20},
         {{half + half + half, "6#4", "47#"}, {half + half + half, "#45", "000"}}},
        {"a window that holds the whole board draws it whole, compact or not",
         compact,
         {100, 30},
         {{"S " + block + block, "222211", "000000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        draw_rows(console, rows);
        console.flush();
        const testing::TermSnapshot screen = tty.screen().snapshot();
        for (std::size_t row = 0; row < c.expected.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(shown_row(screen, static_cast<int>(row), static_cast<int>(c.expected[row].fg.size())),
                      c.expected[row]);
        }
    }
}

// Which windows take the whole board, which the compact one, and which
// neither (the game then asks for a larger window).
TEST(Drawing, TheWindowsSizeChoosesTheLayout) {
    struct Case {
        Look look;
        WindowSize window;
        bool fits;
        bool compact;
    };
    const Look classic{Palette::classic, true, true};
    const std::vector<Case> cases{
        {classic, {100, 27}, true, false},
        {classic, {100, 26}, false, false},
        {classic, {99, 40}, true, true},
        {classic, {50, 14}, true, true},
        {classic, {49, 40}, false, false},
        {classic, {80, 13}, false, false},
        {{Palette::safe, true, true}, {60, 20}, true, true},
        {{Palette::mono, true, true}, {60, 20}, false, false},
        {{Palette::classic, false, true}, {60, 20}, false, false},
        {{Palette::classic, true, false}, {60, 20}, false, false},
    };
    MemoryConsole generator;
    SeededRandom random([] { return 1765800000; });
    Game game(generator, random);
    game.maze.generate(random);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.columns << "x" << c.window.rows << " palette "
                                          << static_cast<int>(c.look.palette) << " utf8 " << c.look.utf8);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        EXPECT_EQ(console.board_fits(c.window), c.fits);
        Game shown(console, random);
        shown.maze = game.maze;
        shown.output();
        const testing::TermSnapshot screen = tty.screen().snapshot();
        EXPECT_EQ(screen.at(0, 0).ch == U'\u2580', c.compact);
    }
}

// A resize between the layouts draws the board again in the other one, with
// what was written after it.
TEST(Drawing, AResizeSwitchesTheLayoutKeepingWhatFollowedTheBoard) {
    const std::array<std::string_view, 3> rows{"S+*", "*0+", "+*F"};
    testing::FakeTty tty({100, 30});
    TerminalConsole console(tty, {Palette::classic, true, true});
    draw_rows(console, rows);
    console.write_line("Do you want to continue? (N/Y)");
    console.flush();
    const auto row_text = [&tty](int row) { return shown_row(tty.screen().snapshot(), row, 30).text; };
    EXPECT_EQ(row_text(3), "Do you want to continue? (N/Y)");

    tty.resize({60, 20});
    console.flush();
    EXPECT_TRUE(row_text(0).starts_with("\u2580\u2580\u2580")) << "not compact";
    EXPECT_EQ(row_text(3), "Do you want to continue? (N/Y)") << "what followed the board is lost";

    tty.resize({100, 30});
    console.flush();
    EXPECT_TRUE(row_text(0).starts_with("S " + block + block)) << "not whole again";
    EXPECT_EQ(row_text(3), "Do you want to continue? (N/Y)");
}

}  // namespace
}  // namespace maze
