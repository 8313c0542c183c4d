#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/look.hpp"
#include "console/screen.hpp"
#include "console/window.hpp"

namespace maze {

// How the board is laid out on the window: whole (two text columns a cell,
// a text row a board row) or compact (a text column a cell, two board rows a
// text row, and a legend under it). The compact board tells its cells apart
// by colour (upper half blocks, the upper cell in front, the lower behind)
// where the look has colours and UTF-8, else by shape (see CompactShapes).
enum class Layout { whole, compact };

// Where the status (the moves, the time, the shortest way, the maze) is
// shown: to the right of the board, a field a row from the top, where the
// window is wide enough; else on the line under the board (under the
// legend, for the compact board).
enum class StatusPlace { right, under };

// The columns the status takes to the right of the board: two blanks and
// its widest field ("Seed 4294967295").
inline constexpr int status_columns = 17;

// The least window a layout is drawn in without scrolling, with its status
// in that place, and so the least the game is played in, from what it
// writes. The whole board: its 25 rows, each ended, and the row under them
// where the cursor is left and the game writes its prompts: 100 x 26, and a
// row more for the status under it, or status_columns more for the status
// beside it. The compact board: its 13 rows and the legend: 50 x 14, with a
// row or the columns for the status likewise. Where a row is left under the
// last line its line is ended there too; where none is, that line fills its
// row instead, so that what the game writes next starts on a row of its own
// and scrolls the window only then.
WindowSize least_window(Layout layout, StatusPlace place);
// The least window of a layout with its status under it: the size the
// enlarge note asks for.
WindowSize least_window(Layout layout);

// The characters of a compact board told apart by shape, for a text cell
// holding an upper and a lower board cell: walls in both, in the upper one
// only, in the lower one only; where neither is a wall it is blank. A text
// cell holding a marker (S, F, the player) shows its letter instead; the
// player's comes before the start's, the start's before the finish's.
struct CompactShapes {
    char32_t both;
    char32_t upper;
    char32_t lower;
};
inline constexpr CompactShapes block_shapes{U'\u2588', U'\u2580', U'\u2584'};  // full, upper, lower half
inline constexpr CompactShapes ascii_shapes{U'#', U'"', U'_'};

// A cell of the whole board by shape: its role (green: a path or a marker;
// red: a wall) and, for a marker (S, F, the player), its letter, followed by
// a space; a path or a wall is a two-column block ('\0'). Nothing for a code
// that is no cell. BoardView::cell_ink gives the colours it is drawn in.
struct RoleCell {
    Color role;
    char marker;
};
std::optional<RoleCell> role_cell(char code);

// The board on a window in one look: which layout a window takes, whether
// the game fits, and what each cell looks like.
class BoardView {
public:
    explicit BoardView(Look look = {}) : look_(look) {}

    // Whether small windows may show the board compactly; every look has
    // a compact board.
    bool has_compact() const;
    // Whether the compact board tells cells apart by shape: in mono, or
    // where UTF-8 is missing.
    bool compact_by_shape() const;
    // The layout for a window: whole where it holds the whole board, else
    // compact where it holds that; whole (and cut) otherwise.
    Layout layout_for(WindowSize window) const;
    // Whether the game can be played in a window of this size.
    bool fits(WindowSize window) const;
    // Where a window shows the status beside a board in this layout.
    static StatusPlace status_place(WindowSize window, Layout layout);

    // What a path or wall cell of the whole board shows: two columns. Where
    // colours alone would tell them apart (mono, ASCII) paths are blank.
    std::string_view block(Color role) const;
    // What a path cell already walked shows in the whole board, in the
    // path's colour: two columns.
    std::string_view trail_block() const;
    // The colour of a cell code in the compact board, where each has its own.
    Shade compact_shade(char code) const;
    // The colours a cell of the whole board is drawn in: a path or a wall
    // in its role's ink; the player's letter in the path's ink on black, a
    // dark gap in the path; the start's and the finish's letters on their
    // compact colours, so that the three differ by more than their letters.
    Ink cell_ink(char code) const;

    // Draws rows of cell codes from the top left of a cleared screen in the
    // layout its size takes, with the status fields in the place it takes,
    // leaving the cursor as least_window tells.
    void draw(Screen& screen, std::span<const std::string_view> rows, std::span<const std::string> status = {}) const;
    // The same in a given layout.
    void draw(Screen& screen, std::span<const std::string_view> rows, Layout layout,
              std::span<const std::string> status = {}) const;

    // The board of these rows and its status, kept to be drawn again on
    // each resize.
    struct BoardToDraw drawing(std::span<const std::string_view> rows, std::vector<std::string> status = {}) const;

private:
    void draw_whole(Screen& screen, std::span<const std::string_view> rows) const;
    void draw_compact(Screen& screen, std::span<const std::string_view> rows) const;
    // A text cell of the compact board told apart by shape; lower is '\0'
    // under the last board row.
    void write_shape(Screen& screen, char upper, char lower) const;
    void write_legend(Screen& screen) const;
    // The status: beside the board's top rows, or on the line at the cursor.
    void write_status(Screen& screen, std::span<const std::string> status, StatusPlace place, int board_columns) const;
    // Ends the drawing's last line where a row is left under it; else fills
    // it, the cursor waiting at its end.
    static void end_last_line(Screen& screen);

    Look look_;
};

// A board kept to be drawn, in the layout each screen's size takes.
struct BoardToDraw {
    BoardView view;
    std::vector<std::string> rows;
    std::vector<std::string> status;
    void operator()(Screen& screen) const;
};

}  // namespace maze
