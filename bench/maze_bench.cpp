// Speed of generating one maze and of building one board drawing, the size
// of that drawing against the smallest one with the same colour runs, and
// the time of one save's password digest.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "console/terminal.hpp"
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

// Bytes of one drawing, taken from a pipe.
std::string drawing_bytes(const maze::Board& board) {
    std::array<int, 2> fds{};
    if (::pipe(fds.data()) != 0) {
        return {};
    }
    {
        maze::Terminal terminal(fds[0], fds[1]);
        maze::TerminalConsole console(terminal);
        draw_rows(console, rows_of(board));
    }
    ::close(fds[1]);
    std::string bytes;
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = ::read(fds[0], chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    return bytes.substr(0, bytes.size() - std::string_view("\x1b[0m").size());
}

// The same drawing with exactly one colour sequence per run of one colour.
std::size_t one_sequence_per_run(const maze::Board& board) {
    const std::size_t frame = std::string_view("\x1b[?2026h\x1b[H\x1b[2J\x1b[?2026l").size();
    const std::size_t sequence = std::string_view("\x1b[32;40m").size();
    std::size_t size = frame;
    char last_colour = 0;
    for (const auto& row : board) {
        for (const char cell : row) {
            const char colour = cell == maze::WALL ? 'r' : 'g';
            size += cell == maze::WALL || cell == maze::OPEN ? 6 : 2;
            if (colour != last_colour) {
                size += sequence;
                last_colour = colour;
            }
        }
        size += 1;
    }
    return size;
}

void drawing(benchmark::State& state) {
    const maze::Board board = sample_board();
    const auto rows = rows_of(board);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    {
        maze::Terminal terminal(null_fd, null_fd);
        maze::TerminalConsole console(terminal);
        for (auto _ : state) {
            draw_rows(console, rows);
        }
    }
    ::close(null_fd);
    const std::size_t size = drawing_bytes(board).size();
    const std::size_t ideal = one_sequence_per_run(board);
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["bytes_one_seq_per_run"] = static_cast<double>(ideal);
    state.counters["size_ratio"] = static_cast<double>(size) / static_cast<double>(ideal);
}
BENCHMARK(drawing);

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
