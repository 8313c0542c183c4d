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
// text row in upper half blocks, and a legend under it).
enum class Layout { whole, compact };

// The least window a layout is drawn in, from what it writes: the whole
// board's rows and the line its last line end opens; the compact board's
// rows and its legend.
WindowSize least_window(Layout layout);

// The least window the game is played in with the board in this layout:
// under the whole board a prompt and its answer; the compact board leaves
// them to scroll it.
WindowSize window_for_play(Layout layout);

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

    // Whether the board can be drawn compactly: colours and UTF-8 are
    // needed, and small windows must allow it.
    bool has_compact() const;
    // The layout for a window: whole where it holds the whole board, else
    // compact where it holds that; whole (and cut) otherwise.
    Layout layout_for(WindowSize window) const;
    // Whether the game can be played in a window of this size.
    bool fits(WindowSize window) const;

    // What a path or wall cell of the whole board shows: two columns.
    std::string_view block(Color role) const;
    // The colour of a cell code in the compact board, where each has its own.
    Shade compact_shade(char code) const;
    // The colours a cell of the whole board is drawn in: a path or a wall
    // in its role's ink; the player's letter in the path's ink on black, a
    // dark gap in the path; the start's and the finish's letters on their
    // compact colours, so that the three differ by more than their letters.
    Ink cell_ink(char code) const;

    // Draws rows of cell codes from the top left of a cleared screen in the
    // layout its size takes, leaving the cursor on the line after.
    void draw(Screen& screen, std::span<const std::string_view> rows) const;

    // The board of these rows, kept to be drawn again on each resize.
    struct BoardToDraw drawing(std::span<const std::string_view> rows) const;

private:
    void draw_whole(Screen& screen, std::span<const std::string_view> rows) const;
    void draw_compact(Screen& screen, std::span<const std::string_view> rows) const;

    Look look_;
};

// A board kept to be drawn, in the layout each screen's size takes.
struct BoardToDraw {
    BoardView view;
    std::vector<std::string> rows;
    void operator()(Screen& screen) const;
};

}  // namespace maze
