#pragma once

#include <optional>

#include "maze/board.hpp"

namespace maze {

// One cell of the board, by row and column.
struct Square {
    int row = 0;
    int column = 0;

    friend bool operator==(const Square&, const Square&) = default;
};

// Where every game starts, and where it is won: the board's last cell.
inline constexpr Square start_square{0, 0};
inline Square finish_square(const Board& board) {
    return {board.rows() - 1, board.columns() - 1};
}

// Whether the player may stand on a cell with this code: every code but a
// wall ('+', 'S', 'F' and the player's own '0').
bool passable(char code);

// The fewest steps (up, down, left or right, one cell each, never onto a
// wall) from `from` to the finish, by one breadth-first search; 0 from the
// finish itself. Nothing when `from` is off the board or a wall, or when no
// way leads to the finish. A resumed game starts elsewhere than the start.
std::optional<int> shortest_way(const Board& board, Square from = start_square);

}  // namespace maze
