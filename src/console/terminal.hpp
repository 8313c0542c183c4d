#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/words.hpp"

namespace maze {

// Owns the process's terminal for one run. It puts standard input into raw
// mode (when that is a terminal) and undoes every change it made, in reverse,
// when destroyed or when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the game.
// Input or output that is not a terminal is simply used as it is.
class Terminal {
public:
    Terminal(int in_fd, int out_fd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Writes all of bytes, retrying short and interrupted writes. False when
    // the output is gone.
    bool write_all(std::string_view bytes);
    // Blocks for one byte; nothing at end of input or on a read error, and
    // for good after that.
    std::optional<unsigned char> read_byte();
    // Blocks for one line, without its line end; nothing at end of input.
    std::optional<std::string> read_line();

    enum class Mode { raw, line_echoed, line_hidden };
    // Raw mode for keys; canonical mode with or without echo for word entry.
    // Keys typed meanwhile are kept.
    void set_mode(Mode mode);
    // Saves the window title so that it is put back at the end.
    void save_title();

private:
    int in_fd_;
    int out_fd_;
    bool input_ended_ = false;
};

// The console operations as ECMA-48 / xterm sequences with UTF-8 text. Output
// is collected and written before anything that blocks, and each board drawing
// in a single write.
class TerminalConsole final : public Console {
public:
    explicit TerminalConsole(Terminal& terminal);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void block() override;
    void end_line() override;
    void begin_frame() override;
    void end_frame() override;
    std::optional<int> read_key() override;
    std::optional<std::string> read_word(Echo echo) override;
    void pause(std::chrono::milliseconds duration) override;

    void flush();

private:
    enum class Ink { unknown, yellow, green, red };

    Terminal& terminal_;
    WordReader words_;
    std::string buffer_;
    Ink ink_ = Ink::unknown;
};

}  // namespace maze
