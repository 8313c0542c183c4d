#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal/console_input.hpp"
#include "terminal/tty.hpp"

namespace maze {

// The console cannot show the game: it has no virtual-terminal mode (Windows
// before 10 1809).
class NoVirtualTerminal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process's console on Windows, for one run. It saves the console's input
// and output modes, code pages and title, switches the output to
// virtual-terminal mode with UTF-8 (so the same escape sequences serve both
// platforms, the alternate screen too) and the input to key events, and puts
// everything back (the alternate screen left) when destroyed or when Ctrl-C,
// Ctrl-Break or closing the window ends the game; keys typed and not read are
// then discarded. Key events are turned into the
// bytes a terminal would send; a change of the window's size is heard while
// the game waits. Input or output that is not a console is used as it is; the
// window's size is the console's even when the output is redirected. A busy
// task is simply done: nothing stops a console, and Ctrl-C is answered on the
// console's own thread meanwhile. With plain output it writes nothing of its
// own: no title, and no escape sequence when the console is put back.
class WindowsTty final : public Tty {
public:
    // Throws NoVirtualTerminal when the output is a console that refuses
    // virtual-terminal mode.
    explicit WindowsTty(Output output = Output::drawn);
    ~WindowsTty() override;
    WindowsTty(const WindowsTty&) = delete;
    WindowsTty& operator=(const WindowsTty&) = delete;

    std::error_code write_all(std::string_view bytes) override;
    std::optional<unsigned char> read_byte() override;
    bool input_within(std::chrono::milliseconds timeout) override;
    bool wait_for_input_or_resize() override;
    void sleep(std::chrono::milliseconds duration) override;
    // The console cannot be stopped: all time counts.
    std::chrono::steady_clock::duration running_time() const override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    std::optional<WindowSize> window_size() const override;
    LineKeys line_keys() const override;
    bool hide_typing() override;
    void enter_alternate_screen() override;
    void set_title(std::string_view title) override;
    void set_cursor_color(std::string_view color) override;
    void set_parting_line(std::string_view line) override;
    void discard_input() override;

private:
    enum class Woken { ready, timed_out, resized };

    // Takes the console's events as they come (key presses into pending_,
    // size changes to the listener) until the deadline (none: for ever), a
    // size change, or, when for_keys, key bytes to read.
    Woken wait_until(const std::optional<std::chrono::steady_clock::time_point>& deadline, bool for_keys);
    // Takes the console's waiting events; true when the size changed.
    bool take_events();

    void* in_;      // HANDLE
    void* out_;     // HANDLE
    void* window_;  // HANDLE: the console whose window the game is drawn for
    bool in_console_ = false;
    bool out_console_ = false;
    bool input_ended_ = false;
    bool echo_off_ = true;               // the console's echo was turned off, or the input is no console
    unsigned long raw_in_mode_ = 0;      // DWORD: the input's mode while the game runs
    std::deque<unsigned char> pending_;  // bytes of keys pressed, not yet read
    ConsoleInputTranslator translator_;
};

}  // namespace maze
