#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "console/described_console.hpp"
#include "console/terminal_console.hpp"
#include "input/keys.hpp"
#include "screen/renderer.hpp"
#include "screen/screen.hpp"
#include "support/vterm_screen.hpp"
#include "terminal/ansi.hpp"
#include "terminal/tty_posix.hpp"

namespace maze {
namespace {

// What the shell has written before the game: its prompt and the command.
constexpr std::string_view shell_line = "$ maze";

// What differs between a window and the shell's screen before the game: its
// line, in the terminal's own colours, and the cursor under it, after what
// the terminal echoed there since (typed while the game was stopped); ""
// when nothing does.
std::string differs_from_shell_screen(const testing::TermSnapshot& shown, std::string_view echoed = "") {
    const std::array<std::string_view, 2> lines{shell_line, echoed};
    for (int row = 0; row < shown.size.rows; ++row) {
        for (int column = 0; column < shown.size.columns; ++column) {
            const std::string_view line = row < 2 ? lines[static_cast<std::size_t>(row)] : "";
            const bool on_the_line = column < static_cast<int>(line.size());
            const testing::TermCell wanted{on_the_line ? static_cast<char32_t>(line[column]) : U' ', {}, {}};
            if (shown.at(row, column) != wanted) {
                return "row " + std::to_string(row) + ", column " + std::to_string(column) + " shows " +
                       testing::describe(shown.at(row, column));
            }
        }
    }
    if (shown.cursor_row != 1 || shown.cursor_column != static_cast<int>(echoed.size())) {
        return "the cursor is at row " + std::to_string(shown.cursor_row) + ", column " +
               std::to_string(shown.cursor_column);
    }
    return "";
}

// A pseudo-terminal pair; the game's side is the slave. Its window shows the
// shell's line before the game.
struct Pty {
    Pty() {
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(::tcgetattr(slave, &original), 0);
        window->feed(std::string(shell_line) + "\r\n");
    }
    ~Pty() {
        if (slave >= 0) {
            ::close(slave);
        }
        ::close(master);
    }
    termios modes() const {
        termios now{};
        EXPECT_EQ(::tcgetattr(master, &now), 0);
        return now;
    }
    // Reads whatever the slave side has written, which the window takes too.
    std::string drain() const {
        std::string out;
        std::array<char, 4096> chunk{};
        // Non-blocking read of whatever the slave side has written.
        const int flags = ::fcntl(master, F_GETFL);
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
        ssize_t got = 0;
        while ((got = ::read(master, chunk.data(), chunk.size())) > 0) {
            out.append(chunk.data(), static_cast<std::size_t>(got));
        }
        ::fcntl(master, F_SETFL, flags);
        window->feed(out);
        log += out;
        return out;
    }
    // Everything read from the master so far, with what comes now.
    std::string window_log() const {
        drain();
        return log;
    }
    int master = -1;
    int slave = -1;
    termios original{};
    mutable std::string log;
    // What everything read from the master shows on a window of the size
    // the game assumes when it is told none. Line ends are CR LF already.
    std::unique_ptr<testing::VtermScreen> window = [] {
        auto made = std::make_unique<testing::VtermScreen>(WindowSize{80, 24});
        made->set_line_feeds_to_crlf(false);
        return made;
    }();
};

// Polls the pseudo-terminal's modes (for a few seconds at most) until wanted
// holds; returns the modes last read.
template <typename Wanted>
termios await_modes(const Pty& pty, Wanted wanted) {
    termios modes = pty.modes();
    for (int tries = 0; tries < 500 && !wanted(modes); ++tries) {
        ::usleep(10000);
        modes = pty.modes();
    }
    return modes;
}

// What every way out writes last: any sequence cut short is ended, the
// alternate screen left, then the colours, the cursor, its colour and the
// title are put back.
const std::string restored = std::string(ansi::end_of_output_leaving_alternate) +
                             std::string(ansi::reset_cursor_color) + std::string(ansi::pop_title);

// The cursor's colour while the game's window is painted.
const std::string cursor_colored =
    std::string(ansi::set_cursor_color_start) + "#00ff00" + std::string(ansi::set_cursor_color_end);

bool is_raw(const termios& modes) {
    return (modes.c_lflag & ICANON) == 0;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TEST(PosixTty, RawWhileAliveAndAsFoundAfterwards) {
    Pty pty;
    // Found with flow control on, as terminals start.
    pty.original.c_iflag |= IXON;
    ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &pty.original), 0);
    {
        PosixTty terminal(pty.slave, pty.slave);
        const termios raw = pty.modes();
        EXPECT_EQ(raw.c_lflag & ICANON, 0U);
        EXPECT_EQ(raw.c_lflag & ECHO, 0U);
        EXPECT_NE(raw.c_lflag & ISIG, 0U) << "Ctrl-C still raises SIGINT";
        EXPECT_EQ(raw.c_iflag & IXON, 0U) << "Ctrl-S would stop the output";
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
    }
    EXPECT_TRUE(same_modes(pty.modes(), pty.original));
}

// Bytes in the game's input queue that nobody has read; in canonical mode,
// those of whole lines only.
int unread(const Pty& pty) {
    int count = -1;
    EXPECT_EQ(::ioctl(pty.slave, FIONREAD, &count), 0);
    return count;
}

// Waits (a few seconds at most) until count bytes are in the game's input
// queue: the pseudo-terminal hands them over a moment after the write.
bool await_unread(const Pty& pty, int count) {
    for (int tries = 0; tries < 500 && unread(pty) < count; ++tries) {
        ::usleep(10000);
    }
    return unread(pty) == count;
}

// Keys typed while the game starts up, already in the input queue when it
// takes the terminal, are the game's: taking raw mode does not flush them.
TEST(PosixTty, KeysTypedBeforeRawModeAreKept) {
    Pty pty;
    // A whole line, so that the shell's canonical mode counts it as there.
    constexpr std::string_view typed = "dw\n";
    const auto size = static_cast<int>(typed.size());
    ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), size);
    ASSERT_TRUE(await_unread(pty, size)) << "the keys never reached the input queue";
    PosixTty terminal(pty.slave, pty.slave);
    ASSERT_TRUE(is_raw(pty.modes()));
    ASSERT_EQ(unread(pty), size) << "taking raw mode discarded the keys typed before";
    for (const char key : typed) {
        EXPECT_EQ(terminal.read_byte(), key);
    }
}

// Lines are typed in raw mode and echoed by the console: what was typed
// before the prompt (while nothing was echoed) shows as the start of the
// entry, blanks and all, and the next line answers the next prompt.
TEST(PosixTty, WordsAreTypedInRawModeAndShownWhole) {
    Pty pty;
    PosixTty terminal(pty.slave, pty.slave);
    TerminalConsole console(terminal);
    ASSERT_EQ(::write(pty.master, "\n  dalice  \nsecret\nd", 20), 20);
    const Entry name = console.read_word(Echo::shown, 256);
    EXPECT_EQ(name.end, EntryEnd::word);
    EXPECT_EQ(name.word, "dalice");
    EXPECT_EQ(console.read_word(Echo::hidden, 1024).word, "secret");
    EXPECT_TRUE(is_raw(pty.modes()));
    EXPECT_EQ(pty.modes().c_lflag & ECHO, 0U);
    EXPECT_EQ(console.read_key(), 'd');
    console.flush();
    testing::VtermScreen window({80, 24});
    window.feed(pty.drain());
    const testing::TermSnapshot shown = window.snapshot();
    std::string row;
    for (int column = 0; column < 16; ++column) {
        testing::append_cell_text(row, shown.at(1, column).ch);
    }
    EXPECT_EQ(row, "  dalice        ") << "the line as typed, under the blank one";
    for (int line = 0; line < shown.size.rows; ++line) {
        EXPECT_EQ(testing::dump_row(shown, line).find("secret"), std::string::npos) << "the hidden line was shown";
    }
}

// Bytes written to a pseudo-terminal's master with a real gap after each
// write, from a thread of their own, while the test reads on the other side.
// The last write ends with end, so that the reading always comes to an end.
class Typist {
public:
    struct Write {
        std::string bytes;
        std::chrono::milliseconds gap_after{0};
    };

    Typist(const Pty& pty, std::vector<Write> writes, char end)
        : thread_([&pty, writes = std::move(writes), end] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits by then
              for (std::size_t i = 0; i < writes.size(); ++i) {
                  const std::string bytes = writes[i].bytes + (i + 1 == writes.size() ? std::string(1, end) : "");
                  if (::write(pty.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
                      ADD_FAILURE() << "could not type " << ::testing::PrintToString(bytes);
                  }
                  std::this_thread::sleep_for(writes[i].gap_after);
              }
          }) {}
    ~Typist() { thread_.join(); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

private:
    std::thread thread_;
};

constexpr std::chrono::milliseconds soon(30);   // well within the escape time, 100 ms
constexpr std::chrono::milliseconds late(300);  // well after it

// An escape sequence split across writes: the rest coming within the escape
// time completes it; coming later, the Esc was a key of its own, which does
// nothing, and what follows is keys of their own. Alt with a key is one key,
// no command. A full stop typed last ends each case.
TEST(PosixTty, TheEscapeTimeSplitsAKeysSequenceOnlyWhenItsRestComesLate) {
    struct Case {
        const char* name;
        std::vector<Typist::Write> writes;
        std::vector<int> keys;
    };
    constexpr int other = other_key;
    const std::vector<Case> cases{
        {"left arrow, its rest soon after the Esc", {{"\x1b", soon}, {"[D"}}, {'a', '.'}},
        {"left arrow, its rest late after the Esc", {{"\x1b", late}, {"[D"}}, {other, '[', 'D', '.'}},
        {"right arrow, its last byte soon", {{"\x1b[", soon}, {"C"}}, {'d', '.'}},
        {"right arrow, its last byte late", {{"\x1b[", late}, {"C"}}, {other, 'C', '.'}},
        {"down arrow in its SS3 form, its last byte soon", {{"\x1bO", soon}, {"B"}}, {'s', '.'}},
        {"down arrow in its SS3 form, its last byte late", {{"\x1bO", late}, {"B"}}, {other, 'B', '.'}},
        {"Alt-d in one write", {{"\033d"}}, {other, '.'}},
        {"Esc, then d soon: Alt-d", {{"\x1b", soon}, {"d"}}, {other, '.'}},
        {"Esc, then d late: a move", {{"\x1b", late}, {"d"}}, {other, 'd', '.'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        PosixTty terminal(pty.slave, pty.slave);
        TerminalConsole console(terminal);
        std::vector<int> keys;
        {
            const Typist typist(pty, c.writes, '.');
            while (keys.size() < 8 && (keys.empty() || keys.back() != '.')) {
                const std::optional<int> key = console.read_key();
                if (!key) {
                    break;
                }
                keys.push_back(*key);
            }
        }
        EXPECT_EQ(keys, c.keys);
    }
}

// In a typed word the same: an escape sequence that comes whole in time is
// passed over; after an Esc alone, what follows is typed.
TEST(PosixTty, TheEscapeTimeSplitsASequenceInATypedWordOnlyWhenItsRestComesLate) {
    struct Case {
        const char* name;
        std::vector<Typist::Write> writes;
        std::string word;
    };
    const std::vector<Case> cases{
        {"left arrow, its rest soon after the Esc", {{"ab\x1b", soon}, {"[Dc"}}, "abc"},
        {"left arrow, its rest late after the Esc", {{"ab\x1b", late}, {"[Dc"}}, "ab[Dc"},
        {"Esc, then d soon: Alt-d", {{"ab\x1b", soon}, {"dc"}}, "abc"},
        {"Esc, then d late", {{"ab\x1b", late}, {"dc"}}, "abdc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        PosixTty terminal(pty.slave, pty.slave);
        TerminalConsole console(terminal);
        Entry entry;
        {
            const Typist typist(pty, c.writes, '\n');
            entry = console.read_word(Echo::shown, 256);
        }
        EXPECT_EQ(entry.end, EntryEnd::word);
        EXPECT_EQ(entry.word, c.word);
    }
}

TEST(PosixTty, HiddenEntryShowsNothing) {
    Pty pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixTty terminal(pty.slave, pty.slave);
        TerminalConsole console(terminal);
        const Entry entry = console.read_word(Echo::hidden, 1024);
        ::_exit(entry.word == "hush" ? 0 : 1);
    }
    ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
    ASSERT_EQ(::write(pty.master, "hux\x7fsh\n", 8), 8);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string out = pty.drain();
    EXPECT_EQ(out.find("hu"), std::string::npos) << "the entry was echoed: " << ::testing::PrintToString(out);
}

// A terminal that takes the game's modes once and refuses them after.
int takes_modes_once(int fd, int when, const termios* modes) {
    static int calls = 0;
    if (calls++ > 0) {
        errno = EIO;
        return -1;
    }
    return ::tcsetattr(fd, when, modes);
}

// Another program on the game's terminal (stty echo) turns its echo on during
// play: the next hidden word takes the game's modes again before a byte of
// it is read, or is refused where they cannot be taken again.
TEST(PosixTty, EchoTurnedOnDuringPlayIsTurnedOffAgainAtTheNextHiddenWord) {
    struct Case {
        const char* name;
        int (*set)(int, int, const termios*);
        int exit_code;  // 0: the word read; 2: refused as it would show
    };
    const Case cases[] = {
        {"the modes taken again", ::tcsetattr, 0},
        {"the modes refused now", takes_modes_once, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PosixTty terminal(pty.slave, pty.slave, ModeCalls{.get = ::tcgetattr, .set = c.set});
            TerminalConsole console(terminal);
            if (console.read_key() != 'v') {
                ::_exit(1);
            }
            const Entry entry = console.read_word(Echo::hidden, 1024);
            ::_exit(entry.end == EntryEnd::cannot_hide ? 2 : entry.word == "TopSecret9" ? 0 : 1);
        }
        ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
        termios echoing = pty.modes();
        echoing.c_lflag |= ECHO;
        ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &echoing), 0);
        ASSERT_EQ(::write(pty.master, "v", 1), 1);
        int status = 0;
        bool ended = false;
        await_modes(pty, [&](const termios& modes) {
            ended = ended || ::waitpid(child, &status, WNOHANG) == child;
            return (modes.c_lflag & ECHO) == 0 || ended;
        });
        if (!ended) {
            ASSERT_EQ(::write(pty.master, "TopSecret9\n", 11), 11);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << status;
        const std::string out = pty.drain();
        EXPECT_EQ(out.find("TopSecret9"), std::string::npos) << ::testing::PrintToString(out);
    }
}

// Terminals that take only part of the game's modes; tcsetattr reports
// success when any one change was made.
int keeps_echo(int fd, int when, const termios* modes) {
    termios kept = *modes;
    kept.c_lflag |= ECHO;
    return ::tcsetattr(fd, when, &kept);
}
int keeps_line_editing(int fd, int when, const termios* modes) {
    termios kept = *modes;
    kept.c_lflag |= ICANON;
    return ::tcsetattr(fd, when, &kept);
}
int takes_nothing(int, int, const termios*) {
    return 0;
}
int refuses(int, int, const termios*) {
    errno = EIO;
    return -1;
}

// A hidden entry is read only where typing really is hidden: the modes are
// read back, not taken on the word of tcsetattr.
TEST(PosixTty, EchoCountsAsOffOnlyWhenTheTerminalTookIt) {
    struct Case {
        const char* name;
        int (*set)(int, int, const termios*);
        bool echo_off;
    };
    const Case cases[] = {
        {"every change taken", ::tcsetattr, true},
        {"echo kept on", keeps_echo, false},
        {"line editing kept on", keeps_line_editing, false},
        {"success reported, nothing changed", takes_nothing, false},
        {"the change refused", refuses, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        PosixTty terminal(pty.slave, pty.slave, ModeCalls{.get = ::tcgetattr, .set = c.set});
        EXPECT_EQ(terminal.hide_typing(), c.echo_off);
    }
    // Input that is no terminal echoes nothing: a word typed there is hidden.
    std::array<int, 2> fds{};
    ASSERT_EQ(::pipe(fds.data()), 0);
    {
        PosixTty piped(fds[0], STDERR_FILENO);
        EXPECT_TRUE(piped.hide_typing());
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(PosixTty, EndOfInputAndHangUpEndTheReading) {
    std::array<int, 2> fds{};
    ASSERT_EQ(::pipe(fds.data()), 0);
    ASSERT_EQ(::write(fds[1], "a", 1), 1);
    ::close(fds[1]);
    {
        PosixTty terminal(fds[0], STDERR_FILENO);
        EXPECT_EQ(terminal.read_byte(), 'a');
        EXPECT_EQ(terminal.read_byte(), std::nullopt);
        EXPECT_EQ(terminal.read_byte(), std::nullopt);
    }
    ::close(fds[0]);

    Pty pty;
    PosixTty terminal(pty.slave, pty.slave);
    ::close(pty.master);
    pty.master = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(terminal.read_byte(), std::nullopt);
}

// Keys typed while the game was busy, still waiting to be read.
constexpr std::string_view typed_ahead = "jkl";

// A board of a start and a path: drawn, it hides the cursor.
void draw_small_board(TerminalConsole& console) {
    const std::array<std::string_view, 1> rows{"S+"};
    console.draw_board(rows);
}

// A child playing on the pseudo-terminal. It tells the test when its window
// is up, then waits for the go, so that the test can type keys it never
// reads meanwhile. Either side gone reads as an end of file on the other: a
// child never told to go exits with 2, and a child still there when the
// test gives up is killed.
class Game {
public:
    // In the child, prepare() runs first; then the terminal is taken, the
    // window set up (its title pushed) and a board drawn (the cursor hidden),
    // and once told to go the child exits
    // with what then(terminal, console) returns, the terminal given back.
    template <typename Prepare, typename Then>
    Game(const Pty& pty, Prepare prepare, Then then) {
        EXPECT_EQ(::pipe(ready_.data()), 0);
        EXPECT_EQ(::pipe(go_.data()), 0);
        pid_ = ::fork();
        if (pid_ != 0) {
            close(ready_[1]);
            close(go_[0]);
            return;
        }
        close(ready_[0]);
        close(go_[1]);
        prepare();
        int code = 2;
        {
            PosixTty terminal(pty.slave, pty.slave);
            TerminalConsole console(terminal);
            console.set_up_window();
            draw_small_board(console);
            console.flush();
            char note = 'r';
            if (::write(ready_[1], &note, 1) == 1 && ::read(go_[0], &note, 1) == 1) {
                code = then(terminal, console);
            }
        }
        ::_exit(code);
    }
    ~Game() {
        close(ready_[0]);
        close(go_[1]);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits until the game has its window up; false when it never got there.
    bool ready() {
        char note = 0;
        return ::read(ready_[0], &note, 1) == 1;
    }
    // Once the window is up, types keys the game does not read, and waits
    // until they are all in its input queue. False when the game never got
    // ready or the keys never arrived.
    bool type_ahead(const Pty& pty) {
        if (!ready()) {
            return false;
        }
        const auto size = static_cast<ssize_t>(typed_ahead.size());
        if (::write(pty.master, typed_ahead.data(), typed_ahead.size()) != size) {
            return false;
        }
        return await_unread(pty, static_cast<int>(size));
    }
    // Lets the game go on, or with go false makes it give up.
    void let_go(bool go) {
        const char note = 'g';
        if (go) {
            EXPECT_EQ(::write(go_[1], &note, 1), 1);
        }
        close(go_[1]);
    }
    // The child's status once it has ended, or stopped with WUNTRACED.
    int wait(int options = 0) {
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, options), pid_);
        if (!WIFSTOPPED(status)) {
            pid_ = -1;
        }
        return status;
    }
    // The child's status once it has ended or stopped, if that happens
    // within limit.
    std::optional<int> status_within(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t changed = 0;
        while ((changed = ::waitpid(pid_, &status, WNOHANG | WUNTRACED)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            ::usleep(10000);
        }
        if (changed != pid_) {
            return std::nullopt;
        }
        if (!WIFSTOPPED(status)) {
            pid_ = -1;
        }
        return status;
    }
    // Once the window is up, the child's status if it ends within limit
    // (its end closes the pipe it told the test through); nothing if it
    // is still there then.
    std::optional<int> wait_within(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd gone{ready_[0], POLLIN, 0};
            if (left.count() < 0 || ::poll(&gone, 1, static_cast<int>(left.count())) != 1) {
                return std::nullopt;
            }
            char note = 0;
            if (::read(ready_[0], &note, 1) <= 0) {
                return wait();
            }
        }
    }

private:
    static void close(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    std::array<int, 2> ready_{-1, -1};
    std::array<int, 2> go_{-1, -1};
    pid_t pid_ = -1;
};

std::string how_it_ended(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("ended by ") + ::strsignal(WTERMSIG(status));
    }
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

// The terminal left as the game found it: its modes, the shell's screen as
// it was (the alternate screen left), the colours, the cursor (in its own
// colour) and the title put back last, and no key typed ahead left over for
// the shell.
void expect_given_back(const Pty& pty) {
    EXPECT_TRUE(same_modes(pty.modes(), pty.original));
    const std::string out = pty.drain();
    EXPECT_TRUE(out.ends_with(restored)) << ::testing::PrintToString(out);
    EXPECT_EQ(differs_from_shell_screen(pty.window->snapshot()), "") << "the shell's screen not as it was";
    EXPECT_TRUE(pty.window->cursor_visible()) << "the cursor was left hidden";
    EXPECT_EQ(pty.window->cursor_color(), std::nullopt) << "the cursor was left in the game's colour";
    EXPECT_EQ(unread(pty), 0) << "keys typed ahead were left unread";
}

// Reads from the master until text has arrived (or a few seconds passed).
std::string read_until(const Pty& pty, const std::string& text) {
    std::string out;
    for (int tries = 0; tries < 500 && out.find(text) == std::string::npos; ++tries) {
        out += pty.drain();
        ::usleep(10000);
    }
    return out;
}

// Every signal that would end the game, sent while keys typed ahead wait and
// the board hides the cursor, gives the terminal back first (the cursor
// shown) and then still ends the process, by that very signal; SIGABRT
// through std::abort() too, as a failed check ends the game. (Faults raised
// by the processor are left to the sanitizers.)
TEST(PosixTty, EndingSignalsRestoreTheTerminalAndStillEndTheProcess) {
    struct Ending {
        int signal_number;
        bool by_abort;
    };
    std::vector<Ending> endings;
    for (const int signal_number : ending_signals()) {
        endings.push_back({signal_number, false});
    }
    endings.push_back({SIGABRT, true});
    for (const Ending& ending : endings) {
        SCOPED_TRACE(::testing::Message() << ::strsignal(ending.signal_number) << " (" << ending.signal_number << ")"
                                          << (ending.by_abort ? " through std::abort()" : ""));
        Pty pty;
        const int signal_number = ending.signal_number;
        Game game(
            pty,
            [signal_number] {
                // Started with the default action, whatever the test runner
                // had; and no core files.
                ::signal(signal_number, SIG_DFL);
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, signal_number);
                ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
                const rlimit no_core{0, 0};
                ::setrlimit(RLIMIT_CORE, &no_core);
            },
            [&ending](PosixTty&, TerminalConsole&) {
                if (ending.by_abort) {
                    std::abort();
                }
                ::raise(ending.signal_number);
                return 99;  // not reached: the signal ends the process
            });
        ASSERT_TRUE(game.started());
        const bool keys_waiting = game.type_ahead(pty);
        read_until(pty, std::string(ansi::hide_cursor));
        const bool hidden = !pty.window->cursor_visible();
        game.let_go(keys_waiting);
        const int status = game.wait();
        ASSERT_TRUE(keys_waiting) << "the keys typed ahead never reached the input queue";
        EXPECT_TRUE(hidden) << "the board left the cursor shown";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << how_it_ended(status);
        expect_given_back(pty);
    }
}

// The list of ending signals is the platform's own: every signal whose
// default action ends a process is in it, and no other. Each signal is tried
// on a child with the default action.
//
// glibc keeps two signals below SIGRTMIN for its threads (32 and 33:
// cancellation and set*id across threads); its sigaction refuses them and
// its raise() does not send them, so no program can catch them and they
// cannot be in the list. A kill from outside with one of them ends the game
// without a restore; nothing but bypassing the C library could change that.
TEST(PosixTty, EndingSignalsAreThoseWhoseDefaultEndsTheProcess) {
    const std::vector<int> listed = ending_signals();
    const auto in_list = [&listed](int signal_number) {
        return std::find(listed.begin(), listed.end(), signal_number) != listed.end();
    };
    constexpr int refused = 3;  // the child's exit when the C library refuses the signal
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        if (signal_number == SIGKILL || signal_number == SIGSTOP) {
            continue;  // never caught: nothing to restore the terminal with
        }
        SCOPED_TRACE(::testing::Message() << ::strsignal(signal_number) << " (" << signal_number << ")");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            if (::signal(signal_number, SIG_DFL) == SIG_ERR) {
                ::_exit(refused);
            }
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal_number);
            ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
            ::raise(signal_number);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        if (WIFSTOPPED(status)) {
            ::kill(child, SIGKILL);
            ::kill(child, SIGCONT);
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);
            EXPECT_FALSE(in_list(signal_number)) << "its default only stops the process";
        } else if (WIFSIGNALED(status) && WTERMSIG(status) == signal_number) {
            EXPECT_TRUE(in_list(signal_number)) << "its default ends the process";
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == refused) {
            EXPECT_FALSE(in_list(signal_number)) << "the C library keeps it for itself";
            EXPECT_LT(signal_number, SIGRTMIN) << "a real-time signal a program cannot use";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << how_it_ended(status);
            EXPECT_FALSE(in_list(signal_number)) << "its default leaves the process running";
        }
    }
}

// However the game's output is held up when a signal ends it, the process
// ends at once: Ctrl-S is a key like any other, output stopped from
// elsewhere is started again, and a terminal nobody reads gets what fits of
// the restore. The terminal's file is left blocking, as the shell had it.
TEST(PosixTty, AnEndingSignalEndsTheGameAtOnceWhateverHoldsUpTheOutput) {
    const std::string after_ctrl_s = "shown after Ctrl-S";
    struct HoldUp {
        const char* name;
        // The test's part before the game goes on; false when it failed.
        std::function<bool(const Pty&)> before;
        // The game's, once it goes on: it tells the test through the note
        // pipe when its part is done, then never ends by itself.
        std::function<int(PosixTty&, const Pty&, int note)> play;
        std::string shown_first;  // what the game's output shows before the signal
        bool restore_reaches_the_terminal;
    };
    const auto tell = [](int note) {
        const char byte = 'n';
        return ::write(note, &byte, 1) == 1;
    };
    const std::array<HoldUp, 3> hold_ups{{
        {"Ctrl-S typed", [](const Pty& pty) { return ::write(pty.master, "\x13", 1) == 1; },
         [&](PosixTty& terminal, const Pty&, int note) {
             if (terminal.read_byte() != 0x13) {
                 return 3;
             }
             terminal.write_all(after_ctrl_s);
             tell(note);
             terminal.read_byte();
             return 4;
         },
         after_ctrl_s, true},
        {"output stopped from elsewhere", [](const Pty& pty) { return ::tcflow(pty.slave, TCOOFF) == 0; },
         [&](PosixTty& terminal, const Pty&, int note) {
             tell(note);
             terminal.write_all("held up");
             return 4;
         },
         "", true},
        {"a terminal nobody reads", [](const Pty&) { return true; },
         [&](PosixTty& terminal, const Pty& pty, int note) {
             // Filled up through a file of its own, which alone does not block.
             const int own = ::open(::ptsname(pty.master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
             const std::string chunk(4096, 'x');
             while (own >= 0 && ::write(own, chunk.data(), chunk.size()) > 0) {
             }
             if (own < 0 || errno != EAGAIN) {
                 return 3;
             }
             tell(note);
             terminal.write_all(chunk);
             return 4;
         },
         "", false},
    }};
    for (const HoldUp& hold_up : hold_ups) {
        SCOPED_TRACE(hold_up.name);
        Pty pty;
        std::array<int, 2> notes{};
        ASSERT_EQ(::pipe(notes.data()), 0);
        Game game(
            pty,
            [] {
                // SIGTERM with its default action, whatever the test runner had.
                ::signal(SIGTERM, SIG_DFL);
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, SIGTERM);
                ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
            },
            [&](PosixTty& terminal, TerminalConsole&) { return hold_up.play(terminal, pty, notes[1]); });
        ::close(notes[1]);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.ready());
        const bool held = hold_up.before(pty);
        game.let_go(held);
        pollfd told{notes[0], POLLIN, 0};
        char note = 0;
        const bool played = ::poll(&told, 1, 5000) == 1 && ::read(notes[0], &note, 1) == 1;
        ::close(notes[0]);
        ASSERT_TRUE(held);
        ASSERT_TRUE(played) << "the game never got to its part";
        if (!hold_up.shown_first.empty()) {
            const std::string shown = read_until(pty, hold_up.shown_first);
            EXPECT_NE(shown.find(hold_up.shown_first), std::string::npos) << "the output stopped";
        }

        ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
        const std::optional<int> status = game.wait_within(std::chrono::seconds(1));
        ASSERT_TRUE(status.has_value()) << "still running a second after SIGTERM";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << how_it_ended(*status);
        EXPECT_EQ(::fcntl(pty.slave, F_GETFL) & O_NONBLOCK, 0) << "the terminal's file left non-blocking";
        if (hold_up.restore_reaches_the_terminal) {
            expect_given_back(pty);
        } else {
            EXPECT_TRUE(same_modes(pty.modes(), pty.original));
        }
    }
}

// A signal ignored by whoever started the game stays ignored: it neither
// ends the game nor touches the terminal, which is given back at the end
// as usual.
TEST(PosixTty, SignalsIgnoredAtStartUpStayIgnored) {
    Pty pty;
    const std::array<int, 2> ignored{SIGUSR1, SIGPIPE};
    Game game(
        pty,
        [&ignored] {
            for (const int signal_number : ignored) {
                ::signal(signal_number, SIG_IGN);
            }
        },
        [&ignored, &pty](PosixTty&, TerminalConsole&) {
            for (const int signal_number : ignored) {
                ::raise(signal_number);
                struct sigaction now {};
                ::sigaction(signal_number, nullptr, &now);
                if (now.sa_handler != SIG_IGN) {
                    return 3;
                }
            }
            termios modes{};
            return ::tcgetattr(pty.slave, &modes) == 0 && is_raw(modes) ? 0 : 4;
        });
    ASSERT_TRUE(game.started());
    const bool keys_waiting = game.type_ahead(pty);
    game.let_go(keys_waiting);
    const int status = game.wait();
    ASSERT_TRUE(keys_waiting) << "the keys typed ahead never reached the input queue";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << how_it_ended(status) << " (3: no longer ignored; 4: the terminal was given back early)";
    expect_given_back(pty);
}

// Keys typed ahead are the game's while it runs, through a stop (Ctrl-Z)
// too; at the end, those still unread are discarded rather than left for
// the shell.
TEST(PosixTty, AStopKeepsKeysTypedAheadAndTheEndDiscardsThem) {
    Pty pty;
    Game game(
        pty,
        // A process group of its own, kept from being orphaned by the test's,
        // so that the stop is not discarded.
        [] { ::setpgid(0, 0); },
        [](PosixTty& terminal, TerminalConsole& console) {
            terminal.sleep(std::chrono::milliseconds(10));  // the Ctrl-Z held till now is acted on here
            if (!terminal.input_within(std::chrono::seconds(5))) {
                return 4;
            }
            return console.read_key() == typed_ahead[0] ? 0 : 5;
        });
    ASSERT_TRUE(game.started());
    const bool keys_waiting = game.type_ahead(pty);
    if (keys_waiting) {
        ASSERT_EQ(::kill(game.pid(), SIGTSTP), 0);  // held until the game waits
    }
    game.let_go(keys_waiting);
    int status = game.wait(WUNTRACED);
    ASSERT_TRUE(keys_waiting) << "the keys typed ahead never reached the input queue";
    ASSERT_TRUE(WIFSTOPPED(status)) << how_it_ended(status);
    EXPECT_TRUE(same_modes(pty.modes(), pty.original)) << "modes while stopped";
    EXPECT_EQ(unread(pty), static_cast<int>(typed_ahead.size())) << "keys typed ahead discarded by the stop";

    ASSERT_EQ(::kill(game.pid(), SIGCONT), 0);
    status = game.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << how_it_ended(status) << " (4: the keys were gone after the stop; 5: not the first key)";
    expect_given_back(pty);  // the keys left unread after the first: discarded
}

// A signal can end the game in the middle of a write: whatever the last
// byte that reached the terminal, what the restore writes then leaves it
// taking text as usual, in its own colours, with the cursor shown in its own
// colour and nothing stray; from the alternate screen, the shell's screen
// shows again as it was.
TEST(PosixTty, TheRestoreRecoversFromAWriteCutAnywhere) {
    Screen board({12, 4});
    board.set_pen(Ink::red);
    board.write("\u2588\u2588x");
    board.set_pen(Ink::green);
    board.write("\u8a9e0 \n");
    board.set_cursor_visible(false);
    const std::string frame = std::string(ansi::set_title_start) + "Maze Game" + std::string(ansi::set_title_end) +
                              cursor_colored + full_paint(board) + "\x1b[3;5H";
    struct Played {
        const char* name;
        std::string_view entered;  // before the game's first frame
        std::string_view restore;
    };
    const std::array<Played, 2> surfaces{{
        {"the shell's screen", "", ansi::end_of_output},
        {"the alternate screen", ansi::enter_alternate_screen, ansi::end_of_output_leaving_alternate},
    }};
    for (const Played& surface : surfaces) {
        const std::string restore = std::string(surface.restore) + std::string(ansi::reset_cursor_color);
        for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
            SCOPED_TRACE(::testing::Message()
                         << "on " << surface.name << ", cut after " << ::testing::PrintToString(frame.substr(0, cut)));
            testing::VtermScreen terminal({12, 4});
            terminal.feed(std::string(shell_line) + "\r\n");
            terminal.feed(surface.entered);
            terminal.feed(frame.substr(0, cut));
            terminal.feed(restore);
            const testing::TermSnapshot before = terminal.snapshot();
            if (!surface.entered.empty()) {
                ASSERT_EQ(differs_from_shell_screen(before), "") << "the shell's screen not as it was";
            }
            ASSERT_TRUE(before.cursor_visible) << "the cursor was left hidden";
            ASSERT_EQ(terminal.cursor_color(), std::nullopt) << "the cursor was left in the game's colour";
            for (const testing::TermCell& cell : before.cells) {
                ASSERT_NE(cell.ch, U'\uFFFD') << "a character cut short was shown";
            }
            terminal.feed("ok");
            const testing::TermSnapshot after = terminal.snapshot();
            ASSERT_EQ(after.cursor_row, before.cursor_row);
            ASSERT_EQ(after.cursor_column, before.cursor_column + 2) << "the text was taken as part of a sequence";
            for (int i = 0; i < 2; ++i) {
                const testing::TermCell& cell = after.at(before.cursor_row, before.cursor_column + i);
                EXPECT_EQ(cell.ch, U"ok"[i]);
                EXPECT_EQ(cell.fg, testing::TermColor{}) << "not in the terminal's own colours";
                EXPECT_EQ(cell.bg, testing::TermColor{});
            }
        }
    }
}

// The screen a child draws before waiting for keys, and how it is painted
// again: the cursor hidden (the board is shown), the window's colours, the
// board, then everything since. The line feed arrives as CR LF (ONLCR).
constexpr const char* child_screen =
    "\x1b[?2026h\x1b[?25l\x1b[33;40m\x1b[H\x1b[2J\x1b[32;40mS \x1b[32;42m\u2588\u2588\r\r\n\x1b[32;40mx\x1b[?2026l";

void draw_child_screen(TerminalConsole& console) {
    console.set_up_window();
    draw_small_board(console);
    console.write("x");
    console.flush();
}

TEST(PosixTty, CtrlZStopsAsFoundAndResumesRawWithTheScreenAndPendingKeys) {
    Pty pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process group of its own, which its parent's keeps from being
        // orphaned: the stop is then not discarded.
        ::setpgid(0, 0);
        bool kept = false;
        {
            PosixTty terminal(pty.slave, pty.slave);
            TerminalConsole console(terminal);
            draw_child_screen(console);
            const auto first = console.read_key();
            const auto second = console.read_key();
            kept = first == 'a' && second == 'b';
        }
        ::_exit(kept ? 0 : 1);
    }
    ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
    read_until(pty, "x");
    EXPECT_FALSE(pty.window->cursor_visible()) << "the cursor shows on the board";
    EXPECT_EQ(pty.window->cursor_color(), "#00ff00") << "the cursor not coloured for the black window";
    ASSERT_EQ(::kill(child, SIGTSTP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same_modes(pty.modes(), pty.original)) << "modes while stopped";
    EXPECT_EQ(pty.drain(), restored) << "colours, cursor and title put back before stopping";
    EXPECT_TRUE(pty.window->cursor_visible()) << "the cursor hidden while stopped";
    EXPECT_EQ(pty.window->cursor_color(), std::nullopt) << "the cursor in the game's colour while stopped";
    EXPECT_EQ(differs_from_shell_screen(pty.window->snapshot()), "") << "the shell's screen while stopped";

    // Typed while stopped, in the shell's canonical mode: kept for the game,
    // and echoed on the shell's screen.
    ASSERT_EQ(::write(pty.master, "ab", 2), 2);
    read_until(pty, "ab");
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pending keys lost";
    EXPECT_TRUE(same_modes(pty.modes(), pty.original));
    // Resumed, the game is drawn on the alternate screen again, so that the
    // end leaves the shell's screen as it was once more.
    const std::string resumed = std::string(ansi::enter_alternate_screen) + "\x1b[22;0t\x1b]0;Maze Game\x07" +
                                cursor_colored + child_screen + restored;
    const std::string out = pty.drain();
    EXPECT_NE(out.find(resumed), std::string::npos) << ::testing::PrintToString(out);
    // Until the end gave the terminal back, the board showed and hid the
    // cursor again.
    testing::VtermScreen until_the_end({80, 24});
    until_the_end.set_line_feeds_to_crlf(false);
    until_the_end.feed(std::string(shell_line) + "\r\n");
    until_the_end.feed(std::string_view(out).substr(0, out.rfind(restored)));
    EXPECT_FALSE(until_the_end.cursor_visible()) << "the cursor shows on the board once resumed";
    EXPECT_EQ(until_the_end.snapshot().at(0, 0).ch, U'S') << "the board not drawn again once resumed";
    EXPECT_TRUE(pty.window->cursor_visible()) << "the cursor was left hidden";
    EXPECT_EQ(pty.window->cursor_color(), std::nullopt) << "the cursor was left in the game's colour";
    EXPECT_EQ(differs_from_shell_screen(pty.window->snapshot(), "ab"), "")
        << "the shell's screen not as it was, with the keys typed while stopped echoed";
}

// A stop gives the terminal back but keeps the win's parting line for the
// end. Killed once continued, with the output held up (a terminal nobody
// reads), the game still ends at once: the line is written without blocking.
TEST(PosixTty, KilledAfterAStopWithOnlyThePartingLineDueTheGameEndsWhateverHoldsUpTheOutput) {
    Pty pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTERM, SIG_DFL);
        {
            PosixTty terminal(pty.slave, pty.slave);
            TerminalConsole console(terminal);
            draw_child_screen(console);
            console.leave_line("won");
            console.read_key();
        }
        ::_exit(3);
    }
    ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
    read_until(pty, "x");
    ASSERT_EQ(::kill(child, SIGTSTP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    pty.drain();
    // Filled up through a file of its own, which alone does not block.
    const int own = ::open(::ptsname(pty.master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(own, 0);
    const std::string chunk(4096, 'x');
    while (::write(own, chunk.data(), chunk.size()) > 0) {
    }
    EXPECT_EQ(errno, EAGAIN);
    ::close(own);

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "still running two seconds after SIGTERM: the parting line blocked";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << how_it_ended(status);
    EXPECT_EQ(::fcntl(pty.slave, F_GETFL) & O_NONBLOCK, 0) << "the terminal's file left non-blocking";
}

// Plain output gets no escape byte from the terminal itself: not at a title
// or a cursor colour, a stop, a resumption, the end, or an ending signal; the modes are put back
// all the same. The described game's last line is said once, at the end
// however it comes, and not at the stop.
TEST(PosixTty, PlainOutputIsNeverSentAnEscapeByte) {
    for (const bool ended_by_a_signal : {false, true}) {
        SCOPED_TRACE(ended_by_a_signal ? "ended by SIGTERM" : "ended by a key");
        Pty pty;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            {
                PosixTty terminal(pty.slave, pty.slave, {}, Output::plain);
                terminal.set_title("Maze Game");
                terminal.set_cursor_color("#00ff00");
                DescribedConsole console(terminal);
                console.write_line("ready");
                console.read_key();
                console.write_line("done");
                console.read_key();
            }
            ::_exit(0);
        }
        read_until(pty, "ready\r\n");
        ASSERT_EQ(::kill(child, SIGTSTP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        EXPECT_TRUE(same_modes(pty.modes(), pty.original)) << "modes while stopped";
        ASSERT_EQ(::kill(child, SIGCONT), 0);
        ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
        ASSERT_EQ(::write(pty.master, "a", 1), 1);
        read_until(pty, "done\r\n");
        if (ended_by_a_signal) {
            ASSERT_EQ(::kill(child, SIGTERM), 0);
        } else {
            ASSERT_EQ(::write(pty.master, "b", 1), 1);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(ended_by_a_signal ? WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM
                                    : WIFEXITED(status) && WEXITSTATUS(status) == 0,
                  true);
        EXPECT_TRUE(same_modes(pty.modes(), pty.original));
        const std::string out = pty.window_log();
        EXPECT_EQ(out, "ready\r\ndone\r\nGame ended.\r\n") << ::testing::PrintToString(out);
    }
}

// Stopped by something other than Ctrl-Z (SIGSTOP cannot be caught), while
// the shell puts the terminal back into line mode with echo, the game takes
// its raw mode again once continued, and goes on reading keys.
TEST(PosixTty, ContinuedAfterAStopFromOutsideTakesRawModeAgain) {
    Pty pty;
    Game game(
        pty, [] { ::setpgid(0, 0); },
        [](PosixTty& terminal, TerminalConsole& console) {
            // Left in line mode, a key without Enter never comes as input.
            if (!terminal.input_within(std::chrono::seconds(10))) {
                return 4;
            }
            return console.read_key() == 'k' ? 0 : 5;
        });
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.ready());
    game.let_go(true);
    ASSERT_EQ(::kill(game.pid(), SIGSTOP), 0);
    int status = game.wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << how_it_ended(status);

    termios line = pty.modes();
    line.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &line), 0);
    ASSERT_EQ(::kill(game.pid(), SIGCONT), 0);
    const auto raw_again = [](const termios& modes) { return is_raw(modes) && (modes.c_lflag & ECHO) == 0; };
    ASSERT_TRUE(raw_again(await_modes(pty, raw_again))) << "line mode left in force after being continued";

    ASSERT_EQ(::write(pty.master, "k", 1), 1);
    status = game.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << how_it_ended(status) << " (4: the key never came as input; 5: not the key typed)";
    expect_given_back(pty);
}

// A pause does not count the time the game spent stopped: continued, it
// waits out what was left of it, no less and not all over again.
TEST(PosixTty, APauseStoppedWithCtrlZGoesOnForWhatWasLeft) {
    using std::chrono::milliseconds;
    const milliseconds lasting(3000);
    const std::string after_the_pause = "after the pause";
    Pty pty;
    Game game(
        pty, [] { ::setpgid(0, 0); },
        [lasting, &after_the_pause](PosixTty&, TerminalConsole& console) {
            console.pause(lasting);
            console.write(after_the_pause);
            console.flush();
            return 0;
        });
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.ready());
    const auto went = std::chrono::steady_clock::now();
    game.let_go(true);
    std::this_thread::sleep_for(milliseconds(1000));
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(game.pid(), SIGTSTP), 0);  // acted on by the pause
    int status = game.wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << how_it_ended(status);
    ASSERT_EQ(pty.drain().find(after_the_pause), std::string::npos) << "the pause ended before the stop";

    std::this_thread::sleep_for(milliseconds(2000));
    const auto continued = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(game.pid(), SIGCONT), 0);
    const std::string out = read_until(pty, after_the_pause);
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_NE(out.find(after_the_pause), std::string::npos) << "the pause never ended";
    status = game.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << how_it_ended(status);

    const auto ms = [](auto duration) { return std::chrono::duration_cast<milliseconds>(duration).count(); };
    const auto left = ms(lasting) - ms(stopped - went);
    EXPECT_NEAR(ms(ended - continued), left, 600)
        << "the pause went on for " << ms(ended - continued) << " ms once continued; " << left
        << " ms of it were left when it was stopped";
}

// A pipe that closes its ends when it goes.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(ends.data()), 0); }
    ~Pipe() {
        for (const int end : ends) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    std::array<int, 2> ends{-1, -1};
};

// A busy task (a password check) takes as long as it takes, and signals are
// answered meanwhile as while a key is awaited: Ctrl-Z stops the game at
// once, the terminal as it was found, and once continued the game takes the
// terminal again, paints its window and the task's outcome is as it would
// have been; a signal that ends the game ends it at once.
TEST(PosixTty, SignalsAreAnsweredAtOnceWhileBusy) {
    for (const int signal_number : {SIGTSTP, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal_number));
        Pty pty;
        Pipe started;  // the task tells that it runs
        Pipe finish;   // the test lets it end
        Game game(
            pty, [] { ::setpgid(0, 0); },
            [&started, &finish](PosixTty&, TerminalConsole& console) {
                int outcome = 0;
                console.busy([&] {
                    char note = 's';
                    if (::write(started.ends[1], &note, 1) == 1 && ::read(finish.ends[0], &note, 1) == 1) {
                        outcome = 42;
                    }
                });
                console.write("done");
                console.flush();
                return outcome == 42 ? 0 : 3;
            });
        ASSERT_TRUE(game.started());
        ::close(started.ends[1]);  // the child's alone: its end is an end of file here
        started.ends[1] = -1;
        ASSERT_TRUE(game.ready());
        game.let_go(true);
        char note = 0;
        ASSERT_EQ(::read(started.ends[0], &note, 1), 1) << "the task never ran";
        pty.drain();
        ASSERT_EQ(::kill(game.pid(), signal_number), 0);
        const std::optional<int> status = game.status_within(std::chrono::seconds(5));
        ASSERT_TRUE(status) << "the signal waited for the task";
        if (signal_number != SIGTSTP) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) << how_it_ended(*status);
            expect_given_back(pty);
            continue;
        }
        ASSERT_TRUE(WIFSTOPPED(*status)) << how_it_ended(*status);
        EXPECT_TRUE(same_modes(pty.modes(), pty.original)) << "modes while stopped";
        EXPECT_EQ(pty.drain(), restored) << "colours, cursor and title put back before stopping";

        ASSERT_EQ(::kill(game.pid(), SIGCONT), 0);
        ASSERT_TRUE(is_raw(await_modes(pty, is_raw))) << "the terminal not taken again";
        EXPECT_NE(read_until(pty, "S ").find("S "), std::string::npos) << "the window not painted again";
        note = 'f';
        ASSERT_EQ(::write(finish.ends[1], &note, 1), 1);
        const int end = game.wait();
        EXPECT_TRUE(WIFEXITED(end) && WEXITSTATUS(end) == 0) << how_it_ended(end) << " (3: the task's outcome lost)";
        expect_given_back(pty);
    }
}

TEST(PosixTty, ResizeRepaintsWhileAKeyIsAwaitedAndEndsAWaitForRoom) {
    Pty pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The pseudo-terminal becomes the child's controlling terminal, so
        // that a size set on it signals the child.
        ::setsid();
        ::ioctl(pty.slave, TIOCSCTTY, 0);
        PosixTty terminal(pty.slave, pty.slave);
        TerminalConsole console(terminal);
        const bool resized = !console.wait_for_key_or_resize();
        const auto size = console.window_size();
        draw_child_screen(console);
        const auto key = console.read_key();
        ::_exit(resized && size == WindowSize{120, 40} && key == 'q' ? 0 : 1);
    }
    ASSERT_TRUE(is_raw(await_modes(pty, is_raw)));
    const auto set_size = [&pty](unsigned short columns, unsigned short rows) {
        const winsize size{rows, columns, 0, 0};
        ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &size), 0);
    };
    set_size(120, 40);
    std::string out = read_until(pty, "x");
    set_size(100, 30);
    out = read_until(pty, "x\x1b[?2026l");
    EXPECT_EQ(out, child_screen) << "one repaint, in one piece";
    ASSERT_EQ(::write(pty.master, "q", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PosixTty, SleepOutlastsSignalsAndTheSizeIsOnlyATerminalsOwn) {
    Pty pty;
    const winsize size{24, 80, 0, 0};
    ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &size), 0);
    {
        PosixTty terminal(pty.slave, pty.slave);
        EXPECT_EQ(terminal.window_size(), (WindowSize{80, 24}));
        ::raise(SIGWINCH);  // held until the sleep lets it through
        const auto start = std::chrono::steady_clock::now();
        terminal.sleep(std::chrono::milliseconds(200));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
    std::array<int, 2> fds{};
    ASSERT_EQ(::pipe(fds.data()), 0);
    {
        PosixTty piped(fds[0], fds[1]);
        EXPECT_EQ(piped.window_size(), std::nullopt);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// Runs body against a terminal console over a pipe and returns the bytes
// written, the terminal's own restoring at the end included.
template <typename Body>
std::string terminal_bytes(Body body, Surface surface = Surface::alternate_screen) {
    std::array<int, 2> fds{};
    EXPECT_EQ(::pipe(fds.data()), 0);
    {
        PosixTty tty(fds[0], fds[1]);
        TerminalConsole console(tty, {}, surface);
        body(console);
    }
    ::close(fds[1]);
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = ::read(fds[0], chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    return bytes;
}

TEST(PosixTty, WindowSetUpSavesTheTitleOnceItIsPaintedAndThePopComesLast) {
    const std::string bytes = terminal_bytes([](TerminalConsole& console) {
        console.clear();
        console.set_up_window();
        console.write("x");
        console.set_color(Color::green);
    });
    const std::string push_and_title = "\x1b[22;0t\x1b]0;Maze Game\x07" + cursor_colored;
    const auto painted = bytes.find("\x1b[33;40m\x1b[H\x1b[2J");
    const auto titled = bytes.find(push_and_title);
    ASSERT_NE(painted, std::string::npos) << ::testing::PrintToString(bytes);
    ASSERT_NE(titled, std::string::npos) << ::testing::PrintToString(bytes);
    EXPECT_LT(painted, titled) << "the window is painted yellow before the title is saved";
    EXPECT_EQ(bytes.find("x", titled + push_and_title.size()), titled + push_and_title.size());
    EXPECT_TRUE(bytes.ends_with("\x1b[0m\x1b[?25h\x1b]112\x07\x1b[23;0t"))
        << "colours and cursor, then the cursor's colour and the title, put back last";
}

// The alternate screen is entered before anything is drawn when the console
// is to draw there, and left at the end only then: drawn on the shell's
// screen, the game's text stays there.
TEST(PosixTty, TheAlternateScreenIsEnteredAndLeftOnlyWhereTheGameIsDrawnOnIt) {
    struct Case {
        const char* name;
        Surface surface;
        std::string_view first;
        std::string_view restore;
    };
    const std::array<Case, 2> cases{{
        {"on the alternate screen", Surface::alternate_screen, ansi::enter_alternate_screen,
         ansi::end_of_output_leaving_alternate},
        {"on the shell's screen", Surface::shell_screen, "\x1b[?2026h", ansi::end_of_output},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = terminal_bytes(
            [](TerminalConsole& console) {
                console.set_up_window();
                console.write("x");
            },
            c.surface);
        EXPECT_TRUE(bytes.starts_with(c.first)) << ::testing::PrintToString(bytes);
        const std::string restore =
            std::string(c.restore) + std::string(ansi::reset_cursor_color) + std::string(ansi::pop_title);
        EXPECT_TRUE(bytes.ends_with(restore)) << ::testing::PrintToString(bytes);
        int switches = 0;
        for (std::size_t at = bytes.find("\x1b[?1049"); at != std::string::npos;
             at = bytes.find("\x1b[?1049", at + 1)) {
            ++switches;
        }
        EXPECT_EQ(switches, c.surface == Surface::alternate_screen ? 2 : 0) << "entered or left elsewhere";
    }
}

}  // namespace
}  // namespace maze

namespace maze {
namespace {

// Once kept out of core dumps, the process is not dumpable (on Linux) and
// its core size limit is zero, the hard one too.
TEST(PosixTty, KeptOutOfCoreDumpsForGood) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit some{4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &some);
        keep_out_of_core_dumps();
        rlimit now{};
        ::getrlimit(RLIMIT_CORE, &now);
#ifdef __linux__
        const bool dumpable = ::prctl(PR_GET_DUMPABLE) != 0;
#else
        const bool dumpable = false;
#endif
        ::_exit(now.rlim_cur != 0 ? 1 : now.rlim_max != 0 ? 2 : dumpable ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << how_it_ended(status) << " (1: a core size allowed; 2: its limit left to raise; 3: dumpable)";
}

}  // namespace
}  // namespace maze
