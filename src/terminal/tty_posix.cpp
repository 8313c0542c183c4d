#include "terminal/tty_posix.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "terminal/ansi.hpp"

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
    volatile std::sig_atomic_t cursor_colored = 0;  // the cursor's colour was set: the terminal's own goes back
    volatile std::sig_atomic_t alternate = 0;       // the terminal shows its alternate screen
    volatile std::sig_atomic_t plain = 0;           // plain output: nothing of the game's own is written back
    volatile std::sig_atomic_t pending = 0;
    volatile std::sig_atomic_t written = 0;  // the game wrote since the terminal was last put back
    // A line to say once the terminal is given back for good, if parting.
    const char* parting_line = nullptr;
    std::size_t parting_size = 0;
    volatile std::sig_atomic_t parting = 0;
};
Restore restore_state;

// The actions found at start-up, by signal number; handled[n] when ours
// replaced the one for n.
std::array<struct sigaction, NSIG> previous_actions{};
std::array<bool, NSIG> handled{};

// Signals that are only recorded, then acted on while the terminal waits.
// They stay blocked otherwise, so that none slips in between a check and the
// wait that follows it.
constexpr std::array<int, 3> watched_signals{SIGTSTP, SIGWINCH, SIGCONT};
std::array<struct sigaction, watched_signals.size()> previous_watched{};
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
sigset_t previous_mask;  // the signal mask found at start-up
sigset_t wait_mask;      // the mask while waiting: the watched signals let through
sigset_t blocked_watched;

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

enum class Giving { for_a_stop, at_the_end, at_an_ending_signal };

// Whether the terminal's modes and input are the game's to change: it is in
// the terminal's foreground, or the terminal is not its controlling one (and
// so has no foreground to wait for).
bool in_foreground(int fd) {
    const pid_t group = ::tcgetpgrp(fd);
    return group < 0 || group == ::getpgrp();
}

// Puts the terminal back as it was found, the cursor shown (end_of_output
// shows it, hidden by the game or not) in the terminal's own colour, and the
// alternate screen left, so that the shell's screen shows again. At the end of the game, keys typed
// and not read are discarded, so that they do not reach the shell; a stop
// keeps them for the game. At an ending signal the process must end whatever
// the terminal does: output stopped (Ctrl-S, or tcflow from elsewhere) is
// started again, and the restore is written without blocking, so that a
// terminal nobody reads gets what fits and the rest is dropped.
// A game in the background (started with &, or put there after a stop) never
// waits on the terminal either: SIGTTOU, which would stop it until fg, is held
// off meanwhile, and the terminal's modes and typed keys, which then belong to
// the foreground (the shell), are left alone; its bytes go out only if the
// game wrote since the terminal was last put back (a kill -STOP left its
// screen up, say). Given back for good, the parting line follows, also
// when a stop gave the terminal back already.
// Async-signal-safe and idempotent.
void restore_terminal(Giving giving) {
    const bool restore = restore_state.pending != 0;
    const bool part = giving != Giving::for_a_stop && restore_state.parting != 0;
    if (!restore && !part) {
        return;
    }
    restore_state.pending = 0;
    if (part) {
        restore_state.parting = 0;
    }
    const int saved_errno = errno;
    const int out_fd = restore_state.out_fd;
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t mask_before;
    ::pthread_sigmask(SIG_BLOCK, &ttou, &mask_before);
    const bool foreground = in_foreground(restore_state.in_fd);
    if (restore && restore_state.have_modes && foreground) {
        if (giving != Giving::for_a_stop) {
            ::tcflush(restore_state.in_fd, TCIFLUSH);
        }
        ::tcsetattr(restore_state.in_fd, TCSANOW, &restore_state.modes);
    }
    const bool write_back = restore && (foreground || restore_state.written != 0);
    restore_state.written = 0;
    // The file status flags belong to the open file, which the shell shares:
    // O_NONBLOCK is set only for these writes and taken off again.
    int blocking_flags = -1;
    if (giving == Giving::at_an_ending_signal && (write_back || part)) {
        if (foreground) {
            ::tcflow(out_fd, TCOON);
        }
        const int flags = ::fcntl(out_fd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(out_fd, F_SETFL, flags | O_NONBLOCK) == 0) {
            blocking_flags = flags;
        }
    }
    if (restore_state.plain == 0 && write_back) {
        const std::string_view end =
            restore_state.alternate != 0 ? ansi::end_of_output_leaving_alternate : ansi::end_of_output;
        write_fully(out_fd, end.data(), end.size());
    }
    restore_state.alternate = 0;
    if (restore_state.cursor_colored != 0 && write_back) {
        write_fully(out_fd, ansi::reset_cursor_color.data(), ansi::reset_cursor_color.size());
    }
    restore_state.cursor_colored = 0;
    if (restore_state.title_saved != 0 && write_back) {
        write_fully(out_fd, ansi::pop_title.data(), ansi::pop_title.size());
    }
    restore_state.title_saved = 0;
    if (part) {
        write_fully(out_fd, restore_state.parting_line, restore_state.parting_size);
    }
    if (blocking_flags >= 0) {
        ::fcntl(out_fd, F_SETFL, blocking_flags);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    errno = saved_errno;
}

// Restores the terminal, then lets the signal meet the action it would have
// met without us: the default one (ending the process) or a handler that was
// there before ours (a sanitizer's, say).
void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    restore_terminal(Giving::at_an_ending_signal);
    ::sigaction(signal_number, &previous_actions[static_cast<std::size_t>(signal_number)], nullptr);
    // A fault raised by the processor happens again when the handler returns,
    // with its own details; any other signal is sent again.
    const bool fault =
        signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL;
    if (!fault || info == nullptr || info->si_code <= 0) {
        ::raise(signal_number);
    }
}

void on_watched_signal(int signal_number) {
    switch (signal_number) {
        case SIGTSTP:
            stop_requested = 1;
            break;
        case SIGWINCH:
            resized = 1;
            break;
        default:
            continued = 1;
            break;
    }
}

void install_signal_handlers() {
    const std::vector<int> endings = ending_signals();
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // One restore at a time: the others wait until the process has ended.
    for (const int signal_number : endings) {
        sigaddset(&action.sa_mask, signal_number);
    }
    for (const int signal_number : endings) {
        const auto n = static_cast<std::size_t>(signal_number);
        ::sigaction(signal_number, nullptr, &previous_actions[n]);
        // A signal ignored by whoever started us stays ignored.
        handled[n] = previous_actions[n].sa_handler != SIG_IGN && ::sigaction(signal_number, &action, nullptr) == 0;
    }

    stop_requested = 0;
    resized = 0;
    continued = 0;
    struct sigaction record {};
    record.sa_handler = on_watched_signal;
    sigemptyset(&record.sa_mask);
    sigemptyset(&blocked_watched);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        ::sigaction(watched_signals[i], nullptr, &previous_watched[i]);
        if (previous_watched[i].sa_handler != SIG_IGN) {
            ::sigaction(watched_signals[i], &record, nullptr);
            sigaddset(&blocked_watched, watched_signals[i]);
        }
    }
    ::sigprocmask(SIG_BLOCK, &blocked_watched, &previous_mask);
    wait_mask = previous_mask;
    for (const int signal_number : watched_signals) {
        if (sigismember(&blocked_watched, signal_number) == 1) {
            sigdelset(&wait_mask, signal_number);
        }
    }
}

void remove_signal_handlers() {
    for (std::size_t n = 0; n < handled.size(); ++n) {
        if (handled[n]) {
            ::sigaction(static_cast<int>(n), &previous_actions[n], nullptr);
            handled[n] = false;
        }
    }
    // Handlers first, then the mask: a watched signal still pending meets the
    // action it would have met without us (a late Ctrl-Z still stops).
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        ::sigaction(watched_signals[i], &previous_watched[i], nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}

timespec to_timespec(std::chrono::steady_clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return {static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

void keep_out_of_core_dumps() {
#ifdef __linux__
    // Not dumpable: no core at all, not even for a core_pattern pipe, which
    // the size limit below does not stop.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    // No core file on any POSIX system; the hard limit too, so that it cannot
    // be raised again.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

std::vector<int> ending_signals() {
    // Those that end the process on every POSIX system...
    std::vector<int> signals{
        SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
        SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
    };
    // ...and those only some have. SIGIO only under its System V name,
    // SIGPOLL: the BSDs, which lack that name, ignore SIGIO by default.
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPOLL
    signals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGEMT
    signals.push_back(SIGEMT);
#endif
#ifdef SIGLOST
    signals.push_back(SIGLOST);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        signals.push_back(signal_number);
    }
#endif
    // Some are other names of the same number (SIGLOST of SIGPWR, say).
    std::sort(signals.begin(), signals.end());
    signals.erase(std::unique(signals.begin(), signals.end()), signals.end());
    return signals;
}

PosixTty::PosixTty(int in_fd, int out_fd, ModeCalls calls, Output output)
    : in_fd_(in_fd), out_fd_(out_fd), calls_(calls) {
    if (restore_state.pending != 0) {
        throw std::logic_error("only one terminal at a time");
    }
    restore_state.in_fd = in_fd;
    restore_state.out_fd = out_fd;
    restore_state.have_modes = calls_.get(in_fd, &restore_state.modes) == 0;
    restore_state.title_saved = 0;
    restore_state.cursor_colored = 0;
    restore_state.alternate = 0;
    restore_state.plain = output == Output::plain ? 1 : 0;
    restore_state.written = 0;
    restore_state.parting = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore_state.pending = 1;
    install_signal_handlers();

    take_modes();
}

void PosixTty::take_modes() {
    echo_off_ = !restore_state.have_modes;
    if (!restore_state.have_modes) {
        return;
    }
    // No line editing, no echo, one byte per read; Ctrl-C and friends still
    // raise signals. Typed lines are edited by the console. No flow control:
    // a stray Ctrl-S would otherwise freeze the screen until Ctrl-Q.
    termios modes = restore_state.modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed ahead are never discarded. The
    // call succeeds when any of the changes was made, so the modes are read
    // back: only with echo and line editing off is a hidden entry read.
    termios taken{};
    echo_off_ = calls_.set(in_fd_, TCSANOW, &modes) == 0 && calls_.get(in_fd_, &taken) == 0 &&
                (taken.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
}

bool PosixTty::hide_typing() {
    if (!restore_state.have_modes) {
        return true;  // no terminal: nothing echoes
    }
    // The modes are looked at afresh: another program on the same terminal
    // (stty echo) may have turned echo or line editing on since they were
    // taken. If so, they are taken again, and read back as at the start.
    termios now{};
    if (calls_.get(in_fd_, &now) == 0 && (now.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0) {
        return echo_off_ = true;
    }
    take_modes();
    return echo_off_;
}

LineKeys PosixTty::line_keys() const {
    if (!restore_state.have_modes) {
        return LineKeys::none();
    }
    const auto key = [](cc_t c) { return c == _POSIX_VDISABLE ? -1 : static_cast<int>(c); };
    const cc_t* cc = restore_state.modes.c_cc;
    return {key(cc[VERASE]), key(cc[VKILL]), key(cc[VWERASE]), key(cc[VEOF])};
}

PosixTty::~PosixTty() {
    restore_terminal(Giving::at_the_end);
    remove_signal_handlers();
}

void PosixTty::set_parting_line(std::string_view line) {
    // Withdrawn from the handler while it changes.
    restore_state.parting = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    parting_ = std::string(line) + "\n";
    restore_state.parting_line = parting_.data();
    restore_state.parting_size = parting_.size();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore_state.parting = 1;
}

void PosixTty::discard_input() {
    if (restore_state.have_modes) {
        ::tcflush(in_fd_, TCIFLUSH);
    }
}

std::error_code PosixTty::write_all(std::string_view bytes) {
    restore_state.written = 1;
    if (!write_fully(out_fd_, bytes.data(), bytes.size())) {
        return {errno, std::generic_category()};
    }
    return {};
}

PosixTty::Woken PosixTty::wait(bool for_input, const timespec* timeout) {
    return wait_for(for_input ? in_fd_ : -1, timeout);
}

PosixTty::Woken PosixTty::wait_for(int fd, const timespec* timeout) {
    pollfd input{fd, POLLIN, 0};  // a negative fd is passed over
    const int ready = ::ppoll(&input, 1, timeout, &wait_mask);
    if (ready == 0) {
        return Woken::timed_out;
    }
    if (ready < 0 && errno == EINTR) {
        return take_signals();
    }
    // Input, a hang-up, or a failure that the read will report.
    return Woken::ready;
}

PosixTty::Woken PosixTty::take_signals() {
    bool resumed = false;
    if (stop_requested != 0) {
        stop_requested = 0;
        suspend();
        resumed = true;
    }
    if (continued != 0) {
        // Stopped and continued by someone else (SIGSTOP, or reading from the
        // background): the modes may have been changed meanwhile.
        continued = 0;
        take_modes_again();
        resumed = true;
    }
    const bool was_resized = resized != 0;
    resized = 0;
    if (resumed) {
        notify(Event::resumed);
        return Woken::resumed;
    }
    if (was_resized) {
        notify(Event::resized);
        return Woken::resized;
    }
    return Woken::interrupted;
}

void PosixTty::suspend() {
    restore_terminal(Giving::for_a_stop);

    // Stop as Ctrl-Z would have stopped us: the default action, let through.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    const auto stopped_at = std::chrono::steady_clock::now();
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stops here until continued
    ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    stopped_for_ += std::chrono::steady_clock::now() - stopped_at;

    // The SIGCONT that woke us is dealt with here, not a second time later.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    const timespec no_wait{};
    while (::sigtimedwait(&cont, nullptr, &no_wait) > 0) {
    }
    continued = 0;

    // The modes found now are the ones to leave behind: the user may have
    // changed them with stty meanwhile.
    restore_state.have_modes = calls_.get(in_fd_, &restore_state.modes) == 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore_state.pending = 1;
    take_modes_again();
    if (alternate_) {
        enter_alternate_screen();
    }
}

void PosixTty::take_modes_again() {
    const auto started = std::chrono::steady_clock::now();
    take_modes();
    stopped_for_ += std::chrono::steady_clock::now() - started;
}

void PosixTty::busy(const std::function<void()>& task) {
    // The task tells this thread that it is done through a pipe, which this
    // thread waits on as on input.
    std::array<int, 2> done{-1, -1};
    if (::pipe(done.data()) != 0) {
        task();  // no way to wait for it: signals wait until it is done
        return;
    }
    std::exception_ptr failure;
    const auto work = [&task, &failure, done_fd = done[1]] {
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        ::close(done_fd);  // the end of input for the waiting thread
    };
    // Every signal that can be taken here is left to this thread, so that it
    // is acted on as usual; the task's thread keeps only the faults that
    // only it can raise. A new thread starts with the mask of its creator.
    sigset_t task_mask;
    sigfillset(&task_mask);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        sigdelset(&task_mask, fault);
    }
    sigset_t own_mask;
    ::pthread_sigmask(SIG_SETMASK, &task_mask, &own_mask);
    std::thread worker;
    try {
        worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread to spare: the task is done here, as below.
    }
    ::pthread_sigmask(SIG_SETMASK, &own_mask, nullptr);
    if (!worker.joinable()) {
        work();
    }
    while (wait_for(done[0], nullptr) != Woken::ready) {
    }
    if (worker.joinable()) {
        worker.join();
    }
    ::close(done[0]);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::optional<unsigned char> PosixTty::read_byte() {
    unsigned char byte = 0;
    while (!input_ended_) {
        if (wait(true, nullptr) != Woken::ready) {
            continue;
        }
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

bool PosixTty::wait_for_input_or_resize() {
    while (!input_ended_) {
        switch (wait(true, nullptr)) {
            case Woken::ready:
                return true;
            case Woken::resized:
            case Woken::resumed:
                return false;
            default:
                break;
        }
    }
    return true;
}

bool PosixTty::wait_until(std::chrono::steady_clock::time_point deadline, bool for_input) {
    const auto stopped_before = stopped_for_;
    for (;;) {
        const auto until = deadline + (stopped_for_ - stopped_before);
        const auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
        // Polled at least once, so that a wait of no time still sees input.
        const timespec timeout = to_timespec(left);
        const Woken woken = wait(for_input, &timeout);
        if (woken == Woken::ready) {
            return true;
        }
        if (woken == Woken::timed_out && left == std::chrono::steady_clock::duration{}) {
            return false;
        }
    }
}

void PosixTty::sleep(std::chrono::milliseconds duration) {
    wait_until(std::chrono::steady_clock::now() + duration, false);
}

bool PosixTty::input_within(std::chrono::milliseconds timeout) {
    return input_ended_ || wait_until(std::chrono::steady_clock::now() + timeout, true);
}

std::optional<WindowSize> PosixTty::window_size() const {
    winsize size{};
    if (::isatty(out_fd_) == 0 || ::ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return std::nullopt;
    }
    return WindowSize{size.ws_col, size.ws_row};
}

void PosixTty::enter_alternate_screen() {
    alternate_ = true;
    // Marked before it is written: a signal in the middle of the write
    // still leaves it.
    restore_state.alternate = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    write_all(ansi::enter_alternate_screen);
}

void PosixTty::set_title(std::string_view title) {
    if (restore_state.plain != 0) {
        return;
    }
    // The title found is pushed once, to be popped when the terminal is put
    // back (at the end, or when stopped).
    if (restore_state.title_saved == 0 && !write_all(ansi::push_title)) {
        restore_state.title_saved = 1;
    }
    std::string bytes(ansi::set_title_start);
    bytes += title;
    bytes += ansi::set_title_end;
    write_all(bytes);
}

void PosixTty::set_cursor_color(std::string_view color) {
    if (restore_state.plain != 0) {
        return;
    }
    // Marked before it is written: a signal in the middle of the write still
    // puts the terminal's own colour back.
    restore_state.cursor_colored = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::string bytes(ansi::set_cursor_color_start);
    bytes += color;
    bytes += ansi::set_cursor_color_end;
    write_all(bytes);
}

}  // namespace maze
