// Speed of generating one maze of each size, of one step's drawing (the
// whole board drawn into the window's model and the change sent) and of a
// full paint, with their sizes; the bytes of a step with its status, on the
// standard board and on larger ones in a window of 80 x 24, and of a tick
// of the clock; and the time of one save's password digest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "console/described_console.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "play/score.hpp"
#include "record/password.hpp"
#include "terminal/tty.hpp"

namespace {

constexpr std::int64_t seed_second = 1765800000;

// The sizes measured, by the benchmark's argument: the named ones and the
// largest.
constexpr std::array<maze::BoardSize, 5> sizes{{{13, 26}, {25, 50}, {37, 74}, {49, 98}, {99, 198}}};

maze::BoardSize size_of(const benchmark::State& state) {
    return sizes[static_cast<std::size_t>(state.range(0))];
}

std::string size_label(maze::BoardSize size) {
    return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

void generation(benchmark::State& state) {
    const maze::BoardSize size = size_of(state);
    maze::SeededRandom random([] { return seed_second; });
    for (auto _ : state) {
        maze::Maze maze(size);
        maze.generate(random);
        benchmark::DoNotOptimize(maze.arr);
    }
    state.SetLabel(size_label(size));
}
BENCHMARK(generation)->DenseRange(0, static_cast<int>(sizes.size()) - 1)->Unit(benchmark::kMicrosecond);

std::vector<std::string_view> rows_of(const maze::Board& board) {
    std::vector<std::string_view> rows;
    for (const auto row : board) {
        rows.emplace_back(row.data(), row.size());
    }
    return rows;
}

maze::Board sample_board(maze::BoardSize size = maze::standard_size) {
    maze::SeededRandom random([] { return seed_second; });
    maze::Maze maze(size);
    maze.generate(random);
    maze.arr[0][1] = maze::PLAYER;
    return maze.arr;
}

// A terminal that takes every write and counts its bytes.
class CountingTty final : public maze::Tty {
public:
    std::error_code write_all(std::string_view bytes) override {
        written += bytes.size();
        return {};
    }
    std::optional<unsigned char> read_byte() override { return std::nullopt; }
    bool input_within(std::chrono::milliseconds) override { return true; }
    bool wait_for_input_or_resize() override { return true; }
    void sleep(std::chrono::milliseconds) override {}
    std::chrono::steady_clock::duration running_time() const override { return {}; }
    std::optional<maze::WindowSize> window_size() const override { return size; }
    maze::LineKeys line_keys() const override { return {}; }
    bool hide_typing() override { return true; }
    void enter_alternate_screen() override {}
    void set_title(std::string_view) override {}
    void set_cursor_color(std::string_view) override {}
    void set_parting_line(std::string_view) override {}
    void discard_input() override {}
    void resume() const { notify(Event::resumed); }

    std::size_t written = 0;
    maze::WindowSize size{120, 40};
};

// The middle of a list of byte counts.
double median(std::vector<std::size_t> counts) {
    if (counts.empty()) {
        return 0;
    }
    std::nth_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2), counts.end());
    return static_cast<double>(counts[counts.size() / 2]);
}

// The window of each case: the status beside the board (120 x 40) or under
// it (100 x 30).
maze::WindowSize window_of(const benchmark::State& state) {
    return state.range(0) == 0 ? maze::WindowSize{120, 40} : maze::WindowSize{100, 30};
}

// The score of a game under way on the sample board.
maze::Score sample_score() {
    maze::Score score;
    score.seed = static_cast<std::uint32_t>(seed_second);
    score.shortest = 72;
    return score;
}

// A step as the game plays it: the status with one more move, then the
// board with the marker one cell on; what goes out, in bytes, each step.
void played_step(benchmark::State& state) {
    maze::Board board = sample_board();
    CountingTty tty;
    tty.size = window_of(state);
    maze::TerminalConsole console(tty);
    maze::Score score = sample_score();
    const std::chrono::seconds played(65);
    console.show_status(maze::status_fields(score, played));
    draw_rows(console, rows_of(board));
    std::vector<std::size_t> per_step;
    for (auto _ : state) {
        const bool right = score.moves % 2 == 0;
        board[0][1] = right ? maze::OPEN : maze::PLAYER;
        board[0][2] = right ? maze::PLAYER : maze::OPEN;
        ++score.moves;
        const std::size_t before = tty.written;
        console.show_status(maze::status_fields(score, played));
        draw_rows(console, rows_of(board));
        per_step.push_back(tty.written - before);
    }
    state.counters["median_bytes_per_step"] = median(per_step);
}
BENCHMARK(played_step)->Arg(0)->Arg(1);

// The same on a board of each size in a window of 80 x 24: the large board
// compact, the huge and the largest ones cut around the player, which walks
// along the top row away from the start and back.
void sized_step(benchmark::State& state) {
    const maze::BoardSize size = size_of(state);
    maze::Board board = sample_board(size);
    CountingTty tty;
    tty.size = {80, 24};
    maze::TerminalConsole console(tty, maze::Look{maze::Palette::classic, true, true});
    maze::Score score = sample_score();
    const std::chrono::seconds played(65);
    console.show_status(maze::status_fields(score, played));
    draw_rows(console, rows_of(board));
    std::vector<std::size_t> per_step;
    for (auto _ : state) {
        const bool right = score.moves % 2 == 0;
        board[0][1] = right ? maze::OPEN : maze::PLAYER;
        board[0][2] = right ? maze::PLAYER : maze::OPEN;
        ++score.moves;
        const std::size_t before = tty.written;
        console.show_status(maze::status_fields(score, played));
        draw_rows(console, rows_of(board));
        per_step.push_back(tty.written - before);
    }
    state.counters["median_bytes_per_step"] = median(per_step);
    state.SetLabel(
        size_label(size) +
        (maze::BoardView(maze::Look{maze::Palette::classic, true, true}, size).fits(tty.size) ? "" : ", cut"));
}
BENCHMARK(sized_step)->DenseRange(0, static_cast<int>(sizes.size()) - 1);

// A step told in lines: the status with one more move, then the board with
// the marker one cell on, said as the step and the ways open; the bytes
// of each step, and of a tick of the clock, which says nothing.
void described_step(benchmark::State& state) {
    maze::Board board = sample_board();
    CountingTty tty;
    maze::DescribedConsole console(tty);
    maze::Score score = sample_score();
    std::chrono::seconds played(65);
    console.show_status(maze::status_fields(score, played));
    draw_rows(console, rows_of(board));
    std::vector<std::size_t> per_step;
    std::size_t ticks = 0;
    for (auto _ : state) {
        const bool right = score.moves % 2 == 0;
        board[0][1] = right ? maze::OPEN : maze::PLAYER;
        board[0][2] = right ? maze::PLAYER : maze::OPEN;
        ++score.moves;
        std::size_t before = tty.written;
        console.show_status(maze::status_fields(score, played));
        draw_rows(console, rows_of(board));
        per_step.push_back(tty.written - before);
        before = tty.written;
        played += std::chrono::seconds(1);
        console.show_status(maze::status_fields(score, played));
        console.key_within(std::chrono::milliseconds(0));
        ticks += tty.written - before;
    }
    state.counters["median_bytes_per_step"] = median(per_step);
    state.counters["most_bytes_per_step"] =
        per_step.empty() ? 0.0 : static_cast<double>(*std::max_element(per_step.begin(), per_step.end()));
    state.counters["bytes_per_tick"] =
        per_step.empty() ? 0.0 : static_cast<double>(ticks) / static_cast<double>(per_step.size());
}
BENCHMARK(described_step);

// A tick of the clock: the status with a second more, sent as the game
// sends it while it waits for a key.
void clock_tick(benchmark::State& state) {
    CountingTty tty;
    tty.size = window_of(state);
    maze::TerminalConsole console(tty);
    maze::Score score = sample_score();
    score.moves = 40;
    std::chrono::seconds played(0);
    console.show_status(maze::status_fields(score, played));
    draw_rows(console, rows_of(sample_board()));
    std::vector<std::size_t> per_tick;
    for (auto _ : state) {
        played += std::chrono::seconds(1);
        const std::size_t before = tty.written;
        console.show_status(maze::status_fields(score, played));
        console.key_within(std::chrono::milliseconds(0));
        per_tick.push_back(tty.written - before);
    }
    state.counters["median_bytes_per_tick"] = median(per_tick);
    state.counters["most_bytes_per_tick"] =
        per_tick.empty() ? 0.0 : static_cast<double>(*std::max_element(per_tick.begin(), per_tick.end()));
}
BENCHMARK(clock_tick)->Arg(0)->Arg(1);

// One step: the whole board drawn into the model, and the change sent.
void drawing_step(benchmark::State& state) {
    maze::Board board = sample_board();
    CountingTty tty;
    maze::TerminalConsole console(tty);
    draw_rows(console, rows_of(board));
    const std::size_t before = tty.written;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // The marker goes one cell right and back again.
        const bool right = steps % 2 == 0;
        board[0][1] = right ? maze::OPEN : maze::PLAYER;
        board[0][2] = right ? maze::PLAYER : maze::OPEN;
        draw_rows(console, rows_of(board));
        ++steps;
    }
    state.counters["bytes_per_step"] = static_cast<double>(tty.written - before) / static_cast<double>(steps);
}
BENCHMARK(drawing_step);

// The whole window painted afresh, as after a resume.
void full_paint(benchmark::State& state) {
    CountingTty tty;
    maze::TerminalConsole console(tty);
    draw_rows(console, rows_of(sample_board()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = tty.written;
        tty.resume();
        bytes = tty.written - before;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(full_paint);

void save_digest(benchmark::State& state) {
    if (!maze::init_password_hashing()) {
        state.SkipWithError("the hashing library cannot be used");
        return;
    }
    for (auto _ : state) {
        auto digest = maze::password_digest("correct horse");
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(save_digest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
