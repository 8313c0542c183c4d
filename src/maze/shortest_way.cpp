/*
 * Searches breadth first from a cell, the distance grid doubling as the visited mark and a flat
 * array as the queue, until the finish is taken out.
 */
#include "maze/shortest_way.hpp"

#include <array>
#include <vector>

namespace maze {

bool passable(char code) {
    return code == OPEN || code == START || code == FINISH || code == PLAYER;
}

std::optional<int> shortest_way(const Board& board, Square from) {
    if (!board.contains(from.row, from.column) || !passable(board[from.row][from.column])) {
        return std::nullopt;
    }
    constexpr std::array<Square, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
    // Steps from `from` to each cell reached; -1 for not reached yet. The
    // queue never holds a cell twice, so the whole board fits.
    Grid<int> distance(board.rows(), board.columns(), -1);
    std::vector<Square> queue(static_cast<std::size_t>(board.rows()) * static_cast<std::size_t>(board.columns()));
    const Square finish = finish_square(board);
    std::size_t head = 0;
    std::size_t tail = 0;
    distance[from.row][from.column] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const Square at = queue[head++];
        const int steps_here = distance[at.row][at.column];
        // Cells leave the queue in order of distance, so the count the finish comes out with is
        // the fewest.
        if (at == finish) {
            return steps_here;
        }
        for (const Square step : steps) {
            const Square next{at.row + step.row, at.column + step.column};
            // The bounds test comes first, since Grid's indexing checks nothing.
            if (board.contains(next.row, next.column) && distance[next.row][next.column] < 0 &&
                passable(board[next.row][next.column])) {
                // Set on queueing, not on leaving, or two neighbours could queue one cell twice
                // and overrun the array.
                distance[next.row][next.column] = steps_here + 1;
                queue[tail++] = next;
            }
        }
    }
    return std::nullopt;
}

}  // namespace maze
