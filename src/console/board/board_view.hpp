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

// The least window of a layout with its status in that place, in the
// default look, which draws no edge (BoardView::least_window gives any
// look's).
WindowSize least_window(Layout layout, StatusPlace place);
// The same with its status under it: the size the enlarge note asks for.
WindowSize least_window(Layout layout);

// The characters of a compact board told apart by shape, for a text cell
// holding an upper and a lower board cell: walls in both, in the upper one
// only, in the lower one only; where neither is a wall it is blank, or the
// trail's mark where either was walked. A text cell holding a marker (S, F,
// the player) shows its letter instead; the player's comes before the
// start's, the start's before the finish's. In ASCII the two board rows of
// a text row are those of a maze drawn in lines: a wall in both is a side
// wall '|', a wall in the lower one a floor '_', in the upper one a stub
// '\''.
struct CompactShapes {
    char32_t both;
    char32_t upper;
    char32_t lower;
    char32_t walked;
};
inline constexpr CompactShapes block_shapes{U'\u2588', U'\u2580', U'\u2584',
                                            U'\u00B7'};  // full, upper, lower half; a dot
inline constexpr CompactShapes ascii_shapes{U'|', U'\'', U'_', U'.'};

// A cell of the whole board by role (green: a path or a marker; red: a
// wall) and, for a marker (S, F, the player), its letter, followed by a
// space; a path or a wall is a two-column block ('\0'). Nothing for a code
// that is no cell. BoardView::whole_cell gives what it shows in a look.
struct RoleCell {
    Color role;
    char marker;
};
std::optional<RoleCell> role_cell(char code);

// What a cell of the whole board shows in a look: two columns of text in
// their colours.
struct WholeCell {
    std::string_view text;
    Ink ink;
};

// The board on a window in one look: which layout a window takes, whether
// the game fits, and what each cell looks like.
class BoardView {
public:
    explicit BoardView(Look look = {}) : look_(look) {}

    // Whether small windows may show the board compactly; every look has
    // a compact board.
    bool has_compact() const;
    // Whether the board has an edge drawn round it: in mono, where paths
    // are blank and would run into the blank window; in colour the cells
    // show where the board ends.
    bool has_edge() const;
    // The room a board in this layout takes from the window's top left:
    // its rows, the compact board's legend under them, and its edge: the
    // whole board 100 x 25, the compact one 50 x 14, two more each way
    // with the edge.
    WindowSize board_room(Layout layout) const;
    // The least window a layout is drawn in without scrolling, with its
    // status in that place, and so the least the game is played in, from
    // what it writes: the board's room, and for the whole board the row
    // under it where the cursor is left and the game writes its prompts;
    // then a row more for the status under it, or status_columns more for
    // the status beside it. Where a row is left under the drawing's last
    // line its line is ended there too; where none is, that line fills its
    // row instead, so that what the game writes next starts on a row of its
    // own and scrolls the window only then.
    WindowSize least_window(Layout layout, StatusPlace place) const;
    // The least window of a layout with its status under it: the size the
    // enlarge note asks for.
    WindowSize least_window(Layout layout) const;
    // The layout for a window: whole where it holds the whole board, else
    // compact where it holds that; whole (and cut) otherwise.
    Layout layout_for(WindowSize window) const;
    // Whether the game can be played in a window of this size.
    bool fits(WindowSize window) const;
    // Where a window shows the status beside a board in this layout.
    StatusPlace status_place(WindowSize window, Layout layout) const;

    // What a cell of the whole board shows, nothing for a code that is no
    // cell. In colour each cell's background is the colour it shows, so
    // that it is solid whatever the font: a wall, a path or a cell walked
    // is a two-column block in its colour on itself (blanks, in ASCII). In
    // the classic palette the markers' letters are green on black, the
    // other palettes' stand on their own colours, the player's in the
    // path's ink on black. In mono, with no colours, a path is blank, a
    // wall a block ('##' in ASCII), a cell walked two dots.
    std::optional<WholeCell> whole_cell(char code) const;
    // The colour of a cell code in the compact board, where each has its
    // own, and of the whole board's walls, paths and cells walked.
    Shade compact_shade(char code) const;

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
    // A text cell of the compact board holding an upper and a lower board
    // cell, lower '\0' under the last board row: in colour an upper half
    // block, the upper cell in front and the lower behind.
    void write_halves(Screen& screen, char upper, char lower) const;
    // The same in ASCII with colours: blanks on the colour of its cells
    // where the two are alike, a floor or a stub in the wall's colour on
    // the path's where only one is a wall, a marker's letter on its colour.
    void write_ascii_colours(Screen& screen, char upper, char lower) const;
    // The same told apart by shape alone (CompactShapes).
    void write_shape(Screen& screen, char upper, char lower) const;
    // The colours of a marker's letter: in the classic whole board green on
    // black, else on the marker's own colour.
    Ink marker_ink(char code, Layout layout) const;
    // A row of the edge, top or bottom, columns wide inside its corners.
    void write_edge_row(Screen& screen, bool top, int columns) const;
    // What each mark stands for, under the compact board; the trail's only
    // while it shows.
    void write_legend(Screen& screen, bool trail_shown) const;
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
