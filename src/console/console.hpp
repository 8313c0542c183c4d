#pragma once

// The game's faces: the Console interface the game speaks to, the drawn
// console and the described one (told in lines) that answer it, and board/,
// the only room that knows the board's cells. The play reaches the console
// layer only through this room.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/entry.hpp"
#include "maze/board.hpp"
#include "screen/look.hpp"
#include "screen/page.hpp"  // rows_taken: how the game fits its text to a window
#include "terminal/window.hpp"

namespace maze {

class BoardView;  // console/board/board_view.hpp

// Everything the game asks of the terminal. The game never touches a file
// descriptor itself, so it runs just as well against an in-memory console.
class Console {
public:
    virtual ~Console() = default;

    // Empties the window and puts the cursor at the top left.
    virtual void clear() = 0;
    // Makes the whole window yellow on black and titles it "Maze Game".
    virtual void set_up_window() = 0;
    // Later text is written in this colour on black.
    virtual void set_color(Color color) = 0;
    // Writes text at the cursor.
    virtual void write(std::string_view text) = 0;
    // Ends the line.
    virtual void end_line() = 0;
    // Writes text in place of the line the cursor is on, from its start: a
    // count-down ticking on one row. A console that tells the game in lines
    // ends the line and starts another.
    virtual void write_over_line(std::string_view text) {
        end_line();
        write(text);
    }
    // Brackets a drawing so that it reaches the screen at once.
    virtual void begin_frame() = 0;
    virtual void end_frame() = 0;
    // Draws a board of cell codes in one frame after a clear, leaving the
    // cursor on the line after it and later text green.
    virtual void draw_board(std::span<const std::string_view> rows) = 0;
    // The status shown with the board, a few short fields: the next drawing
    // shows them, and so does a board on the window now.
    virtual void show_status(std::vector<std::string> fields) = 0;
    // Whether a board of this size and the prompts below it can be shown in
    // a window of this size.
    virtual bool board_fits(WindowSize window, BoardSize board) const = 0;
    // How a board of this size is laid out on this console's windows: the
    // sizes the game asks for when the board does not fit.
    virtual BoardView board_view(BoardSize board) const = 0;
    // Blocks for one key; nothing at end of input.
    virtual std::optional<int> read_key() = 0;
    // Waits until a key can be read (or the input has ended): true; or
    // until timeout has passed: false. The window is up to date meanwhile.
    virtual bool key_within(std::chrono::milliseconds timeout) = 0;
    // Blocks for one word of at most most_bytes bytes, typed as a line of its
    // own (blanks around it are dropped, blank lines passed over); or says
    // why there is none. A line of several words is refused whole. A hidden
    // word is never read where the terminal would show it.
    virtual Entry read_word(Echo echo, std::size_t most_bytes) = 0;
    // Drops the keys typed and not yet read, so that what was typed for a
    // dialogue that ended early never reaches the game or a later prompt.
    virtual void discard_typed() = 0;
    // Drops the keys typed while the game was busy (a password typed again
    // while it was checked) and the typing that goes straight on from them,
    // until it pauses, so that none of it becomes a command or a name.
    // Returns at once when nothing was typed meanwhile. A console that cannot
    // tell when keys come drops those typed so far.
    virtual void discard_typing() { discard_typed(); }
    // Blocks the game for this long.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // Does task, which takes a noticeable moment (a password digest), while
    // the terminal goes on answering as it does while the game waits for a
    // key: a stop (Ctrl-Z) takes effect at once. The window is up to date
    // meanwhile. task may run on a thread of its own, so it must not use
    // the console. Where nothing can happen meanwhile, it is simply done.
    virtual void busy(const std::function<void()>& task) { task(); }
    // The time the game has run since some fixed moment, without the time
    // it spent stopped (Ctrl-Z).
    virtual std::chrono::steady_clock::duration running_time() const = 0;
    // The window's size; nothing when the output is not a terminal or its
    // size is unknown.
    virtual std::optional<WindowSize> window_size() = 0;
    // Blocks until a key is pressed, which is taken, or the window changes
    // size. True for a key (or end of input), false for a resize.
    virtual bool wait_for_key_or_resize() = 0;

    // What a console that tells the game in lines, rather than drawing it,
    // says besides; a drawn console says nothing more.
    // A step by (rows, columns) went nowhere: a wall, or the grid's edge.
    virtual void step_refused(int /*rows*/, int /*columns*/) {}
    // A run of steps cells has just been walked; the drawing that follows
    // shows where it ended.
    virtual void ran(int /*steps*/) {}
    // Tells the rules in the console's own words: true, and the game writes
    // none.
    virtual bool tell_rules() { return false; }
    // Tells the win in one line: true, and the game draws no box.
    virtual bool tell_win() { return false; }
    // Asks whether to continue in the console's own words, the answer
    // awaited at the end of its line: true, and the game writes no prompt.
    virtual bool ask_to_continue() { return false; }
    // The continue prompt was answered by a key that is neither y, n nor a
    // move: play goes on, and the key does what it does in play.
    virtual void continue_passed() {}
    // Tells one count of the count-down to quitting, the seconds left: true,
    // and the game writes none.
    virtual bool tell_count_down(int /*seconds*/) { return false; }
    // A line to stay on the shell's screen once the game is over, however it
    // ends (a signal, or a stop and then kill, included): said there by a
    // console whose screen goes with the game. One that writes on the
    // shell's screen has left it there already.
    virtual void leave_line(std::string_view /*line*/) {}

    void write_line(std::string_view text) {
        write(text);
        end_line();
    }
};

}  // namespace maze
