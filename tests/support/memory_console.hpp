#pragma once

#include <chrono>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "input/keys.hpp"
#include "input/words.hpp"

namespace maze {

// Writes a board whole through a console's text calls, in one frame after a
// clear: in the game's colours, a marker as its letter and a space, a path or
// wall as a block ("██"), fog as two blanks, a line end after each row.
void write_whole_board(Console& console, std::span<const std::string_view> rows);

// A console that plays scripted input and records what the game does, for
// tests, benchmarks and fuzzing. Nothing blocks: pauses are only recorded,
// and time passes only by them and where the script says so.
//
// The input is one stream of bytes, as from a terminal: a key read takes the
// bytes of one key (decoded as on a terminal, an escape sequence unfinished
// at the end of the input ending there), a word read takes whole lines,
// edited with a terminal's keys (DEL, Ctrl-U, Ctrl-W; Ctrl-D gives up), or
// taken as text when set_line_keys says the input is no terminal. What
// the game discards as typed ahead is the input up to the next keys added
// as typed later. The
// log holds the text written with these marks for the other operations:
// "<clear>", "<window>", "<green>" and "<red>" (only where the colour
// changes), "<pause N>", "<word>" and "<hidden word>" where a word read
// starts, "<resize CxR>" where the input resizes the window, "<ran N>" where
// the game says a run of N steps was walked; the block glyph
// is "██" and a line end "\n". A line typed for a shown word is echoed into
// the log as it ended, with its line end.
class MemoryConsole final : public Console {
public:
    explicit MemoryConsole(std::string keys = {});

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void end_line() override;
    void begin_frame() override;
    void end_frame() override;
    // The board whole in the game's colours: a marker as its letter and a
    // space, a path or wall as a block, a line end after each row. The rows
    // are kept: drawn_rows() tells the last.
    void draw_board(std::span<const std::string_view> rows) override;
    void ran(int steps) override { log_ += "<ran " + std::to_string(steps) + ">"; }
    // Kept, not logged: status() tells what it is.
    void show_status(std::vector<std::string> fields) override {
        if (fields != status_) {
            statuses_.push_back(fields);
        }
        status_ = std::move(fields);
    }
    // Room for the whole board (this console has no compact one).
    bool board_fits(WindowSize window, BoardSize board) const override;
    BoardView board_view(BoardSize board) const override;
    std::optional<int> read_key() override;
    // False while a wait added to the input has more than timeout left:
    // timeout passes. Otherwise the wait passes and a key (or the end) is
    // there.
    bool key_within(std::chrono::milliseconds timeout) override;
    Entry read_word(Echo echo, std::size_t most_bytes) override;
    // Drops the input up to where add_keys_later put more.
    void discard_typed() override;
    void pause(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::duration running_time() const override { return time_; }
    std::optional<WindowSize> window_size() override { return size_; }
    bool wait_for_key_or_resize() override;

    void add_keys(std::string_view keys);
    // Keys typed later: after everything before them was read, or dropped
    // when the game discards what was typed.
    void add_keys_later(std::string_view keys);
    // Keeps only what was logged since the last clear, so that long runs
    // (fuzzing) do not pile up every drawing.
    void forget_before_clears() { forget_ = true; }
    // The window's size from now on; nothing (the start) means no terminal.
    void set_window_size(std::optional<WindowSize> size) { size_ = size; }
    // The window takes this size when the input reaches this point: a wait
    // for a key or resize returns there, other reads pass over it.
    void add_resize(WindowSize size);
    // This much time passes when the input reaches this point, before the
    // keys added after.
    void add_wait(std::chrono::milliseconds duration);
    // The game is stopped this long when the input reaches this point: the
    // clock jumps on at once, as it does for a game that was not running
    // (SIGSTOP, the machine asleep), whatever the game was waiting for.
    void add_stop(std::chrono::milliseconds duration);
    // The keys that edit typed lines from now on: a terminal's (the start),
    // or LineKeys::none() for input that is not a terminal, where every byte
    // but a line end is text.
    void set_line_keys(LineKeys keys) { line_keys_ = keys; }
    // Whether the terminal's own echo is off (the start): when it is not, a
    // hidden word is never read.
    void set_echo_off(bool off) { echo_off_ = off; }
    // Ends the input now, as Ctrl-D or a closed pipe would.
    void end_input() { keys_.clear(); }

    const std::string& log() const { return log_; }
    const std::vector<std::string>& status() const { return status_; }
    // Every status shown, each change once.
    const std::vector<std::vector<std::string>>& statuses() const { return statuses_; }
    // What was written since the last clear.
    std::string screen() const;
    std::optional<Color> color() const { return color_; }
    const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }
    int frames() const { return frames_; }
    // The rows of cell codes the last board drawn was given.
    const std::vector<std::string>& drawn_rows() const { return drawn_rows_; }
    std::size_t keys_left() const { return keys_.size(); }
    // Where in the log each hidden word read began: just after its mark.
    const std::vector<std::size_t>& hidden_reads() const { return hidden_reads_; }
    // Every key read so far, in order.
    const std::vector<int>& keys_read() const { return keys_read_; }

private:
    static constexpr int resize_mark = -1;  // in keys_: take the next of sizes_
    static constexpr int later_mark = -2;   // in keys_: what follows was typed later
    static constexpr int wait_mark = -3;    // in keys_: the next of waits_ passes
    static constexpr int stop_mark = -4;    // in keys_: the next of waits_ passes at once

    TypedLine type_line(Echo echo);
    // The next byte of input, applying the resizes met on the way.
    std::optional<unsigned char> next_byte();
    void apply_resize();
    // Passes over the marks at the front of the input but a resize.
    void pass_marks_but_resizes();
    // Passes over the mark of a wait or a stop at the front of the input.
    void pass_time();

    std::deque<int> keys_;
    KeyReader decoded_;
    std::vector<int> keys_read_;
    std::vector<std::size_t> hidden_reads_;
    std::deque<WindowSize> sizes_;
    std::deque<std::chrono::milliseconds> waits_;
    std::chrono::steady_clock::duration time_{};
    std::vector<std::string> status_;
    std::vector<std::vector<std::string>> statuses_;
    std::optional<WindowSize> size_;
    LineKeys line_keys_;
    std::string log_;
    std::size_t screen_start_ = 0;
    std::optional<Color> color_;
    std::vector<std::chrono::milliseconds> pauses_;
    std::vector<std::string> drawn_rows_;
    int frames_ = 0;
    bool in_frame_ = false;
    bool forget_ = false;
    bool echo_off_ = true;
};

}  // namespace maze
