/*
 * Keeps a screen model together with what produced it since the last clear: an optional drawing,
 * then a log of pieces, each with its own pen. Additions go through one path that applies a piece
 * to the screen and logs it, so a resize can rebuild the screen by replaying the log. A line being
 * typed stays out of the log until it ends, drawn over a snapshot of the screen.
 */
#include "console/page.hpp"

#include <algorithm>
#include <utility>

namespace maze {

// Control bytes show in caret form by flipping bit 0x40: 0x03 becomes ^C and 0x7F becomes ^?.
// Bytes from 0x80 up stay in the run, so UTF-8 sequences are written whole. The loop runs one step
// past the end to write the last run.
void echo_into(Screen& screen, std::string_view line) {
    std::size_t from = 0;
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
            screen.write(static_cast<char32_t>(byte ^ 0x40));
        }
    }
}

void Page::clear(Drawing drawing) {
    screen_.home();
    screen_.erase_display();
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

void Page::echo(std::string_view typed) {
    add({Piece::Kind::typed, screen_.pen(), std::string(typed)});
}

void Page::add(Piece piece) {
    apply(piece, screen_);
    // The extra one makes pieces without text count towards the limit too.
    kept_bytes_ += piece.text.size() + 1;
    pieces_.push_back(std::move(piece));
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
    screen.set_pen(piece.pen);
    switch (piece.kind) {
        case Piece::Kind::erase:
            screen.erase_display();
            break;
        case Piece::Kind::text:
            screen.write(piece.text);
            break;
        case Piece::Kind::line_end:
            screen.new_line();
            break;
        case Piece::Kind::typed:
            echo_into(screen, piece.text);
            break;
    }
}

void Page::begin_typing() {
    typing_ = Typing{screen_, {}};
}

// Needs begin_typing first. Starting from the snapshot each time means a shortened line leaves
// nothing behind.
void Page::show_typing(std::string_view typed) {
    typing_->text = typed;
    screen_ = typing_->before;
    echo_into(screen_, typed);
}

void Page::end_typing(bool line_ended) {
    Typing typed = std::move(*typing_);
    typing_.reset();
    // Back to the snapshot before echo logs the line, or it would show twice.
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
    resize(size());
}

void Page::resize(WindowSize size) {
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
        // The log lacks the unfinished line, so the rebuilt screen becomes its new snapshot.
        typing_->before = screen_;
        echo_into(screen_, typing_->text);
    }
}

}  // namespace maze
