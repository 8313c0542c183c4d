#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/words.hpp"

namespace maze {

// Owns the process's terminal for one run. It puts standard input into raw
// mode (when that is a terminal) and undoes every change it made, in reverse,
// when destroyed or when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the game.
// Input or output that is not a terminal is simply used as it is.
//
// Ctrl-Z (SIGTSTP), window resizes (SIGWINCH) and being continued (SIGCONT)
// are only recorded by their handlers and acted on while the game waits for
// input or time: a stop request puts the terminal back as it was found and
// stops the process; once continued, the game's modes come back and the
// listener hears of it so that the screen can be painted again.
class Terminal {
public:
    enum class Event { resized, resumed };
    using Listener = std::function<void(Event)>;

    Terminal(int in_fd, int out_fd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Writes all of bytes, retrying short and interrupted writes. False when
    // the output is gone.
    bool write_all(std::string_view bytes);
    // Blocks for one byte; nothing at end of input or on a read error, and
    // for good after that.
    std::optional<unsigned char> read_byte();
    // Blocks until input is ready (or has ended): true; or until the window
    // is resized or the game resumed: false.
    bool wait_for_input_or_resize();
    // Blocks for this long; time spent stopped does not count.
    void sleep(std::chrono::milliseconds duration);
    // Hears of resizes and resumptions while the terminal waits.
    void set_listener(Listener listener) { listener_ = std::move(listener); }
    // The size of the output's window; nothing when that is not a terminal.
    std::optional<WindowSize> window_size() const;
    // Blocks for one line, without its line end; nothing at end of input.
    std::optional<std::string> read_line();

    enum class Mode { raw, line_echoed, line_hidden };
    // Raw mode for keys; canonical mode with or without echo for word entry.
    // Keys typed meanwhile are kept.
    void set_mode(Mode mode);
    // Saves the window title so that it is put back at the end.
    void save_title();

private:
    enum class Woken { ready, timed_out, interrupted, resized, resumed };

    // Waits for input (or only for the timeout, when for_input is false)
    // with the recorded signals let through, and acts on them.
    Woken wait(bool for_input, const timespec* timeout);
    Woken take_signals();
    // Restores the terminal, stops until continued, then takes it again.
    void suspend();

    int in_fd_;
    int out_fd_;
    bool input_ended_ = false;
    Mode mode_ = Mode::raw;
    Listener listener_;
    std::chrono::steady_clock::duration stopped_for_{};  // in total, while suspended
};

// The console operations as ECMA-48 / xterm sequences with UTF-8 text. Output
// is collected and written before anything that blocks, and each board drawing
// in a single write.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(Terminal& terminal);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void block() override;
    void end_line() override;
    void begin_frame() override;
    void end_frame() override;
    std::optional<int> read_key() override;
    std::optional<std::string> read_word(Echo echo) override;
    void pause(std::chrono::milliseconds duration) override;
    std::optional<WindowSize> window_size() override;
    bool wait_for_key_or_resize() override;

    void flush();

private:
    enum class Ink { unknown, yellow, green, red };

    // Copies what was written since the last copy into the copy of the
    // screen.
    void take_screen();
    // Adds a sequence to the output that is not part of the screen's copy.
    void control(std::string_view sequence);
    static std::string_view sequence_for(Ink ink);
    // Titles the window "Maze Game".
    void set_title();
    void on_event(Terminal::Event event);
    // Writes the screen again from its last clear, in one write.
    void repaint();

    Terminal& terminal_;
    WordReader words_;
    std::string buffer_;
    // Everything written since the last clear, starting with the colours in
    // force then, so that the screen can be painted again at any time. It is
    // copied from the output in bulk: screen_from_ is where in buffer_ the
    // part not yet copied starts.
    std::string screen_;
    std::size_t screen_from_ = 0;
    Ink ink_ = Ink::unknown;
    bool titled_ = false;
    // Resizes repaint the screen while the game waits for a key or time, not
    // while a word is typed (its echo would be lost) or a resize is awaited.
    bool repaint_on_resize_ = false;
};

}  // namespace maze
