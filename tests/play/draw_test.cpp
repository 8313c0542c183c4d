#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "console/ansi.hpp"
#include "console/board/board_view.hpp"
#include "console/look.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "play/options.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/vterm_screen.hpp"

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
    // The start black on bright white, the player green on black, the
    // finish bright white on blue.
    const std::vector<ShownRow> expected{
        {"S " + block + block + "      ", "002211......", "ff0000......"},
        {block + block + "0 " + block + "    ", "11112222....", "00000000...."},
        {block + block + block + "F     ", "221122ff....", "00000044...."},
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
// cyan, 7 white, 0 black; b bright yellow, e bright cyan, f bright white).
TEST(Drawing, EachLookAndLayoutAsTheWindowShowsIt) {
    const std::array<std::string_view, 3> rows{"S+*", "*0+", "+*F"};
    const std::string half = "\u2580";
    const std::string full = "\u2588";
    const std::string legend =
        full + " wall  " + full + " path  " + half + " start  " + half + " finish  " + half + " you";
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        std::vector<ShownRow> expected;  // the first rows, as far as each expected row reaches
    };
    const Look compact{Palette::classic, true, true};
    const std::vector<Case> cases{
        {"safe: blue walls, bright yellow paths; the start black on bright cyan, the player bright yellow on black",
         {Palette::safe, true, false},
         {100, 30},
         {{"S " + block + block, "00bb44", "ee0000"}, {block + "0 " + block, "44bbbb", "000000"}}},
        {"mono: solid walls, blank paths, no colour",
         {Palette::mono, true, false},
         {100, 30},
         {{"S   " + block, "......", "......"}, {block + "0   ", "......", "......"}}},
        {"ASCII in the classic colours",
         {Palette::classic, false, false},
         {100, 30},
         {{"S ####", "002211", "ff0000"}, {"##0 ##", "112222", "000000"}}},
        {"ASCII without colour", {Palette::mono, false, false}, {100, 30}, {{"S   ##", "......", "......"}}},
        {"compact: two board rows to a text row, and a legend whose markers stand on the path",
         compact,
         {60, 20},
         {{half + half + half, "f21", "102"},
          {half + half + half, "214", "000"},
          {legend,
           "1" + std::string(7, '2') + "2" + std::string(7, '2') + "f" + std::string(8, '2') + "4" +
               std::string(9, '2') + "0" + std::string(4, '2'),
           std::string(16, '0') + "2" + std::string(8, '0') + "2" + std::string(9, '0') + "2" + std::string(4, '0')}}},
        {"compact and safe",
         {Palette::safe, true, true},
         {60, 20},
         {{half + half + half, "eb4", "40b"}, {half + half + half, "b41", "000"}}},
        {"a window that holds the whole board draws it whole, compact or not",
         compact,
         {100, 30},
         {{"S " + block + block, "002211", "ff0000"}}},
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

// What a window shows after the game's start-up, as far as the layout goes:
// the whole board from the top left; the compact one from the top left with
// its legend under it; the compact one a row higher, its top row scrolled
// off; or neither (rows wrapped or scrolled off).
enum class Shown { whole, compact, compact_a_row_high, cut };

void PrintTo(Shown shown, std::ostream* out) {
    constexpr std::array<const char*, 4> names{"whole", "compact", "compact a row high", "cut"};
    *out << names[static_cast<std::size_t>(shown)];
}

// The start is at the board's top left and the finish at its bottom right;
// in the compact board they are the upper halves of its first and last rows
// in their colours, the legend following.
Shown shown_layout(const testing::TermSnapshot& screen, const Look& look) {
    const auto cell = [&screen](int row, int column) -> std::optional<testing::TermCell> {
        if (row >= screen.size.rows || column >= screen.size.columns) {
            return std::nullopt;
        }
        return screen.at(row, column);
    };
    const auto is = [&cell](int row, int column, char32_t ch, std::optional<Shade> fg = std::nullopt) {
        const auto at = cell(row, column);
        return at && at->ch == ch && (!fg || at->fg == testing::term_color(*fg));
    };
    const Shade start = BoardView(look).compact_shade(START);
    const Shade finish = BoardView(look).compact_shade(FINISH);
    const int last = (MAZE_SIZE2 - 1) / 2;  // the compact board's last row
    if (is(0, 0, U'S') && is(MAZE_SIZE2 - 1, 2 * MAZE_SIZE - 2, U'F')) {
        return Shown::whole;
    }
    if (is(0, 0, U'\u2580', start) && is(last, MAZE_SIZE - 1, U'\u2580', finish) && is(last + 1, 0, U'\u2588')) {
        return Shown::compact;
    }
    if (is(last - 1, MAZE_SIZE - 1, U'\u2580', finish) && is(last, 0, U'\u2588')) {
        return Shown::compact_a_row_high;
    }
    return Shown::cut;
}

// Which windows take the whole board, which the compact one, and which
// neither: the game then asks for a larger window first, and draws the
// whole board anyway once a key is pressed. Each side of each threshold is
// tried at, one under and one over it, through the game's own check and
// start-up.
TEST(Drawing, TheWindowsSizeChoosesTheLayout) {
    struct Case {
        Look look;
        WindowSize window;
        bool note;  // the game asks for a larger window
        Shown shown;
    };
    const Look classic{Palette::classic, true, true};
    const Look safe{Palette::safe, true, true};
    const Look mono{Palette::mono, true, true};
    const Look ascii{Palette::classic, false, true};
    const Look never_compact{Palette::classic, true, false};
    std::vector<Case> cases;
    for (const Look& look : {classic, safe}) {
        const std::vector<Case> with_compact{
            {look, {101, 30}, false, Shown::whole},
            {look, {100, 30}, false, Shown::whole},
            {look, {99, 30}, false, Shown::compact},
            {look, {99, 40}, false, Shown::compact},
            {look, {100, 28}, false, Shown::whole},
            {look, {100, 27}, false, Shown::whole},
            // Questionable: the whole board and the cursor's line after it
            // fit, and are drawn whole, yet the game first asks for 27 rows.
            {look, {100, 26}, true, Shown::whole},
            {look, {100, 25}, false, Shown::compact},
            {look, {51, 20}, false, Shown::compact},
            {look, {50, 20}, false, Shown::compact},
            {look, {49, 20}, true, Shown::cut},
            {look, {49, 40}, true, Shown::cut},
            {look, {60, 15}, false, Shown::compact},
            // Questionable: 14 rows hold the compact board and its legend,
            // but the line end after the legend scrolls its top row off.
            {look, {60, 14}, false, Shown::compact_a_row_high},
            {look, {50, 14}, false, Shown::compact_a_row_high},
            {look, {60, 13}, true, Shown::cut},
            {look, {80, 13}, true, Shown::cut},
        };
        cases.insert(cases.end(), with_compact.begin(), with_compact.end());
    }
    for (const Look& look : {mono, ascii, never_compact}) {
        const std::vector<Case> whole_only{
            {look, {101, 30}, false, Shown::whole},
            {look, {100, 30}, false, Shown::whole},
            {look, {99, 30}, true, Shown::cut},
            {look, {100, 28}, false, Shown::whole},
            {look, {100, 27}, false, Shown::whole},
            // Questionable, as above.
            {look, {100, 26}, true, Shown::whole},
            {look, {100, 25}, true, Shown::cut},
            {look, {60, 20}, true, Shown::cut},
        };
        cases.insert(cases.end(), whole_only.begin(), whole_only.end());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.window.columns << "x" << c.window.rows << " palette " << static_cast<int>(c.look.palette)
                     << " utf8 " << c.look.utf8 << " compact allowed " << c.look.compact_in_small_windows);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        EXPECT_EQ(console.board_fits(c.window), !c.note);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        game.check_window();  // with no key to come, the note waits for nothing
        EXPECT_EQ(tty.log().find("Please enlarge") != std::string::npos, c.note);
        game.start_up();
        EXPECT_EQ(shown_layout(tty.screen().snapshot(), c.look), c.shown);
    }
}

// The window as each look sets it up in the game's start-up: the rules and
// what the shell left erased, and the title set. Classic and safe paint the
// whole window yellow on black; mono, and NO_COLOR, which means mono, keep
// the terminal's own colours. What the board then leaves uncovered keeps
// the window's colours.
TEST(Drawing, EachLookSetsUpTheWindow) {
    struct Case {
        const char* name;
        Look look;
        char fg;  // as color_code gives it: '.' the terminal's own, else the palette index
        char bg;
    };
    const auto no_color = [](bool utf8) { return Look{chosen_palette(Options{}, "1"), utf8, true}; };
    const std::vector<Case> cases{
        {"classic", {Palette::classic, true, true}, '3', '0'},
        {"classic in ASCII", {Palette::classic, false, true}, '3', '0'},
        {"safe", {Palette::safe, true, true}, '3', '0'},
        {"safe in ASCII", {Palette::safe, false, true}, '3', '0'},
        {"mono", {Palette::mono, true, true}, '.', '.'},
        {"mono in ASCII", {Palette::mono, false, true}, '.', '.'},
        {"NO_COLOR", no_color(true), '.', '.'},
        {"NO_COLOR in ASCII", no_color(false), '.', '.'},
    };
    const WindowSize window{120, 30};
    const std::string_view shell = "\x1b[1;35m$ maze\x1b[0m\n";
    const std::string title = std::string(ansi::set_title_start) + "Maze Game" + std::string(ansi::set_title_end);
    // Cells that are not blanks in the window's colours, as the first of them.
    const auto stray = [](const testing::TermSnapshot& screen, const Case& c, int from_row, int from_column) {
        for (int row = 0; row < screen.size.rows; ++row) {
            for (int column = 0; column < screen.size.columns; ++column) {
                const testing::TermCell& cell = screen.at(row, column);
                if ((row >= from_row || column >= from_column) &&
                    (cell.ch != U' ' || testing::color_code(cell.fg) != c.fg || testing::color_code(cell.bg) != c.bg)) {
                    return "row " + std::to_string(row) + " column " + std::to_string(column) + ": " +
                           testing::describe(cell);
                }
            }
        }
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty(window);
        tty.screen().feed(shell);
        TerminalConsole console(tty, c.look);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        game.start_up();

        // The window as the set-up left it: what was sent up to the title.
        const std::string& log = tty.log();
        const std::size_t titled = log.find(ansi::push_title);
        ASSERT_NE(titled, std::string::npos) << "the title was never set";
        EXPECT_EQ(log.compare(titled + ansi::push_title.size(), title.size(), title), 0) << "the title is set";
        testing::VtermScreen set_up(window);
        set_up.feed(shell);
        set_up.feed(log.substr(0, titled));
        EXPECT_EQ(stray(set_up.snapshot(), c, 0, 0), "") << "the window as set up";

        EXPECT_EQ(stray(tty.screen().snapshot(), c, MAZE_SIZE2, 2 * MAZE_SIZE), "") << "around the board";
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
