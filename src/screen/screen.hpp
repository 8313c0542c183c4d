#pragma once

// The screen engine: a model of the window's cells, the page that lays
// text out on it, the looks that colour it, and the renderer that sends only
// what changed. It knows nothing of the maze.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "terminal/window.hpp"

namespace maze {

// One character cell of the window. It has no padding, so that rows of cells
// are compared byte by byte (same_cells).
struct Cell {
    char32_t ch = U' ';
    std::uint8_t width = 1;  // columns: 1, 2 for a wide character, 0 for the cell it covers
    Ink ink = Ink::plain;
    bool known = true;        // false: the terminal may show anything here
    std::uint8_t unused = 0;  // always 0: the room padding would take

    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 8 && std::has_unique_object_representations_v<Cell>);

// Whether count cells from a and from b are the same.
inline bool same_cells(const Cell* a, const Cell* b, std::size_t count) {
    return std::memcmp(a, b, count * sizeof(Cell)) == 0;
}

struct Cursor {
    int row = 0;
    int column = 0;
    // The last column was just written: the next character goes to the next
    // line first, as terminals do it.
    bool wrap_pending = false;

    bool operator==(const Cursor&) const = default;
};

// A model of the window: a grid of cells, the cursor and the colours in force,
// changed by what is written as a terminal changes its window: text at the
// cursor, wrapping at the right edge, scrolling at the bottom, erasing in the
// colours in force. Its memory is bounded by the window's size and, for rows
// that scrolled off, by kept_cells.
class Screen {
public:
    // A blank window of this size in these colours, the cursor at the top left.
    explicit Screen(WindowSize size, Ink ink = Ink::plain);
    // A window of this size whose content and cursor (where it is, whether
    // it shows) are unknown.
    static Screen unknown(WindowSize size);

    WindowSize size() const { return size_; }
    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    // Whether a row shows the same cells as that row of other, of one size.
    bool same_row(const Screen& other, int row) const {
        return same_cells(&cells_[index(row, 0)], &other.cells_[index(row, 0)],
                          static_cast<std::size_t>(size_.columns));
    }
    const Cursor& cursor() const { return cursor_; }
    bool cursor_known() const { return cursor_known_; }
    // Whether the cursor shows (DECTCEM), and whether that is known: a
    // terminal taken over as it is may have it either way.
    bool cursor_visible() const { return cursor_visible_; }
    bool cursor_visibility_known() const { return cursor_visibility_known_; }
    Ink pen() const { return pen_; }
    // How many rows have scrolled off the top since the screen was made.
    long scrolls() const { return scrolls_; }

    void set_pen(Ink ink) { pen_ = ink; }
    void set_cursor_visible(bool visible) {
        cursor_visible_ = visible;
        cursor_visibility_known_ = true;
    }
    // Blanks the whole window in the colours in force; the cursor stays.
    void erase_display();
    // Moves the cursor to the top left.
    void home();
    // Writes UTF-8 text at the cursor; a line feed ends the line. Other
    // control characters take no room and are left out; a character whose
    // width terminals differ on is written as the replacement character.
    void write(std::string_view text);
    // Writes one character at the cursor; a control character is left out.
    void write(char32_t ch);
    // Carriage return and line feed.
    void new_line();
    // Blanks the cursor's row in the colours in force and moves the cursor
    // to its start (a carriage return and EL 2).
    void erase_row();
    // Moves the cursor to the next tab stop (every eight columns) or the last
    // column, writing nothing.
    void tab();
    // Shifts every row up by lines; blank rows in the colours in force come in
    // at the bottom.
    void scroll_up(int lines);
    // Moves the cursor, as an absolute cursor move does.
    void move_to(int row, int column);

    // The same text laid out again in a window of another size, as if written
    // there since the last erase: rows that had wrapped are joined, lines
    // that no longer fit wrap, and the cursor keeps its place in the text.
    // Rows that scrolled off come back where there is room, as many of the
    // last ones as kept_cells holds.
    Screen resized(WindowSize size) const;
    // The most that is kept of rows scrolled off, in cells; each row counts
    // its text and row_cost for itself.
    static constexpr std::size_t kept_cells = 65536;
    static constexpr std::size_t row_cost = 8;

    // Becomes what other shows: everything but the rows scrolled off.
    void copy_window(const Screen& other);

    // Shows the same: same cells, cursor (whether it shows too) and colours
    // in force. How the screen got there (what wrapped, scrolls, rows
    // scrolled off) does not count.
    bool operator==(const Screen& other) const;

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(size_.columns) +
               static_cast<std::size_t>(column);
    }
    Cell blank() const { return Cell{U' ', 1, pen_, true}; }
    // Puts a character of width columns at the cursor. Inline for the
    // common case, a whole character within the row over whole ones, as a
    // board's thousands of cells take it each time it is drawn.
    void put(char32_t ch, int width) {
        const int column = cursor_.column;
        const int end = column + width;
        if (cursor_.wrap_pending || end >= size_.columns) {
            put_at_edge(ch, width);
            return;
        }
        Cell* const line = cells_.data() + index(cursor_.row, 0);
        if (line[column].width == 0 || line[end].width == 0) {
            put_at_edge(ch, width);
            return;
        }
        line[column] = Cell{ch, static_cast<std::uint8_t>(width), pen_, true};
        if (width == 2) {
            line[column + 1] = Cell{U' ', 0, pen_, true};
        }
        RowText& text = rows_[static_cast<std::size_t>(cursor_.row)];
        text.used = std::max(text.used, end);
        cursor_.column = end;
    }
    // put's every case: wrapping, the last column, halves of wide characters.
    void put_at_edge(char32_t ch, int width);
    // The width a character takes here, as write gives it (0: none that
    // terminals agree on); the last one looked up is kept, as text is mostly
    // runs of the same characters.
    int width_of(char32_t ch);
    // Keeps a row that is about to scroll off, dropping the oldest kept ones
    // beyond kept_cells.
    void keep(int row);
    void line_feed();

    WindowSize size_;
    std::vector<Cell> cells_;
    // What a row's cells do not tell of the text written into it.
    struct RowText {
        int used = 0;  // columns written since the row was last blanked
        // The column at which the text went on into the next row (a wide
        // character that did not fit leaves the last column out); 0 if it
        // did not.
        int wrapped_at = 0;
        Ink ended_in = Ink::plain;  // the colours in force at its line end
    };
    RowText blank_row() const { return RowText{0, 0, pen_}; }

    // A row that scrolled off the top: its cells as far as text went.
    struct Line {
        std::vector<Cell> cells;
        RowText text;
    };

    std::vector<RowText> rows_;
    std::deque<Line> history_;       // since the last erase, oldest first
    std::size_t history_cells_ = 0;  // what history_ holds, in kept_cells' terms
    Cursor cursor_;
    bool cursor_known_ = true;
    bool cursor_visible_ = true;  // as a terminal starts
    bool cursor_visibility_known_ = true;
    Ink pen_ = Ink::plain;
    Ink background_ = Ink::plain;  // the colours of the last erase
    long scrolls_ = 0;
    char32_t last_looked_up_ = U' ';
    int last_width_ = 1;
};

}  // namespace maze
