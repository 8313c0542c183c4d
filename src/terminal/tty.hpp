#pragma once

// The terminal room: the process's terminal on each platform (its modes,
// signals, waiting, window size, and the Windows console's events turned
// into bytes). The only room of the console layer that talks to the system.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "terminal/window.hpp"

namespace maze {

// The bytes that edit a line as it is typed on a terminal; -1 where none
// does. On a terminal, Backspace (^H) and DEL erase whatever erase says.
struct LineKeys {
    int erase = 0x7F;       // erases the last character
    int kill = 0x15;        // Ctrl-U: erases the whole line
    int word_erase = 0x17;  // Ctrl-W: erases the last word
    int cancel = 0x04;      // Ctrl-D: gives up the entry

    // Input that is not a terminal: every byte but a line end is text.
    static constexpr LineKeys none() { return {-1, -1, -1, -1}; }
    bool terminal() const { return cancel != -1 || erase != -1 || kill != -1 || word_erase != -1; }
};

// What a terminal is sent: drawn, with escape sequences (colours, cursor
// movement, the title), or plain lines only, for screen readers, braille
// displays and terminals that cannot draw. A plain terminal never gets an
// escape byte, not even when it is put back.
enum class Output { drawn, plain };

// The process's terminal: its modes, signals, waiting and window size. This
// is the only part of the console that differs from one platform to another;
// everything above it speaks in bytes, escape sequences and UTF-8.
class Tty {
public:
    enum class Event { resized, resumed };
    using Listener = std::function<void(Event)>;

    virtual ~Tty() = default;

    // Writes all of bytes; the error that stopped them, if any.
    virtual std::error_code write_all(std::string_view bytes) = 0;
    // Blocks for one byte; nothing at end of input or on a read error, and
    // for good after that.
    virtual std::optional<unsigned char> read_byte() = 0;
    // Blocks until input is ready (or has ended): true; or until timeout has
    // passed: false.
    virtual bool input_within(std::chrono::milliseconds timeout) = 0;
    // Blocks until input is ready (or has ended): true; or until the window
    // is resized or the game resumed: false.
    virtual bool wait_for_input_or_resize() = 0;
    // Blocks for this long; time spent stopped does not count.
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // Does task, answering signals meanwhile as while waiting for input; a
    // terminal where nothing can happen meanwhile simply does it.
    virtual void busy(const std::function<void()>& task) { task(); }
    // The time the game has run since some fixed moment, without the time
    // it spent stopped (Ctrl-Z).
    virtual std::chrono::steady_clock::duration running_time() const = 0;
    // The size of the output's window; nothing when that is not a terminal.
    virtual std::optional<WindowSize> window_size() const = 0;
    // The keys that edit a typed line here; none when the input is not a
    // terminal. Lines are typed in raw mode, as keys are, and edited above.
    virtual LineKeys line_keys() const = 0;
    // Makes what is typed from now on stay off the screen unless the game
    // echoes it, and says whether it does: the terminal's own echo is off
    // (taken off again if another program, stty echo say, turned it on since),
    // or the input is no terminal. Asked before each hidden word.
    virtual bool hide_typing() = 0;
    // Plays on the terminal's alternate screen from now on, as full-screen
    // programs do. Whenever the terminal is given back (at the end, at a
    // signal that ends the game, at a stop) the alternate screen is left and
    // the shell's screen shows again as it was; resuming enters it again.
    virtual void enter_alternate_screen() = 0;
    // Titles the window; the title it had is put back at the end.
    virtual void set_title(std::string_view title) = 0;
    // Colours the cursor (an X11 colour, "#00ff00"), so that it shows on a
    // window the game painted whatever the terminal's theme; the terminal's
    // own cursor colour is put back whenever the terminal is given back (at
    // the end, at a signal that ends the game, at a stop).
    virtual void set_cursor_color(std::string_view color) = 0;
    // A line said on the shell's screen once the terminal is given back at
    // the end of the game, however it ends (at a signal that ends it too,
    // after a stop as well), under what the shell shows; said once.
    virtual void set_parting_line(std::string_view line) = 0;
    // Drops every key typed on the terminal and not yet read. Input that is
    // not a terminal is left as it is: nothing was typed ahead there.
    virtual void discard_input() = 0;
    // Drops every key typed so far and the typing that goes straight on
    // after them, until no key has come for pause (or the input has ended):
    // typing that began while the game was busy goes whole, however long it
    // lasts. Returns at once when nothing was typed. Input that is not a
    // terminal is left as it is, as discard_input leaves it.
    void discard_typing(std::chrono::milliseconds pause) {
        if (!line_keys().terminal()) {
            return;
        }
        for (std::chrono::milliseconds wait{0}; input_within(wait); wait = pause) {
            if (!read_byte()) {
                return;  // the input has ended
            }
        }
    }

    // Hears of resizes and resumptions while the terminal waits.
    void set_listener(Listener listener) { listener_ = std::move(listener); }

protected:
    void notify(Event event) const {
        if (listener_) {
            listener_(event);
        }
    }

private:
    Listener listener_;
};

}  // namespace maze
