#include "console/terminal.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <termios.h>
#include <unistd.h>

#include "console/ansi.hpp"

namespace maze {

namespace {

// What must be undone at the end of the run. Kept outside the object because
// the signal handler needs it; there is only one terminal per process.
struct Restore {
    int in_fd = -1;
    int out_fd = -1;
    bool have_modes = false;
    termios modes{};
    volatile std::sig_atomic_t title_saved = 0;
    volatile std::sig_atomic_t pending = 0;
};
Restore restore_state;

constexpr std::array<int, 4> ending_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, ending_signals.size()> previous_actions{};

// Writes without allocating or touching errno-dependent state beyond retries;
// safe to call from a signal handler.
bool write_fully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Puts the terminal back as it was found. Async-signal-safe and idempotent.
void restore_terminal() {
    if (restore_state.pending == 0) {
        return;
    }
    restore_state.pending = 0;
    const int saved_errno = errno;
    if (restore_state.have_modes) {
        ::tcsetattr(restore_state.in_fd, TCSANOW, &restore_state.modes);
    }
    write_fully(restore_state.out_fd, ansi::reset_colors.data(), ansi::reset_colors.size());
    if (restore_state.title_saved != 0) {
        write_fully(restore_state.out_fd, ansi::pop_title.data(), ansi::pop_title.size());
        restore_state.title_saved = 0;
    }
    errno = saved_errno;
}

// Restores the terminal, then lets the signal end the process as it would
// have without us (SA_RESETHAND put the default action back).
void on_ending_signal(int signal_number) {
    restore_terminal();
    ::raise(signal_number);
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : ending_signals) {
        sigaddset(&action.sa_mask, signal_number);
    }
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        ::sigaction(ending_signals[i], nullptr, &previous_actions[i]);
        // A signal ignored by whoever started us stays ignored.
        if (previous_actions[i].sa_handler != SIG_IGN) {
            ::sigaction(ending_signals[i], &action, nullptr);
        }
    }
}

void remove_signal_handlers() {
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        ::sigaction(ending_signals[i], &previous_actions[i], nullptr);
    }
}

}  // namespace

Terminal::Terminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
    if (restore_state.pending != 0) {
        throw std::logic_error("only one Terminal at a time");
    }
    restore_state.in_fd = in_fd;
    restore_state.out_fd = out_fd;
    restore_state.have_modes = ::tcgetattr(in_fd, &restore_state.modes) == 0;
    restore_state.title_saved = 0;
    restore_state.pending = 1;
    install_signal_handlers();

    set_mode(Mode::raw);
}

void Terminal::set_mode(Mode mode) {
    if (!restore_state.have_modes) {
        return;
    }
    termios modes = restore_state.modes;
    if (mode == Mode::raw) {
        // No line editing, no echo, one byte per read; Ctrl-C and friends
        // still raise signals.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    } else {
        modes.c_lflag |= ICANON;
        if (mode == Mode::line_echoed) {
            modes.c_lflag |= ECHO;
        } else {
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        }
    }
    // TCSANOW, not TCSAFLUSH: keys typed ahead are never discarded.
    ::tcsetattr(in_fd_, TCSANOW, &modes);
}

Terminal::~Terminal() {
    restore_terminal();
    remove_signal_handlers();
}

bool Terminal::write_all(std::string_view bytes) {
    return write_fully(out_fd_, bytes.data(), bytes.size());
}

std::optional<unsigned char> Terminal::read_byte() {
    unsigned char byte = 0;
    while (!input_ended_) {
        const ssize_t got = ::read(in_fd_, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of input, a hang-up (EIO) or any other failure ends the input
        // for good: a terminal would otherwise go on after Ctrl-D.
        input_ended_ = true;
    }
    return std::nullopt;
}

std::optional<std::string> Terminal::read_line() {
    // Byte by byte, so that nothing after the line is taken from the input
    // that later key reads share.
    return maze::read_line([this] { return read_byte(); });
}

void Terminal::save_title() {
    if (restore_state.title_saved == 0 && write_all(ansi::push_title)) {
        restore_state.title_saved = 1;
    }
}

TerminalConsole::TerminalConsole(Terminal& terminal) : terminal_(terminal) {}

TerminalConsole::~TerminalConsole() {
    flush();
}

void TerminalConsole::flush() {
    if (!buffer_.empty()) {
        terminal_.write_all(buffer_);
        buffer_.clear();
    }
}

void TerminalConsole::clear() {
    buffer_ += ansi::cursor_home;
    buffer_ += ansi::erase_display;
}

void TerminalConsole::set_up_window() {
    // Erasing with yellow on black in force paints the whole window.
    buffer_ += ansi::yellow_on_black;
    buffer_ += ansi::erase_display;
    ink_ = Ink::yellow;
    // The old title is saved straight away, so that it is popped at the end
    // exactly when it was pushed.
    flush();
    terminal_.save_title();
    buffer_ += ansi::set_title_start;
    buffer_ += "Maze Game";
    buffer_ += ansi::set_title_end;
}

void TerminalConsole::set_color(Color color) {
    const Ink wanted = color == Color::green ? Ink::green : Ink::red;
    if (ink_ != wanted) {
        buffer_ += color == Color::green ? ansi::green_on_black : ansi::red_on_black;
        ink_ = wanted;
    }
}

void TerminalConsole::write(std::string_view text) {
    buffer_ += text;
}

void TerminalConsole::block() {
    // The glyph is one column wide on a UTF-8 terminal; twice fills a cell.
    buffer_ += ansi::full_block;
    buffer_ += ansi::full_block;
}

void TerminalConsole::end_line() {
    buffer_ += '\n';
}

void TerminalConsole::begin_frame() {
    buffer_ += ansi::begin_synchronized;
}

void TerminalConsole::end_frame() {
    buffer_ += ansi::end_synchronized;
    flush();
}

std::optional<int> TerminalConsole::read_key() {
    flush();
    return terminal_.read_byte();
}

std::optional<std::string> TerminalConsole::read_word(Echo echo) {
    flush();
    if (words_.has_pending()) {
        return words_.next({});
    }
    terminal_.set_mode(echo == Echo::shown ? Terminal::Mode::line_echoed : Terminal::Mode::line_hidden);
    auto word = words_.next([this] { return terminal_.read_line(); });
    terminal_.set_mode(Terminal::Mode::raw);
    return word;
}

void TerminalConsole::pause(std::chrono::milliseconds duration) {
    flush();
    std::this_thread::sleep_for(duration);
}

}  // namespace maze
