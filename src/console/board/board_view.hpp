#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "maze/board.hpp"
#include "screen/look.hpp"
#include "screen/screen.hpp"
#include "terminal/window.hpp"

namespace maze {

// How the board is laid out on the window: whole (two text columns a cell,
// a text row a board row) or compact (a text column a cell, two board rows a
// text row, and a legend under it). The compact board tells its cells apart
// by colour (lower half blocks, the lower cell in front, the upper behind)
// where the look has colours and UTF-8, and by shape in mono (see
// CompactShapes). In ASCII with colours the whole board, cut around the
// player, stands in for it.
enum class Layout { whole, compact };

// Where the status (the moves, the time, the shortest way, the maze) is
// shown: to the right of the board, a field a row beside its last rows (so
// that lines written under the board scroll it off last); on a row of
// its own under the board (under the legend, for the compact board); or
// nowhere, where the window has room for neither.
enum class StatusPlace { right, under, none };

// The columns the status takes to the right of the board: two blanks and
// its widest field ("Seed 4294967295").
inline constexpr int status_columns = 17;
// The rows it takes there, a field a row.
inline constexpr int status_rows = 4;
// The least columns of the status on a row of its own: as wide as the
// standard compact board, so that under a narrower board its fields still
// show.
inline constexpr int status_line_columns = 50;

// What a window shows of the board: a layout, the legend under the compact
// board or not, and where the status goes; or, in a window too small for
// any of that, the board cut at the window's edges around the player, with
// a line under it saying so.
struct Placement {
    Layout layout = Layout::whole;
    bool legend = false;
    StatusPlace status = StatusPlace::none;
    bool cut = false;
    bool operator==(const Placement&) const = default;
};

// Every placement a window may take, the one it takes first: the largest
// board that fits wins; the status gives way before the board does (beside
// it, else under it, else left out), and the compact board's legend next.
inline constexpr std::array<Placement, 8> placements{{
    {Layout::whole, false, StatusPlace::right},
    {Layout::whole, false, StatusPlace::under},
    {Layout::whole, false, StatusPlace::none},
    {Layout::compact, true, StatusPlace::right},
    {Layout::compact, true, StatusPlace::under},
    {Layout::compact, true, StatusPlace::none},
    {Layout::compact, false, StatusPlace::right},
    {Layout::compact, false, StatusPlace::none},
}};

// The characters of a compact board told apart by shape, for a text cell
// holding an upper and a lower board cell: walls in both, in the upper one
// only, in the lower one only; where neither is a wall it is blank, or the
// trail's mark where either was walked, or in fog, where blank is what has
// not been seen, the mark of a path seen. A text cell holding a marker (S, F,
// the player) shows its letter instead; the player's comes before the
// start's, the start's before the finish's. In blocks a wall in the upper
// cell is the background in reverse video, so that it fills the cell's top
// whatever the font: a wall in both is a reversed blank, in the upper one a
// reversed lower half block, in the lower one a lower half block. In ASCII
// the two board rows of a text row are those of a maze drawn in lines: a
// wall in both is a side wall '|', a wall in the lower one a floor '_', in
// the upper one a stub '\''.
struct CompactShapes {
    char32_t both;
    char32_t upper;
    char32_t lower;
    char32_t walked;
    char32_t seen;
};
// Reversed: blank, lower half; then a lower half, a dot, a light shade.
inline constexpr CompactShapes block_shapes{U' ', U'\u2584', U'\u2584', U'\u00B7', U'\u2591'};
inline constexpr CompactShapes ascii_shapes{U'|', U'\'', U'_', U'.', U':'};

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

// A board of this size on a window in one look: which layout a window
// takes, whether the board fits, and what each cell looks like.
class BoardView {
public:
    explicit BoardView(Look look = {}, BoardSize board = standard_size) : look_(look), board_(board) {}

    // The size in cells of the board this view lays out.
    BoardSize board() const { return board_; }

    // Whether small windows may show the board compactly: every look with
    // half blocks (UTF-8), and mono in ASCII, drawn in lines. In ASCII with
    // colours small windows show the whole board cut around the player.
    bool has_compact() const;
    // Whether the board has an edge drawn round it: in mono, where paths
    // are blank and would run into the blank window; in colour the cells
    // show where the board ends.
    bool has_edge() const;
    // The text cells the board takes in a layout, its edge included: every
    // size below is counted from it. The standard whole board takes
    // 100 x 25, its compact one 50 x 13; two more each way with the edge.
    WindowSize board_extent(Layout layout) const;
    // The columns of the widest legend under the compact board, the trail's
    // sample included.
    int legend_columns() const;
    // The least window a placement (not cut) is drawn in without scrolling,
    // and so the least the game is played in: the board, the legend's row,
    // and the status's columns beside it or its row under it. The legend and
    // the status under the board take their own width (legend_columns,
    // status_line_columns) where the board is narrower, and the status
    // beside it stands right of the legend too, its status_rows rows beside
    // a board of fewer. The standard board without an edge: 117 x 25,
    // 100 x 26 and 100 x 25 whole; 67 x 14, 50 x 15, 50 x 14, 67 x 13 and
    // 50 x 13 compact; with the edge each two more each way. The last line
    // drawn is ended where a row is left under it; where none is, it fills
    // its row instead, so that what the game writes next (a prompt) starts
    // on a row of its own and scrolls the window only then.
    WindowSize least_window(Placement placement) const;
    // The placement a window takes for the board: the first of placements
    // it holds (the compact ones only where the look has a compact board);
    // else the smallest board, cut.
    Placement placement(WindowSize window) const;
    // The layout the board takes in a window.
    Layout layout_for(WindowSize window) const { return placement(window).layout; }
    // Whether the board shows whole, uncut, in a window of this size.
    bool fits(WindowSize window) const { return !placement(window).cut; }
    // The least window that shows the board uncut.
    WindowSize least_fitting() const;

    // What a cell of the whole board shows, nothing for a code that is no
    // cell. In colour each cell's background is the colour it shows, so
    // that it is solid whatever the font: a wall, a path or a cell walked
    // is a two-column block in its colour on itself (blanks, in ASCII). In
    // the classic palette the markers' letters are green on black, the
    // other palettes' stand on their own colours, the player's in the
    // path's ink on black. In mono, with no colours, a path is blank, a
    // wall two blanks in reverse video (solid in any font), a cell walked
    // two dots. Fog, in every look, is two blanks in the terminal's own
    // colours: its own background, which no wall or path shows. In a board
    // drawn in fog (in_fog) mono's paths, blank elsewhere, are light shades
    // (colons in ASCII), so that they are told apart from the fog.
    std::optional<WholeCell> whole_cell(char code, bool in_fog = false) const;
    // The colour of a cell code in the compact board, where each has its
    // own, and of the whole board's walls, paths and cells walked; fog's is
    // the terminal's own.
    Shade compact_shade(char code) const;

    // Draws rows of cell codes from the top left of a cleared screen in the
    // placement the screen's size takes for a board of theirs, with the
    // status fields where it puts them, leaving the cursor as least_window
    // tells. Every drawing lays out the board of its rows, whatever this
    // view's board.
    void draw(Screen& screen, std::span<const std::string_view> rows, std::span<const std::string> status = {}) const;
    // The same in a given layout, with the compact board's legend, whatever
    // the screen's size: where it is too small, the lines simply follow.
    void draw(Screen& screen, std::span<const std::string_view> rows, Layout layout,
              std::span<const std::string> status = {}) const;
    // The same in a given placement.
    void draw(Screen& screen, std::span<const std::string_view> rows, Placement placement,
              std::span<const std::string> status = {}) const;

    // The board of these rows and its status, kept to be drawn again on
    // each resize.
    struct BoardToDraw drawing(std::span<const std::string_view> rows, std::vector<std::string> status = {}) const;

    // The line under a cut board in a window this many columns wide: the
    // longest of "Maze cut: enlarge the window to 50 x 13", "Maze cut:
    // enlarge to 50 x 13", "Enlarge to 50 x 13" and "50 x 13" that fits,
    // the size being least_fitting (50 x 13 is the standard board's).
    std::string cut_line(int columns) const;

private:
    // The board's rows, edge and all, each line but the last ended: the
    // cursor stays after it.
    void draw_rows(Screen& screen, std::span<const std::string_view> rows, Layout layout) const;
    // One text row of the board: a board row whole, or the two board rows
    // from row compact.
    // in_fog: the board is drawn in fog (some cell of it is fog).
    void write_whole_line(Screen& screen, std::string_view row, bool in_fog) const;
    void write_compact_line(Screen& screen, std::span<const std::string_view> rows, std::size_t row, bool in_fog) const;
    // The board drawn aside, and the part of it around the player that the
    // window holds drawn on the screen, the cut line under it.
    void draw_cut(Screen& screen, std::span<const std::string_view> rows, Layout layout) const;
    // A text cell of the compact board holding an upper and a lower board
    // cell, lower '\0' under the last board row (black there): in colour a
    // lower half block in the lower cell's colour on the upper cell's. Fog
    // in the lower cell leaves the terminal's own background there: an
    // upper half block in the upper cell's colour on it, or a blank under
    // fog.
    void write_halves(Screen& screen, char upper, char lower) const;
    // The same told apart by shape alone (CompactShapes), in mono; and in
    // ASCII with colours, where only a compact board asked for shows one.
    void write_shape(Screen& screen, char upper, char lower, bool in_fog = false) const;
    // The colours of a marker's letter: in the classic whole board green on
    // black, else on the marker's own colour.
    Ink marker_ink(char code, Layout layout) const;
    // A row of the edge, top or bottom, columns wide inside its corners;
    // the line is not ended.
    void write_edge_row(Screen& screen, bool top, int columns) const;
    // What each mark stands for, under the compact board; the trail's only
    // while it shows.
    void write_legend(Screen& screen, bool trail_shown) const;
    // The status: beside the board's last rows, right of what the placement
    // draws under the board too, or on the line at the cursor.
    void write_status(Screen& screen, std::span<const std::string> status, Placement placement) const;
    // The columns a placement's board, legend and status under it take.
    int text_columns(Placement placement) const;
    // This look's view of the board of rows.
    BoardView of_rows(std::span<const std::string_view> rows) const;
    // Ends the drawing's last line where a row is left under it; else fills
    // it, the cursor waiting at its end.
    static void end_last_line(Screen& screen);

    Look look_;
    BoardSize board_;
};

// A board kept to be drawn, in the layout each screen's size takes.
struct BoardToDraw {
    BoardView view;
    std::vector<std::string> rows;
    std::vector<std::string> status;
    void operator()(Screen& screen) const;
};

}  // namespace maze
