#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "console/terminal_console.hpp"
#include "input/words.hpp"
#include "screen/renderer.hpp"
#include "support/vterm_screen.hpp"
#include "terminal/ansi.hpp"
#include "terminal/tty.hpp"

namespace maze::testing {

// How a typed line is echoed, as terminals echo it too: printable characters
// and tabs as they are, other control characters as ^X, then the line end.
inline std::string echo_of(std::string_view line) {
    std::string echo;
    for (const char byte : line) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b < 0x20 && b != '\t') || b == 0x7F) {
            echo += '^';
            echo += static_cast<char>(b ^ 0x40);
        } else {
            echo += byte;
        }
    }
    return echo + "\n";
}

// A terminal for tests: what is written goes into an emulated window, input
// is a script, and nothing ever blocks. Resizes and resumptions happen when
// the test says so, or where the script has them.
class FakeTty final : public Tty {
public:
    explicit FakeTty(WindowSize size) : size_(size), screen_(size) {}

    std::error_code write_all(std::string_view bytes) override {
        const WriteOutcome outcome = failing_.front();
        if (failing_.size() > 1) {
            failing_.pop_front();
        }
        if (outcome.error) {
            // What got through before the error reaches the window.
            screen_.feed(bytes.substr(0, std::min(outcome.taken, bytes.size())));
            return outcome.error;
        }
        log_ += bytes;
        last_write_ = bytes;
        ++writes_;
        // The title goes on its own; only the window's paints count as one
        // frame each.
        if (!bytes.starts_with(ansi::set_title_start) && !bytes.starts_with(ansi::set_cursor_color_start)) {
            most_writes_between_waits_ = std::max(most_writes_between_waits_, ++writes_since_wait_);
        }
        screen_.feed(bytes);
        return {};
    }

    std::optional<unsigned char> read_byte() override {
        waited();
        // What the script has happen on the way happens while the read
        // waits, as a resize or a resumption does on a terminal.
        while (!input_.empty() && input_.front() == happening_mark) {
            input_.pop_front();
            const std::function<void()> happening = std::move(happenings_.front());
            happenings_.pop_front();
            typed_after_.pop_front();
            happening();
        }
        if (input_.empty()) {
            return std::nullopt;
        }
        const auto byte = static_cast<unsigned char>(input_.front());
        input_.pop_front();
        if (!echo_off_) {
            screen_.feed(std::string(1, static_cast<char>(byte)));
        }
        return byte;
    }

    // What the script has happen next has not happened yet: until it does,
    // nothing was typed.
    // Input that has ended is there at once. At a point where something
    // happens, the time passes waiting; a wait as long as a clock's tick
    // (longer than a key's escape time, or a poll) lets it happen meanwhile.
    bool input_within(std::chrono::milliseconds timeout) override {
        waited();
        if (input_.empty() || input_.front() != happening_mark) {
            return true;
        }
        const std::optional<std::chrono::milliseconds> typed_after = typed_after_.front();
        if (typed_after && *typed_after <= timeout) {
            // Keys typed on at a pace: they arrive within the wait.
            time_ += *typed_after;
            input_.pop_front();
            happenings_.pop_front();
            typed_after_.pop_front();
            return true;
        }
        time_ += timeout;
        if (typed_after || timeout <= std::chrono::milliseconds(100)) {
            return false;
        }
        input_.pop_front();
        auto happening = std::move(happenings_.front());
        happenings_.pop_front();
        typed_after_.pop_front();
        happening();
        return false;
    }

    // Input is there or has ended: there is no other way the script goes on.
    bool wait_for_input_or_resize() override {
        waited();
        return true;
    }

    void sleep(std::chrono::milliseconds duration) override {
        waited();
        time_ += duration;
    }
    // Waited for as input is, the task is done at once.
    void busy(const std::function<void()>& task) override {
        waited();
        task();
    }
    std::chrono::steady_clock::duration running_time() const override { return time_; }
    // Time passes without the game doing anything.
    void let_time_pass(std::chrono::milliseconds duration) { time_ += duration; }

    std::optional<WindowSize> window_size() const override { return size_; }

    LineKeys line_keys() const override { return {}; }
    // Echo off stays off; echo on is turned off only where the terminal
    // takes the game's modes again.
    bool hide_typing() override {
        if (!echo_off_ && takes_modes_again_) {
            echo_off_ = true;
        }
        return echo_off_;
    }
    // Whether the terminal's own echo is off: at the start, or from now on
    // as another program (stty) sets it; and whether the game can then turn
    // it off again. While it is on, what is read is echoed to the window.
    void set_echo_off(bool off, bool takes_modes_again = false) {
        echo_off_ = off;
        takes_modes_again_ = takes_modes_again;
    }
    // How a write ends: with an error after taking this many of its bytes,
    // or going through (no error).
    struct WriteOutcome {
        WriteOutcome(std::error_code failure = {}, std::size_t bytes_taken = 0)  // NOLINT: converts from an error
            : error(failure), taken(bytes_taken) {}
        std::error_code error;
        std::size_t taken;
    };
    // How each of the next writes ends; the last of them holds for every
    // write after.
    void fail_writes(std::deque<WriteOutcome> outcomes) { failing_ = std::move(outcomes); }
    // Only counted: the window is blank when the game first draws, either way.
    void enter_alternate_screen() override { ++alternate_screens_entered_; }
    int alternate_screens_entered() const { return alternate_screens_entered_; }
    // As a terminal is titled: the title found is pushed first, once.
    void set_title(std::string_view title) override {
        if (titles_saved_++ == 0) {
            write_all(ansi::push_title);
        }
        write_all(std::string(ansi::set_title_start) + std::string(title) + std::string(ansi::set_title_end));
    }
    // As a terminal's cursor is coloured; the window tells the colour.
    void set_cursor_color(std::string_view color) override {
        write_all(std::string(ansi::set_cursor_color_start) + std::string(color) +
                  std::string(ansi::set_cursor_color_end));
    }

    // The line the terminal would say once given back.
    void set_parting_line(std::string_view line) override { parting_line_ = line; }
    const std::string& parting_line() const { return parting_line_; }

    // Drops what the script types before its next happening: the keys
    // typed so far. What follows a happening is typed later.
    void discard_input() override {
        while (!input_.empty() && input_.front() != happening_mark) {
            input_.pop_front();
        }
    }

    // What the script types from here on is typed after what came before
    // has been read or discarded.
    void add_typed_later() {
        add_to_input([] {});
    }

    // What the script types from here on comes this long after the keys
    // before it, typed on at a pace: a wait at least as long sees it.
    void add_typed_after(std::chrono::milliseconds pace) {
        add_to_input([] {});
        typed_after_.back() = pace;
    }

    void add_input(std::string_view bytes) {
        for (const char byte : bytes) {
            input_.push_back(static_cast<unsigned char>(byte));
        }
    }

    // The window takes this size, and the console hears of it, as it would
    // while waiting.
    void resize(WindowSize size) {
        waited();
        size_ = size;
        screen_.resize(size);
        notify(Event::resized);
    }

    // The window says it is this size, as a terminal may say any, while the
    // emulated one keeps its own and shows the top left of what is drawn;
    // the console hears of it, as it would while waiting.
    void claim_size(WindowSize size) {
        waited();
        size_ = size;
        notify(Event::resized);
    }

    // Runs happening when a read reaches this point of the input, while it
    // waits for the next key.
    void add_to_input(std::function<void()> happening) {
        input_.push_back(happening_mark);
        happenings_.push_back(std::move(happening));
        typed_after_.push_back(std::nullopt);
    }

    // The window takes this size when a read reaches this point of the
    // input.
    void add_resize_to_input(WindowSize size) {
        add_to_input([this, size] { resize(size); });
    }

    // The game is stopped and continued when a read reaches this point of
    // the input.
    void add_resume_to_input() {
        add_to_input([this] { resume(); });
    }

    // The game was stopped and continued: meanwhile the shell wrote over the
    // window, in its own colours, with the cursor shown in its own colour.
    void resume() {
        waited();
        screen_.feed(std::string(ansi::reset_cursor_color) + "\x1b[0m\x1b[?25h\r\n[1]+  Stopped   maze\r\n$ fg\r\n");
        notify(Event::resumed);
    }

    VtermScreen& screen() { return screen_; }
    const std::string& log() const { return log_; }
    const std::string& last_write() const { return last_write_; }
    int writes() const { return writes_; }
    // The most writes, titles aside, made between two waits for input or
    // time: more than one means a frame reached the window in pieces.
    int most_writes_between_waits() const { return most_writes_between_waits_; }
    // Counts afresh from here: start-up paints the set-up window and then the
    // board as two frames, with no wait between them.
    void reset_most_writes_between_waits() { most_writes_between_waits_ = writes_since_wait_ = 0; }
    int titles_saved() const { return titles_saved_; }

private:
    void waited() { writes_since_wait_ = 0; }

    WindowSize size_;
    VtermScreen screen_;
    static constexpr int happening_mark = -1;  // in input_: run the next of happenings_
    std::deque<int> input_;
    std::deque<std::function<void()>> happenings_;
    std::deque<std::optional<std::chrono::milliseconds>> typed_after_;  // beside happenings_: typed at a pace
    std::string log_;
    std::string parting_line_;
    std::string last_write_;
    std::chrono::steady_clock::duration time_{};
    int writes_ = 0;
    int writes_since_wait_ = 0;
    int most_writes_between_waits_ = 0;
    int titles_saved_ = 0;
    int alternate_screens_entered_ = 0;
    bool echo_off_ = true;
    bool takes_modes_again_ = false;
    std::deque<WriteOutcome> failing_{WriteOutcome{}};
};

// The window of this size as a terminal shows it once the console, in a
// look, has drawn these rows as a board.
inline TermSnapshot board_as_shown(const Look& look, WindowSize window, std::span<const std::string_view> rows) {
    FakeTty tty(window);
    TerminalConsole console(tty, look);
    console.draw_board(rows);
    return tty.screen().snapshot();
}

// The same with the board in a given layout, the compact one's legend under
// it, whatever the window's size: a board of a few cells shows its cells in
// the compact layout too, which a window would give only a larger board.
inline TermSnapshot board_as_shown(const Look& look, WindowSize window, std::span<const std::string_view> rows,
                                   Layout layout) {
    FakeTty tty(window);
    Screen drawn(window);
    BoardView(look).draw(drawn, rows, layout);
    tty.write_all(render(Screen::unknown(window), drawn));
    return tty.screen().snapshot();
}

}  // namespace maze::testing
