#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/board/board_view.hpp"
#include "console/terminal_console.hpp"
#include "input/keys.hpp"
#include "input/words.hpp"
#include "play/game.hpp"
#include "play/save.hpp"
#include "record/password.hpp"
#include "screen/look.hpp"
#include "screen/screen.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"
#include "support/vterm_screen.hpp"
#include "terminal/ansi.hpp"
#include "text/utf8.hpp"

namespace maze {
namespace {

using testing::open_field;
using testing::pillars;

// In a scenario's keys, what follows this mark is typed later: once what came
// before was read (a password once its prompt shows, as keys typed ahead of a
// password prompt are dropped).
constexpr char typed_later = '|';

// The judge: every operation's plain bytes go straight into a window of its
// own, and every drawing is painted whole, as before there was a renderer.
// Whatever the renderer sends, its window must look the same as this one.
// The cursor is hidden at a clear and after the board is drawn, and shown
// while a word is typed. The game's text breaks between words.
class FullRepaintConsole final : public Console {
public:
    FullRepaintConsole(WindowSize size, std::string_view input) : size_(size), screen_(size) {
        input_.assign(input.begin(), input.end());
    }

    void clear() override {
        since_clear_ = pen_;
        board_from_ = board_to_ = std::string::npos;
        out("\x1b[?25l\x1b[H\x1b[2J");
    }
    void set_up_window() override {
        pen_ = "\x1b[33;40m";
        color_.reset();
        out(pen_ + "\x1b[2J");
    }
    void set_color(Color color) override {
        if (color_ != color) {
            color_ = color;
            pen_ = color == Color::green ? "\x1b[32;40m" : "\x1b[31;40m";
            out(pen_);
        }
    }
    void write(std::string_view text) override { out(text_start + std::string(text) + text_end); }
    void end_line() override { out("\n"); }
    // The row erased in the colours in force, from its start.
    void write_over_line(std::string_view text) override {
        out("\r\x1b[2K");
        write(text);
    }
    void begin_frame() override { out("\x1b[?2026h"); }
    void end_frame() override { out("\x1b[?2026l"); }
    // The whole board, written out after a clear, each cell in the colours
    // the board view gives it, then in its role's colour: the colour line
    // ends and later text are in; and the status beside it (a field a row
    // beside its last rows, two columns after it) where the window is wide
    // enough, else on the line under it. A window without a row to spare
    // under the board and its status shows what the board view draws there
    // (the status left out, the board cut), cell by cell.
    void draw_board(std::span<const std::string_view> rows) override {
        begin_frame();
        clear();
        rows_.assign(rows.begin(), rows.end());
        // The board's bytes depend on the window's size: a repaint at
        // another size writes them anew.
        board_from_ = since_clear_.size();
        out(board_bytes(pen_));
        board_pen_ = pen_;
        color_.reset();
        board_to_ = since_clear_.size();
        end_frame();
        out("\x1b[?25l");
    }
    void show_status(std::vector<std::string> fields) override { status_ = std::move(fields); }
    bool key_within(std::chrono::milliseconds) override { return true; }
    bool board_fits(WindowSize window, BoardSize board) const override { return board_view(board).fits(window); }
    BoardView board_view(BoardSize board) const override { return BoardView({}, board); }

    std::optional<int> read_key() override {
        return keys_.next([this] { return next_byte(); });
    }

    // A shown line is echoed as it stood when its typing ended.
    Entry read_word(Echo echo, std::size_t most_bytes) override {
        return read_entry(
            [this, echo] {
                out("\x1b[?25h");
                std::string typed;
                TypedLine line = type_line([this] { return next_byte(); }, LineKeys{},
                                           [&typed](std::string_view text) { typed = text; });
                if (echo == Echo::shown && line.end != TypedLine::End::input_ended) {
                    out(testing::echo_of(typed));
                }
                out("\x1b[?25l");
                return line;
            },
            most_bytes);
    }
    // Up to what was typed later.
    void discard_typed() override {
        while (!input_.empty() && input_.front() != typed_later) {
            input_.pop_front();
        }
    }

    void pause(std::chrono::milliseconds) override {}
    std::chrono::steady_clock::duration running_time() const override { return {}; }
    std::optional<WindowSize> window_size() override { return size_; }
    bool wait_for_key_or_resize() override {
        read_key();
        return true;
    }

    // What the game's whole drawing gives in a window of this size: all
    // that was written since the last clear, written again.
    void repaint(WindowSize size) {
        size_ = size;
        if (board_from_ != std::string::npos) {
            std::string pen_after;  // the colours in force stay the game's
            // What followed the board was written in the colours it left.
            const std::string bytes = board_bytes(pen_after) + board_pen_;
            since_clear_.replace(board_from_, board_to_ - board_from_, bytes);
            board_to_ = board_from_ + bytes.size();
        }
        screen_.resize(size);
        feed(since_clear_ + pen_);
    }
    void repaint() { repaint(size_); }

    testing::VtermScreen& screen() { return screen_; }

private:
    // The board and its status as they show in the window's size; pen the
    // colours in force after them.
    std::string board_bytes(std::string& pen) const {
        if (!holds(size_, {2 * MAZE_SIZE, MAZE_SIZE2 + 2}) &&
            !holds(size_, {2 * MAZE_SIZE + status_columns, MAZE_SIZE2 + 1})) {
            return drawn_cells(pen);
        }
        std::string bytes;
        for (const std::string& row : rows_) {
            for (const char code : row) {
                if (const std::optional<WholeCell> cell = BoardView().whole_cell(code)) {
                    bytes += sgr(cell->ink);
                    bytes += cell->text;
                    pen = role_cell(code)->role == Color::green ? "\x1b[32;40m" : "\x1b[31;40m";
                    bytes += pen;
                }
            }
            bytes += "\n";
        }
        return bytes + status_bytes(pen);
    }
    // The cells the board view draws in the window's size, each put where
    // it goes, the cursor left where the drawing leaves it.
    std::string drawn_cells(std::string& pen) const {
        std::vector<std::string_view> rows(rows_.begin(), rows_.end());
        Screen drawn = Screen::unknown(size_);
        BoardView().draw(drawn, rows, status_);
        std::string bytes;
        const auto put = [&bytes, &drawn](int row, int column) {
            const Cell& cell = drawn.at(row, column);
            bytes += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H" + sgr(cell.ink);
            append_utf8(bytes, cell.ch);
        };
        const Cursor cursor = drawn.cursor();
        for (int row = 0; row < size_.rows; ++row) {
            for (int column = 0; column < size_.columns; ++column) {
                const bool last = cursor.wrap_pending && row == cursor.row && column == cursor.column;
                if (drawn.at(row, column).known && drawn.at(row, column).width != 0 && !last) {
                    put(row, column);
                }
            }
        }
        if (cursor.wrap_pending) {
            put(cursor.row, cursor.column);  // written last, the cursor waits after it
        } else {
            bytes += "\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.column + 1) + "H";
        }
        pen = sgr(drawn.pen());
        return bytes + pen;
    }
    // The status as the board shows it in the window's size.
    std::string status_bytes(const std::string& pen) const {
        if (status_.empty()) {
            return {};
        }
        std::string bytes = "\x1b[32;40m";
        if (size_.columns >= 2 * MAZE_SIZE + status_columns) {
            // Beside the board's last rows.
            const std::size_t first = MAZE_SIZE2 - status_.size();
            for (std::size_t row = 0; row < status_.size(); ++row) {
                bytes += "\x1b[" + std::to_string(first + row + 1) + ";" + std::to_string(2 * MAZE_SIZE + 3) + "H" +
                         status_[row];
            }
            bytes += "\x1b[" + std::to_string(MAZE_SIZE2 + 1) + ";1H";
        } else {
            std::string line;
            for (const std::string& field : status_) {
                line += (line.empty() ? "" : "  ") + field;
            }
            line.resize(2 * MAZE_SIZE, ' ');
            return bytes + line + pen + "\n";  // a row scrolled in takes the board's colours
        }
        return bytes + pen;
    }
    // The judge's own colour sequence: 30-37 and 90-97 foregrounds, 40-47
    // and 100-107 backgrounds, 39 and 49 the terminal's own.
    static std::string sgr(Ink ink) {
        const auto code = [](Shade shade, int base) {
            switch (shade) {
                case Shade::own:
                    return base + 9;
                case Shade::bright_yellow:
                    return base + 63;
                case Shade::bright_cyan:
                    return base + 66;
                case Shade::bright_white:
                    return base + 67;
                default:
                    return base + static_cast<int>(shade) - 1;
            }
        };
        return "\x1b[" + std::to_string(code(foreground(ink), 30)) + ";" + std::to_string(code(background(ink), 40)) +
               "m";
    }

    // Marks the game's text among the bytes: it is broken between words as
    // it reaches the window.
    static constexpr char text_start = '\x01';
    static constexpr char text_end = '\x02';

    void out(std::string_view bytes) {
        since_clear_ += bytes;
        feed(bytes);
    }
    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t start = std::min(bytes.find(text_start, at), bytes.size());
            screen_.feed(bytes.substr(at, start - at));
            if (start == bytes.size()) {
                break;
            }
            const std::size_t end = bytes.find(text_end, start);
            feed_words(bytes.substr(start + 1, end - start - 1));
            at = end + 1;
        }
    }
    // Text as the console lays it out: a word that does not fit on the rest
    // of its row starts the next one, and a blank is left out where the row
    // just filled up (the cursor waiting on its last, written cell).
    void feed_words(std::string_view text) {
        const int columns = size_.columns;
        auto [row, column] = screen_.cursor();
        bool filled = column == columns - 1 && screen_.character_at(row, column) != U' ';
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] == ' ') {
                if (!filled) {
                    screen_.feed(" ");
                    filled = column == columns - 1;
                    column = filled ? column : column + 1;
                }
                ++at;
                continue;
            }
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string_view word = text.substr(at, end - at);
            int width = 0;
            for (std::size_t i = 0; i < word.size();) {
                width += std::max(display_width(decode_utf8(word, i).value_or(replacement_character)), 1);
            }
            if (filled) {
                column = 0;  // the word wraps
            } else if (column > 0 && column + width > columns && width <= columns) {
                screen_.feed("\r\n");
                column = 0;
            }
            screen_.feed(word);
            column = (column + width - 1) % columns + 1;
            filled = column == columns;
            column = filled ? columns - 1 : column;
            at = end;
        }
    }
    std::optional<unsigned char> next_byte() {
        while (!input_.empty() && input_.front() == typed_later) {
            input_.pop_front();
        }
        if (input_.empty()) {
            return std::nullopt;
        }
        const unsigned char byte = input_.front();
        input_.pop_front();
        return byte;
    }

    WindowSize size_;
    testing::VtermScreen screen_;
    std::deque<unsigned char> input_;
    KeyReader keys_;
    std::optional<Color> color_;
    std::string pen_ = "\x1b[0m";  // the colours in force, as a sequence
    std::string since_clear_;      // starts with the colours in force at the clear
    std::vector<std::string> status_;
    std::vector<std::string> rows_;  // of the board drawn last
    std::string board_pen_;          // the colours in force after it, as drawn
    // Where in since_clear_ the board and its status were written, if they were.
    std::size_t board_from_ = std::string::npos;
    std::size_t board_to_ = std::string::npos;
};

// What a shell left on the window before the game started.
constexpr std::string_view shell_prompt = "$ maze\n";

std::string random_keys(std::string_view alphabet, int count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string keys;
    for (int i = 0; i < count; ++i) {
        keys += alphabet[pick(generator)];
    }
    return keys;
}

std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Something that happens to the window while the game waits for a key.
struct Event {
    enum class Kind { resize, resume };
    int before_step;  // steps taken when it happens
    Kind kind;
    WindowSize size{};  // for a resize

    std::string name() const {
        return kind == Kind::resume ? "resume"
                                    : "resize to " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
    }
};

Event resize_at(int step, WindowSize size) {
    return {step, Event::Kind::resize, size};
}
Event resume_at(int step) {
    return {step, Event::Kind::resume};
}

// The same game twice, from the same seed and the same keys: one over the
// full-repaint judge, one over the terminal console on a fake terminal.
struct Fixture {
    Fixture(WindowSize window, std::string_view input) : judge(window, input), tty(window), terminal(tty) {
        judge.screen().feed(shell_prompt);
        tty.screen().feed(shell_prompt);
        for (std::size_t from = 0;;) {
            const std::size_t bar = input.find(typed_later, from);
            tty.add_input(input.substr(from, bar - from));
            if (bar == std::string_view::npos) {
                break;
            }
            tty.add_typed_later();
            from = bar + 1;
        }
        reference.recorder.file = scratch / "reference.txt";
        rendered.recorder.file = scratch / "rendered.txt";
        reference.recorder.cost = least_cost();
        rendered.recorder.cost = least_cost();
    }

    // Start-up on both; then, if given, this board in place of the
    // generated one, drawn on both.
    void start(const std::optional<Board>& board) {
        reference.start_up();
        rendered.start_up();
        if (board) {
            reference.maze.arr = *board;
            rendered.maze.arr = *board;
            reference.output();
            rendered.output();
        }
        terminal.flush();
        tty.reset_most_writes_between_waits();
    }

    // One key on both; the console sends what it has, as it does before it
    // blocks. False when a game ended.
    bool step() {
        const bool reference_goes_on = reference.step();
        const bool rendered_goes_on = rendered.step();
        terminal.flush();
        EXPECT_EQ(rendered_goes_on, reference_goes_on);
        return reference_goes_on && rendered_goes_on;
    }

    void happen(const Event& event) {
        if (event.kind == Event::Kind::resize) {
            tty.resize(event.size);
            judge.repaint(event.size);
        } else {
            tty.resume();
            judge.repaint();
        }
        terminal.flush();
    }

    // Whether both windows show the same cells and cursor, both games
    // stand at the same place, and no frame took more than one write.
    // most_writes: the writes allowed between two waits for input.
    bool agree(int most_writes = 1) {
        const std::string differences = testing::differences(judge.screen().snapshot(), tty.screen().snapshot());
        if (!differences.empty()) {
            ADD_FAILURE() << "the rendered window differs from the fully repainted one:\n" << differences;
            return false;
        }
        if (rendered.x != reference.x || rendered.y != reference.y) {
            ADD_FAILURE() << "the games went apart: player at " << rendered.x << "," << rendered.y << ", expected "
                          << reference.x << "," << reference.y;
            return false;
        }
        if (tty.most_writes_between_waits() > most_writes) {
            ADD_FAILURE() << tty.most_writes_between_waits()
                          << " writes between two waits for input: a frame reached the terminal in pieces, or twice";
            return false;
        }
        return true;
    }

    testing::ScratchDir scratch;
    SeededRandom reference_random{[] { return std::int64_t{1765800000}; }};
    SeededRandom rendered_random{[] { return std::int64_t{1765800000}; }};
    FullRepaintConsole judge;
    testing::FakeTty tty;
    TerminalConsole terminal;
    Game reference{judge, reference_random};
    Game rendered{terminal, rendered_random};
};

struct Scenario {
    const char* name;
    WindowSize window;
    std::optional<Board> board;  // in place of the generated maze
    std::string input;
    std::vector<Event> events;
    bool saves = false;  // its save dialogue goes through
};

TEST(RenderedConsole, ShowsWhatFullRepaintsShow) {
    ASSERT_TRUE(init_password_hashing());
    const WindowSize roomy{100, 30};
    const std::vector<Scenario> scenarios{
        {"seeded random walk through the generated maze", roomy, std::nullopt, random_keys("wsad", 600, 20251215), {}},
        {"seeded mix of moves, rules and prompts among pillars",
         roomy,
         pillars(),
         random_keys("wsadwsadwsadroyx", 400, 42),
         {}},
        {"moves after the rules screen", roomy, pillars(), "ddrdsrrasd", {}},
        {"continue prompt answered y, then n", roomy, pillars(), "ddoysdoydon", {}},
        {"continue prompt answered with moves", roomy, pillars(), "dodosoaod", {}},
        {"continue prompt answered with arrow keys",
         roomy,
         pillars(),
         "do\x1b[Cs"
         "o\x1bOBd",
         {}},
        {"arrow keys in both forms",
         roomy,
         pillars(),
         "\x1b[C\x1b[C\x1b[B\x1bOB\x1bOC\x1b[D\x1bOD\x1bOA\x1b[A\x1b[C",
         {}},
        {"save dialogue, then moves",
         roomy,
         pillars(),
         "dv"
         "alice\n|"
         "pw\n|"
         "pw\n|"
         "dsd",
         {},
         true},
        {"save with mismatched passwords in a window just tall enough",
         {100, 27},
         pillars(),
         "dv"
         "bob\n|"
         "pw\n|"
         "px\n|"
         "sd",
         {}},
        {"save with a name of wide characters too long for its row",
         roomy,
         pillars(),
         "dv\u540d\u524d" + std::string(67, 'b') + "\u5b57\u00eb\n|pw\n|pw\n|d",
         {},
         true},
        {"save with a tab in the typed line", roomy, pillars(), "dval\tice\n|pw\n|d", {}},
        {"save dialogue, then resumed and resized with it on the window",
         roomy,
         pillars(),
         "dv"
         "alice\n|"
         "pw\n|"
         "pw\n|"
         "dsd",
         {resume_at(2), resize_at(2, {120, 40}), resize_at(2, roomy)},
         true},
        {"save with a control character in the typed line",
         roomy,
         pillars(),
         "dvab\x01"
         "cd\n|pw\n|pw\n|d",
         {}},
        {"resized larger, shorter, narrower than the board, and back",
         roomy,
         pillars(),
         "dddddddddd",
         {resize_at(2, {120, 40}), resize_at(4, {100, 27}), resize_at(6, {80, 30}), resize_at(8, {120, 40})}},
        {"rules screen reflowed into an odd, narrow window", roomy, pillars(), "drdd", {resize_at(2, {45, 30})}},
        {"window narrower than a prompt, then wide again",
         roomy,
         pillars(),
         "d" + repeat("ox", 3) + "d",
         {resize_at(1, {25, 30}), resize_at(4, {100, 40})}},
        {"resumed on the board and on the rules", roomy, pillars(), "ddrdd", {resume_at(1), resume_at(3)}},
        {"window shorter than the board, prompts scrolling",
         {100, 20},
         std::nullopt,
         "dd" + repeat("ox", 10) + "dsd",
         // The last resizes bring back rows that had scrolled off.
         {resume_at(6), resize_at(9, {100, 18}), resize_at(10, {90, 25}), resize_at(11, {100, 40})}},
        {"save in a window shorter than the board",
         {100, 20},
         std::nullopt,
         "dv"
         "carol\n|"
         "pw\n|"
         "pw\n|"
         "a",
         {},
         true},
        {"walk to the finish", roomy, pillars(), repeat("s", 24) + repeat("d", 48), {}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Fixture f(scenario.window, scenario.input);
        f.start(scenario.board);
        {
            SCOPED_TRACE("after start-up");
            if (!f.agree()) {
                continue;
            }
        }
        std::size_t happened = 0;
        bool agreed = true;
        for (int step = 0;; ++step) {
            for (const Event& event : scenario.events) {
                if (event.before_step == step && agreed) {
                    SCOPED_TRACE(event.name() + " before step " + std::to_string(step));
                    f.happen(event);
                    ++happened;
                    agreed = f.agree();
                }
            }
            if (!agreed) {
                break;
            }
            SCOPED_TRACE("step " + std::to_string(step));
            const bool going_on = f.step();
            // The win box is sent before the win is kept, the line under it after.
            agreed = f.agree(going_on ? 1 : 2);
            if (!agreed || !going_on) {
                break;
            }
        }
        if (agreed) {
            EXPECT_EQ(happened, scenario.events.size()) << "the game ended before every event happened";
        }
        if (scenario.saves) {
            EXPECT_TRUE(std::filesystem::exists(f.scratch / "reference.txt")) << "the judge's game saved nothing";
            EXPECT_TRUE(std::filesystem::exists(f.scratch / "rendered.txt")) << "the rendered game saved nothing";
        }
    }
}

// The cursor is hidden while the board is shown, the continue prompt
// included (it takes a key, not typed text), and shows where a word is
// typed, a hidden password too; back at the board it hides again, also
// when a stop (whose restore showed it) or a resize paints the window
// anew. A cleared window (the rules, the win box) hides it too: no key typed
// there shows.
TEST(RenderedConsole, TheCursorHidesUnderTheBoardAndShowsWhereAWordIsTyped) {
    ASSERT_TRUE(init_password_hashing());
    testing::ScratchDir scratch;
    testing::FakeTty tty({100, 30});
    TerminalConsole console(tty);
    SeededRandom random([] { return std::int64_t{1765800000}; });
    Game game(console, random);
    game.recorder.file = scratch / "record.txt";
    game.recorder.cost = least_cost();

    struct Point {
        std::string keys;  // typed before the point
        const char* name;
        bool visible;
    };
    const std::vector<Point> points{
        {"", "the board", false},
        {"v", "at the name prompt", true},
        {"al", "while the name is typed", true},
        {"ice\n", "at the password prompt", true},
        {"p", "while the password is typed", true},
        {"w\n", "at the second password prompt", true},
        {"pw\n", "after the save, under the board", false},
        {"o", "at the continue prompt", false},
        {"y", "the board again", false},
        {"v\x04", "after a cancelled save", false},
        {"r", "on the rules", false},
        {"d", "the board after a step", false},
    };
    std::vector<std::pair<std::string, bool>> seen;
    const auto look = [&](const std::string& name) {
        tty.add_to_input([&tty, &seen, name] { seen.emplace_back(name, tty.screen().cursor_visible()); });
    };
    for (const Point& point : points) {
        tty.add_input(point.keys);
        look(point.name);
    }
    tty.add_resume_to_input();
    look("the board after a resume");
    tty.add_resize_to_input({120, 40});
    look("the board after a resize");

    game.start_up();
    game.maze.arr = open_field();
    game.output();
    while (game.step()) {
    }
    console.flush();

    std::vector<std::pair<std::string, bool>> wanted;
    for (const Point& point : points) {
        wanted.emplace_back(point.name, point.visible);
    }
    wanted.emplace_back("the board after a resume", false);
    wanted.emplace_back("the board after a resize", false);
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(game.recorder.name, "alice") << "the save went through";
}

// The text of the window's rows from first up to last, one after the other.
std::string rows_text(const testing::TermSnapshot& screen, int first, int last) {
    std::string text;
    for (int row = first; row < last; ++row) {
        for (int column = 0; column < screen.size.columns; ++column) {
            testing::append_cell_text(text, screen.at(row, column).ch);
        }
    }
    return text;
}

// The win box takes no key but shows for its five seconds: no cursor blinks
// under it.
TEST(RenderedConsole, NoCursorShowsUnderTheWinBox) {
    testing::FakeTty tty({100, 30});
    TerminalConsole console(tty);
    SeededRandom random([] { return std::int64_t{1765800000}; });
    Game game(console, random);
    game.start_up();
    game.maze.arr = testing::corridor();
    game.output();
    tty.add_input(std::string(49, 'd') + std::string(24, 's'));
    while (game.step()) {
    }
    console.flush();
    const testing::TermSnapshot screen = tty.screen().snapshot();
    ASSERT_NE(rows_text(screen, 0, screen.size.rows).find("Good!"), std::string::npos) << "no win box";
    EXPECT_FALSE(screen.cursor_visible);
}

// A step sends only the cells it changed; a window that may show anything
// (the first drawing, after a resize or a stop) is painted whole, in one
// synchronized update so that it never shows half done.
// The console echoes a typed line itself, so a resize in the middle of it
// repaints at once, the line so far included, and the rest follows it.
TEST(RenderedConsole, AResizeWhileAWordIsTypedRepaintsTheLineSoFar) {
    testing::FakeTty tty({100, 30});
    TerminalConsole console(tty);
    console.clear();
    console.set_color(Color::green);
    console.write("Please enter your username: ");
    console.flush();
    testing::TermSnapshot resized;
    tty.add_input("alx\x7f");
    tty.add_resize_to_input({20, 10});
    tty.add_to_input([&] { resized = tty.screen().snapshot(); });
    tty.add_input("ice\n");
    const Entry entry = console.read_word(Echo::shown, 256);
    EXPECT_EQ(entry.end, EntryEnd::word);
    EXPECT_EQ(entry.word, "alice");
    const std::size_t paint = tty.log().rfind(ansi::begin_synchronized);
    ASSERT_NE(paint, std::string::npos) << "not painted whole after the resize";
    EXPECT_NE(tty.log().find("username: al", paint), std::string::npos) << "the line so far was not repainted";
    ASSERT_EQ(resized.size, (WindowSize{20, 10})) << "the resize never happened";
    // The prompt breaks between its words.
    EXPECT_EQ(rows_text(resized, 0, 2),
              "Please enter your   "
              "username: al        ")
        << "the window as the resize left it";
    EXPECT_EQ(resized.cursor_row, 1);
    EXPECT_EQ(resized.cursor_column, 12);

    console.flush();
    const testing::TermSnapshot screen = tty.screen().snapshot();
    EXPECT_EQ(rows_text(screen, 0, 2),
              "Please enter your   "
              "username: alice     ")
        << "laid out again in 20 columns";
    EXPECT_EQ(screen.cursor_row, 2);
    EXPECT_EQ(screen.cursor_column, 0);
}

// Whether one of the window's rows shows text, and then only blanks.
bool shows_row(const testing::TermSnapshot& screen, std::string_view text) {
    for (int row = 0; row < screen.size.rows; ++row) {
        std::string shown = rows_text(screen, row, row + 1);
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown == text) {
            return true;
        }
    }
    return false;
}

// How many times part occurs in text.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

// Where the terminal takes no UTF-8, a name typed in other scripts is
// echoed in ASCII (each byte outside it a ?), as everything else the game
// sends, yet kept as typed.
TEST(RenderedConsole, AnAsciiTerminalEchoesATypedNameInAscii) {
    testing::FakeTty tty({80, 24});
    Look look;
    look.utf8 = false;
    TerminalConsole console(tty, look);
    console.clear();
    console.write("Please enter your username: ");
    tty.add_input("b\xc3\xa9\n");
    const Entry entry = console.read_word(Echo::shown, 256);
    EXPECT_EQ(entry.word, "b\xc3\xa9");
    console.flush();
    EXPECT_EQ(rows_text(tty.screen().snapshot(), 0, 1), "Please enter your username: b?" + std::string(50, ' '));
    for (const char byte : tty.log()) {
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "a byte outside ASCII was sent";
    }
}

// Keys that type no character show nothing while a name is typed, and a
// dialogue that ends early drops what was typed meanwhile, keys decoded
// ahead included; what is typed later still counts.
TEST(RenderedConsole, WordEntryShowsOnlyCharactersAndADiscardDropsWhatWasTyped) {
    testing::FakeTty tty({80, 24});
    TerminalConsole console(tty);
    console.clear();
    console.write("Please enter your username: ");
    tty.add_input("al\x1b[Di\x1bOPce\x1b[1;5A\n");
    const Entry entry = console.read_word(Echo::shown, 256);
    EXPECT_EQ(entry.end, EntryEnd::word);
    EXPECT_EQ(entry.word, "alice");
    console.flush();
    EXPECT_EQ(rows_text(tty.screen().snapshot(), 0, 1), "Please enter your username: alice" + std::string(47, ' '));

    tty.add_input("\x1b[1\x04");  // a sequence cut short: two keys, the second still to be taken
    ASSERT_EQ(console.read_key(), other_key);
    tty.add_input("secret\n");
    console.discard_typed();
    tty.add_typed_later();
    tty.add_input("d");
    EXPECT_EQ(console.read_key(), 'd');
    EXPECT_EQ(console.read_key(), std::nullopt);
}

// Typed lines are echoed by the console, so a repaint in the middle of the
// save dialogue, or after it under the board, paints the window exactly as
// it was: the line typed so far, every line end and the colours included,
// over whatever the shell wrote meanwhile. It is painted once, in one write,
// and typing goes on from there.
TEST(RenderedConsole, ARepaintInTheSaveDialogueShowsTheWindowAsItWas) {
    ASSERT_TRUE(init_password_hashing());
    const WindowSize roomy{100, 30};
    const WindowSize too_narrow{80, 30};  // for the whole board: it shows compactly
    struct Point {
        const char* name;
        std::string keys_before;
        std::string_view shown;  // a row of the window at that point
        std::string keys_after;
    };
    const std::vector<Point> points{
        // '|': typed later, once a password prompt shows.
        {"while the name is typed, after an erase", "alx\x7f", "Please enter your username: al", "ice\n|pw\n|pw\n"},
        {"while the password is typed", "alice\n|p", "Please enter your password:", "w\n|pw\n"},
        {"after the dialogue, while a key is awaited", "alice\n|pw\n|pw\n", "Save successful!", ""},
    };
    struct Happening {
        const char* name;
        std::vector<std::optional<WindowSize>> script;  // a size to take, or nothing for a resumption
    };
    const std::vector<Happening> happenings{
        {"resumed", {std::nullopt}},
        {"resized to the size it had", {roomy}},
        {"resized too narrow for the whole board and back", {too_narrow, roomy}},
    };
    const Board board = pillars();
    std::vector<std::string_view> rows;
    for (const auto& row : board) {
        rows.emplace_back(row.data(), row.size());
    }
    Look look;
    look.compact_in_small_windows = true;
    for (const Point& point : points) {
        for (const Happening& happening : happenings) {
            SCOPED_TRACE(std::string(happening.name) + " " + point.name);
            testing::ScratchDir scratch;
            testing::FakeTty tty(roomy);
            TerminalConsole console(tty, look);
            console.set_up_window();
            console.draw_board(rows);
            Recorder recorder;
            recorder.file = scratch / "record.txt";
            recorder.cost = least_cost();

            testing::TermSnapshot before;
            testing::TermSnapshot after;
            std::size_t logged_before = 0;
            int most_writes = 0;  // for one repaint
            const auto type = [&tty](std::string_view keys) {
                for (std::size_t bar; (bar = keys.find('|')) != std::string_view::npos; keys.remove_prefix(bar + 1)) {
                    tty.add_input(keys.substr(0, bar));
                    tty.add_typed_later();
                }
                tty.add_input(keys);
            };
            type(point.keys_before);
            tty.add_to_input([&] {
                before = tty.screen().snapshot();
                logged_before = tty.log().size();
                tty.reset_most_writes_between_waits();
            });
            for (const std::optional<WindowSize>& size : happening.script) {
                if (size) {
                    tty.add_resize_to_input(*size);
                } else {
                    tty.add_resume_to_input();
                }
            }
            tty.add_to_input([&] {
                after = tty.screen().snapshot();
                most_writes = tty.most_writes_between_waits();
            });
            type(point.keys_after + "|d");  // typed after the save, not during its digest
            recorder.save(console, board);
            EXPECT_EQ(recorder.name, "alice");
            EXPECT_EQ(recorder.ssaa, 1);
            EXPECT_EQ(console.read_key(), 'd');
            console.flush();

            ASSERT_FALSE(before.cells.empty()) << "the script never got there";
            EXPECT_TRUE(shows_row(before, point.shown)) << "not shown before the repaint: " << point.shown;
            EXPECT_EQ(testing::differences(before, after), "") << "the repainted window differs from the one before";
            EXPECT_EQ(occurrences(std::string_view(tty.log()).substr(logged_before), ansi::begin_synchronized),
                      happening.script.size())
                << "whole paints from there on, one for each repaint";
            EXPECT_EQ(most_writes, 1) << "a repaint in more than one write";
        }
    }
}

TEST(RenderedConsole, SendsChangesSmallAndWholePaintsAtOnce) {
    constexpr std::size_t unbounded = std::string::npos;
    const WindowSize roomy{100, 30};
    struct Case {
        const char* name;
        std::string input;
        std::function<void(Fixture&)> before;
        std::function<void(Fixture&)> act;
        bool whole;              // the act's last write is one synchronized paint
        std::size_t most_bytes;  // of that write
    };
    const std::vector<Case> cases{
        {"the first drawing", "", [](Fixture&) {}, [](Fixture& f) { f.start(std::nullopt); }, true, unbounded},
        {"a step that moves the marker from one cell to the next", "dd",
         [](Fixture& f) {
             f.start(open_field());
             f.step();
         },
         // Two cells, the path's on its own green, the player's on black: a
         // colour change each, then the moves counted.
         [](Fixture& f) { f.step(); }, false, 40},
        {"the drawing after a resize", "", [](Fixture& f) { f.start(open_field()); },
         [](Fixture& f) {
             f.happen(resize_at(0, {120, 40}));
         },
         true, unbounded},
        {"the drawing after a resume", "", [](Fixture& f) { f.start(open_field()); },
         [](Fixture& f) { f.happen(resume_at(0)); }, true, unbounded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(roomy, c.input);
        c.before(f);
        const int writes_before = f.tty.writes();
        c.act(f);
        ASSERT_GT(f.tty.writes(), writes_before) << "nothing was sent";
        const std::string& bytes = f.tty.last_write();
        if (c.whole) {
            EXPECT_TRUE(bytes.starts_with(ansi::begin_synchronized) && bytes.ends_with(ansi::end_synchronized))
                << ::testing::PrintToString(bytes);
        } else {
            EXPECT_EQ(bytes.find(ansi::begin_synchronized), std::string::npos) << ::testing::PrintToString(bytes);
        }
        EXPECT_LE(bytes.size(), c.most_bytes) << ::testing::PrintToString(bytes);
        EXPECT_TRUE(f.agree());
    }
}

}  // namespace
}  // namespace maze
