#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "console/tty.hpp"
#include "console/words.hpp"

namespace maze {

// The console on a terminal, the same on every platform: the game's drawing
// goes into a model of the window, and only what changed on it is sent, in
// one write, before anything blocks. Keys are decoded from the terminal's
// bytes; words are read as lines.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(Tty& tty);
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
    void pause(std::chrono::milliseconds duration) override;
    std::optional<WindowSize> window_size() override;
    bool wait_for_key_or_resize() override;

    // Sends what changed on the window since the last time, in one write.
    void flush();

private:
    void on_event(Tty::Event event);
    // Types one line, echoing it when shown.
    TypedLine type_line(Echo echo);
    // Draws the window as it was when the line's typing began, with the
    // line typed so far after it.
    void show_typing();
    // The next key, once its bytes have come; nothing at end of input.
    std::optional<int> next_key();

    Tty& tty_;
    Screen drawn_;  // the window as the game drew it
    Screen shown_;  // the window as the terminal shows it, as far as known
    KeyReader keys_;
    WordReader words_;
    // While a shown line is typed: the window before its echo, and the echo.
    struct Typing {
        Screen before;
        std::string text;
    };
    std::optional<Typing> typing_;
    bool titled_ = false;
    bool resized_ = false;  // the window changed size since the model was laid out
    // Resizes repaint the screen while the game waits for a key, a word or
    // time, not while a resize is awaited.
    bool repaint_on_resize_ = false;
};

}  // namespace maze
