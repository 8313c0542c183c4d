#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "console/board/board_view.hpp"
#include "console/console.hpp"
#include "input/keys.hpp"
#include "input/words.hpp"
#include "screen/look.hpp"
#include "screen/page.hpp"
#include "screen/screen.hpp"
#include "terminal/tty.hpp"

namespace maze {

// Where the game is drawn: on the terminal's alternate screen, which leaves
// the shell's screen as it was once the game is over, or on the screen the
// shell writes on, where what the game wrote stays.
enum class Surface { alternate_screen, shell_screen };

// The console on a terminal, the same on every platform. What the game draws
// goes into the page, the model of the window; before anything blocks, only
// what changed on it is sent, in one write. Keys are decoded from the
// terminal's bytes; words are typed as lines and echoed into the page. The
// look decides the colours and characters, and the board view how the board
// is laid out. The cursor is hidden but while a word is typed. A resize, or resuming after a
// stop, paints the window whole, the page drawn again at the new size. On the
// alternate screen, it is entered before anything is drawn. However large
// the window says it is, the page models no more than the board and its text
// take: the rest of the window is blank.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(Tty& tty, Look look = {}, Surface surface = Surface::alternate_screen);
    // The most of a window the page models: more than any board and its
    // text take (415 x 102, the largest mono board whole with its edge and
    // the status beside or under it), so that a window of any size costs no
    // more. A larger window shows the page at its top left, and the rest
    // blank.
    static constexpr WindowSize most_modelled{416, 128};
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void end_line() override;
    void write_over_line(std::string_view text) override;
    void begin_frame() override {}
    void end_frame() override { flush(); }
    void draw_board(std::span<const std::string_view> rows) override;
    void show_status(std::vector<std::string> fields) override;
    bool board_fits(WindowSize window, BoardSize board) const override { return board_view(board).fits(window); }
    BoardView board_view(BoardSize board) const override { return BoardView(look_, board); }
    std::optional<int> read_key() override;
    bool key_within(std::chrono::milliseconds timeout) override;
    Entry read_word(Echo echo, std::size_t most_bytes) override;
    void discard_typed() override;
    void discard_typing() override;
    void pause(std::chrono::milliseconds duration) override;
    void busy(const std::function<void()>& task) override;
    std::chrono::steady_clock::duration running_time() const override { return tty_.running_time(); }
    std::optional<WindowSize> window_size() override;
    bool wait_for_key_or_resize() override;
    void leave_line(std::string_view line) override;

    // Sends what changed on the window since the last time, in one write.
    void flush();
    // The first error that kept a write from the terminal, if any.
    std::error_code write_error() const { return write_error_; }

private:
    void on_event(Tty::Event event);
    // Types one line, echoing it when shown.
    TypedLine type_line(Echo echo);
    // The next key, once its bytes have come; nothing at end of input.
    std::optional<int> next_key();

    Tty& tty_;
    Surface surface_;
    Look look_;
    BoardView board_;
    int window_rows_;  // the window's, which may be more than the page's
    Page page_;        // the window as the game drew it, at most a bounded part of it
    Screen shown_;     // the window as the terminal shows it, as far as known
    KeyReader keys_;
    std::error_code write_error_;
    std::vector<std::string> status_;
    // The board drawn since the last clear, if any; the page's drawing shares
    // it rather than copying its rows each step.
    std::shared_ptr<BoardToDraw> board_shown_;
    bool status_changed_ = false;  // the page is to be drawn again with the new status
    bool titled_ = false;
    bool cursor_colored_ = false;
    bool stale_ = false;  // resized or resumed: the terminal shows anything
    // While the game waits for a resize, it draws anew after one; while it
    // waits for anything else, a resize paints the page again at once.
    bool game_redraws_ = false;
};

}  // namespace maze
