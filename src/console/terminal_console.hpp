#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/look.hpp"
#include "console/screen.hpp"
#include "console/tty.hpp"
#include "console/words.hpp"

namespace maze {

// The console on a terminal, the same on every platform: the game's drawing
// goes into a model of the window, and only what changed on it is sent, in
// one write, before anything blocks. Keys are decoded from the terminal's
// bytes; words are typed as lines and echoed here.
//
// The look decides the colours and characters. A window too small for the
// board but at least 50 x 14 shows it compactly, two board rows to a text
// row; a resize switches between the two and draws the board again, with
// what was written after it.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(Tty& tty, Look look = {});
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void block() override;
    void end_line() override;
    void begin_frame() override {}
    void end_frame() override;
    std::optional<int> read_key() override;
    Entry read_word(Echo echo, std::size_t most_bytes) override;
    void discard_typed() override;
    void pause(std::chrono::milliseconds duration) override;
    std::optional<WindowSize> window_size() override;
    bool wait_for_key_or_resize() override;
    void draw_board(std::span<const std::string_view> rows) override;
    bool board_fits(WindowSize size) const override;

    // Sends what changed on the window since the last time, in one write.
    void flush();

private:
    void on_event(Tty::Event event);
    // Types one line, echoing it when shown.
    TypedLine type_line(Echo echo);
    // Draws the window as it was when the line's typing began, with the
    // line typed so far after it.
    void show_typing();
    // Writes a typed line at the cursor as the terminal can show it.
    void echo_typed(std::string_view text);
    // The next key, once its bytes have come; nothing at end of input.
    std::optional<int> next_key();

    enum class Layout { full, compact };
    Layout layout_for(WindowSize size) const;
    // Draws board_ in layout_ after a clear, without sending it.
    void paint_board();
    void paint_compact_board();
    // The window drawn again for a new size in the layout that size takes:
    // the board, then what was written after it.
    void lay_out_board_again(WindowSize size);

    // What was written after the board, to be written again after it in
    // another layout.
    struct Written {
        enum class Kind { color, text, block, line_end, typed } kind;
        Color color = Color::green;
        std::string text;
    };
    void written(Written what);
    void replay(const Written& what);

    Tty& tty_;
    Look look_;
    Color role_ = Color::green;  // what later blocks are: paths (green) or walls (red)
    Screen drawn_;               // the window as the game drew it
    Screen shown_;               // the window as the terminal shows it, as far as known
    KeyReader keys_;
    // While a shown line is typed: the window before its echo, and the echo.
    struct Typing {
        Screen before;
        std::string text;
    };
    std::optional<Typing> typing_;
    std::vector<std::string> board_;  // the board last drawn, while it is shown
    Layout layout_ = Layout::full;
    Ink board_ink_ = Ink::plain;  // the colours in force when the board's clear came
    std::vector<Written> after_board_;
    std::size_t after_board_bytes_ = 0;
    bool board_shown_ = false;  // no clear since the board was drawn
    bool repainting_ = false;   // drawing the board again: nothing is recorded or sent
    bool titled_ = false;
    bool resized_ = false;  // the window changed size since the model was laid out
    // Resizes repaint the screen while the game waits for a key, a word or
    // time, not while a resize is awaited.
    bool repaint_on_resize_ = false;
};

}  // namespace maze
