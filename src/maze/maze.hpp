#pragma once

#include <array>

#include "maze/board.hpp"
#include "maze/random.hpp"

namespace maze {

// The sizes a maze is carved in. The carving's lattice (every cell of even
// row and odd column) must reach the last row and the last column, where F
// stands: an odd number of rows and an even number of columns.
inline constexpr int fewest_rows = 5;
inline constexpr int most_rows = 99;
inline constexpr int fewest_columns = 10;
inline constexpr int most_columns = 198;

// Whether a maze can be carved in a board of this size: rows from
// fewest_rows to most_rows and odd, columns from fewest_columns to
// most_columns and even.
bool carvable(BoardSize size);

// How many border openings a board of this size gets: ten on the standard
// board's border of 146 cells, as many for each cell of any other border,
// to the nearest whole number (never a half: ten times an even number of
// cells is no odd multiple of 73).
int border_openings(BoardSize size);

// The lattice cell the carving starts from: the one nearest the board's
// middle, the upper of two as near (a middle row of odd number lies between
// two lattice rows). The standard board's is row 12, column 25.
struct LatticeCell {
    int row = 0;
    int column = 0;
    friend bool operator==(const LatticeCell&, const LatticeCell&) = default;
};
LatticeCell carving_start(BoardSize size);

// The board and the state that generating it needs.
struct Maze {
    // Search directions: right, down, left, up.
    static constexpr std::array<int, 4> fx{0, 1, 0, -1};  // row deltas
    static constexpr std::array<int, 4> fy{1, 0, -1, 0};  // column deltas

    Maze() = default;
    explicit Maze(BoardSize size) : arr(size), arr2(size) {}

    // Finish cell that the reachability search looks for: the board's last.
    int hb() const { return arr2.rows() - 1; }     // row
    int lb() const { return arr2.columns() - 1; }  // column

    Board arr{};   // the board, of the maze's size
    Board arr2{};  // scratch copy that the reachability search marks
    bool pathFound = false;

    // Carves a fresh random maze into arr (reseeding the generator first) and
    // punches border_openings random openings into its border.
    void pl(Random& random);

    // Searches arr2 from (x, y) through open cells; sets pathFound when the
    // finish is next to a cell it enters, and then stops. Marks entered cells
    // as walls.
    void dfs(int x, int y);

    // Carves and checks until the finish is reachable, then places the start
    // and finish codes.
    void generate(Random& random);
};

// Overwrites board with walls and carves a maze into it from carving_start:
// every cell of even row and odd column ends up open, joined as one tree.
// The board must be carvable.
void carve(Board& board, Random& random);

// Opens border_openings random cells of the border of board, each with its
// inner neighbour unless that would touch the start or finish corner.
void open_borders(Board& board, Random& random);

}  // namespace maze
