/*
 * Checks the step count that shortest_way gives from a cell to the finish in the board's bottom
 * right corner, or no value where there is no way. Hand-drawn boards come first: they start as
 * solid wall, passages are carved through, then single cells are overwritten, and the expected
 * counts are sums of the passage lengths. A fully open board is then checked against the plain
 * grid distance. Last, generated mazes of several sizes are compared, cell by cell, with a slower
 * and independent calculation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "maze/maze.hpp"
#include "maze/shortest_way.hpp"

namespace maze {
namespace {

Board walls() {
    Board board;
    // Rows are taken by value, so the fill reaches the board only as long as a row is a view of
    // its cells.
    for (auto row : board) {
        std::ranges::fill(row, WALL);
    }
    return board;
}

// Opens a passage running straight from each corner to the next.
void open_passage(Board& board, const std::vector<Square>& corners) {
    Square at = corners.front();
    board[at.row][at.column] = OPEN;
    for (const Square& to : corners) {
        while (at != to) {
            // The two comparisons subtract to 1, 0 or -1, a single step towards the corner. From
            // row 20 to row 2 it is -1, taken 18 times.
            at.row += (to.row > at.row) - (to.row < at.row);
            at.column += (to.column > at.column) - (to.column < at.column);
            board[at.row][at.column] = OPEN;
        }
    }
}

const std::vector<Square> top_and_right{{0, 0}, {0, 49}, {24, 49}};  // 49 + 24 steps
// Its full length is 113 steps. Opening row 0 between columns 10 and 20 replaces 20 + 10 + 20
// steps with 10, which gives 73 again.
const std::vector<Square> looping{{0, 0}, {0, 10}, {20, 10}, {20, 20}, {0, 20}, {0, 49}, {24, 49}};

TEST(ShortestWay, CountsTheStepsOfTheShortestWayToTheFinish) {
    struct Case {
        const char* name;
        std::vector<std::vector<Square>> passages;
        std::vector<std::pair<Square, char>> codes;  // put after the passages
        Square from;
        // Empty means no way through, which differs from 0, the answer on the finish itself.
        std::optional<int> steps;
    };
    const std::vector<Case> cases{
        {"a corridor along the top and down the right", {top_and_right}, {}, start_square, 73},
        {"a corridor with the start and finish codes in place",
         {top_and_right},
         {{{0, 0}, START}, {{24, 49}, FINISH}},
         start_square,
         73},
        {"the player's marker is no obstacle", {top_and_right}, {{{0, 20}, PLAYER}}, start_square, 73},
        {"a detour round a wall: down, right, up, right, down",
         {{{0, 0}, {20, 0}, {20, 10}, {2, 10}, {2, 49}, {24, 49}}},
         {},
         start_square,
         20 + 10 + 18 + 39 + 22},
        {"two ways: the shorter counts",
         {top_and_right, {{0, 0}, {24, 0}, {24, 5}, {10, 5}, {10, 30}, {24, 30}, {24, 49}}},
         {},
         start_square,
         73},
        {"a loop down and back up", {looping}, {}, start_square, 10 + 20 + 10 + 20 + 29 + 24},
        {"a short cut past the loop", {looping, {{0, 10}, {0, 20}}}, {}, start_square, 73},
        {"a corridor with a gap", {top_and_right}, {{{12, 49}, WALL}}, start_square, std::nullopt},
        {"the finish walled over", {top_and_right}, {{{24, 49}, WALL}}, start_square, std::nullopt},
        {"passages touching only at a corner",
         {{{0, 0}, {0, 30}, {12, 30}}, {{13, 31}, {13, 49}, {24, 49}}},
         {},
         start_square,
         std::nullopt},
        {"from a cell half-way along the corridor", {top_and_right}, {}, {0, 30}, 19 + 24},
        {"from a cell below the start, back through it",
         {top_and_right, {{0, 0}, {5, 0}}},
         {{{0, 0}, START}},
         {5, 0},
         5 + 73},
        {"from the player's own cell", {top_and_right}, {{{10, 49}, PLAYER}}, {10, 49}, 14},
        {"from beside the finish", {top_and_right}, {}, {23, 49}, 1},
        {"from the finish itself", {top_and_right}, {{{24, 49}, FINISH}}, {24, 49}, 0},
        {"from a wall", {top_and_right}, {}, {5, 5}, std::nullopt},
        {"from above the board", {top_and_right}, {}, {-1, 0}, std::nullopt},
        {"from right of the board", {top_and_right}, {}, {0, 50}, std::nullopt},
        {"from below the board", {top_and_right}, {}, {25, 49}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = walls();
        for (const auto& corners : c.passages) {
            open_passage(board, corners);
        }
        // Codes go in after all the passages, since carving later would reopen a cell meant to be
        // WALL.
        for (const auto& [square, code] : c.codes) {
            board[square.row][square.column] = code;
        }
        EXPECT_EQ(shortest_way(board, c.from), c.steps);
    }
}

TEST(ShortestWay, OnAnOpenBoardIsTheDistanceAlongTheGrid) {
    Board board = walls();
    for (auto row : board) {
        std::ranges::fill(row, OPEN);
    }
    // Each step changes one coordinate by one, so no way can beat the sum of the differences: from
    // (12, 25) it is 12 + 24 = 36.
    for (const Square from : {Square{0, 0}, Square{12, 25}, Square{24, 0}, Square{0, 49}, Square{24, 48}}) {
        SCOPED_TRACE(std::to_string(from.row) + ", " + std::to_string(from.column));
        EXPECT_EQ(shortest_way(board, from), (24 - from.row) + (49 - from.column));
    }
}

// The steps to the finish from every cell, worked out another way: every
// cell starts unknown and takes one more than its best neighbour, sweeping
// the board until nothing changes.
std::vector<std::vector<std::optional<int>>> steps_by_relaxation(const Board& board) {
    const int rows = board.rows();
    const int columns = board.columns();
    std::vector<std::vector<std::optional<int>>> steps(
        static_cast<std::size_t>(rows), std::vector<std::optional<int>>(static_cast<std::size_t>(columns)));
    // With the finish walled over, every cell stays empty.
    if (!passable(board[rows - 1][columns - 1])) {
        return steps;
    }
    steps[rows - 1][columns - 1] = 0;
    // Ends because a count, once set, only goes down and never below 0. A way leading right or
    // down to the finish gains about a cell per sweep, as its next cell is visited later, so long
    // ways take many sweeps.
    for (bool changed = true; changed;) {
        changed = false;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (!passable(board[r][c])) {
                    continue;
                }
                for (const auto& [nr, nc] : {std::pair{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}}) {
                    // The bounds test must come first, as it guards the index. Walls never receive
                    // a count, so they are passed over here too.
                    if (!board.contains(nr, nc) || !steps[nr][nc]) {
                        continue;
                    }
                    if (!steps[r][c] || *steps[nr][nc] + 1 < *steps[r][c]) {
                        steps[r][c] = *steps[nr][nc] + 1;
                        changed = true;
                    }
                }
            }
        }
    }
    return steps;
}

TEST(ShortestWay, AgreesWithRelaxationFromEveryCellOfGeneratedMazesOfEachSize) {
    for (const BoardSize size : {standard_size, BoardSize{5, 10}, BoardSize{13, 26}, BoardSize{99, 10},
                                 BoardSize{5, 198}, BoardSize{37, 74}}) {
        for (std::int64_t seconds = 1765800000; seconds < 1765800010; ++seconds) {
            SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns) + ", seed " +
                         std::to_string(seconds));
            SeededRandom random([seconds] { return seconds; });
            Maze maze(size);
            maze.generate(random);
            // Without this, two calculations that both found no way would agree and pass.
            ASSERT_TRUE(shortest_way(maze.arr).has_value()) << "every generated maze has a way through";

            // As generated, then with walls dropped at random so that the
            // finish is cut off from some cells, or from all.
            Board cut = maze.arr;
            // Draws may repeat a cell or hit a wall, so this is an upper limit on new walls: 16
            // for 13 x 26, 2 for 5 x 10.
            for (int i = 0; i < size.rows * size.columns / 20; ++i) {
                cut[random.draw(size.rows)][random.draw(size.columns)] = WALL;
            }
            for (const Board* board : {&maze.arr, &cut}) {
                // One table serves every starting cell of the board, walls included, where it
                // expects no value.
                const auto expected = steps_by_relaxation(*board);
                for (int r = 0; r < size.rows; ++r) {
                    for (int c = 0; c < size.columns; ++c) {
                        ASSERT_EQ(shortest_way(*board, {r, c}), expected[r][c]) << "from " << r << ", " << c;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace maze
