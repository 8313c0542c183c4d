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

// Writes a typed line as the terminal echoes it: a tab moves to the next
// tab stop, another control character shows as ^ and a letter, then Enter
// ends the line.
void echo(Screen& screen, std::string_view line) {
    std::size_t from = 0;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        const auto byte = at < line.size() ? static_cast<unsigned char>(line[at]) : '\n';
        if (byte >= 0x20 && byte != 0x7F) {
            continue;
        }
        screen.write(line.substr(from, at - from));
        from = at + 1;
        if (byte == '\t') {
            screen.tab();
        } else if (byte != '\n') {
            screen.write(U'^');
            screen.write(static_cast<char32_t>(byte ^ 0x40));
        }
    }
    screen.new_line();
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
        if (size != drawn_.size()) {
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
    // The old title is saved after the window is painted, so that it is
    // popped at the end exactly when it was pushed.
    flush();
    tty_.save_title();
    titled_ = true;
    set_title();
}

void TerminalConsole::set_title() {
    std::string title(ansi::set_title_start);
    title += "Maze Game";
    title += ansi::set_title_end;
    tty_.write_all(title);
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
            set_title();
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

void TerminalConsole::echoed(std::string_view line) {
    echo(drawn_, line);
    // Line editing (erasing, reprinting with Ctrl-R) and characters the
    // terminal draws wider or narrower than the model may have left the echo
    // on other rows, or scrolled the window: nothing of it is trusted, and
    // the next flush paints it whole.
    shown_ = Screen::unknown(drawn_.size());
}

std::optional<std::string> TerminalConsole::read_word(Echo echo) {
    if (words_.has_pending()) {
        return words_.next({});  // typed already: nothing blocks
    }
    flush();
    tty_.set_mode(echo == Echo::shown ? Tty::Mode::line_echoed : Tty::Mode::line_hidden);
    auto word = words_.next([this, echo] {
        auto line = tty_.read_line();
        if (line && echo == Echo::shown) {
            echoed(*line);
        }
        return line;
    });
    tty_.set_mode(Tty::Mode::raw);
    return word;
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
