#pragma once

#include <array>

#include "maze/board.hpp"
#include "maze/random.hpp"

namespace maze {

// The board and the state that generating it needs.
struct Maze {
    // Finish cell that the reachability search looks for.
    static constexpr int hb = MAZE_SIZE2 - 1;  // row
    static constexpr int lb = MAZE_SIZE - 1;   // column
    // Search directions: right, down, left, up.
    static constexpr std::array<int, 4> fx{0, 1, 0, -1};  // row deltas
    static constexpr std::array<int, 4> fy{1, 0, -1, 0};  // column deltas

    Board arr{};   // the board
    Board arr2{};  // scratch copy that the reachability search marks
    bool pathFound = false;

    // Carves a fresh random maze into arr (reseeding the generator first) and
    // punches ten random openings into its border.
    void pl(Random& random);

    // Searches arr2 from (x, y) through open cells; sets pathFound when the
    // finish is next to a cell it enters. Marks entered cells as walls.
    void dfs(int x, int y);

    // Carves and checks until the finish is reachable, then places the start
    // and finish codes.
    void generate(Random& random);
};

// Overwrites board with walls and carves a maze into it from the middle:
// every cell of even row and odd column ends up open, joined as one tree.
void carve(Board& board, Random& random);

// Opens ten random cells of the border of board, each with its inner
// neighbour unless that would touch the start or finish corner.
void open_borders(Board& board, Random& random);

}  // namespace maze
