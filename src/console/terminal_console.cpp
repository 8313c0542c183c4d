#include "console/terminal_console.hpp"

#include <algorithm>

#include "console/ansi.hpp"
#include "console/renderer.hpp"

namespace maze {

namespace {

// The size assumed when the output is not a terminal that can tell its own.
constexpr WindowSize fallback_size{80, 24};

// How long the rest of an escape sequence may take to arrive after its
// first byte; an Esc with nothing after it for this long is a key of its own.
constexpr std::chrono::milliseconds escape_time(100);

constexpr char32_t full_block = U'\u2588';  // the board's glyph

// Writes a typed line as a terminal echoes it: a tab moves to the next tab
// stop, another control character shows as ^ and a letter.
void echo(Screen& screen, std::string_view line) {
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

}  // namespace

TerminalConsole::TerminalConsole(Tty& tty)
    : tty_(tty), drawn_(tty.window_size().value_or(fallback_size)), shown_(Screen::unknown(drawn_.size())) {
    tty_.set_listener([this](Tty::Event event) { on_event(event); });
}

TerminalConsole::~TerminalConsole() {
    tty_.set_listener({});
    flush();
}

void TerminalConsole::flush() {
    if (resized_) {
        // Nothing is known of what a resized window shows: it is painted
        // whole, with the game's text laid out for the new size.
        resized_ = false;
        const WindowSize size = tty_.window_size().value_or(fallback_size);
        if (typing_ && size != typing_->before.size()) {
            typing_->before = typing_->before.resized(size);
            show_typing();
        } else if (size != drawn_.size()) {
            drawn_ = drawn_.resized(size);
        }
        shown_ = Screen::unknown(size);
    }
    const std::string bytes = render(shown_, drawn_);
    if (!bytes.empty()) {
        tty_.write_all(bytes);
    }
    shown_.copy_window(drawn_);
}

void TerminalConsole::clear() {
    drawn_.home();
    drawn_.erase_display();
}

void TerminalConsole::set_up_window() {
    // Erasing with yellow on black in force paints the whole window.
    drawn_.set_pen(Ink::yellow);
    drawn_.erase_display();
    flush();
    tty_.set_title("Maze Game");
    titled_ = true;
}

void TerminalConsole::set_color(Color color) {
    drawn_.set_pen(color == Color::green ? Ink::green : Ink::red);
}

void TerminalConsole::write(std::string_view text) {
    drawn_.write(text);
}

void TerminalConsole::block() {
    // The glyph is one column wide on a UTF-8 terminal; twice fills a cell.
    drawn_.write(full_block);
    drawn_.write(full_block);
}

void TerminalConsole::end_line() {
    drawn_.new_line();
}

void TerminalConsole::end_frame() {
    flush();
}

void TerminalConsole::on_event(Tty::Event event) {
    if (event == Tty::Event::resumed) {
        // Stopping put the title and colours back, and the window may have
        // been resized or written over meanwhile.
        if (titled_) {
            tty_.set_title("Maze Game");
        }
        resized_ = true;
        flush();
    } else {
        resized_ = true;
        if (repaint_on_resize_) {
            flush();
        }
    }
}

std::optional<int> TerminalConsole::next_key() {
    return keys_.next([this] { return tty_.read_byte(); }, [this] { return tty_.input_within(escape_time); });
}

std::optional<int> TerminalConsole::read_key() {
    flush();
    repaint_on_resize_ = true;
    const auto key = next_key();
    repaint_on_resize_ = false;
    return key;
}

void TerminalConsole::show_typing() {
    drawn_ = typing_->before;
    echo(drawn_, typing_->text);
}

TypedLine TerminalConsole::type_line(Echo echo) {
    flush();
    if (echo == Echo::shown) {
        typing_ = Typing{drawn_, {}};
    }
    const auto on_edit = [this](const std::string& text) {
        if (typing_) {
            typing_->text = text;
            show_typing();
        }
        // What was typed ahead or pasted is echoed once it is all in.
        if (!tty_.input_within(std::chrono::milliseconds(0))) {
            flush();
        }
    };
    TypedLine line = maze::type_line([this] { return tty_.read_byte(); }, tty_.line_keys(), on_edit);
    if (typing_ && line.end != TypedLine::End::input_ended) {
        drawn_.new_line();  // Enter, or the entry given up
    }
    typing_.reset();
    return line;
}

Entry TerminalConsole::read_word(Echo echo, std::size_t most_bytes) {
    repaint_on_resize_ = true;
    Entry entry = words_.next([this, echo] { return type_line(echo); }, echo, most_bytes);
    repaint_on_resize_ = false;
    return entry;
}

void TerminalConsole::pause(std::chrono::milliseconds duration) {
    flush();
    repaint_on_resize_ = true;
    tty_.sleep(duration);
    repaint_on_resize_ = false;
}

std::optional<WindowSize> TerminalConsole::window_size() {
    return tty_.window_size();
}

bool TerminalConsole::wait_for_key_or_resize() {
    flush();
    if (!keys_.has_key() && !tty_.wait_for_input_or_resize()) {
        return false;
    }
    next_key();  // the key only answers the wait
    return true;
}

}  // namespace maze
