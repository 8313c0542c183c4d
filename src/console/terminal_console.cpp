#include "console/terminal_console.hpp"

#include <algorithm>
#include <string>

#include "screen/renderer.hpp"
#include "text/utf8.hpp"

namespace maze {

namespace {

// The size assumed when the output is not a terminal that can tell its own.
constexpr WindowSize fallback_size{80, 24};

// The part of a window the page models.
WindowSize modelled(WindowSize window) {
    const WindowSize most = TerminalConsole::most_modelled;
    return {std::min(window.columns, most.columns), std::min(window.rows, most.rows)};
}

// The cursor's colour on a window the game paints black: a terminal draws its
// cursor in its theme's foreground (or the text's), which may be black too.
constexpr std::string_view cursor_color = "#00ff00";

// Text as a terminal that is not UTF-8 shows it without mojibake: every
// character outside ASCII becomes one '?', as does each run of bytes that is
// not UTF-8 (as the window's model would show one replacement character).
std::string ascii_only(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> ch = decode_utf8(text, at);
        out += ch && *ch < 0x80 ? static_cast<char>(*ch) : '?';
    }
    return out;
}

// The page's drawing of a kept board: the board shared, not copied.
Page::Drawing drawing_of(const std::shared_ptr<BoardToDraw>& board) {
    return [board](Screen& screen) { (*board)(screen); };
}

}  // namespace

TerminalConsole::TerminalConsole(Tty& tty, Look look, Surface surface)
    : tty_(tty),
      surface_(surface),
      look_(look),
      board_(look),
      window_rows_(tty.window_size().value_or(fallback_size).rows),
      page_(modelled(tty.window_size().value_or(fallback_size))),
      shown_(Screen::unknown(page_.size())) {
    tty_.set_listener([this](Tty::Event event) { on_event(event); });
    if (surface == Surface::alternate_screen) {
        tty_.enter_alternate_screen();
    }
}

void TerminalConsole::leave_line(std::string_view line) {
    if (surface_ == Surface::alternate_screen) {
        tty_.set_parting_line(line);
    }
}

TerminalConsole::~TerminalConsole() {
    tty_.set_listener({});
    flush();
}

void TerminalConsole::flush() {
    if (status_changed_) {
        status_changed_ = false;
        page_.redraw(drawing_of(board_shown_));
    }
    if (stale_) {
        // Nothing is known of what the window shows: it is painted whole,
        // the page drawn again if its size changed.
        stale_ = false;
        const WindowSize window = tty_.window_size().value_or(fallback_size);
        window_rows_ = window.rows;
        const WindowSize size = modelled(window);
        if (size != page_.size()) {
            page_.resize(size);
        }
        shown_ = Screen::unknown(size);
    }
    const std::string bytes = render(shown_, page_.screen(), window_rows_ == page_.size().rows);
    if (bytes.empty()) {
        return;
    }
    if (const std::error_code error = tty_.write_all(bytes)) {
        // The game goes on; the first error is told at the end. What the
        // window shows is unknown now, so the next flush paints it whole.
        if (!write_error_) {
            write_error_ = error;
        }
        shown_ = Screen::unknown(page_.size());
        return;
    }
    shown_.copy_window(page_.screen());
}

void TerminalConsole::clear() {
    page_.clear();
    // The cursor shows only where a word is typed: not over the rules, a
    // note or the win box, whose keys type nothing.
    page_.show_cursor(false);
    board_shown_.reset();
    status_changed_ = false;
}

void TerminalConsole::set_up_window() {
    // Erasing in the window's colours paints the whole window.
    page_.set_pen(look_.window_ink());
    page_.erase();
    flush();
    tty_.set_title("Maze Game");
    titled_ = true;
    // Where the window keeps the terminal's own colours, so does the cursor.
    if (look_.window_ink() != Ink::plain) {
        tty_.set_cursor_color(cursor_color);
        cursor_colored_ = true;
    }
}

void TerminalConsole::set_color(Color color) {
    page_.set_pen(look_.ink_for(color));
}

void TerminalConsole::write(std::string_view text) {
    if (look_.utf8) {
        page_.write(text);
    } else {
        page_.write(ascii_only(text));
    }
}

void TerminalConsole::end_line() {
    page_.new_line();
}

void TerminalConsole::write_over_line(std::string_view text) {
    page_.erase_row();
    write(text);
}

void TerminalConsole::draw_board(std::span<const std::string_view> rows) {
    board_shown_ = std::make_shared<BoardToDraw>(board_.drawing(rows, status_));
    status_changed_ = false;
    // No cursor blinking under the board while the game is played.
    page_.clear(drawing_of(board_shown_));
    page_.show_cursor(false);
    flush();
}

void TerminalConsole::show_status(std::vector<std::string> fields) {
    if (fields == status_) {
        return;
    }
    status_ = std::move(fields);
    if (board_shown_) {
        // The page is drawn again at the next flush, unless a drawing comes
        // first; only the fields that changed are sent.
        board_shown_->status = status_;
        status_changed_ = true;
    }
}

bool TerminalConsole::key_within(std::chrono::milliseconds timeout) {
    if (keys_.has_key()) {
        return true;
    }
    flush();
    return tty_.input_within(timeout);
}

void TerminalConsole::on_event(Tty::Event event) {
    stale_ = true;
    if (event == Tty::Event::resumed) {
        // Stopping put the title and colours back, and the window may have
        // been resized or written over meanwhile.
        if (titled_) {
            tty_.set_title("Maze Game");
        }
        if (cursor_colored_) {
            tty_.set_cursor_color(cursor_color);
        }
        flush();
    } else if (!game_redraws_) {
        flush();
    }
}

std::optional<int> TerminalConsole::next_key() {
    return keys_.next([this] { return tty_.read_byte(); }, [this] { return tty_.input_within(escape_time); });
}

std::optional<int> TerminalConsole::read_key() {
    flush();
    return next_key();
}

TypedLine TerminalConsole::type_line(Echo echo) {
    // The cursor shows where the typing goes, hidden entry or not, and is
    // hidden again after it if it was.
    const bool cursor_was_visible = page_.screen().cursor_visible();
    page_.show_cursor(true);
    flush();
    const bool shown = echo == Echo::shown;
    if (shown) {
        page_.begin_typing();
    }
    const auto on_edit = [this, shown](std::string_view text) {
        if (shown) {
            page_.show_typing(look_.utf8 ? std::string(text) : ascii_only(text));
        }
        // What was typed ahead or pasted is echoed once it is all in.
        if (!tty_.input_within(std::chrono::milliseconds(0))) {
            flush();
        }
    };
    TypedLine line = maze::type_line([this] { return tty_.read_byte(); }, tty_.line_keys(), on_edit,
                                     [this] { return tty_.input_within(escape_time); });
    if (shown) {
        page_.end_typing(line.end != TypedLine::End::input_ended);  // Enter, or the entry given up
    }
    page_.show_cursor(cursor_was_visible);
    return line;
}

Entry TerminalConsole::read_word(Echo echo, std::size_t most_bytes) {
    if (echo == Echo::hidden && !tty_.hide_typing()) {
        return {EntryEnd::cannot_hide, {}};
    }
    return read_entry([this, echo] { return type_line(echo); }, most_bytes);
}

void TerminalConsole::discard_typed() {
    keys_ = KeyReader{};
    tty_.discard_input();
}

void TerminalConsole::discard_typing() {
    flush();  // the window is up to date while the typing goes on
    keys_ = KeyReader{};
    tty_.discard_typing(typing_pause);
}

void TerminalConsole::pause(std::chrono::milliseconds duration) {
    flush();
    tty_.sleep(duration);
}

void TerminalConsole::busy(const std::function<void()>& task) {
    flush();
    tty_.busy(task);
}

std::optional<WindowSize> TerminalConsole::window_size() {
    return tty_.window_size();
}

bool TerminalConsole::wait_for_key_or_resize() {
    flush();
    game_redraws_ = true;
    const bool key = keys_.has_key() || tty_.wait_for_input_or_resize();
    if (key) {
        next_key();  // the key only answers the wait
    }
    game_redraws_ = false;
    return key;
}

}  // namespace maze
