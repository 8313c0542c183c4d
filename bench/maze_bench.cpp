// Speed of generating one maze, of one step's drawing (the whole board drawn
// into the window's model and the change sent) and of a full paint, with
// their sizes, and the time of one save's password digest.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "console/terminal_console.hpp"
#include "console/tty.hpp"
#include "play/game.hpp"
#include "record/password.hpp"

namespace {

constexpr std::int64_t seed_second = 1765800000;

void generation(benchmark::State& state) {
    maze::SeededRandom random([] { return seed_second; });
    for (auto _ : state) {
        maze::Maze maze;
        maze.generate(random);
        benchmark::DoNotOptimize(maze.arr);
    }
}
BENCHMARK(generation);

std::array<std::string_view, maze::MAZE_SIZE2> rows_of(const maze::Board& board) {
    std::array<std::string_view, maze::MAZE_SIZE2> rows;
    for (int r = 0; r < maze::MAZE_SIZE2; ++r) {
        rows[r] = {board[r].data(), board[r].size()};
    }
    return rows;
}

maze::Board sample_board() {
    maze::SeededRandom random([] { return seed_second; });
    maze::Maze maze;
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
    std::optional<maze::WindowSize> window_size() const override { return maze::WindowSize{120, 40}; }
    maze::LineKeys line_keys() const override { return {}; }
    bool echo_off() const override { return true; }
    void set_title(std::string_view) override {}
    void discard_input() override {}
    void resume() const { notify(Event::resumed); }

    std::size_t written = 0;
};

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
