/*
 * Models a terminal window as a grid of cells changed by the text written to it. Text is split
 * into characters that go to the grid through put or put_at_edge; a full row wraps through
 * new_line, and a line feed on the last row scrolls. Beside the cells, rows_ records how far text
 * went in a row and where it wrapped, and scrolled rows move into history_ with that record. The
 * resizing code relies on both: it joins wrapped rows and writes the text again into a fresh
 * screen. Whatever blanks or shifts cells must therefore treat rows_ alike.
 */
#include "screen/screen.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/utf8.hpp"

namespace maze {

// Both dimensions are raised to at least 1, so a 0 by 0 size gives one cell and the clamps and
// cells_[0] below stay in range. The vectors are sized from size_, which must stay declared before
// them.
Screen::Screen(WindowSize size, Ink ink)
    : size_{std::max(size.columns, 1), std::max(size.rows, 1)},
      cells_(static_cast<std::size_t>(size_.columns) * static_cast<std::size_t>(size_.rows), Cell{U' ', 1, ink, true}),
      rows_(static_cast<std::size_t>(size_.rows), RowText{0, 0, ink}),
      pen_(ink),
      background_(ink) {}

Screen Screen::unknown(WindowSize size) {
    Screen screen(size);
    for (Cell& cell : screen.cells_) {
        // Cells are compared byte by byte, so this flag alone makes a cell differ from a written
        // one, even from a plain space.
        cell.known = false;
    }
    screen.cursor_known_ = false;
    screen.cursor_visibility_known_ = false;
    return screen;
}

bool Screen::operator==(const Screen& other) const {
    // The sizes must be compared first: same_cells reads as many cells of other as this screen
    // has.
    return size_ == other.size_ && same_cells(cells_.data(), other.cells_.data(), cells_.size()) &&
           cursor_ == other.cursor_ && cursor_known_ == other.cursor_known_ &&
           cursor_visible_ == other.cursor_visible_ && cursor_visibility_known_ == other.cursor_visibility_known_ &&
           pen_ == other.pen_;
}

void Screen::copy_window(const Screen& other) {
    size_ = other.size_;
    cells_ = other.cells_;
    rows_ = other.rows_;
    // The history and its running cost are cleared together, since keep relies on the two
    // agreeing.
    history_.clear();
    history_cells_ = 0;
    cursor_ = other.cursor_;
    cursor_known_ = other.cursor_known_;
    cursor_visible_ = other.cursor_visible_;
    cursor_visibility_known_ = other.cursor_visibility_known_;
    pen_ = other.pen_;
    background_ = other.background_;
    scrolls_ = other.scrolls_;
}

void Screen::erase_display() {
    // Copied in ever larger pieces: a cell at a time is many times slower.
    cells_[0] = blank();
    // Each pass copies the part already filled, so source and target never overlap. With 10 cells
    // the copies are of 1, 2, 4 and then the remaining 2.
    for (std::size_t done = 1; done < cells_.size(); done *= 2) {
        std::memcpy(&cells_[done], cells_.data(), std::min(done, cells_.size() - done) * sizeof(Cell));
    }
    std::fill(rows_.begin(), rows_.end(), blank_row());
    history_.clear();
    history_cells_ = 0;
    // Remembered apart from the pen, which may change before resized needs the colours for its
    // blank window.
    background_ = pen_;
}

void Screen::home() {
    move_to(0, 0);
}

void Screen::move_to(int row, int column) {
    // The false drops a pending wrap, so the next character lands on this cell rather than on the
    // next line.
    cursor_ = {std::clamp(row, 0, size_.rows - 1), std::clamp(column, 0, size_.columns - 1), false};
    cursor_known_ = true;
}

void Screen::write(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        char32_t ch = 0;
        if (lead >= 0x20 && lead < 0x7F) {
            put(lead, 1);  // printable ASCII: one column
            ++at;
            continue;
        }
        if (lead < 0x80) {
            ch = lead;
            ++at;
        } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && at + 2 < text.size() &&
                   (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80 &&
                   (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80) {
            // Three bytes, neither overlong nor a surrogate whatever follows
            // the lead (the board's blocks): decoded here, as decode_utf8
            // would.
            ch = (static_cast<char32_t>(lead & 0x0F) << 12) |
                 (static_cast<char32_t>(static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                 static_cast<char32_t>(static_cast<unsigned char>(text[at + 2]) & 0x3F);
            // For example, E2 96 88 gives 0x2000 | 0x580 | 0x08, which is U+2588.
            at += 3;
            // Never a control character: put here, as write(ch) would.
            const int width = width_of(ch);
            if (width == 0) {
                put(replacement_character, 1);
            } else {
                put(ch, width);
            }
            continue;
        } else {
            // Nothing else on this branch advances at, so the loop depends on decode_utf8 moving
            // it, also when it returns no character.
            ch = decode_utf8(text, at).value_or(replacement_character);
        }
        // Handled before write(ch), which would drop a line feed as a control character.
        if (ch == U'\n') {
            new_line();
        } else {
            write(ch);
        }
    }
}

int Screen::width_of(char32_t ch) {
    if (ch < 0x7F) {
        return 1;
    }
    if (ch != last_looked_up_) {
        last_looked_up_ = ch;
        last_width_ = display_width(ch);
    }
    return last_width_;
}

void Screen::write(char32_t ch) {
    // Controls must be gone before width_of, which gives 1 for anything below 0x7F.
    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) {
        return;
    }
    // A character whose width terminals disagree on (emoji, combining marks,
    // most symbols) would put every later cell of its row out of place.
    const int width = width_of(ch);
    if (width == 0) {
        put(replacement_character, 1);
    } else {
        put(ch, width);
    }
}

void Screen::new_line() {
    // Recorded before line_feed, which may scroll this row into the history; resized ends the line
    // in the same colours again.
    rows_[static_cast<std::size_t>(cursor_.row)].ended_in = pen_;
    cursor_.column = 0;
    cursor_.wrap_pending = false;
    line_feed();
}

void Screen::erase_row() {
    Cell* const line = cells_.data() + index(cursor_.row, 0);
    std::fill(line, line + size_.columns, blank());
    rows_[static_cast<std::size_t>(cursor_.row)] = blank_row();
    cursor_.column = 0;
    cursor_.wrap_pending = false;
}

void Screen::tab() {
    constexpr int tab_width = 8;
    if (!cursor_.wrap_pending) {
        // From column 5 this goes to 8, and from 8 to 16, or to 9 in a window of ten columns.
        cursor_.column = std::min((cursor_.column / tab_width + 1) * tab_width, size_.columns - 1);
    }
}

void Screen::line_feed() {
    if (cursor_.row == size_.rows - 1) {
        scroll_up(1);
    } else {
        ++cursor_.row;
    }
}

void Screen::put_at_edge(char32_t ch, int width) {
    const int columns = size_.columns;
    if (width > columns) {
        return;  // a wide character cannot show in a window of one column
    }
    if (cursor_.wrap_pending || cursor_.column + width > columns) {
        // Marked before new_line, which may scroll the row away. In ten columns, a wide character
        // at column 9 marks 9, while a full row marks 10. It is never 0, the value for no wrap,
        // because at column 0 the character fits.
        rows_[static_cast<std::size_t>(cursor_.row)].wrapped_at = cursor_.wrap_pending ? columns : cursor_.column;
        new_line();
    }
    const int column = cursor_.column;
    const int end = column + width;
    Cell* const line = cells_.data() + index(cursor_.row, 0);
    // Writing over half of a wide character blanks its other half.
    if (column > 0 && line[column].width == 0) {
        line[column - 1] = Cell{U' ', 1, line[column - 1].ink, true};
    }
    if (end < columns && line[end].width == 0) {
        line[end] = Cell{U' ', 1, line[end].ink, true};
    }
    line[column] = Cell{ch, static_cast<std::uint8_t>(width), pen_, true};
    if (width == 2) {
        line[column + 1] = Cell{U' ', 0, pen_, true};
    }
    RowText& text = rows_[static_cast<std::size_t>(cursor_.row)];
    text.used = std::max(text.used, end);
    if (end >= columns) {
        // The cursor stays on the last column and the wrap waits for another character, so filling
        // the bottom row does not scroll by itself.
        cursor_.column = columns - 1;
        cursor_.wrap_pending = true;
    } else {
        cursor_.column = end;
    }
}

void Screen::scroll_up(int lines) {
    lines = std::clamp(lines, 0, size_.rows);
    for (int row = 0; row < lines; ++row) {
        // Rows are kept from the top down, before the move below overwrites them, so the history
        // stays oldest first.
        keep(row);
    }
    const auto shift = static_cast<std::ptrdiff_t>(lines) * size_.columns;
    std::move(cells_.begin() + shift, cells_.end(), cells_.begin());
    std::fill(cells_.end() - shift, cells_.end(), blank());
    std::move(rows_.begin() + lines, rows_.end(), rows_.begin());
    std::fill(rows_.end() - lines, rows_.end(), blank_row());
    scrolls_ += lines;
}

void Screen::keep(int row) {
    const RowText& text = rows_[static_cast<std::size_t>(row)];
    const auto length = static_cast<std::size_t>(std::max(text.used, text.wrapped_at));
    // The new row is charged before the oldest are dropped, so the total includes it. An empty row
    // still costs 8, which bounds their number too.
    history_cells_ += length + row_cost;
    while (history_cells_ > kept_cells) {
        history_cells_ -= history_.front().cells.size() + row_cost;
        history_.pop_front();
    }
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, 0));
    history_.push_back(Line{{first, first + static_cast<std::ptrdiff_t>(length)}, text});
}

// Replays the text through put and new_line, so wrapping, scrolling and history in the new size
// follow the usual rules. For example, "abcdef" in four columns is a row wrapped at 4 and a row of
// 2; joined, they fill one row of six.
Screen Screen::resized(WindowSize size) const {
    // The rows to lay out: those scrolled off, then the window's, to the last
    // one written or the cursor's, whichever is further down.
    const auto kept = static_cast<int>(history_.size());
    int last_row = cursor_.row;
    for (int row = size_.rows - 1; row > last_row; --row) {
        if (rows_[static_cast<std::size_t>(row)].used > 0) {
            last_row = row;
        }
    }
    const int cursor_row = kept + cursor_.row;
    const int rows = kept + last_row + 1;
    const auto text_of = [&](int row) -> const RowText& {
        return row < kept ? history_[static_cast<std::size_t>(row)].text : rows_[static_cast<std::size_t>(row - kept)];
    };
    const auto cell_of = [&](int row, int column) -> const Cell& {
        return row < kept ? history_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                          : at(row - kept, column);
    };

    Screen out(size, background_);
    Cursor cursor{};
    long scrolls_at_cursor = 0;
    std::vector<Cell> line;  // one cell per column of the original rows
    int cursor_offset = -1;  // the cursor's column in line, when it is in it
    for (int row = 0; row < rows; ++row) {
        const RowText& text = text_of(row);
        if (row == cursor_row) {
            // Counted in the joined line: after a wrapped row of 10, column 3 is offset 13. A
            // pending wrap adds one, as the cursor then stands after the last character.
            cursor_offset = static_cast<int>(line.size()) + cursor_.column + (cursor_.wrap_pending ? 1 : 0);
        }
        const bool goes_on = text.wrapped_at != 0 && row < rows - 1;
        // The cursor may stand beyond the text, so its row is laid out at least that far.
        const int width = goes_on ? text.wrapped_at : std::max(text.used, row == cursor_row ? cursor_.column : 0);
        for (int column = 0; column < width; ++column) {
            line.push_back(cell_of(row, column));
        }
        if (goes_on) {
            continue;
        }
        // Runs one step past the last cell to catch a cursor at the end of the line. The position
        // is taken before the cell is put, and covered halves are skipped because put makes them
        // again.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (static_cast<int>(i) == cursor_offset) {
                cursor = out.cursor_;
                scrolls_at_cursor = out.scrolls_;
            }
            if (i < line.size() && line[i].width != 0) {
                out.pen_ = line[i].ink;
                out.put(line[i].ch, line[i].width);
            }
        }
        // No line end follows the last row, as it could scroll a row off for nothing.
        if (row < rows - 1) {
            out.pen_ = text.ended_in;
            out.new_line();
        }
        line.clear();
        cursor_offset = -1;
    }
    const long scrolled = out.scrolls_ - scrolls_at_cursor;
    // Rows that scrolled after the cursor was noted carry it up: row 5 with 3 scrolls becomes 2,
    // and with 7 it stops at 0.
    cursor.row -= static_cast<int>(std::min<long>(scrolled, cursor.row));
    out.cursor_ = cursor;
    out.cursor_visible_ = cursor_visible_;
    out.cursor_visibility_known_ = cursor_visibility_known_;
    out.pen_ = pen_;
    // Scrolls made by the replay are not counted as the window's own.
    out.scrolls_ = scrolls_;
    return out;
}

}  // namespace maze
