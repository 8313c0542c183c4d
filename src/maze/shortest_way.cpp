#include "maze/shortest_way.hpp"

#include <array>

namespace maze {

namespace {

bool on_board(Square square) {
    return square.row >= 0 && square.row < MAZE_SIZE2 && square.column >= 0 && square.column < MAZE_SIZE;
}

}  // namespace

bool passable(char code) {
    return code == OPEN || code == START || code == FINISH || code == PLAYER;
}

std::optional<int> shortest_way(const Board& board, Square from) {
    if (!on_board(from) || !passable(board[from.row][from.column])) {
        return std::nullopt;
    }
    constexpr std::array<Square, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
    // Steps from `from` to each cell reached; -1 for not reached yet. The
    // queue never holds a cell twice, so the whole board fits.
    std::array<std::array<int, MAZE_SIZE>, MAZE_SIZE2> distance{};
    for (auto& row : distance) {
        row.fill(-1);
    }
    std::array<Square, MAZE_SIZE2 * MAZE_SIZE> queue{};
    std::size_t head = 0;
    std::size_t tail = 0;
    distance[from.row][from.column] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const Square at = queue[head++];
        const int steps_here = distance[at.row][at.column];
        if (at == finish_square) {
            return steps_here;
        }
        for (const Square step : steps) {
            const Square next{at.row + step.row, at.column + step.column};
            if (on_board(next) && distance[next.row][next.column] < 0 && passable(board[next.row][next.column])) {
                distance[next.row][next.column] = steps_here + 1;
                queue[tail++] = next;
            }
        }
    }
    return std::nullopt;
}

}  // namespace maze
