/*
 * Keeps a drawn window together with the steps that drew it, so that it can be built again at
 * another size. Writes, erases and echoes become pieces, which add applies to screen_ and stores;
 * resize runs drawing_ on a new screen and replays the pieces through the same apply. A line being
 * typed stays out of the list until end_typing adds it. begin_typing has to come before
 * show_typing and end_typing, which both use the copy of the screen it keeps.
 */
#include "screen/page.hpp"

#include <algorithm>
#include <utility>

#include "text/utf8.hpp"

namespace maze {

void echo_into(Screen& screen, std::string_view line) {
    std::size_t from = 0;
    // Runs one step past the last byte so that the final stretch is written too. For a, tab, b: a
    // is written, then the tab, and at 3 the b.
    for (std::size_t at = 0; at <= line.size(); ++at) {
        const auto byte = at < line.size() ? static_cast<unsigned char>(line[at]) : '\0';
        if (at < line.size() && byte >= 0x20 && byte != 0x7F) {
            continue;
        }
        screen.write(line.substr(from, at - from));
        from = at + 1;
        if (at == line.size()) {
            break;
        }
        if (byte == '\t') {
            screen.tab();
        } else {
            screen.write(U'^');
            // Flipping bit 0x40 gives the letter: 0x03 becomes C (0x43), and DEL, 0x7F, becomes ?
            // (0x3F).
            screen.write(static_cast<char32_t>(byte ^ 0x40));
        }
    }
}

namespace {

// The columns a word takes as Screen::write puts it: a character whose
// width terminals disagree on shows as one replacement character, a
// control character takes none.
int word_width(std::string_view word) {
    int width = 0;
    for (std::size_t at = 0; at < word.size();) {
        const char32_t ch = decode_utf8(word, at).value_or(replacement_character);
        if (ch >= 0x20 && ch != 0x7F && (ch < 0x80 || ch >= 0xA0)) {
            width += std::max(display_width(ch), 1);
        }
    }
    return width;
}

}  // namespace

void write_words(Screen& screen, std::string_view text) {
    const int columns = screen.size().columns;
    for (std::size_t at = 0; at < text.size();) {
        const char byte = text[at];
        if (byte == ' ' || byte == '\n') {
            if (byte == '\n' || !screen.cursor().wrap_pending) {
                screen.write(text.substr(at, 1));
            }
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        const Cursor& cursor = screen.cursor();
        if (!cursor.wrap_pending && cursor.column > 0) {
            const int width = word_width(word);
            // In 80 columns with the cursor at column 75, a word 5 wide just fits (80), one 6 wide
            // (81) starts a new row. A word wider than the window gains nothing from a new row, so
            // it begins where the cursor is.
            if (cursor.column + width > columns && width <= columns) {
                screen.new_line();
            }
        }
        screen.write(word);
        at = end;
    }
}

int rows_taken(std::string_view text, int columns) {
    columns = std::max(columns, 1);
    if (word_width(text) <= columns) {
        return 1;
    }
    // Written out on two rows, counting the rows that scroll off.
    Screen rows({columns, 2});
    write_words(rows, text);
    // For text filling four rows, two have scrolled off and the cursor is in row 1: 2 + 1 + 1 = 4.
    return static_cast<int>(rows.scrolls()) + rows.cursor().row + 1;
}

void Page::clear(Drawing drawing) {
    screen_.home();
    screen_.erase_display();
    // Noted before the drawing runs, since that may change the pen; resize starts its new screen
    // in these colours.
    cleared_in_ = screen_.pen();
    pieces_.clear();
    kept_bytes_ = 0;
    drawing_ = std::move(drawing);
    if (drawing_) {
        drawing_(screen_);
    }
}

void Page::erase() {
    add({Piece::Kind::erase, screen_.pen(), {}});
}

void Page::write(std::string_view text) {
    add({Piece::Kind::text, screen_.pen(), std::string(text)});
}

void Page::new_line() {
    add({Piece::Kind::line_end, screen_.pen(), {}});
}

void Page::erase_row() {
    add({Piece::Kind::row_erase, screen_.pen(), {}});
}

void Page::echo(std::string_view typed) {
    add({Piece::Kind::typed, screen_.pen(), std::string(typed)});
}

void Page::add(Piece piece) {
    apply(piece, screen_);
    // The extra 1 makes pieces without text, such as line ends, count towards the limit too.
    kept_bytes_ += piece.text.size() + 1;
    pieces_.push_back(std::move(piece));
    // Drops the oldest piece that is not an erase until the total fits, and stops when only erases
    // are left. The screen keeps showing dropped text until it is next drawn again.
    while (kept_bytes_ > most_kept) {
        const auto oldest = std::find_if(pieces_.begin(), pieces_.end(),
                                         [](const Piece& kept) { return kept.kind != Piece::Kind::erase; });
        if (oldest == pieces_.end()) {
            break;
        }
        kept_bytes_ -= oldest->text.size() + 1;
        pieces_.erase(oldest);
    }
}

void Page::apply(const Piece& piece, Screen& screen) {
    // Each piece carries its own pen, so dropping an older one does not recolour those after it.
    screen.set_pen(piece.pen);
    switch (piece.kind) {
        case Piece::Kind::erase:
            screen.erase_display();
            break;
        case Piece::Kind::text:
            write_words(screen, piece.text);
            break;
        case Piece::Kind::line_end:
            screen.new_line();
            break;
        case Piece::Kind::row_erase:
            screen.erase_row();
            break;
        case Piece::Kind::typed:
            echo_into(screen, piece.text);
            break;
    }
}

void Page::begin_typing() {
    typing_ = Typing{screen_, {}};
}

void Page::show_typing(std::string_view typed) {
    typing_->text = typed;
    // Starting from the saved screen each time means a line made shorter leaves nothing of its
    // longer form behind.
    screen_ = typing_->before;
    echo_into(screen_, typed);
}

void Page::end_typing(bool line_ended) {
    Typing typed = std::move(*typing_);
    typing_.reset();
    // The line is already on screen_, so the screen goes back to its state before typing; echo
    // then writes the line once, this time as a piece.
    screen_ = std::move(typed.before);
    if (!typed.text.empty()) {
        echo(typed.text);
    }
    if (line_ended) {
        new_line();
    }
}

void Page::redraw(Drawing drawing) {
    drawing_ = std::move(drawing);
    // The same size still rebuilds everything, now with the new drawing.
    resize(size());
}

void Page::resize(WindowSize size) {
    // Saved first because the replay ends in the pen of its last piece.
    const Ink pen = screen_.pen();
    Screen again(size, cleared_in_);
    again.set_pen(cleared_in_);
    if (drawing_) {
        drawing_(again);
    }
    for (const Piece& piece : pieces_) {
        apply(piece, again);
    }
    again.set_pen(pen);  // the colours in force, though nothing was written in them yet
    again.set_cursor_visible(screen_.cursor_visible());
    screen_ = std::move(again);
    if (typing_) {
        // The saved screen must be the rebuilt one, without the typed line, or the next
        // show_typing would bring back the old size.
        typing_->before = screen_;
        echo_into(screen_, typing_->text);
    }
}

}  // namespace maze
