#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/board/board_view.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "play/options.hpp"
#include "screen/look.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/vterm_screen.hpp"
#include "terminal/ansi.hpp"
#include "text/utf8.hpp"

namespace maze {
namespace {

const std::string block = "\u2588\u2588";

using testing::shown_row;
using testing::ShownRow;

TEST(Drawing, ASmallBoardAsTheWindowShowsIt) {
    // An unknown code ('x') writes nothing; markers take two columns.
    // The window takes the whole board, as the game's board would.
    const std::array<std::string_view, 3> rows{"S+*x", "**0+", "+*+F"};
    testing::FakeTty tty({100, 25});
    TerminalConsole console(tty);
    draw_rows(console, rows);
    console.write("after");
    console.flush();

    const testing::TermSnapshot screen = tty.screen().snapshot();
    // The markers green on black; each block on its own colour; what
    // follows the board green on black.
    const std::vector<ShownRow> expected{
        {"S " + block + block + "      ", "222211......", "002211......"},
        {block + block + "0 " + block + "    ", "11112222....", "11110022...."},
        {block + block + block + "F     ", "22112222....", "22112200...."},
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

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A row as spans of text, each in one foreground and background ('.' the
// terminal's own, else the palette index: 0 black, 1 red, 2 green, 4 blue;
// b bright yellow, e bright cyan, f bright white).
struct Span {
    std::string text;
    char fg;
    char bg;
};
ShownRow spans(std::initializer_list<Span> parts) {
    ShownRow row;
    for (const Span& part : parts) {
        row.text += part.text;
        // A column for each character, its UTF-8 continuation bytes aside.
        const auto columns = static_cast<std::size_t>(
            std::count_if(part.text.begin(), part.text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
        row.fg += std::string(columns, part.fg);
        row.bg += std::string(columns, part.bg);
    }
    return row;
}

// The same small board, a cell walked among its cells, in every look and
// layout as the window shows it, every cell's character, foreground and
// background, then the legend under the compact board. In colour every
// cell stands on the colour it shows, so that no seam of black shows
// between rows whatever the font: a wall, a path or the trail a block (in
// ASCII blanks) on its own colour; in the compact board a lower half block
// in the lower cell's colour on the upper cell's, so that a pixel row the
// glyph leaves at the cell's top shows the upper cell (a swapped half or
// swapped colours fail here). In mono the board has a solid edge, its walls
// are reversed blanks and its other cells shapes in the terminal's own
// colours. The legend lists the trail while it shows; its player stands
// between two cells of path. ASCII with colours has no compact board.
TEST(Drawing, EveryCellOfEachLookAndLayout) {
    const std::array<std::string_view, 3> rows{"S+*.", "*0+.", "+*F*"};
    const std::string half = "\u2584";
    const std::string full = "\u2588";
    const std::string blank = "  ";
    const std::string lower6 = repeated(half, 6);
    const std::string lower10 = repeated(half, 10);
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        std::vector<ShownRow> expected;  // from the top, the legend last for the compact board
        bool compact = false;            // laid out compactly, whatever the window
    };
    const std::vector<Case> cases{
        {"classic, whole: the markers green on black",
         {Palette::classic, true, true},
         {120, 30},
         {spans({{"S ", '2', '0'}, {block, '2', '2'}, {block, '1', '1'}, {block, 'b', 'b'}}),
          spans({{block, '1', '1'}, {"0 ", '2', '0'}, {block, '2', '2'}, {block, 'b', 'b'}}),
          spans({{block, '2', '2'}, {block, '1', '1'}, {"F ", '2', '0'}, {block, '1', '1'}})}},
        {"safe, whole: the start and the finish on their own colours",
         {Palette::safe, true, true},
         {120, 30},
         {spans({{"S ", '0', 'e'}, {block, 'b', 'b'}, {block, '4', '4'}, {block, '2', '2'}}),
          spans({{block, '4', '4'}, {"0 ", 'b', '0'}, {block, 'b', 'b'}, {block, '2', '2'}}),
          spans({{block, 'b', 'b'}, {block, '4', '4'}, {"F ", 'f', '1'}, {block, '4', '4'}})}},
        {"classic in ASCII, whole: blanks on the cells' colours",
         {Palette::classic, false, true},
         {120, 30},
         {spans({{"S ", '2', '0'}, {blank, '2', '2'}, {blank, '1', '1'}, {blank, 'b', 'b'}}),
          spans({{blank, '1', '1'}, {"0 ", '2', '0'}, {blank, '2', '2'}, {blank, 'b', 'b'}})}},
        {"safe in ASCII, whole",
         {Palette::safe, false, true},
         {120, 30},
         {spans({{"S ", '0', 'e'}, {blank, 'b', 'b'}, {blank, '4', '4'}, {blank, '2', '2'}})}},
        {"mono, whole: a solid edge, walls reversed blanks, blank paths, dots walked",
         {Palette::mono, true, true},
         {120, 30},
         {spans({{lower10, '.', '.'}}),
          spans({{" ", 'r', 'r'}, {"S   ", '.', '.'}, {blank, 'r', 'r'}, {"\u00B7\u00B7", '.', '.'}, {" ", 'r', 'r'}}),
          spans({{" ", 'r', 'r'}, {blank, 'r', 'r'}, {"0   \u00B7\u00B7", '.', '.'}, {" ", 'r', 'r'}}),
          spans({{" ", 'r', 'r'},
                 {blank, '.', '.'},
                 {blank, 'r', 'r'},
                 {"F ", '.', '.'},
                 {blank, 'r', 'r'},
                 {" ", 'r', 'r'}}),
          spans({{lower10, 'r', 'r'}})}},
        {"mono in ASCII, whole: an edge in lines, walls reversed blanks",
         {Palette::mono, false, true},
         {120, 30},
         {spans({{"+--------+", '.', '.'}}), spans({{"|S   ", '.', '.'}, {blank, 'r', 'r'}, {"..|", '.', '.'}})}},
        {"classic, compact: the lower cell in front, the upper behind",
         {Palette::classic, true, true},
         {60, 20},
         {spans({{half, '1', 'f'}, {half, '0', '2'}, {half, '2', '1'}, {half, 'b', 'b'}}),
          spans({{half, '0', '2'}, {half, '0', '1'}, {half, '0', '4'}, {half, '0', '1'}}),
          spans({{full, '1', '1'},
                 {" wall  ", '2', '0'},
                 {full, '2', '2'},
                 {" path  ", '2', '0'},
                 {half, '2', 'f'},
                 {" start  ", '2', '0'},
                 {half, '2', '4'},
                 {" finish ", '2', '0'},
                 {full, '2', '2'},
                 {half, '2', '0'},
                 {full, '2', '2'},
                 {" you  ", '2', '0'},
                 {full, 'b', 'b'},
                 {" trail", '2', '0'}})},
         true},
        {"safe, compact",
         {Palette::safe, true, true},
         {60, 20},
         {spans({{half, '4', 'e'}, {half, '0', 'b'}, {half, 'b', '4'}, {half, '2', '2'}}),
          spans({{half, '0', 'b'}, {half, '0', '4'}, {half, '0', '1'}, {half, '0', '4'}}),
          spans({{full, '4', '4'},
                 {" wall  ", 'b', '0'},
                 {full, 'b', 'b'},
                 {" path  ", 'b', '0'},
                 {half, 'b', 'e'},
                 {" start  ", 'b', '0'},
                 {half, 'b', '1'},
                 {" finish ", 'b', '0'},
                 {full, 'b', 'b'},
                 {half, 'b', '0'},
                 {full, 'b', 'b'},
                 {" you  ", 'b', '0'},
                 {full, '2', '2'},
                 {" trail", 'b', '0'}})},
         true},
        {"mono, compact: a solid edge, walls by shape, the upper cell's reversed",
         {Palette::mono, true, true},
         {60, 20},
         {spans({{lower6, '.', '.'}}),
          spans({{" ", 'r', 'r'}, {"S0", '.', '.'}, {half, 'r', 'r'}, {"\u00B7", '.', '.'}, {" ", 'r', 'r'}}),
          spans(
              {{" ", 'r', 'r'}, {" ", '.', '.'}, {half, 'r', 'r'}, {"F", '.', '.'}, {half, 'r', 'r'}, {" ", 'r', 'r'}}),
          spans({{lower6, 'r', 'r'}}),
          spans({{" ", 'r', 'r'},
                 {" ", '.', '.'},
                 {half, 'r', 'r'},
                 {" " + half + " wall  S start  F finish  0 you  \u00B7 trail", '.', '.'}})},
         true},
        {"mono in ASCII, compact: drawn in lines, the last row's cells whole",
         {Palette::mono, false, true},
         {60, 20},
         {spans({{"+----+", '.', '.'}}), spans({{"|S0'.|", '.', '.'}}), spans({{"| |F||", '.', '.'}}),
          spans({{"+----+", '.', '.'}}), spans({{"| ' _ wall  S start  F finish  0 you  . trail", '.', '.'}})},
         true},
        {"classic in ASCII in the compact cases' window: whole, having no compact board",
         {Palette::classic, false, true},
         {60, 20},
         {spans({{"S ", '2', '0'}, {blank, '2', '2'}, {blank, '1', '1'}, {blank, 'b', 'b'}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A board of a few cells shows whole in any window that holds its
        // legend: the compact cases lay it out compactly all the same.
        const testing::TermSnapshot screen = c.compact
                                                 ? testing::board_as_shown(c.look, c.window, rows, Layout::compact)
                                                 : testing::board_as_shown(c.look, c.window, rows);
        for (std::size_t row = 0; row < c.expected.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(shown_row(screen, static_cast<int>(row), static_cast<int>(c.expected[row].fg.size())),
                      c.expected[row]);
        }
    }
}

// Fog in every look and layout: blanks in the terminal's own colours (its
// own background, whatever its theme), which no wall or path shows; the
// cells seen and S and F as ever. In mono, where paths are blank, a path
// seen is a light shade (a colon in ASCII) beside the fog. In the compact
// board a text cell whose lower cell is fog shows the upper one as an upper
// half block on the terminal's own background; one whose upper cell is fog,
// the lower one's half on it.
TEST(Drawing, FogIsTheTerminalsOwnBlankInEveryLookAndLayout) {
    const std::array<std::string_view, 4> rows{"S+* ", "*0+ ", " *+F", "+  *"};
    const std::string half = "\u2584";
    const std::string upper = "\u2580";
    const std::string shade = "\u2591";
    const std::string fog = "  ";
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        std::vector<ShownRow> expected;  // from the top
    };
    const std::vector<Case> cases{
        {"classic, whole",
         {Palette::classic, true, true},
         {120, 30},
         {spans({{"S ", '2', '0'}, {block, '2', '2'}, {block, '1', '1'}, {fog, '.', '.'}}),
          spans({{block, '1', '1'}, {"0 ", '2', '0'}, {block, '2', '2'}, {fog, '.', '.'}}),
          spans({{fog, '.', '.'}, {block, '1', '1'}, {block, '2', '2'}, {"F ", '2', '0'}}),
          spans({{block, '2', '2'}, {fog + fog, '.', '.'}, {block, '1', '1'}})}},
        {"safe, whole",
         {Palette::safe, true, true},
         {120, 30},
         {spans({{"S ", '0', 'e'}, {block, 'b', 'b'}, {block, '4', '4'}, {fog, '.', '.'}}),
          spans({{block, '4', '4'}, {"0 ", 'b', '0'}, {block, 'b', 'b'}, {fog, '.', '.'}}),
          spans({{fog, '.', '.'}, {block, '4', '4'}, {block, 'b', 'b'}, {"F ", 'f', '1'}})}},
        {"classic in ASCII, whole",
         {Palette::classic, false, true},
         {120, 30},
         {spans({{"S ", '2', '0'}, {"  ", '2', '2'}, {"  ", '1', '1'}, {fog, '.', '.'}}),
          spans({{"  ", '1', '1'}, {"0 ", '2', '0'}, {"  ", '2', '2'}, {fog, '.', '.'}})}},
        {"mono, whole: paths seen in light shade",
         {Palette::mono, true, true},
         {120, 30},
         {spans({{repeated(half, 10), '.', '.'}}),
          spans(
              {{" ", 'r', 'r'}, {"S " + shade + shade, '.', '.'}, {"  ", 'r', 'r'}, {fog, '.', '.'}, {" ", 'r', 'r'}}),
          spans({{" ", 'r', 'r'}, {"  ", 'r', 'r'}, {"0 " + shade + shade + fog, '.', '.'}, {" ", 'r', 'r'}}),
          spans(
              {{" ", 'r', 'r'}, {fog, '.', '.'}, {"  ", 'r', 'r'}, {shade + shade + "F ", '.', '.'}, {" ", 'r', 'r'}}),
          spans({{" ", 'r', 'r'}, {shade + shade + fog + fog, '.', '.'}, {"  ", 'r', 'r'}, {" ", 'r', 'r'}})}},
        {"mono in ASCII, whole: paths seen as colons",
         {Palette::mono, false, true},
         {120, 30},
         {spans({{"+--------+", '.', '.'}}), spans({{"|S : ", '.', '.'}, {"  ", 'r', 'r'}, {fog + "|", '.', '.'}}),
          spans({{"|", '.', '.'}, {"  ", 'r', 'r'}, {"0 : " + fog + "|", '.', '.'}}),
          spans({{"|" + fog, '.', '.'}, {"  ", 'r', 'r'}, {": F |", '.', '.'}}),
          spans({{"|: " + fog + fog, '.', '.'}, {"  ", 'r', 'r'}, {"|", '.', '.'}})}},
        {"classic, compact",
         {Palette::classic, true, true},
         {60, 20},
         {spans({{half, '1', 'f'}, {half, '0', '2'}, {half, '2', '1'}, {" ", '.', '.'}}),
          spans({{half, '2', '.'}, {upper, '1', '.'}, {upper, '2', '.'}, {half, '1', '4'}})}},
        {"safe, compact",
         {Palette::safe, true, true},
         {60, 20},
         {spans({{half, '4', 'e'}, {half, '0', 'b'}, {half, 'b', '4'}, {" ", '.', '.'}}),
          spans({{half, 'b', '.'}, {upper, '4', '.'}, {upper, 'b', '.'}, {half, '4', '1'}})}},
        {"mono, compact: paths seen in light shade",
         {Palette::mono, true, true},
         {60, 20},
         {spans({{repeated(half, 6), '.', '.'}}),
          spans({{" ", 'r', 'r'}, {"S0", '.', '.'}, {half, 'r', 'r'}, {" ", '.', '.'}, {" ", 'r', 'r'}}),
          spans({{" ", 'r', 'r'}, {shade, '.', '.'}, {half, 'r', 'r'}, {shade + "F", '.', '.'}, {" ", 'r', 'r'}})}},
        {"mono in ASCII, compact: paths seen as colons",
         {Palette::mono, false, true},
         {60, 20},
         {spans({{"+----+", '.', '.'}}), spans({{"|S0' |", '.', '.'}}), spans({{"|:':F|", '.', '.'}}),
          spans({{"+----+", '.', '.'}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The compact cases' window is one where a standard board is drawn
        // compact; these few cells are drawn so there too.
        const bool compact = c.window.columns < 100;
        const testing::TermSnapshot screen = compact ? testing::board_as_shown(c.look, c.window, rows, Layout::compact)
                                                     : testing::board_as_shown(c.look, c.window, rows);
        for (std::size_t row = 0; row < c.expected.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(shown_row(screen, static_cast<int>(row), static_cast<int>(c.expected[row].fg.size())),
                      c.expected[row]);
        }
    }
}

// A board cut around the player in a small window shows its fog as the
// board drawn whole does: only the 5 x 5 cells seen around the player (5
// columns and 3 text rows of the compact board, 10 columns and 5 rows of
// the whole one) differ from a blank in the terminal's own colours.
TEST(Drawing, FogInABoardCutAroundThePlayer) {
    struct Case {
        const char* name;
        Look look;
        int top;  // the window's cells the square seen takes
        int left;
        int rows;
        int columns;
    };
    // The player at row 12, column 25 of the game's board: in a 40 x 12
    // window the compact board shows from its text row 1 and column 5, the
    // whole one from its row 7 and column 30.
    const std::vector<Case> cases{
        {"compact", {Palette::classic, true, true}, 4, 18, 3, 5},
        {"whole, in ASCII with colours", {Palette::classic, false, true}, 3, 16, 5, 10},
    };
    Board board = testing::pillars();
    board[12][25] = PLAYER;
    std::vector<std::string> fogged;
    for (int row = 0; row < board.rows(); ++row) {
        std::string line(board[row].begin(), board[row].end());
        for (int column = 0; column < board.columns(); ++column) {
            if (std::abs(row - 12) > 2 || std::abs(column - 25) > 2) {
                line[static_cast<std::size_t>(column)] = FOG;
            }
        }
        fogged.push_back(line);
    }
    const std::vector<std::string_view> rows(fogged.begin(), fogged.end());
    const WindowSize window{40, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BoardView(c.look).placement(window).cut);
        const testing::TermSnapshot screen = testing::board_as_shown(c.look, window, rows);
        for (int row = 0; row + 1 < window.rows; ++row) {
            for (int column = 0; column < window.columns; ++column) {
                const testing::TermCell& cell = screen.at(row, column);
                const bool fog = cell.ch == U' ' && cell.fg == testing::TermColor{} &&
                                 cell.bg == testing::TermColor{} && !cell.reverse;
                const bool seen =
                    row >= c.top && row < c.top + c.rows && column >= c.left && column < c.left + c.columns;
                EXPECT_NE(fog, seen) << "row " << row << " column " << column << ": " << testing::describe(cell);
            }
        }
    }
}

// The compact board's legend lists the trail only while some cell walked
// shows, in every look.
TEST(Drawing, TheLegendListsTheTrailWhileItShows) {
    const std::array<std::string_view, 3> walked{"S+*.", "*0+.", "+*F*"};
    const std::array<std::string_view, 3> unwalked{"S+*+", "*0++", "+*F*"};
    for (const Look& look : {Look{Palette::classic, true, true}, Look{Palette::safe, true, true},
                             Look{Palette::mono, true, true}, Look{Palette::mono, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "palette " << static_cast<int>(look.palette) << " utf8 " << look.utf8);
        const int legend_row = BoardView(look).has_edge() ? 4 : 2;
        const auto legend = [&](std::span<const std::string_view> rows) {
            return shown_row(testing::board_as_shown(look, {60, 20}, rows, Layout::compact), legend_row, 60).text;
        };
        EXPECT_NE(legend(walked).find(" trail"), std::string::npos);
        EXPECT_EQ(legend(unwalked).find(" trail"), std::string::npos);
        EXPECT_NE(legend(unwalked).find(" you"), std::string::npos);
    }
}

// Each layout in the least windows it takes, every row of the window, with
// the status under the board or beside it: the board's top row on the
// window's first, nothing scrolled off, and the cursor where the game's next
// text goes. The board has pillars of wall at odd rows and columns, 'S' at
// the top left, 'F' next to the bottom right wall. The compact board's last
// line (the status, or the legend with the status beside the board) fills
// its row, there being no row under it, and the cursor waits at its end.
TEST(Drawing, EachLayoutInItsLeastWindow) {
    const Board board = testing::pillars();
    std::vector<std::string_view> rows;
    for (const auto& row : board) {
        rows.emplace_back(row.data(), row.size());
    }
    const std::string half = "\u2584";
    const std::string colour_legend = "\u2588 wall  \u2588 path  \u2584 start  \u2584 finish \u2588\u2584\u2588 you";
    // The wall's and the path's samples stand on their own colours, the
    // markers' lower halves of path on theirs, the player's between two
    // cells of path.
    const std::string colour_legend_fg = "1" + std::string(40, '2');
    const std::string colour_legend_bg = "1" + std::string(7, '0') + "2" + std::string(7, '0') + "f" +
                                         std::string(8, '0') + "4" + std::string(8, '0') + "202" + std::string(4, '0');
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        std::vector<ShownRow> expected;  // every row
        int cursor_row;
        int cursor_column;
    };
    // The whole board in colour: each cell on its own colour, the markers
    // green on black.
    const auto whole = [](std::string_view path, std::string_view wall, char path_ink, char wall_ink) {
        std::vector<ShownRow> out;
        const std::string path_ink2(2, path_ink);
        const std::string wall_ink2(2, wall_ink);
        for (int row = 0; row < MAZE_SIZE2; ++row) {
            if (row == 0) {
                out.push_back(
                    {"S " + repeated(path, 49), "22" + std::string(98, path_ink), "00" + std::string(98, path_ink)});
            } else if (row == MAZE_SIZE2 - 1) {
                out.push_back({repeated(path, 48) + "F " + std::string(wall),
                               std::string(96, path_ink) + "22" + wall_ink2,
                               std::string(96, path_ink) + "00" + wall_ink2});
            } else if (row % 2 == 1) {
                out.push_back({repeated(std::string(path) + std::string(wall), 25), repeated(path_ink2 + wall_ink2, 25),
                               repeated(path_ink2 + wall_ink2, 25)});
            } else {
                out.push_back({repeated(path, 50), std::string(100, path_ink), std::string(100, path_ink)});
            }
        }
        out.push_back({std::string(100, ' '), std::string(100, '.'), std::string(100, '.')});
        return out;
    };
    // A compact board in mono, told by shape inside its edge: the upper
    // board rows open, the lower ones walls at odd columns; the last board
    // row alone in the last text row, its last cell a wall; then the legend.
    // In blocks the edge is solid (its sides and lower row reversed) and the
    // last cell's wall, in the upper board cell, is reversed too; in ASCII
    // everything is in the terminal's own colours.
    const auto by_shape = [](bool blocks, std::string_view lower_wall, std::string_view last_wall,
                             const std::string& across, const std::string& down,
                             const std::array<std::string, 4>& corners, const std::string& legend) {
        std::vector<ShownRow> out;
        const char side = blocks ? 'r' : '.';
        const auto row = [side](const std::string& text, char last = '.') {
            const std::string codes = side + std::string(49, '.') + last + side;
            return ShownRow{text, codes, codes};
        };
        const std::string pair = " " + std::string(lower_wall);
        const std::string edge_row = corners[0] + repeated(across, 50) + corners[1];
        out.push_back(ShownRow{edge_row, std::string(52, '.'), std::string(52, '.')});
        out.push_back(row(down + "S" + repeated(std::string(lower_wall) + " ", 24) + std::string(lower_wall) + down));
        for (int text_row = 1; text_row < 12; ++text_row) {
            out.push_back(row(down + repeated(pair, 25) + down));
        }
        out.push_back(row(down + std::string(48, ' ') + "F" + std::string(last_wall) + down, side));
        const std::string bottom = blocks ? edge_row : corners[2] + repeated(across, 50) + corners[3];
        out.push_back(ShownRow{bottom, std::string(52, side), std::string(52, side)});
        const std::string legend_codes = (blocks ? "r.r" : "...") + std::string(49, '.');
        out.push_back({legend + std::string(52 - 36, ' '), legend_codes, legend_codes});
        return out;
    };
    // The whole board in mono inside its solid edge, its walls reversed
    // blanks, everything else in the terminal's own colours.
    std::vector<ShownRow> mono_whole;
    const auto mono_row = [](const std::string& text, const std::string& codes) {
        return ShownRow{text, codes, codes};
    };
    mono_whole.push_back(mono_row(repeated(half, 102), std::string(102, '.')));
    for (int row = 0; row < MAZE_SIZE2; ++row) {
        const std::string inside = row == 0                ? "S " + repeated("  ", 49)
                                   : row == MAZE_SIZE2 - 1 ? repeated("  ", 48) + "F " + "  "
                                                           : repeated("  ", 50);
        const std::string codes = row % 2 == 1 && row != MAZE_SIZE2 - 1 ? repeated("..rr", 25)
                                  : row == MAZE_SIZE2 - 1               ? std::string(98, '.') + "rr"
                                                                        : std::string(100, '.');
        mono_whole.push_back(mono_row(" " + inside + " ", "r" + codes + "r"));
    }
    mono_whole.push_back(mono_row(repeated(half, 102), std::string(102, 'r')));
    std::vector<ShownRow> colour_compact;
    for (int row = 0; row < 12; ++row) {
        colour_compact.push_back(
            {repeated(half, 50), repeated("21", 25), (row == 0 ? "f" : "2") + std::string(49, '2')});
    }
    colour_compact.push_back({repeated(half, 50), std::string(50, '0'), std::string(48, '2') + "41"});
    colour_compact.push_back({colour_legend + std::string(9, ' '), colour_legend_fg + std::string(9, '2'),
                              colour_legend_bg + std::string(9, '0')});

    const std::vector<std::string> status{"Moves 3", "Time 0:07", "Shortest 73", "Seed 42"};
    const std::string status_line = "Moves 3  Time 0:07  Shortest 73  Seed 42";
    // The status on the row at the cursor, in the text's colours, blanks in
    // them to the board's width.
    const auto under = [&status_line](std::vector<ShownRow> shown, int width, char ink, char bg) {
        const std::size_t rest = static_cast<std::size_t>(width) - status_line.size();
        shown.push_back({status_line + std::string(rest, ' '), std::string(static_cast<std::size_t>(width), ink),
                         std::string(static_cast<std::size_t>(width), bg)});
        return shown;
    };
    // The status beside the board's last rows, two columns after it.
    const auto beside = [&status](std::vector<ShownRow> shown, int board_width, int board_rows, int width, char ink,
                                  char bg) {
        const std::size_t first = static_cast<std::size_t>(board_rows) - status.size();
        for (std::size_t row = 0; row < shown.size(); ++row) {
            const std::string field = row >= first && row - first < status.size() ? status[row - first] : "";
            const std::size_t rest = static_cast<std::size_t>(width - board_width - 2) - field.size();
            shown[row].text += "  " + field + std::string(rest, ' ');
            shown[row].fg += ".." + std::string(field.size(), ink) + std::string(rest, '.');
            shown[row].bg += ".." + std::string(field.size(), bg) + std::string(rest, '.');
        }
        return shown;
    };
    std::vector<ShownRow> whole_board = whole("\u2588\u2588", "\u2588\u2588", '2', '1');
    whole_board.pop_back();  // the row under the board, where the cursor waits
    std::vector<ShownRow> ascii_board = whole("  ", "  ", '2', '1');
    ascii_board.pop_back();
    const ShownRow blank_row{std::string(100, ' '), std::string(100, '.'), std::string(100, '.')};
    std::vector<ShownRow> whole_under = under(whole_board, 100, '2', '0');
    whole_under.push_back(blank_row);
    std::vector<ShownRow> ascii_under = under(ascii_board, 100, '2', '0');
    ascii_under.push_back(blank_row);
    std::vector<ShownRow> whole_beside = whole_board;
    whole_beside.push_back(blank_row);
    whole_beside = beside(whole_beside, 100, 25, 117, '2', '0');
    // The compact board's legend with a row under it is ended there.
    std::vector<ShownRow> colour_legend_ended = colour_compact;
    colour_legend_ended.back().text.replace(colour_legend_ended.back().text.size() - 9, 9, std::string(9, ' '));
    colour_legend_ended.back().fg.replace(41, 9, std::string(9, '.'));
    colour_legend_ended.back().bg.replace(41, 9, std::string(9, '.'));
    // The legend's fill reaches the window's edge.
    std::vector<ShownRow> colour_beside = beside(colour_compact, 50, 13, 67, '2', '0');
    colour_beside.back().text.replace(colour_beside.back().text.size() - 17, 17, std::string(17, ' '));
    colour_beside.back().fg.replace(50, 17, std::string(17, '2'));
    colour_beside.back().bg.replace(50, 17, std::string(17, '0'));

    const std::vector<Case> cases{
        {"whole, the status under it", {Palette::classic, true, true}, {100, 27}, whole_under, 26, 0},
        {"whole, the status beside it", {Palette::classic, true, true}, {117, 26}, whole_beside, 25, 0},
        {"whole in ASCII", {Palette::classic, false, true}, {100, 27}, ascii_under, 26, 0},
        {"whole in mono, two rows and columns more for its edge",
         {Palette::mono, true, true},
         {102, 28},
         under(mono_whole, 102, '.', '.'),
         27,
         101},
        {"compact in colour, the status under it",
         {Palette::classic, true, true},
         {50, 15},
         under(colour_legend_ended, 50, '2', '0'),
         14,
         49},
        {"compact in colour, the status beside it", {Palette::classic, true, true}, {67, 14}, colour_beside, 13, 66},
        {"compact in mono, two rows and columns more for its edge",
         {Palette::mono, true, true},
         {52, 17},
         under(by_shape(true, "\u2584", "\u2584", "\u2584", " ", {"\u2584", "\u2584", "\u2584", "\u2584"},
                        "  \u2584 \u2584 wall  S start  F finish  0 you"),
               52, '.', '.'),
         16,
         51},
        {"compact in ASCII without colour",
         {Palette::mono, false, true},
         {52, 17},
         under(by_shape(false, "_", "|", "-", "|", {"+", "+", "+", "+"}, "| ' _ wall  S start  F finish  0 you"), 52,
               '.', '.'),
         16,
         51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        console.show_status(status);
        console.draw_board(rows);
        const testing::TermSnapshot screen = tty.screen().snapshot();
        ASSERT_EQ(c.expected.size(), static_cast<std::size_t>(c.window.rows));
        for (int row = 0; row < c.window.rows; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(shown_row(screen, row, c.window.columns), c.expected[static_cast<std::size_t>(row)]);
        }
        EXPECT_EQ(screen.cursor_row, c.cursor_row);
        EXPECT_EQ(screen.cursor_column, c.cursor_column);
    }
}

// The status beside the board in windows with no row under the board (nor
// under the legend): the drawing's last line fills its row so that the
// cursor waits at its end, and every field, the last (the seed) on the
// window's last row too, still shows where it was written.
TEST(Drawing, TheStatusBesideTheBoardKeepsItsLastFieldWithNoRowUnderIt) {
    const Board board = testing::pillars();
    std::vector<std::string_view> rows;
    for (const auto& row : board) {
        rows.emplace_back(row.data(), row.size());
    }
    const std::vector<std::string> status{"Moves 3", "Time 0:07", "Shortest 73", "Seed 4294967295"};
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        int column;  // where the fields start
    };
    const std::vector<Case> cases{
        {"whole, its least window", {Palette::classic, true, true}, {117, 25}, 102},
        {"whole, a column more", {Palette::classic, true, true}, {118, 25}, 102},
        {"whole in ASCII", {Palette::safe, false, true}, {117, 25}, 102},
        {"whole in mono, inside its edge", {Palette::mono, true, true}, {119, 27}, 104},
        {"compact without its legend", {Palette::classic, true, true}, {67, 13}, 52},
        {"compact in mono without its legend", {Palette::mono, true, true}, {69, 15}, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        console.show_status(status);
        console.draw_board(rows);
        const testing::TermSnapshot screen = tty.screen().snapshot();
        for (std::size_t field = 0; field < status.size(); ++field) {
            const int row = c.window.rows - static_cast<int>(status.size()) + static_cast<int>(field);
            SCOPED_TRACE(status[field]);
            const std::string shown = shown_row(screen, row, c.window.columns).text;
            const std::string expected = status[field] + std::string(17 - 2 - status[field].size(), ' ');
            EXPECT_EQ(shown.substr(shown.size() - (c.window.columns - c.column)).substr(0, expected.size()), expected);
            EXPECT_EQ(screen.at(row, c.column).fg, testing::term_color(foreground(c.look.ink_for(Color::green))));
        }
        EXPECT_EQ(screen.cursor_row, c.window.rows - 1);
        EXPECT_EQ(screen.cursor_column, c.window.columns - 1) << "the cursor waits at the last row's end";
    }
}

// What a window shows after the game's start-up, as far as the layout goes:
// the whole board from the top left; the compact one from the top left; the
// compact one a row higher, its top row scrolled off; or the board cut to
// the window, which says so (or rows wrapped or scrolled off).
enum class Shown { whole, compact, compact_a_row_high, cut };

void PrintTo(Shown shown, std::ostream* out) {
    constexpr std::array<const char*, 4> names{"whole", "compact", "compact a row high", "cut"};
    *out << names[static_cast<std::size_t>(shown)];
}

// The start is at the board's top left and the finish at its bottom right.
// In the compact board they are the upper halves of its first and last rows:
// in colour the background of lower half blocks, by shape their letters; the
// legend follows, starting with a colour sample, a letter or a wall's shape.
// In mono the board, and so each of these, starts inside its edge.
Shown shown_layout(const testing::TermSnapshot& screen, const Look& look, BoardSize board = standard_size) {
    const auto cell = [&screen](int row, int column) -> std::optional<testing::TermCell> {
        if (row >= screen.size.rows || column >= screen.size.columns) {
            return std::nullopt;
        }
        return screen.at(row, column);
    };
    const auto is = [&cell](int row, int column, char32_t ch, std::optional<Shade> bg = std::nullopt) {
        const auto at = cell(row, column);
        return at && at->ch == ch && (!bg || at->bg == testing::term_color(*bg));
    };
    for (int row = 0; row < screen.size.rows; ++row) {
        if (is(row, 0, U'M') && is(row, 5, U'c') && is(row, 8, U':')) {
            return Shown::cut;  // "Maze cut:"
        }
    }
    const Shade start = BoardView(look).compact_shade(START);
    const Shade finish = BoardView(look).compact_shade(FINISH);
    const int edge = BoardView(look).has_edge() ? 1 : 0;
    const int last = edge + (board.rows - 1) / 2;  // the compact board's last row
    if (is(edge, edge, U'S') && is(edge + board.rows - 1, edge + 2 * board.columns - 2, U'F')) {
        return Shown::whole;
    }
    const auto finish_at = [&is, finish, edge, board](int row) {
        return is(row, edge + board.columns - 1, U'\u2584', finish) || is(row, edge + board.columns - 1, U'F');
    };
    const auto legend_at = [&is](int row) { return is(row, 0, U'\u2588') || is(row, 0, U' ') || is(row, 0, U'|'); };
    if ((is(edge, edge, U'\u2584', start) || is(edge, edge, U'S')) && finish_at(last)) {
        return Shown::compact;
    }
    if (finish_at(last - 1) && legend_at(last + edge)) {
        return Shown::compact_a_row_high;
    }
    return Shown::cut;
}

// Where the window shows the status's first field: its row and column, or
// (-1, -1) where it shows none.
std::pair<int, int> status_at(const testing::TermSnapshot& screen) {
    const std::vector<std::string> rows = testing::window_text(screen);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (const std::size_t at = rows[row].find("Moves "); at != std::string::npos) {
            // Columns, not bytes: everything before it is one column a character.
            int column = 0;
            for (std::size_t byte = 0; byte < at; ++byte) {
                column += (static_cast<unsigned char>(rows[row][byte]) & 0xC0) != 0x80 ? 1 : 0;
            }
            return {static_cast<int>(row), column};
        }
    }
    return {-1, -1};
}

// Which windows take the whole board, which the compact one, and which
// neither: the game then asks for a larger window first, and draws the
// compact board (the whole one where the look has none) cut to the window
// once a key is pressed. The largest board that fits wins; the status goes
// beside it, else on a row under it (under the legend), else nowhere; the
// compact board's legend gives way after the status. Each side of each
// threshold is tried, through the game's own check and start-up, and each
// again as the size a resize during play comes to.
TEST(Drawing, TheWindowsSizeChoosesTheLayout) {
    struct Case {
        Look look;
        WindowSize window;
        Shown shown;
        bool legend;
        std::pair<int, int> status;  // where its first field shows, or (-1, -1)
    };
    const Look classic{Palette::classic, true, true};
    const Look safe{Palette::safe, true, true};
    const Look mono{Palette::mono, true, true};
    const Look ascii{Palette::classic, false, true};
    const Look ascii_mono{Palette::mono, false, true};
    const Look never_compact{Palette::classic, true, false};
    constexpr std::pair<int, int> none{-1, -1};
    std::vector<Case> cases;
    for (const Look& look : {classic, safe, mono, ascii, ascii_mono}) {
        std::vector<Case> with_compact{
            {look, {117, 26}, Shown::whole, false, {21, 102}}, {look, {117, 25}, Shown::whole, false, {21, 102}},
            {look, {116, 26}, Shown::whole, false, {25, 0}},   {look, {100, 27}, Shown::whole, false, {25, 0}},
            {look, {100, 26}, Shown::whole, false, {25, 0}},   {look, {100, 25}, Shown::whole, false, none},
            {look, {116, 25}, Shown::whole, false, none},      {look, {99, 30}, Shown::compact, true, {9, 52}},
            {look, {100, 24}, Shown::compact, true, {9, 52}},  {look, {80, 24}, Shown::compact, true, {9, 52}},
            {look, {67, 14}, Shown::compact, true, {9, 52}},   {look, {66, 15}, Shown::compact, true, {14, 0}},
            {look, {50, 15}, Shown::compact, true, {14, 0}},   {look, {66, 14}, Shown::compact, true, none},
            {look, {50, 14}, Shown::compact, true, none},      {look, {67, 13}, Shown::compact, false, {9, 52}},
            {look, {80, 13}, Shown::compact, false, {9, 52}},  {look, {50, 13}, Shown::compact, false, none},
            {look, {66, 13}, Shown::compact, false, none},     {look, {49, 20}, Shown::cut, false, none},
            {look, {50, 12}, Shown::cut, false, none},         {look, {40, 12}, Shown::cut, false, none},
        };
        // The edge of the mono board takes two rows and two columns more:
        // each threshold is that much further, and the status beside the
        // board two rows and columns further on, under it two rows.
        if (BoardView(look).has_edge()) {
            for (Case& c : with_compact) {
                c.window.columns += 2;
                c.window.rows += 2;
                if (c.status != none) {
                    c.status.first += 2;
                    c.status.second += c.status.second != 0 ? 2 : 0;
                }
            }
        }
        // ASCII with colours has no compact board: the whole one, cut,
        // stands in for it.
        if (!BoardView(look).has_compact()) {
            for (Case& c : with_compact) {
                if (c.shown == Shown::compact) {
                    c = {look, c.window, Shown::cut, false, none};
                }
            }
        }
        cases.insert(cases.end(), with_compact.begin(), with_compact.end());
    }
    const std::vector<Case> whole_only{
        {never_compact, {117, 25}, Shown::whole, false, {21, 102}},
        {never_compact, {100, 26}, Shown::whole, false, {25, 0}},
        {never_compact, {100, 25}, Shown::whole, false, none},
        {never_compact, {99, 30}, Shown::cut, false, none},
        {never_compact, {100, 24}, Shown::cut, false, none},
        {never_compact, {60, 20}, Shown::cut, false, none},
    };
    cases.insert(cases.end(), whole_only.begin(), whole_only.end());
    for (const Case& c : cases) {
        for (const bool resized : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << c.window.columns << "x" << c.window.rows << " palette " << static_cast<int>(c.look.palette)
                         << " utf8 " << c.look.utf8 << " compact allowed " << c.look.compact_in_small_windows
                         << (resized ? ", resized into during play" : ""));
            testing::FakeTty tty(resized ? WindowSize{120, 40} : c.window);
            TerminalConsole console(tty, c.look);
            EXPECT_EQ(console.board_fits(c.window, standard_size), c.shown != Shown::cut);
            SeededRandom random([] { return 1765800000; });
            Game game(console, random);
            game.check_window();  // with no key to come, the note waits for nothing
            EXPECT_EQ(tty.log().find("Please enlarge") != std::string::npos, !resized && c.shown == Shown::cut);
            game.start_up();
            if (resized) {
                tty.resize(c.window);
                console.flush();
            }
            const testing::TermSnapshot screen = tty.screen().snapshot();
            EXPECT_EQ(shown_layout(screen, c.look), c.shown);
            const std::vector<std::string> rows = testing::window_text(screen);
            const bool edge = BoardView(c.look).has_edge();
            if (c.shown == Shown::compact) {
                const std::size_t legend_row = edge ? 15 : 13;  // under the board, and its edge
                const bool legend = rows.size() > legend_row && rows[legend_row].find(" wall") != std::string::npos &&
                                    rows[legend_row].find(" start") != std::string::npos;
                EXPECT_EQ(legend, c.legend);
            }
            EXPECT_EQ(status_at(screen), c.status);
            // The cut board says so on the line under it, and that alone.
            const std::string line =
                "Maze cut: enlarge the window to " + std::string(!BoardView(c.look).has_compact() ? "100 x 25"
                                                                 : edge                           ? "52 x 15"
                                                                                                  : "50 x 13");
            const auto said = std::count_if(rows.begin(), rows.end(),
                                            [&line](const std::string& row) { return row.starts_with("Maze cut:"); });
            EXPECT_EQ(said, c.shown == Shown::cut ? 1 : 0);
            if (c.shown == Shown::cut) {
                const int under = std::min(c.window.rows - 1, !BoardView(c.look).has_compact() ? 25 : edge ? 15 : 13);
                EXPECT_EQ(rows[static_cast<std::size_t>(under)],
                          line.substr(0, static_cast<std::size_t>(c.window.columns)));
            }
        }
    }
}

// Mazes of other sizes take their layouts by the same rule as the standard
// one: the largest board that fits, the status beside it, else under it,
// else left out, the compact board's legend giving way next, and the board
// cut around the player where nothing fits. A board narrower than its
// legend or the status line takes their width where they show, and the
// status beside the board stands right of the legend. The game is started
// at its size in each window, and a window is tried on each side of each
// threshold.
TEST(Drawing, MazesOfEverySizeTakeTheirLayoutsByTheSameRule) {
    struct Case {
        BoardSize size;
        Look look;
        WindowSize window;
        Shown shown;
        bool legend;
        std::pair<int, int> status;  // where its first field shows, or (-1, -1)
    };
    const Look classic{Palette::classic, true, true};
    const Look mono{Palette::mono, true, true};
    constexpr BoardSize small{13, 26};
    constexpr BoardSize huge{49, 98};
    constexpr BoardSize tiny{5, 10};
    constexpr std::pair<int, int> none{-1, -1};
    const std::vector<Case> cases{
        // The small board: 52 x 13 whole, 26 x 7 compact.
        {small, classic, {69, 13}, Shown::whole, false, {9, 54}},
        {small, classic, {68, 14}, Shown::whole, false, {13, 0}},
        {small, classic, {52, 14}, Shown::whole, false, {13, 0}},
        {small, classic, {68, 13}, Shown::whole, false, none},
        {small, classic, {52, 13}, Shown::whole, false, none},
        {small, classic, {51, 13}, Shown::compact, true, {8, 0}},
        {small, classic, {51, 9}, Shown::compact, true, {8, 0}},
        {small, classic, {67, 8}, Shown::compact, true, {3, 52}},
        {small, classic, {66, 8}, Shown::compact, true, none},
        {small, classic, {50, 8}, Shown::compact, true, none},
        {small, classic, {49, 20}, Shown::compact, false, {3, 28}},
        {small, classic, {43, 7}, Shown::compact, false, {3, 28}},
        {small, classic, {42, 7}, Shown::compact, false, none},
        {small, classic, {26, 7}, Shown::compact, false, none},
        {small, classic, {25, 7}, Shown::cut, false, none},
        {small, classic, {26, 6}, Shown::cut, false, none},
        {small, mono, {71, 15}, Shown::whole, false, {11, 56}},
        {small, mono, {54, 15}, Shown::whole, false, none},
        {small, mono, {53, 15}, Shown::compact, true, {10, 0}},
        {small, mono, {28, 9}, Shown::compact, false, none},
        {small, mono, {27, 9}, Shown::cut, false, none},
        // The smallest board: 20 x 5 whole, 10 x 3 compact, shorter than
        // the status beside it.
        {tiny, classic, {37, 5}, Shown::whole, false, {1, 22}},
        {tiny, classic, {36, 6}, Shown::whole, false, none},
        {tiny, classic, {50, 6}, Shown::whole, false, {1, 22}},
        {tiny, classic, {20, 5}, Shown::whole, false, none},
        {tiny, classic, {27, 4}, Shown::compact, false, {0, 12}},
        {tiny, classic, {26, 4}, Shown::compact, false, none},
        {tiny, classic, {19, 5}, Shown::compact, false, none},
        {tiny, classic, {10, 3}, Shown::compact, false, none},
        {tiny, classic, {30, 2}, Shown::cut, false, none},
        // The huge board: 196 x 49 whole, 98 x 25 compact.
        {huge, classic, {213, 49}, Shown::whole, false, {45, 198}},
        {huge, classic, {212, 50}, Shown::whole, false, {49, 0}},
        {huge, classic, {196, 49}, Shown::whole, false, none},
        {huge, classic, {195, 60}, Shown::compact, true, {21, 100}},
        {huge, classic, {115, 26}, Shown::compact, true, {21, 100}},
        {huge, classic, {114, 27}, Shown::compact, true, {26, 0}},
        {huge, classic, {98, 26}, Shown::compact, true, none},
        {huge, classic, {115, 25}, Shown::compact, false, {21, 100}},
        {huge, classic, {98, 25}, Shown::compact, false, none},
        {huge, classic, {120, 24}, Shown::cut, false, none},
        {huge, classic, {80, 24}, Shown::cut, false, none},
        {huge, classic, {97, 40}, Shown::cut, false, none},
        {huge, mono, {215, 51}, Shown::whole, false, {47, 200}},
        {huge, mono, {198, 51}, Shown::whole, false, none},
        {huge, mono, {197, 51}, Shown::compact, true, {23, 102}},
        {huge, mono, {100, 27}, Shown::compact, false, none},
        {huge, mono, {99, 27}, Shown::cut, false, none},
        {huge, mono, {80, 24}, Shown::cut, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.rows << "x" << c.size.columns << " in " << c.window.columns << "x"
                                          << c.window.rows << " palette " << static_cast<int>(c.look.palette));
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        EXPECT_EQ(console.board_fits(c.window, c.size), c.shown != Shown::cut);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random, c.size);
        game.check_window();  // with no key to come, the note waits for nothing
        EXPECT_EQ(tty.log().find("too small for the maze") != std::string::npos, c.shown == Shown::cut);
        game.start_up();
        const testing::TermSnapshot screen = tty.screen().snapshot();
        EXPECT_EQ(shown_layout(screen, c.look, c.size), c.shown);
        const std::vector<std::string> rows = window_text(screen);
        const int edge = BoardView(c.look).has_edge() ? 1 : 0;
        if (c.shown == Shown::compact) {
            const auto legend_row = static_cast<std::size_t>(2 * edge + (c.size.rows + 1) / 2);
            const bool legend = rows.size() > legend_row && rows[legend_row].find(" wall") != std::string::npos &&
                                rows[legend_row].find(" start") != std::string::npos;
            EXPECT_EQ(legend, c.legend);
        }
        EXPECT_EQ(status_at(screen), c.status);
        if (c.shown == Shown::cut) {
            // The player, on S, at the window's top left; the size to
            // enlarge to on the line under the board: the compact board's.
            EXPECT_EQ(shown_row(screen, edge, edge + 1).text.substr(static_cast<std::size_t>(edge)),
                      c.look.palette == Palette::mono ? "S" : "\u2584");
            const BoardView view(c.look, c.size);
            const WindowSize least = view.least_fitting();
            EXPECT_EQ(least, view.board_extent(Layout::compact));
            const std::string size = std::to_string(least.columns) + " x " + std::to_string(least.rows);
            const auto under = static_cast<std::size_t>(std::min(c.window.rows - 1, least.rows));
            EXPECT_TRUE(rows[under].ends_with(size)) << rows[under];
            EXPECT_EQ(rows[under] == "Maze cut: enlarge the window to " + size,
                      c.window.columns >= static_cast<int>(size.size()) + 32);
        }
    }
}

// The note in windows too small for any board: its lines break between
// phrases where the window has room for them (50 columns), else between
// words, and never mid-word; its start always shows.
TEST(Drawing, TheNoteBreaksBetweenPhrases) {
    struct Case {
        Look look;
        WindowSize window;
        std::vector<std::string> rows;
        BoardSize size = standard_size;  // the maze's
    };
    const Look classic{Palette::classic, true, true};
    const Look mono{Palette::mono, true, true};
    const std::vector<Case> cases{
        {classic,
         {50, 12},
         {"The window is 50 x 12: too small for the maze.", "Please enlarge it to at least 50 x 13",
          "(100 x 26 for the whole maze and its status)", "or press a key to go on."}},
        {classic,
         {40, 12},
         {"The window is 40 x 12:", "too small for the maze.", "Please enlarge it to at least 50 x 13",
          "(100 x 26 for the whole maze and its", "status) or press a key to go on."}},
        // The sizes of a board with an edge.
        {mono,
         {51, 14},
         {"The window is 51 x 14: too small for the maze.", "Please enlarge it to at least 52 x 15",
          "(102 x 28 for the whole maze and its status)", "or press a key to go on."}},
        // Windows too short for the whole note show its start, as far as
        // they hold, rather than scrolling it away.
        {classic, {10, 3}, {"The window", "is 10 x 3:", "too small"}},
        {classic, {10, 1}, {"The window"}},
        {classic,
         {20, 5},
         {"The window is 20 x", "5: too small for the", "maze. Please enlarge", "it to at least 50 x",
          "13 (100 x 26 for the"}},
        // The sizes of other mazes: the compact board and the whole one
        // with its status, of a huge maze and of a small one, whose status
        // under it is as wide as the standard compact board's.
        {classic,
         {90, 20},
         {"The window is 90 x 20: too small for the maze. Please enlarge it to at least 98 x 25",
          "(196 x 50 for the whole maze and its status) or press a key to go on."},
         {49, 98}},
        {mono,
         {90, 20},
         {"The window is 90 x 20: too small for the maze. Please enlarge it to at least 100 x 27",
          "(198 x 52 for the whole maze and its status) or press a key to go on."},
         {49, 98}},
        {classic,
         {40, 6},
         {"The window is 40 x 6:", "too small for the maze.", "Please enlarge it to at least 26 x 7 (52",
          "x 14 for the whole maze and its status)", "or press a key to go on."},
         {13, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.columns << "x" << c.window.rows);
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random, c.size);
        game.check_window();  // with no key to come, the note waits for nothing
        const std::vector<std::string> rows = testing::window_text(tty.screen().snapshot());
        ASSERT_GE(rows.size(), c.rows.size());
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(rows[row], c.rows[row]) << "row " << row;
        }
    }
}

// The key that answers the note only lets the game go on. Were it passed to
// the game, 'p' would quit before the moves after it, 'v' would ask for a
// name, 'o' whether to continue, 'r' would show the rules, 't' the trail,
// and a move key would move: each would send something a run whose note is
// answered by a key the game ignores does not.
TEST(Drawing, TheKeyThatAnswersTheNoteIsNoGameKey) {
    struct Run {
        std::string sent;
        int row;
        int column;
        int moves;
        bool operator==(const Run&) const = default;
    };
    const auto run = [](std::string_view answer) {
        testing::FakeTty tty({40, 12});
        tty.add_input(answer);
        tty.add_input("da");  // right and back to the start
        TerminalConsole console(tty, Look{Palette::classic, true, true});
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        EXPECT_EQ(game.run(), 0);
        return Run{tty.log(), game.x, game.y, game.score.moves};
    };
    const Run ignored = run("x");
    ASSERT_NE(ignored.sent.find("Please enlarge"), std::string::npos);
    ASSERT_EQ(ignored.moves, 2);
    const std::vector<std::pair<const char*, std::string_view>> keys{
        {"p quits", "p"},
        {"v saves", "v"},
        {"o asks to continue", "o"},
        {"r shows the rules", "r"},
        {"t shows the trail", "t"},
        {"d moves", "d"},
        {"s moves", "s"},
        {"an arrow moves", "\x1b[C"},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        const Run answered = run(key);
        EXPECT_EQ(answered.moves, ignored.moves);
        EXPECT_EQ(answered.row, ignored.row);
        EXPECT_EQ(answered.column, ignored.column);
        EXPECT_TRUE(answered.sent == ignored.sent) << "the key reached the game";
    }
}

// A board larger than the window is cut at its edges, never wrapped: the
// window shows the part of the drawing around the player (the player as
// near its middle as the board's edges allow), as the board drawn whole
// shows it there, then the line saying so.
TEST(Drawing, ABoardTooLargeForTheWindowIsCutAroundThePlayer) {
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        int player_row;
        int player_column;
        int top;  // the drawing's first row and column shown
        int left;
    };
    const Look compact{Palette::classic, true, true};
    const Look by_shape{Palette::mono, true, true};
    const Look whole_only{Palette::classic, true, false};
    const Look whole_with_edge{Palette::mono, false, false};
    const std::vector<Case> cases{
        {"compact, the player near the bottom right", compact, {40, 12}, 20, 40, 2, 10},
        {"compact, the player at the top left", compact, {40, 12}, 0, 1, 0, 0},
        // The edge round the mono board is cut with it: the first board row
        // is the drawing's second.
        {"compact by shape, wide enough but short", by_shape, {60, 8}, 12, 25, 4, 0},
        {"compact by shape, the player at the top left", by_shape, {30, 6}, 0, 1, 0, 0},
        {"compact, narrow and tall", compact, {30, 20}, 24, 48, 0, 20},
        {"whole, the player in the middle", whole_only, {60, 20}, 12, 25, 3, 20},
        {"whole, the player at the far right", whole_only, {45, 20}, 24, 48, 6, 54},
        {"whole with its edge, the player at the far right", whole_with_edge, {45, 20}, 24, 48, 8, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = testing::pillars();
        board[static_cast<std::size_t>(c.player_row)][static_cast<std::size_t>(c.player_column)] = PLAYER;
        std::vector<std::string_view> rows;
        for (const auto& row : board) {
            rows.emplace_back(row.data(), row.size());
        }
        const BoardView view(c.look);
        const Placement placement = view.placement(c.window);
        ASSERT_TRUE(placement.cut);
        const WindowSize extent = view.board_extent(placement.layout);
        Screen whole({extent.columns, extent.rows + 1});
        view.draw(whole, rows, Placement{placement.layout, false, StatusPlace::none});
        Screen cut(c.window);
        view.draw(cut, rows, std::vector<std::string>{"Moves 0", "Time 0:00"});
        EXPECT_EQ(cut.scrolls(), 0);
        const int shown_rows = std::min(extent.rows, c.window.rows - 1);
        const int shown_columns = std::min(extent.columns, c.window.columns);
        for (int row = 0; row < shown_rows; ++row) {
            for (int column = 0; column < shown_columns; ++column) {
                ASSERT_EQ(cut.at(row, column), whole.at(c.top + row, c.left + column))
                    << "row " << row << " column " << column;
            }
        }
        std::string line;
        for (int column = 0; column < c.window.columns; ++column) {
            append_utf8(line, cut.at(shown_rows, column).ch);
        }
        // What it says in windows of each width: TheCutLineKeepsTheSizeItAsksFor.
        const std::string said = view.cut_line(c.window.columns);
        EXPECT_EQ(line.substr(0, said.size()), said);
    }
}

// The window as each look sets it up in the game's start-up: the rules and
// what the shell left erased, the title set, and the cursor coloured where
// the window is painted. Classic and safe paint the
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
    // Cells that are not blanks in the window's colours, as the first of
    // them; the status's four rows beside the board's last rows aside.
    const auto stray = [](const testing::TermSnapshot& screen, const Case& c, int from_row, int from_column) {
        for (int row = 0; row < screen.size.rows; ++row) {
            for (int column = 0; column < screen.size.columns; ++column) {
                const testing::TermCell& cell = screen.at(row, column);
                const bool status = from_row > 0 && row >= from_row - 4 && row < from_row && column >= from_column + 2;
                if ((row >= from_row || column >= from_column) && !status &&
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

        const testing::TermSnapshot played = tty.screen().snapshot();
        const WindowSize room = BoardView(c.look).board_extent(Layout::whole);  // mono's with its edge
        EXPECT_EQ(stray(played, c, room.rows, room.columns), "") << "around the board";
        std::string status;
        for (int column = room.columns + 2; column < window.columns; ++column) {
            testing::append_cell_text(status, played.at(room.rows - 4, column).ch);
        }
        EXPECT_EQ(status.substr(0, 8), "Moves 0 ") << "the status beside the board's last rows";

        // The cursor is coloured to show on the black window, where there is
        // one; a stop gives the terminal's own colour back, and resuming
        // colours it again.
        const std::optional<std::string> cursor = c.fg == '.' ? std::nullopt : std::optional<std::string>("#00ff00");
        EXPECT_EQ(tty.screen().cursor_color(), cursor) << "the cursor's colour";
        tty.resume();
        EXPECT_EQ(tty.screen().cursor_color(), cursor) << "the cursor's colour once resumed";
    }
}

// A resize between the layouts draws the board again in the other one, with
// what was written after it.
TEST(Drawing, AResizeSwitchesTheLayoutKeepingWhatFollowedTheBoard) {
    const Board board = testing::pillars();
    std::vector<std::string_view> rows;
    for (const auto& row : board) {
        rows.emplace_back(row.data(), row.size());
    }
    testing::FakeTty tty({100, 30});
    TerminalConsole console(tty, {Palette::classic, true, true});
    draw_rows(console, rows);
    console.write_line("Do you want to continue? (N/Y)");
    console.flush();
    const auto row_text = [&tty](int row) { return shown_row(tty.screen().snapshot(), row, 30).text; };
    EXPECT_EQ(row_text(25), "Do you want to continue? (N/Y)");

    tty.resize({60, 20});
    console.flush();
    EXPECT_TRUE(row_text(0).starts_with("\u2584\u2584\u2584")) << "not compact";
    EXPECT_EQ(row_text(14), "Do you want to continue? (N/Y)") << "what followed the board is lost";

    tty.resize({100, 30});
    console.flush();
    EXPECT_TRUE(row_text(0).starts_with("S " + block + block)) << "not whole again";
    EXPECT_EQ(row_text(25), "Do you want to continue? (N/Y)");
}

}  // namespace
}  // namespace maze

namespace maze {
namespace {

// A row of a window, cell by cell: the compact board's rows differ only in
// their colours.
std::vector<testing::TermCell> row_cells(const testing::TermSnapshot& screen, int row) {
    const auto first = screen.cells.begin() + static_cast<std::ptrdiff_t>(row) * screen.size.columns;
    return {first, first + screen.size.columns};
}

// The continue prompt under a board that leaves no row free scrolls the
// window up one row, not two, and the count-down after n takes the prompt's
// row, scrolling no further; with a row to spare nothing scrolls. Each
// layout's least windows, and some with a row more.
TEST(Drawing, TheContinuePromptAndItsCountDownScrollTheBoardOneRowAtMost) {
    struct Case {
        Look look;
        WindowSize window;
        int scrolled;
    };
    const Look classic{Palette::classic, true, true};
    const Look mono{Palette::mono, true, true};
    const std::vector<Case> cases{
        {classic, {100, 26}, 1}, {classic, {117, 25}, 1}, {classic, {67, 14}, 1}, {classic, {50, 15}, 1},
        {classic, {50, 13}, 1},  {classic, {100, 25}, 1}, {mono, {102, 28}, 1},   {mono, {52, 15}, 1},
        {classic, {100, 27}, 0}, {classic, {67, 15}, 0},  {mono, {119, 28}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.window.columns << "x" << c.window.rows << " palette " << static_cast<int>(c.look.palette));
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, c.look);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        testing::TermSnapshot board;
        testing::TermSnapshot prompt;
        tty.add_to_input([&] { board = tty.screen().snapshot(); });
        tty.add_input("o");
        tty.add_to_input([&] { prompt = tty.screen().snapshot(); });
        tty.add_input("n");
        game.start_up();
        EXPECT_EQ(game.play(), 0);
        console.flush();
        const testing::TermSnapshot counted = tty.screen().snapshot();

        const int last = c.window.rows - 1;
        EXPECT_EQ(testing::window_text(prompt)[static_cast<std::size_t>(last)], "Do you want to continue? (N/Y)");
        EXPECT_EQ(testing::window_text(counted)[static_cast<std::size_t>(last)], "     1") << "the count-down's row";
        for (int row = 0; row < last; ++row) {
            const std::vector<testing::TermCell> was = row_cells(board, row + c.scrolled);
            EXPECT_EQ(row_cells(prompt, row), was) << "row " << row << " at the prompt";
            EXPECT_EQ(row_cells(counted, row), was) << "row " << row << " after the count-down";
        }
    }
}

}  // namespace
}  // namespace maze

namespace maze {
namespace {

// A window may say it is of any size up to 65535 x 65535, at the start or
// during play: the game plays on, drawn as in the largest window it needs
// (the whole board, the status beside it), and keeps no more of the window
// than that. (A model of a 65535 x 65535 window would take 34 GB.)
TEST(Drawing, AWindowOfAnySizeIsPlayedIn) {
    const Look look{Palette::classic, true, true};
    testing::FakeTty tty({120, 40});  // the emulated window: the top left of the one claimed
    tty.claim_size({65535, 65535});
    TerminalConsole console(tty, look);
    SeededRandom random([] { return 1765800000; });
    Game game(console, random);
    game.check_window();
    game.start_up();
    EXPECT_EQ(shown_layout(tty.screen().snapshot(), look), Shown::whole);
    EXPECT_EQ(status_at(tty.screen().snapshot()), (std::pair<int, int>{21, 102}));
    game.maze.arr = testing::open_field();
    game.output();
    const std::vector<WindowSize> sizes{{20000, 20000}, {65535, 65535}, {65535, 1}, {1, 65535}, {65535, 30}};
    for (const WindowSize size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.columns << " x " << size.rows);
        tty.claim_size(size);
        tty.add_input("d");
        ASSERT_TRUE(game.step());
    }
    EXPECT_EQ(game.y, static_cast<int>(sizes.size())) << "a step did not go through";
    tty.claim_size({120, 40});
    console.flush();
    const testing::TermSnapshot screen = tty.screen().snapshot();
    EXPECT_EQ(shown_layout(screen, look), Shown::whole);
    EXPECT_EQ(screen.at(0, 2 * game.y).ch, U'0') << "the player not where the steps took it";
}

// The rules break between words, never inside one, and a window too short
// for them all shows them from the title down as far as it holds rather than
// scrolling the title away. A resize lays them out again at the new width.
TEST(Drawing, TheRulesBreakBetweenWordsAndKeepTheirTitle) {
    const std::vector<std::string> at_50{
        "   Game Rules",
        "1. Enter the game in English mode.",
        "2. Press R to view the rules.",
        "3. Use W, S, A, D to control up, down, left,",
        "right.",
        "4. Press V to save.",
        "5. Press P to force quit.",
        "6. Press O to restart the game.",
    };
    const std::vector<std::string> at_40{
        "   Game Rules",
        "1. Enter the game in English mode.",
        "2. Press R to view the rules.",
        "3. Use W, S, A, D to control up, down,",
        "left, right.",
        "4. Press V to save.",
        "5. Press P to force quit.",
        "6. Press O to restart the game.",
    };
    const std::vector<std::string> at_30{
        "   Game Rules",
        "1. Enter the game in English",
        "mode.",
        "2. Press R to view the rules.",
        "3. Use W, S, A, D to control",
        "up, down, left, right.",
        "4. Press V to save.",
        "5. Press P to force quit.",
        "6. Press O to restart the",
        "game.",
    };
    // Rules 4 to 6 find no room.
    const std::vector<std::string> at_24{
        "   Game Rules", "1. Enter the game in", "English mode.",           "2. Press R to view the",
        "rules.",        "3. Use W, S, A, D to", "control up, down, left,", "right.",
    };
    struct Case {
        WindowSize window;
        std::optional<WindowSize> resized_to;
        const std::vector<std::string>& rows;
    };
    const std::vector<Case> cases{
        {{50, 13}, std::nullopt, at_50}, {{40, 12}, std::nullopt, at_40},       {{30, 10}, std::nullopt, at_30},
        {{24, 8}, std::nullopt, at_24},  {{30, 10}, WindowSize{40, 12}, at_40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.window.columns << "x" << c.window.rows << (c.resized_to ? " resized" : ""));
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, Look{Palette::classic, true, true});
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        game.rule();
        if (c.resized_to) {
            tty.resize(*c.resized_to);
        }
        console.flush();
        std::vector<std::string> rows = testing::window_text(tty.screen().snapshot());
        while (!rows.empty() && rows.back().empty()) {
            rows.pop_back();
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Under a cut board, the line asking for a larger window keeps the size it
// asks for however narrow the window: it is shortened, never cut, down to
// the size alone.
TEST(Drawing, TheCutLineKeepsTheSizeItAsksFor) {
    struct Case {
        Look look;
        int columns;
        std::string line;
    };
    const Look compact{Palette::classic, true, true};
    const Look mono{Palette::mono, true, true};
    const Look whole_with_edge{Palette::mono, false, false};
    const std::vector<Case> cases{
        {compact, 45, "Maze cut: enlarge the window to 50 x 13"},
        {compact, 39, "Maze cut: enlarge the window to 50 x 13"},
        {compact, 38, "Maze cut: enlarge to 50 x 13"},
        {compact, 28, "Maze cut: enlarge to 50 x 13"},
        {compact, 27, "Enlarge to 50 x 13"},
        {compact, 18, "Enlarge to 50 x 13"},
        {compact, 17, "50 x 13"},
        {compact, 7, "50 x 13"},
        {compact, 5, "50 x"},
        {mono, 39, "Maze cut: enlarge the window to 52 x 15"},
        {mono, 30, "Maze cut: enlarge to 52 x 15"},
        {whole_with_edge, 39, "Maze cut: enlarge to 102 x 27"},
        {whole_with_edge, 19, "Enlarge to 102 x 27"},
        {whole_with_edge, 18, "102 x 27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.line);
        const WindowSize window{c.columns, 6};
        testing::FakeTty tty(window);
        TerminalConsole console(tty, c.look);
        SeededRandom random([] { return 1765800000; });
        Game game(console, random);
        game.start_up();
        const std::vector<std::string> rows = testing::window_text(tty.screen().snapshot());
        EXPECT_EQ(rows[5], c.line);
    }
}

}  // namespace
}  // namespace maze
