#include "screen/renderer.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "terminal/ansi.hpp"
#include "text/utf8.hpp"

namespace maze {

namespace {

// A change of more bytes than this is bracketed as a synchronized update: a
// terminal may otherwise show it half done.
constexpr std::size_t tearing_size = 1024;

// The sequence that makes later text appear in these colours: SGR 0 for the
// terminal's own, SGR 0 and 7 for them reversed, else its foreground (30-37,
// 90-97 or 39) and background (40-47, 100-107 or 49) colours, reverse video
// ended first (SGR 27) where it may be on.
std::string sequence_for(Ink ink, bool reversed_before = false) {
    if (ink == Ink::plain) {
        return std::string(ansi::plain_colors);
    }
    if (ink == Ink::reversed) {
        return std::string(ansi::reversed_colors);
    }
    const auto code = [](Shade shade, int base) {
        switch (shade) {
            case Shade::own:
                return std::to_string(base + 9);
            // aixterm's bright colours, 90-97 and 100-107: sent as such
            // rather than as bold, which not every terminal brightens.
            case Shade::bright_yellow:
                return std::to_string(base + 60 + 3);
            case Shade::bright_cyan:
                return std::to_string(base + 60 + 6);
            case Shade::bright_white:
                return std::to_string(base + 60 + 7);
            default:
                return std::to_string(base + static_cast<int>(shade) - 1);
        }
    };
    return (reversed_before ? "\x1b[27;" : "\x1b[") + code(foreground(ink), 30) + ";" + code(background(ink), 40) + "m";
}

// "ESC [ n final", with n left out when it is 1.
std::string csi(int n, char final) {
    std::string out = "\x1b[";
    if (n != 1) {
        out += std::to_string(n);
    }
    out += final;
    return out;
}

// A carriage return (and line feed) then a move right to column.
std::string from_line_start(std::string_view start, int column) {
    std::string out(start);
    if (column > 0) {
        out += csi(column, 'C');
    }
    return out;
}

// CUP to a row and column counted from 0.
std::string cursor_to(int row, int column) {
    if (row == 0 && column == 0) {
        return std::string(ansi::cursor_home);
    }
    std::string out = "\x1b[";
    out += std::to_string(row + 1);
    if (column != 0) {
        out += ';' + std::to_string(column + 1);
    }
    return out + 'H';
}

// Writes cells into an output while following what the terminal then shows:
// where its cursor is and which colours are in force, so that it moves the
// cursor and changes colours only when it must, and as briefly as it can.
class Painter {
public:
    // Starts from what the terminal shows: from's cursor and colours, if known.
    Painter(const Screen& target, const Screen& from)
        : target_(target),
          known_(from.cursor_known()),
          pen_known_(from.cursor_known()),
          pen_(from.pen()),
          row_(from.cursor().row),
          column_(from.cursor().column),
          wrap_pending_(from.cursor().wrap_pending) {}

    std::string& out() { return out_; }

    void set_ink(Ink ink) {
        if (!pen_known_ || pen_ != ink) {
            out_ += sequence_for(ink, pen_known_ && pen_ == Ink::reversed);
            pen_ = ink;
            pen_known_ = true;
        }
    }

    // Moves the cursor to (row, column) by the shortest of the ways that are
    // sure on every terminal.
    void move(int row, int column) {
        if (known_ && !wrap_pending_ && row_ == row && column_ == column) {
            return;
        }
        std::string best = cursor_to(row, column);
        if (known_) {
            consider(best, relative_move(row, column));
        }
        out_ += best;
        row_ = row;
        column_ = column;
        known_ = true;
        wrap_pending_ = false;
    }

    // Writes the target's cell at the cursor, which is at (row, column).
    void put(int row, int column) {
        const Cell& cell = target_.at(row, column);
        set_ink(cell.ink);
        append_utf8(out_, cell.ch);
        advance(cell.width);
    }

    // Erases from the cursor to the end of its row in these colours.
    void erase_to_end(Ink ink) {
        set_ink(ink);
        out_ += ansi::erase_line_right;
    }

    // Line feeds at the bottom row: the terminal scrolls lines rows up, blank
    // rows in the colours in force coming in.
    void scroll(int lines, Ink ink) {
        move(target_.size().rows - 1, 0);
        set_ink(ink);
        // With or without the terminal turning each into CR LF, the cursor
        // stays in column 0.
        out_.append(static_cast<std::size_t>(lines), '\n');
    }

private:
    static void consider(std::string& best, const std::string& candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) {
            best = candidate;
        }
    }

    // A move relative to where the cursor is; empty when none is sure (the
    // cursor waits to wrap, and terminals differ in what a relative move does
    // then).
    std::string relative_move(int row, int column) const {
        if (wrap_pending_) {
            if (row == row_ + 1) {
                return from_line_start("\r\n", column);
            }
            return row == row_ ? from_line_start("\r", column) : "";
        }
        std::string vertical;
        int from = column_;
        if (row == row_ + 1 && column < column_) {
            vertical = "\r\n";  // the next row exists, so this never scrolls
            from = 0;
        } else if (row > row_) {
            vertical = csi(row - row_, 'B');
        } else if (row < row_) {
            vertical = csi(row_ - row, 'A');
        }
        return vertical + horizontal(row, from, column);
    }

    // Along one row from column from to column to: a cursor move, a carriage
    // return, or writing the cells between again when that is shorter.
    std::string horizontal(int row, int from, int to) const {
        if (to == from) {
            return "";
        }
        if (to < from) {
            std::string best = csi(from - to, 'D');
            consider(best, from_line_start("\r", to));
            return best;
        }
        std::string best = csi(to - from, 'C');
        std::string again;
        for (int c = from; c < to && again.size() < best.size(); ++c) {
            const Cell& cell = target_.at(row, c);
            if (cell.ink != pen_ || cell.width != 1) {
                return best;
            }
            append_utf8(again, cell.ch);
        }
        consider(best, again);
        return best;
    }

    void advance(int width) {
        column_ += width;
        if (column_ >= target_.size().columns) {
            column_ = target_.size().columns - 1;
            wrap_pending_ = true;
        }
    }

    const Screen& target_;
    std::string out_;
    bool known_;  // where the cursor is
    // Which colours are in force: a cursor move does not tell.
    bool pen_known_;
    Ink pen_;
    int row_;
    int column_;
    bool wrap_pending_;
};

// Which cells of a row must be written: those that differ, widened so that a
// wide character is always written whole, and one that covers a written cell
// is written too.
std::vector<bool> changed_cells(const Screen& from, const Screen& to, int row) {
    const int columns = to.size().columns;
    std::vector<bool> changed(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        changed[static_cast<std::size_t>(c)] = from.at(row, c) != to.at(row, c);
    }
    for (int c = 1; c < columns; ++c) {
        const bool pair = to.at(row, c).width == 0 || from.at(row, c).width == 0;
        if (pair && (changed[static_cast<std::size_t>(c)] || changed[static_cast<std::size_t>(c - 1)])) {
            changed[static_cast<std::size_t>(c)] = true;
            changed[static_cast<std::size_t>(c - 1)] = true;
        }
    }
    return changed;
}

// The first column from which the row of to is blank in one colour to its
// end; columns when it does not end blank.
int blank_tail(const Screen& to, int row) {
    const int columns = to.size().columns;
    const Cell last = to.at(row, columns - 1);
    // Terminals erase in the background colour alone, never reversed.
    if (last.ch != U' ' || last.width != 1 || last.ink == Ink::reversed) {
        return columns;
    }
    int start = columns - 1;
    while (start > 0 && to.at(row, start - 1) == last) {
        --start;
    }
    return start;
}

// Writes one row's changes: each run of changed cells, and the changed part
// of a blank end of the row by one erase where that is shorter.
void paint_row(Painter& painter, const Screen& from, const Screen& to, int row) {
    const std::vector<bool> changed = changed_cells(from, to, row);
    const int columns = to.size().columns;
    const int tail = blank_tail(to, row);
    int first_in_tail = tail;
    while (first_in_tail < columns && !changed[static_cast<std::size_t>(first_in_tail)]) {
        ++first_in_tail;
    }
    int end = columns;
    if (first_in_tail < columns) {
        // Erasing the rest of the row in one go, or writing its changed cells.
        int writes = 0;
        for (int c = first_in_tail; c < columns; ++c) {
            writes += changed[static_cast<std::size_t>(c)] ? 1 : 0;
        }
        if (writes > static_cast<int>(ansi::erase_line_right.size())) {
            end = first_in_tail;
        }
    }
    for (int c = 0; c < end; ++c) {
        if (!changed[static_cast<std::size_t>(c)] || to.at(row, c).width == 0) {
            continue;
        }
        painter.move(row, c);
        painter.put(row, c);
    }
    if (end < columns) {
        painter.move(row, end);
        painter.erase_to_end(to.at(row, columns - 1).ink);
    }
}

// Leaves the cursor and the colours in force as in to.
void finish(Painter& painter, const Screen& to) {
    const Cursor& cursor = to.cursor();
    if (cursor.wrap_pending) {
        // Only writing the last cell again leaves a cursor waiting to wrap.
        int column = cursor.column;
        if (to.at(cursor.row, column).width == 0 && column > 0) {
            --column;
        }
        painter.move(cursor.row, column);
        painter.put(cursor.row, column);
    } else {
        painter.move(cursor.row, cursor.column);
    }
    painter.set_ink(to.pen());
}

std::string paint_changes(Painter painter, const Screen& from, const Screen& to) {
    for (int row = 0; row < to.size().rows; ++row) {
        if (!to.same_row(from, row)) {
            paint_row(painter, from, to, row);
        }
    }
    finish(painter, to);
    return std::move(painter.out());
}

// The colours most of the window's blank cells have: the whole window is
// erased in them first. Reversed blanks are written, never erased.
Ink main_blank_ink(const Screen& screen) {
    std::array<int, 256> counts{};
    for (int row = 0; row < screen.size().rows; ++row) {
        for (int column = 0; column < screen.size().columns; ++column) {
            const Cell& cell = screen.at(row, column);
            if (cell.ch == U' ' && cell.width == 1 && cell.ink != Ink::reversed) {
                ++counts[static_cast<std::size_t>(cell.ink)];
            }
        }
    }
    return static_cast<Ink>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Whether fewer than bytes cells are not blank: counted only that far.
bool fewer_visible_cells(const Screen& screen, std::size_t bytes) {
    std::size_t count = 0;
    for (int row = 0; row < screen.size().rows; ++row) {
        for (int column = 0; column < screen.size().columns; ++column) {
            count += screen.at(row, column).ch != U' ' ? 1 : 0;
        }
        if (count >= bytes) {
            return false;
        }
    }
    return true;
}

// A frame as sent: bracketed as one synchronized update if asked, and the
// cursor hidden before its cells are written or shown once they are, when
// that is to change.
std::string framed(std::string_view frame, bool bracket, std::optional<bool> cursor_visible) {
    std::string out;
    out.reserve(frame.size() + ansi::begin_synchronized.size() + ansi::end_synchronized.size() +
                ansi::show_cursor.size());
    if (bracket) {
        out += ansi::begin_synchronized;
    }
    if (cursor_visible == false) {
        out += ansi::hide_cursor;
    }
    out += frame;
    if (cursor_visible == true) {
        out += ansi::show_cursor;
    }
    if (bracket) {
        out += ansi::end_synchronized;
    }
    return out;
}

}  // namespace

std::string full_paint(const Screen& drawn, bool reversed_before) {
    const Ink ink = main_blank_ink(drawn);
    const Screen erased(drawn.size(), ink);  // what home and erase leave
    std::string frame(sequence_for(ink, reversed_before));
    frame += ansi::cursor_home;
    frame += ansi::erase_display;
    frame += paint_changes(Painter(drawn, erased), erased, drawn);
    // Nothing is known of the cursor's visibility either: it is stated.
    return framed(frame, true, drawn.cursor_visible());
}

std::string render(const Screen& shown, const Screen& drawn, bool at_window_bottom) {
    const bool reversed_before = shown.cursor_known() && shown.pen() == Ink::reversed;
    if (shown.size() != drawn.size()) {
        return full_paint(drawn, reversed_before);
    }
    if (shown == drawn) {
        return "";
    }
    std::string best = paint_changes(Painter(drawn, shown), shown, drawn);

    // Rows the game scrolled off: the terminal scrolls too, and only what
    // then differs is written.
    const long scrolled = drawn.scrolls() - shown.scrolls();
    if (at_window_bottom && shown.cursor_known() && scrolled > 0 && scrolled < drawn.size().rows) {
        const int lines = static_cast<int>(scrolled);
        Ink ink = drawn.at(drawn.size().rows - 1, drawn.size().columns - 1).ink;
        if (ink == Ink::reversed) {
            ink = Ink::plain;  // rows scrolled in are blank in a background colour, never reversed
        }
        Painter scroller(drawn, shown);
        scroller.scroll(lines, ink);
        Screen moved = shown;
        moved.set_pen(ink);
        moved.scroll_up(lines);
        moved.move_to(drawn.size().rows - 1, 0);
        std::string frame = std::move(scroller.out()) + paint_changes(Painter(drawn, moved), moved, drawn);
        if (frame.size() < best.size()) {
            best = std::move(frame);
        }
    }

    // The cursor's visibility is sent only when it changes (or is unknown),
    // so an ordinary step costs nothing more.
    std::optional<bool> cursor_visible;
    if (!shown.cursor_visibility_known() || shown.cursor_visible() != drawn.cursor_visible()) {
        cursor_visible = drawn.cursor_visible();
    }
    // Bracketed before the full paint's size is weighed: it is bracketed too.
    best = framed(best, best.size() > tearing_size, cursor_visible);
    // A full paint writes at least one byte for every cell that is not blank.
    if (fewer_visible_cells(drawn, best.size())) {
        std::string whole = full_paint(drawn, reversed_before);
        if (whole.size() <= best.size()) {
            return whole;
        }
    }
    return best;
}

}  // namespace maze
