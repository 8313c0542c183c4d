#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "terminal/tty.hpp"

namespace maze {

// Keeps the process out of core dumps for the rest of its run, so that a
// crash or Ctrl-\ never leaves what was typed (a password) in a file.
void keep_out_of_core_dumps();

// The signals a program can catch whose default action ends the process
// (with or without a core), in increasing order: the ones PosixTty answers
// by giving the terminal back before the process ends.
std::vector<int> ending_signals();

// The calls that read and set a terminal's modes: the system's, unless a test
// puts in a terminal that takes only some of the changes.
struct ModeCalls {
    int (*get)(int fd, termios* modes) = ::tcgetattr;
    int (*set)(int fd, int when, const termios* modes) = ::tcsetattr;
};

// The process's terminal on POSIX, for one run. It puts standard input into
// raw mode (when that is a terminal) and undoes every change it made, in
// reverse, when destroyed or when a signal ends the game (any signal whose
// default action ends the process and that was not ignored at start-up); keys
// typed and not read are then discarded. At such a signal the restore never
// waits on the terminal, so the process ends even when nothing takes its
// output or it is in the background. A parting line (the win's) is said
// after the restore whenever the terminal is given back for good. Input or output that is not a terminal is simply used
// as it is. With plain output it writes nothing of its own: no title, and no escape sequence when the terminal is put
// back.
//
// Ctrl-Z (SIGTSTP), window resizes (SIGWINCH) and being continued (SIGCONT)
// are only recorded by their handlers and acted on while the game waits for
// input or time: a stop request puts the terminal back as it was found and
// stops the process; once continued, the game's modes (and the alternate
// screen, if it was entered) come back and the listener hears of it so that
// the screen can be painted again. A busy task runs on a thread of its own
// while this one waits for it in the same way, so that a stop takes effect
// at once then too.
class PosixTty final : public Tty {
public:
    PosixTty(int in_fd, int out_fd, ModeCalls calls = {}, Output output = Output::drawn);
    ~PosixTty() override;
    PosixTty(const PosixTty&) = delete;
    PosixTty& operator=(const PosixTty&) = delete;

    std::error_code write_all(std::string_view bytes) override;
    std::optional<unsigned char> read_byte() override;
    bool input_within(std::chrono::milliseconds timeout) override;
    bool wait_for_input_or_resize() override;
    void sleep(std::chrono::milliseconds duration) override;
    void busy(const std::function<void()>& task) override;
    std::chrono::steady_clock::duration running_time() const override {
        return std::chrono::steady_clock::now().time_since_epoch() - stopped_for_;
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
    enum class Woken { ready, timed_out, interrupted, resized, resumed };

    // Puts the terminal into the game's raw mode; keys typed meanwhile are kept.
    void take_modes();
    // Waits for input (or only for the timeout, when for_input is false)
    // with the recorded signals let through, and acts on them.
    Woken wait(bool for_input, const timespec* timeout);
    // The same, for fd to be readable (none: -1).
    Woken wait_for(int fd, const timespec* timeout);
    Woken take_signals();
    // Takes the modes again after a stop. That stops the process until it
    // is in the foreground (SIGTTOU) if it was continued in the background:
    // the time that takes is time stopped.
    void take_modes_again();
    // Restores the terminal, stops until continued, then takes it again.
    void suspend();
    // Waits for input until the deadline, whatever signals come meanwhile;
    // false when the deadline passed first. Time spent stopped is added.
    bool wait_until(std::chrono::steady_clock::time_point deadline, bool for_input);

    int in_fd_;
    int out_fd_;
    ModeCalls calls_;
    bool input_ended_ = false;
    bool echo_off_ = true;                               // the modes were taken, or there are none to take
    std::string parting_;                                // the line said once the terminal is given back
    bool alternate_ = false;                             // played on the alternate screen, entered again on resuming
    std::chrono::steady_clock::duration stopped_for_{};  // in total, while suspended or taking the modes again
};

}  // namespace maze
