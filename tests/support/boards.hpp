#pragma once

#include "maze/board.hpp"

// Boards the tests play and draw on, each made for what it shows.
namespace maze::testing {

// A board of walls but for a passage along the top row from 'S' at (0, 0);
// 'F' stays walled in at (24, 49).
inline Board top_passage() {
    Board board;
    for (auto row : board) {
        std::ranges::fill(row, WALL);
    }
    std::ranges::fill(board[0], OPEN);
    board[0][0] = START;
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = FINISH;
    return board;
}

// A board whose only passage runs along the top row and down the last
// column: 'S' at (0, 0), 'F' at (24, 49), walls everywhere else.
inline Board corridor() {
    Board board = top_passage();
    for (int row = 1; row < MAZE_SIZE2 - 1; ++row) {
        board[row][MAZE_SIZE - 1] = OPEN;
    }
    return board;
}

// No walls, and the finish in the last cell as on a generated board: every
// move goes through, and a drawing ends in green, the markers' ink.
inline Board open_field() {
    Board board;
    for (auto row : board) {
        std::ranges::fill(row, OPEN);
    }
    board[0][0] = START;
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = FINISH;
    return board;
}

// Pillars of wall at every odd row and column, on open ground: most moves go
// through and redraw, and both inks are drawn. The finish is moved off the
// last cell so that a drawing ends in the walls' red, not in the markers'
// green.
inline Board pillars() {
    Board board = open_field();
    for (int row = 1; row < MAZE_SIZE2; row += 2) {
        for (int column = 1; column < MAZE_SIZE; column += 2) {
            board[row][column] = WALL;
        }
    }
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 2] = FINISH;
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = WALL;
    return board;
}

}  // namespace maze::testing
