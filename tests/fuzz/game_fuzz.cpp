// libFuzzer target: a whole game on one fixed board, driven through the
// in-memory console with the fuzzer's bytes as keys and typed words, saves
// included. After every key it checks what must always hold; a broken rule
// aborts with a message, which the fuzzer reports with the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "play/game.hpp"
#include "play/save.hpp"
#include "record/password.hpp"
#include "support/memory_console.hpp"

namespace {

using namespace maze;

constexpr std::int64_t board_second = 1765800000;  // fixes the board

[[noreturn]] void broken(const char* rule, std::string_view detail = {}) {
    std::fprintf(stderr, "broken: %s %.*s\n", rule, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

#define MUST(condition, ...)                               \
    do {                                                   \
        if (!(condition)) {                                \
            broken(#condition __VA_OPT__(, ) __VA_ARGS__); \
        }                                                  \
    } while (false)

// A directory of our own for the record, removed at exit.
struct ScratchDir {
    ScratchDir() {
        // A memory file system where there is one: saves need not wait for a disk.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "maze-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            broken("a scratch directory can be made");
        }
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

std::string cells_of(const Board& board) {
    std::string cells;
    for (const auto& row : board) {
        cells.append(row.data(), row.size());
    }
    return cells;
}

// Walls, 'S' and 'F' as generated; open cells open or the one marker, which
// is where the player stands (none while on the start).
void check_board(const Game& game, const Board& generated, bool finished, int last_x, int last_y) {
    MUST(game.x >= 0 && game.x < MAZE_SIZE2 && game.y >= 0 && game.y < MAZE_SIZE);
    int markers = 0;
    for (int r = 0; r < MAZE_SIZE2; ++r) {
        for (int c = 0; c < MAZE_SIZE; ++c) {
            const char now = game.maze.arr[r][c];
            const char was = generated[r][c];
            if (was == OPEN) {
                MUST(now == OPEN || now == PLAYER);
                markers += now == PLAYER ? 1 : 0;
            } else {
                MUST(now == was, "wall, start or finish changed");
            }
        }
    }
    MUST(markers <= 1);
    // On the finish the marker stays where the last step started.
    const int mx = finished ? last_x : game.x;
    const int my = finished ? last_y : game.y;
    if (generated[mx][my] == START) {
        MUST(markers == 0);
    } else {
        MUST(markers == 1 && game.maze.arr[mx][my] == PLAYER);
    }
}

void check_record(const Game& game) {
    std::ifstream file(game.recorder.file, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    MUST(text.str() == game.recorder.what + "\n", "the file holds the record written");
    std::string name;
    std::string digest;
    std::string board;
    std::string rest;
    std::getline(text.seekg(0), name);
    std::getline(text, digest);
    std::getline(text, board);
    MUST(!std::getline(text, rest), "three lines");
    MUST(name == game.recorder.name && !name.empty());
    MUST(name.size() <= name_limit, "a name too long is refused");
    for (const char byte : name) {
        const auto b = static_cast<unsigned char>(byte);
        MUST(b > 0x20 && b != 0x7F, "a name with control characters or blanks is refused");
    }
    MUST(digest.rfind("$argon2id$", 0) == 0);
    MUST(board == cells_of(game.maze.arr), "the record's board is the board");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!init_password_hashing()) {
        broken("the hashing library starts");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchDir scratch;
    const std::string input(reinterpret_cast<const char*>(data), size);

    MemoryConsole console(input);
    console.forget_before_clears();
    SeededRandom random([] { return board_second; });
    Game game(console, random);
    game.recorder.file = scratch.path / "Record.txt";
    game.recorder.cost = least_cost();
    std::filesystem::remove(game.recorder.file);
    game.start_up();
    const Board generated = game.maze.arr;
    MUST(generated[0][0] == START && generated[MAZE_SIZE2 - 1][MAZE_SIZE - 1] == FINISH);

    std::string saved = game.recorder.what;
    for (;;) {
        const std::size_t first_key = console.keys_read().size();
        const int last_x = game.x;
        const int last_y = game.y;
        const bool going = game.step();
        // The keys this step read; a key's bytes may have come in with the
        // key before it (an escape sequence cut short by a letter).
        const std::vector<int> keys(console.keys_read().begin() + static_cast<std::ptrdiff_t>(first_key),
                                    console.keys_read().end());
        const bool finished = game.x == MAZE_SIZE2 - 1 && game.y == MAZE_SIZE - 1;
        MUST(!finished || !going, "reaching the finish ends the game");
        check_board(game, generated, finished, last_x, last_y);
        if (game.recorder.what != saved) {
            saved = game.recorder.what;
            check_record(game);
        }
        // Nothing typed at a hidden prompt is shown: the entry's line end
        // comes right after it.
        for (const std::size_t at : console.hidden_reads()) {
            MUST(console.log().compare(at, 1, "\n") == 0, "a hidden entry was shown");
        }
        if (!going) {
            const std::string_view log = console.log();
            const bool quit = keys == std::vector<int>{'p'};
            const bool declined = keys == std::vector<int>{'o', 'n'} && log.ends_with("     1<pause 1000>");
            const bool won = finished && log.ends_with("#####################\n<pause 5000>");
            const bool input_ended = console.keys_left() == 0;
            MUST(quit || declined || won || input_ended,
                 "the game ends only by p, o and n, the finish or the input's end");
            break;
        }
    }
    return 0;
}
