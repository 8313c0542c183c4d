#include "console/terminal_console.hpp"

#include <algorithm>
#include <utility>

#include "maze/board.hpp"

#include "console/ansi.hpp"
#include "console/renderer.hpp"

namespace maze {

namespace {

// The size assumed when the output is not a terminal that can tell its own.
constexpr WindowSize fallback_size{80, 24};

// How long the rest of an escape sequence may take to arrive after its
// first byte; an Esc with nothing after it for this long is a key of its own.
constexpr std::chrono::milliseconds escape_time(100);

constexpr char32_t upper_half = U'\u2580';  // two board cells in one text cell
constexpr char32_t full_block = U'\u2588';  // a colour sample in the legend

// The least window for each layout: the whole board with its line end; the
// compact board (13 rows) and its legend.
constexpr WindowSize full_board{2 * MAZE_SIZE, MAZE_SIZE2 + 1};
constexpr WindowSize compact_board{MAZE_SIZE, (MAZE_SIZE2 + 1) / 2 + 1};

// More written after a board than this is not kept for writing it again.
constexpr std::size_t most_kept_after_board = 64 * 1024;

bool holds(WindowSize window, WindowSize least) {
    return window.columns >= least.columns && window.rows >= least.rows;
}

// Text as a terminal that is not UTF-8 shows it without mojibake: every byte
// outside ASCII becomes '?'.
std::string ascii_only(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
    return out;
}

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

TerminalConsole::TerminalConsole(Tty& tty, Look look)
    : tty_(tty),
      look_(look),
      drawn_(tty.window_size().value_or(fallback_size)),
      shown_(Screen::unknown(drawn_.size())) {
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
        if (board_shown_ && !typing_ && after_board_bytes_ <= most_kept_after_board && layout_for(size) != layout_) {
            lay_out_board_again(size);
        } else if (typing_ && size != typing_->before.size()) {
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
    if (!repainting_) {
        board_shown_ = false;
        after_board_.clear();
        after_board_bytes_ = 0;
    }
}

void TerminalConsole::set_up_window() {
    // Erasing in the window's colours paints the whole window.
    drawn_.set_pen(look_.window_ink());
    drawn_.erase_display();
    flush();
    tty_.set_title("Maze Game");
    titled_ = true;
}

void TerminalConsole::set_color(Color color) {
    role_ = color;
    drawn_.set_pen(look_.ink_for(color));
    written({Written::Kind::color, color, {}});
}

void TerminalConsole::write(std::string_view text) {
    if (look_.utf8) {
        drawn_.write(text);
    } else {
        drawn_.write(ascii_only(text));
    }
    written({Written::Kind::text, role_, std::string(text)});
}

void TerminalConsole::block() {
    drawn_.write(look_.cell(role_));
    written({Written::Kind::block, role_, {}});
}

void TerminalConsole::end_line() {
    drawn_.new_line();
    written({Written::Kind::line_end, role_, {}});
}

void TerminalConsole::end_frame() {
    if (!repainting_) {
        flush();
    }
}

void TerminalConsole::written(Written what) {
    if (!board_shown_ || repainting_ || after_board_bytes_ > most_kept_after_board) {
        return;
    }
    after_board_bytes_ += what.text.size() + 1;
    if (after_board_bytes_ > most_kept_after_board) {
        after_board_.clear();  // too much to write again: the layout stays until the next board
        return;
    }
    after_board_.push_back(std::move(what));
}

void TerminalConsole::replay(const Written& what) {
    switch (what.kind) {
        case Written::Kind::color:
            set_color(what.color);
            break;
        case Written::Kind::text:
            write(what.text);
            break;
        case Written::Kind::block:
            block();
            break;
        case Written::Kind::line_end:
            end_line();
            break;
        case Written::Kind::typed:
            echo_typed(what.text);
            drawn_.new_line();
            break;
    }
}

bool TerminalConsole::board_fits(WindowSize size) const {
    return Console::board_fits(size) || layout_for(size) == Layout::compact;
}

TerminalConsole::Layout TerminalConsole::layout_for(WindowSize size) const {
    if (look_.has_compact_board() && !holds(size, full_board) && holds(size, compact_board)) {
        return Layout::compact;
    }
    return Layout::full;
}

void TerminalConsole::draw_board(std::span<const std::string_view> rows) {
    board_.assign(rows.begin(), rows.end());
    board_ink_ = drawn_.pen();
    layout_ = layout_for(drawn_.size());
    paint_board();
    after_board_.clear();
    after_board_bytes_ = 0;
    board_shown_ = true;
    flush();
}

void TerminalConsole::paint_board() {
    const bool was_repainting = repainting_;
    repainting_ = true;
    if (layout_ == Layout::compact) {
        paint_compact_board();
    } else {
        const std::vector<std::string_view> rows(board_.begin(), board_.end());
        Console::draw_board(rows);
    }
    repainting_ = was_repainting;
}

void TerminalConsole::paint_compact_board() {
    clear();
    for (std::size_t row = 0; row < board_.size(); row += 2) {
        for (std::size_t column = 0; column < board_[row].size(); ++column) {
            const Shade upper = look_.compact_shade(board_[row][column]);
            const Shade lower = row + 1 < board_.size() ? look_.compact_shade(board_[row + 1][column]) : Shade::black;
            drawn_.set_pen(ink(upper, lower));
            drawn_.write(upper_half);
        }
        drawn_.new_line();
    }
    // The legend: each colour's sample, then what it stands for.
    const Ink text = look_.ink_for(Color::green);
    for (const auto& [code, meaning] :
         {std::pair{WALL, " wall  "}, std::pair{OPEN, " path  "}, std::pair{START, " start  "},
          std::pair{FINISH, " finish  "}, std::pair{PLAYER, " you"}}) {
        drawn_.set_pen(ink(look_.compact_shade(code), Shade::black));
        drawn_.write(full_block);
        drawn_.set_pen(text);
        drawn_.write(meaning);
    }
    drawn_.new_line();
    role_ = Color::green;
}

void TerminalConsole::lay_out_board_again(WindowSize size) {
    drawn_ = Screen(size, board_ink_);
    drawn_.set_pen(board_ink_);
    layout_ = layout_for(size);
    repainting_ = true;
    paint_board();
    for (const Written& what : after_board_) {
        replay(what);
    }
    repainting_ = false;
    board_shown_ = true;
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
    echo_typed(typing_->text);
}

void TerminalConsole::echo_typed(std::string_view text) {
    echo(drawn_, look_.utf8 ? std::string(text) : ascii_only(text));
}

TypedLine TerminalConsole::type_line(Echo echo) {
    flush();
    if (echo == Echo::shown) {
        typing_ = Typing{drawn_, {}};
    }
    const auto on_edit = [this](std::string_view text) {
        if (typing_) {
            typing_->text = text;
            show_typing();
        }
        // What was typed ahead or pasted is echoed once it is all in.
        if (!tty_.input_within(std::chrono::milliseconds(0))) {
            flush();
        }
    };
    TypedLine line = maze::type_line([this] { return tty_.read_byte(); }, tty_.line_keys(), on_edit,
                                     [this] { return tty_.input_within(escape_time); });
    if (typing_ && line.end != TypedLine::End::input_ended) {
        drawn_.new_line();  // Enter, or the entry given up
        written({Written::Kind::typed, Color::green, typing_->text});
    }
    typing_.reset();
    return line;
}

Entry TerminalConsole::read_word(Echo echo, std::size_t most_bytes) {
    repaint_on_resize_ = true;
    Entry entry = read_entry([this, echo] { return type_line(echo); }, most_bytes);
    repaint_on_resize_ = false;
    return entry;
}

void TerminalConsole::discard_typed() {
    keys_ = KeyReader{};
    tty_.discard_input();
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
