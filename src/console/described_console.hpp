#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/board/board_view.hpp"
#include "console/board/board_words.hpp"
#include "console/console.hpp"
#include "input/keys.hpp"
#include "input/words.hpp"
#include "terminal/tty.hpp"

namespace maze {

// The console for a player who reads lines rather than a drawing: a screen
// reader, a braille display, or a terminal that cannot move the cursor. It
// writes plain lines only, each sent once it is complete and none longer
// than a braille display's line, with no escape sequence and no control
// character but the line end; prompts are sent as they stand before the game
// waits. The board is not drawn but told: each drawing is compared with the
// one before, and the step (or run) it shows is said with what the new cell
// is and its ways on. A bump repeated by a held key is said once. Two keys
// of its own, answered here and passed on to the game, which does nothing
// with them: l (where you are, the ways open and where F lies) and i (the
// moves, the time, the shortest way and the seed). The rules are its own; a
// player who moved while they were being heard is told where they are once
// they have been. A third key, ?, lists the keys. The count-down and the
// continue prompt are its own words, and every game ends with a last line,
// however it ends (Ctrl-C too), said by the terminal as it is given back.
class DescribedConsole final : public Console {
public:
    static constexpr int key_look = 'l';
    static constexpr int key_info = 'i';
    static constexpr int key_keys = '?';
    // The last line of every game.
    static constexpr std::string_view last_line = "Game ended.";

    // utf8: whether the terminal takes UTF-8; else every character outside
    // ASCII is sent as one '?'.
    explicit DescribedConsole(Tty& tty, bool utf8 = true);
    ~DescribedConsole() override;
    DescribedConsole(const DescribedConsole&) = delete;
    DescribedConsole& operator=(const DescribedConsole&) = delete;

    void clear() override;
    void set_up_window() override {}
    void set_color(Color) override {}
    void write(std::string_view text) override;
    void end_line() override;
    void write_over_line(std::string_view text) override;
    void begin_frame() override {}
    void end_frame() override { flush(); }
    void draw_board(std::span<const std::string_view> rows) override;
    void show_status(std::vector<std::string> fields) override { status_ = std::move(fields); }
    bool board_fits(WindowSize, BoardSize) const override { return true; }
    // Nothing is drawn, so every window fits; the default view answers for
    // sizes all the same.
    BoardView board_view(BoardSize board) const override { return BoardView({}, board); }
    std::optional<int> read_key() override;
    bool key_within(std::chrono::milliseconds timeout) override;
    Entry read_word(Echo echo, std::size_t most_bytes) override;
    void discard_typed() override;
    void discard_typing() override;
    void pause(std::chrono::milliseconds duration) override;
    std::chrono::steady_clock::duration running_time() const override { return tty_.running_time(); }
    // Lines are laid out on no window.
    std::optional<WindowSize> window_size() override { return std::nullopt; }
    bool wait_for_key_or_resize() override;
    void step_refused(int rows, int columns) override;
    void ran(int steps) override { run_steps_ = steps; }
    bool tell_rules() override;
    bool tell_win() override;
    bool ask_to_continue() override;
    void continue_passed() override;
    bool tell_count_down(int seconds) override;

    // Sends the part of the line written so far.
    void flush();
    // The first error that kept a write from the terminal, if any.
    std::error_code write_error() const { return write_error_; }

private:
    // Writes a whole text of the console's own, in lines that fit.
    void say(std::string_view text);
    void send(std::string_view bytes);
    // Ends the line under way, if any.
    void end_open_line();
    std::optional<int> next_key();
    TypedLine type_line(Echo echo);
    // Once the rules have been heard, where the player stands, if keys
    // typed meanwhile moved it.
    void tell_place_after_rules();
    // The last line goes on a line of its own, after a line left open (a
    // prompt) too.
    void place_last_line();
    // Says the step or run the drawing now shows after the one before.
    void tell_move(const Board& now, Spot was, Spot at, std::optional<int> run);

    // A bump said, and the sends so far once it was: the same bump again,
    // with nothing sent since, is a key held down.
    struct Bump {
        Spot at;
        Way way;
        std::size_t sends = 0;
        bool operator==(const Bump&) const = default;
    };

    Tty& tty_;
    bool utf8_;
    KeyReader keys_;
    std::error_code write_error_;
    std::string line_;            // written and not yet sent
    std::size_t column_ = 0;      // characters sent on the line under way
    bool after_blank_ = false;    // the last character sent is a blank
    std::size_t sends_ = 0;       // writes that sent something
    std::optional<Board> board_;  // the board last drawn
    Walked walked_;
    std::vector<std::string> status_;
    bool wrote_since_board_ = false;  // the game wrote text, or the rules were told, since the board was last drawn
    std::optional<int> run_steps_;    // ran() said so: the next drawing ends a run
    std::optional<int> last_key_;
    std::optional<Bump> bump_;  // the last bump said, while its key is the last read
    // While the rules are heard: when they will have been, and whether the
    // player has moved meanwhile.
    std::optional<std::chrono::steady_clock::duration> rules_heard_at_;
    bool moved_in_rules_ = false;
    // The last count said, and the sends so far once it was: the next count
    // straight after it is the number alone.
    struct Count {
        int seconds;
        std::size_t sends = 0;
    };
    std::optional<Count> count_;
    std::optional<bool> last_line_after_open_;  // as the terminal now has the last line
};

}  // namespace maze
