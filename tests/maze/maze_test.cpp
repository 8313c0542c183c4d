#include <gtest/gtest.h>

#include <deque>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "maze/maze.hpp"

namespace maze {
namespace {

using Cell = std::pair<int, int>;

SeededRandom fixed_clock(std::int64_t seconds) {
    return SeededRandom([seconds] { return seconds; });
}

// Counts the draws and reseeds that pass through to a real generator.
class CountingRandom final : public Random {
public:
    explicit CountingRandom(Random& inner) : inner_(inner) {}
    void reseed() override {
        ++reseeds;
        inner_.reseed();
    }
    std::uint32_t next() override {
        ++draws;
        return inner_.next();
    }
    std::uint32_t last_seed() const override { return inner_.last_seed(); }
    int draws = 0;
    int reseeds = 0;

private:
    Random& inner_;
};

// Plays back a fixed list of draws.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> values) : values_(values.begin(), values.end()) {}
    void reseed() override {}
    std::uint32_t next() override {
        if (values_.empty()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0;
        }
        const std::uint32_t value = values_.front();
        values_.pop_front();
        return value;
    }
    std::uint32_t last_seed() const override { return 0; }  // never reseeded
    std::size_t left() const { return values_.size(); }

private:
    std::deque<std::uint32_t> values_;
};

Board filled(char code, BoardSize size = standard_size) {
    return Board(size, code);
}

std::set<Cell> cells_with(const Board& board, char code) {
    std::set<Cell> cells;
    for (int r = 0; r < board.rows(); ++r) {
        for (int c = 0; c < board.columns(); ++c) {
            if (board[r][c] == code) {
                cells.emplace(r, c);
            }
        }
    }
    return cells;
}

bool is_lattice(const Cell& cell) {
    return cell.first % 2 == 0 && cell.second % 2 == 1;
}

// The open cells reachable from start through 4-neighbour steps, and start.
std::set<Cell> reachable(const std::set<Cell>& open, Cell start) {
    const std::array<Cell, 4> steps{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    std::set<Cell> seen{start};
    std::queue<Cell> queue;
    queue.push(start);
    while (!queue.empty()) {
        const auto [r, c] = queue.front();
        queue.pop();
        for (const auto& [dr, dc] : steps) {
            const Cell next{r + dr, c + dc};
            if (open.count(next) != 0 && seen.insert(next).second) {
                queue.push(next);
            }
        }
    }
    return seen;
}

// Open cells reachable from start through 4-neighbour steps, and the number
// of adjacent open pairs among all open cells.
std::pair<std::size_t, std::size_t> reach_and_edges(const std::set<Cell>& open, Cell start) {
    std::size_t edges = 0;
    for (const auto& [r, c] : open) {
        edges += open.count({r + 1, c}) + open.count({r, c + 1});
    }
    return {reachable(open, start).size(), edges};
}

// The cells of a passage running straight from each corner to the next.
std::vector<Cell> passage(const std::vector<Cell>& corners) {
    std::vector<Cell> cells{corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i) {
        Cell at = corners[i - 1];
        const Cell& to = corners[i];
        while (at != to) {
            at.first += (to.first > at.first) - (to.first < at.first);
            at.second += (to.second > at.second) - (to.second < at.second);
            cells.push_back(at);
        }
    }
    return cells;
}

TEST(Carving, OpensOneTreeOverTheLatticeForEverySeed) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededRandom random;
        random.seed(seed * 2654435761U);
        Board board = filled(OPEN);
        carve(board, random);

        const std::set<Cell> open = cells_with(board, OPEN);
        ASSERT_EQ(open.size(), 649U);
        ASSERT_EQ(cells_with(board, WALL).size(), 25U * 50U - 649U);
        std::size_t lattice = 0;
        for (const Cell& cell : open) {
            lattice += is_lattice(cell) ? 1 : 0;
            ASSERT_NE(cell.second, 0) << "column 0 stays closed";
            ASSERT_FALSE(cell.first % 2 == 1 && cell.second % 2 == 0) << "odd row, even column stays closed";
        }
        EXPECT_EQ(lattice, 325U);
        const auto [reached, edges] = reach_and_edges(open, {12, 25});
        EXPECT_EQ(reached, open.size()) << "connected";
        EXPECT_EQ(edges, open.size() - 1) << "no loops";
    }
}

// Every step here draws 7 4 6 10 for its four directions. Swapping each
// position in turn with the one its draw picks modulo 4 turns down, right,
// up, left into right, left, down, up, the order the step then tries. So the
// carving runs right from the middle, then winds down through the rows below
// to the bottom right corner; backing out, it climbs from the left end of row
// 14 along the left half of row 12 to row 10 and winds up from its right end
// to the top left corner, the left half of row 10 hanging off row 8.
TEST(Carving, ShufflesTheDirectionsBySwappingEachInTurnWithTheOneItsDrawPicks) {
    std::vector<std::uint32_t> script;
    for (int step = 0; step < 649; ++step) {
        script.insert(script.end(), {7, 4, 6, 10});
    }
    ScriptedRandom random(script);
    Board board = filled(OPEN);
    carve(board, random);
    EXPECT_EQ(random.left(), 0U);

    const std::string expected =
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*************************************************+\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+************************************************\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*************************************************+\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+************************************************\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+***********************************************+\n"
        "*+++++++++++++++++++++*+++++++++++++++++++++++++++\n"
        "***********************+**************************\n"
        "*+++++++++++++++++++++++*+++++++++++++++++++++++++\n"
        "*+***********************************************+\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+************************************************\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*************************************************+\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+************************************************\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*************************************************+\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n"
        "*+************************************************\n"
        "*+++++++++++++++++++++++++++++++++++++++++++++++++\n";
    std::string carved;
    for (const auto& row : board) {
        carved.append(row.begin(), row.end()).append("\n");
    }
    EXPECT_EQ(carved, expected);
}

TEST(Carving, DrawsFourTimesPerStepAndTwicePerBorderOpening) {
    for (const std::int64_t seconds : {0LL, 1LL, 1765800000LL, 4294967296LL + 7}) {
        SCOPED_TRACE(seconds);
        SeededRandom inner = fixed_clock(seconds);
        CountingRandom random(inner);
        Maze maze;
        maze.pl(random);
        EXPECT_EQ(random.reseeds, 1);
        EXPECT_EQ(random.draws, 649 * 4 + 20);
    }
}

TEST(Carving, TheSameSecondGivesTheSameBoard) {
    SeededRandom random = fixed_clock(1765800000);
    Maze first;
    first.pl(random);
    Maze again;
    again.pl(random);  // reseeds from the same second
    EXPECT_EQ(first.arr, again.arr);

    SeededRandom elsewhere = fixed_clock(1765800000);
    Maze other_run;
    other_run.pl(elsewhere);
    EXPECT_EQ(first.arr, other_run.arr);

    SeededRandom next_second = fixed_clock(1765800001);
    Maze later;
    later.pl(next_second);
    EXPECT_NE(first.arr, later.arr);
}

TEST(BorderOpenings, OpenTheBorderCellAndItsGuardedInnerNeighbour) {
    struct Case {
        const char* name;
        std::uint32_t edge;
        std::uint32_t pos;
        std::set<Cell> opened;
    };
    const std::vector<Case> cases{
        {"top", 0, 7, {{0, 7}, {1, 7}}},
        {"top at the start corner", 0, 0, {{0, 0}}},
        {"top at the last column", 0, 49, {{0, 49}, {1, 49}}},
        {"top beside the start corner", 0, 1, {{0, 1}, {1, 1}}},
        {"right", 1, 3, {{3, 49}, {3, 48}}},
        {"right at the finish corner", 1, 24, {{24, 49}}},
        {"right at the first row", 1, 0, {{0, 49}, {0, 48}}},
        {"right beside the finish corner", 1, 23, {{23, 49}, {23, 48}}},
        {"bottom", 2, 10, {{24, 10}, {23, 10}}},
        {"bottom at the finish corner", 2, 49, {{24, 49}}},
        {"bottom at the first column", 2, 0, {{24, 0}, {23, 0}}},
        {"bottom beside the finish corner", 2, 48, {{24, 48}, {23, 48}}},
        {"left", 3, 5, {{5, 0}, {5, 1}}},
        {"left at the start corner", 3, 0, {{0, 0}}},
        {"left at the last row", 3, 24, {{24, 0}, {24, 1}}},
        {"left beside the start corner", 3, 1, {{1, 0}, {1, 1}}},
        {"position drawn modulo the side", 1, 25 + 4, {{4, 49}, {4, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten openings, all the same: opening a cell twice changes nothing.
        std::vector<std::uint32_t> script;
        for (int i = 0; i < 10; ++i) {
            script.insert(script.end(), {c.edge, c.pos});
        }
        ScriptedRandom random(script);
        Board board = filled(WALL);
        open_borders(board, random);
        EXPECT_EQ(cells_with(board, OPEN), c.opened);
        EXPECT_EQ(random.left(), 0U);
    }
}

// On a board other than the standard one, an opening of the top or bottom
// row takes its column from a draw over the columns, one of the left or
// right column its row from a draw over the rows: a draw of 7 is row 2 of a
// board of 5 rows, and column 7 of one of 10 columns.
TEST(BorderOpenings, DrawTheirPlaceAlongTheSideTheyAreOn) {
    struct Case {
        const char* name;
        BoardSize size;
        std::uint32_t edge;
        std::uint32_t pos;
        std::set<Cell> opened;
    };
    const std::vector<Case> cases{
        {"top of a wide board", {5, 198}, 0, 150, {{0, 150}, {1, 150}}},
        {"right of a wide board", {5, 198}, 1, 7, {{2, 197}, {2, 196}}},
        {"right of a wide board at the finish corner", {5, 198}, 1, 4, {{4, 197}}},
        {"bottom of a wide board", {5, 198}, 2, 197 + 198, {{4, 197}}},
        {"left of a wide board", {5, 198}, 3, 9, {{4, 0}, {4, 1}}},
        {"top of a tall board", {99, 10}, 0, 17, {{0, 7}, {1, 7}}},
        {"right of a tall board", {99, 10}, 1, 60, {{60, 9}, {60, 8}}},
        {"bottom of a tall board", {99, 10}, 2, 3, {{98, 3}, {97, 3}}},
        {"left of a tall board", {99, 10}, 3, 98, {{98, 0}, {98, 1}}},
        {"left of the smallest board", {5, 10}, 3, 7, {{2, 0}, {2, 1}}},
        {"right of the largest board", {99, 198}, 1, 150, {{51, 197}, {51, 196}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> script;
        for (int i = 0; i < border_openings(c.size); ++i) {
            script.insert(script.end(), {c.edge, c.pos});
        }
        ScriptedRandom random(script);
        Board board = filled(WALL, c.size);
        open_borders(board, random);
        EXPECT_EQ(cells_with(board, OPEN), c.opened);
        EXPECT_EQ(random.left(), 0U);
    }
}

TEST(BorderOpenings, LeaveCellsThatAreNotWallsAlone) {
    Board board = filled(WALL);
    board[1][7] = START;
    ScriptedRandom random({0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7});
    open_borders(board, random);
    EXPECT_EQ(board[0][7], OPEN);
    EXPECT_EQ(board[1][7], START);
}

TEST(ReachabilitySearch, FindsTheFinishOnlyThroughOpenCells) {
    struct Case {
        const char* name;
        std::vector<Cell> open;
        bool reachable;
    };
    std::vector<Cell> top_and_right;
    for (int c = 1; c < MAZE_SIZE; ++c) {
        top_and_right.emplace_back(0, c);
    }
    for (int r = 1; r < MAZE_SIZE2; ++r) {
        top_and_right.emplace_back(r, 49);
    }
    std::vector<Cell> broken = top_and_right;
    std::erase(broken, Cell{10, 49});
    std::vector<Cell> left_and_bottom;
    for (int r = 1; r < MAZE_SIZE2; ++r) {
        left_and_bottom.emplace_back(r, 0);
    }
    for (int c = 1; c < MAZE_SIZE; ++c) {
        left_and_bottom.emplace_back(24, c);
    }
    // Each corner with the way the passage goes on from it.
    const std::vector<Cell> winding = passage({{0, 0},    // down
                                               {20, 0},   // right
                                               {20, 5},   // up
                                               {2, 5},    // right
                                               {2, 10},   // down
                                               {24, 10},  // right
                                               {24, 20},  // up
                                               {10, 20},  // left
                                               {10, 15},  // up
                                               {5, 15},   // right
                                               {5, 30},   // down
                                               {24, 30},  // right
                                               {24, 49}});
    std::vector<Cell> cut_going_up = winding;
    std::erase(cut_going_up, Cell{11, 5});
    std::vector<Cell> cut_going_left = winding;
    std::erase(cut_going_left, Cell{10, 17});
    // Two passages, one ending at (10, 10) and the other starting at (11, 11).
    std::vector<Cell> corner_to_corner = passage({{0, 0}, {0, 10}, {10, 10}});
    for (const Cell& cell : passage({{11, 11}, {11, 30}, {24, 30}, {24, 49}})) {
        corner_to_corner.push_back(cell);
    }
    const std::vector<Case> cases{
        {"along the top and down the right", top_and_right, true},
        {"down the left and along the bottom", left_and_bottom, true},
        {"a passage with a gap", broken, false},
        {"only the finish open", {{24, 49}}, false},
        {"a passage winding in every direction", winding, true},
        {"the winding passage cut where it goes up", cut_going_up, false},
        {"the winding passage cut where it goes left", cut_going_left, false},
        {"passages touching only at a corner", corner_to_corner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maze maze;
        maze.arr2 = filled(WALL);
        for (const auto& [r, col] : c.open) {
            maze.arr2[r][col] = OPEN;
        }
        maze.dfs(0, 0);
        EXPECT_EQ(maze.pathFound, c.reachable);
        EXPECT_EQ(maze.arr2[24][49], OPEN) << "the finish is never entered";
        if (!c.reachable) {
            // Having failed, the search has been everywhere it could go.
            std::set<Cell> out_of_reach(c.open.begin(), c.open.end());
            for (const Cell& cell : reachable(out_of_reach, {0, 0})) {
                out_of_reach.erase(cell);
            }
            EXPECT_EQ(cells_with(maze.arr2, OPEN), out_of_reach);
        }
    }
}

std::string size_name(BoardSize size) {
    return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

// The sizes carved in the tests below: the named ones, the extremes of each
// side, and one whose middle row lies between two lattice rows and whose
// middle columns' even one is nearer the left.
const std::vector<BoardSize> carved_sizes{
    {13, 26}, {25, 50}, {37, 74}, {49, 98}, {5, 10}, {5, 198}, {99, 10}, {99, 198}, {27, 52},
};

TEST(Carving, StartsAtTheLatticeCellNearestTheMiddle) {
    struct Case {
        BoardSize size;
        LatticeCell start;
    };
    const std::vector<Case> cases{
        {{25, 50}, {12, 25}},  {{13, 26}, {6, 13}},  {{37, 74}, {18, 37}}, {{49, 98}, {24, 49}}, {{5, 10}, {2, 5}},
        {{99, 198}, {48, 99}}, {{27, 52}, {12, 25}}, {{27, 54}, {12, 27}}, {{7, 12}, {2, 5}},    {{9, 14}, {4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(size_name(c.size));
        EXPECT_EQ(carving_start(c.size), c.start);
    }
}

TEST(Carving, EachSizeGetsTheStandardBordersShareOfOpenings) {
    struct Case {
        BoardSize size;
        int openings;  // ten for each 146 cells of the border, to the nearest
    };
    const std::vector<Case> cases{
        {{25, 50}, 10},   // 146 cells
        {{13, 26}, 5},    // 74: 5.07
        {{37, 74}, 15},   // 218: 14.9
        {{49, 98}, 20},   // 290: 19.9
        {{5, 10}, 2},     // 26: 1.78
        {{5, 198}, 28},   // 402: 27.5
        {{99, 10}, 15},   // 214: 14.7
        {{99, 198}, 40},  // 590: 40.4
        {{27, 52}, 11},   // 154: 10.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(size_name(c.size));
        EXPECT_EQ(border_openings(c.size), c.openings);
    }
}

// Of every size, for a run of seeds: the carving opens every lattice cell
// as one tree from its start and nothing else; the openings add cells on
// the border (and each one's inner neighbour) only, within the board; the
// finish is reached from the start; S and F stand in their corners alone;
// and the same second gives the same maze.
TEST(Generation, EverySizeGivesATreeOverItsLatticeItsOpeningsAndAWayFromSToF) {
    for (const BoardSize size : carved_sizes) {
        const std::size_t lattice_cells =
            static_cast<std::size_t>((size.rows + 1) / 2) * static_cast<std::size_t>(size.columns / 2);
        for (std::int64_t seconds = 1765800000; seconds < 1765800020; ++seconds) {
            SCOPED_TRACE(size_name(size) + ", seed " + std::to_string(seconds));
            SeededRandom carving_random = fixed_clock(seconds);
            carving_random.reseed();
            Board tree = filled(OPEN, size);
            carve(tree, carving_random);
            const std::set<Cell> open = cells_with(tree, OPEN);
            ASSERT_EQ(open.size(), 2 * lattice_cells - 1);
            std::size_t lattice = 0;
            for (const Cell& cell : open) {
                lattice += is_lattice(cell) ? 1 : 0;
                ASSERT_FALSE(cell.first % 2 == 1 && cell.second % 2 == 0) << "odd row, even column stays closed";
            }
            EXPECT_EQ(lattice, lattice_cells);
            const auto [reached, edges] = reach_and_edges(open, {carving_start(size).row, carving_start(size).column});
            EXPECT_EQ(reached, open.size()) << "connected";
            EXPECT_EQ(edges, open.size() - 1) << "no loops";

            SeededRandom inner = fixed_clock(seconds);
            CountingRandom random(inner);
            Maze maze(size);
            maze.generate(random);
            EXPECT_EQ(random.reseeds, 1);
            EXPECT_EQ(random.draws, static_cast<int>(2 * lattice_cells - 1) * 4 + 2 * border_openings(size));
            ASSERT_EQ(maze.arr.size(), size);
            EXPECT_EQ(maze.arr[0][0], START);
            EXPECT_EQ(maze.arr[size.rows - 1][size.columns - 1], FINISH);
            EXPECT_EQ(cells_with(maze.arr, START).size() + cells_with(maze.arr, FINISH).size(), 2U);
            EXPECT_TRUE(maze.pathFound);
            std::set<Cell> walkable = cells_with(maze.arr, OPEN);
            walkable.insert({0, 0});
            walkable.insert({size.rows - 1, size.columns - 1});
            EXPECT_EQ(reachable(walkable, {0, 0}).count({size.rows - 1, size.columns - 1}), 1U)
                << "F is reached from S";

            // What the openings added: cells on the border, or just inside
            // it, two for each opening at most.
            std::set<Cell> added = cells_with(maze.arr, OPEN);
            for (const Cell& cell : open) {
                added.erase(cell);
            }
            for (const auto& [r, c] : added) {
                const bool border = r == 0 || c == 0 || r == size.rows - 1 || c == size.columns - 1;
                const bool inside_border = r == 1 || c == 1 || r == size.rows - 2 || c == size.columns - 2;
                EXPECT_TRUE(border || inside_border) << r << ", " << c;
            }
            EXPECT_LE(added.size(), 2U * static_cast<std::size_t>(border_openings(size)));

            SeededRandom again = fixed_clock(seconds);
            Maze same(size);
            same.generate(again);
            EXPECT_EQ(same.arr, maze.arr);
        }
    }
}

// FNV-1a over the standard boards generated from a run of seeds, each board
// row by row: any change to the carving, the openings or the placing of S
// and F changes it.
std::uint64_t boards_digest(std::uint32_t first_seed, std::uint32_t count, BoardSize size = standard_size) {
    std::uint64_t digest = 14695981039346656037ULL;
    for (std::uint32_t at = 0; at < count; ++at) {
        SeededRandom random = fixed_clock(first_seed + at);
        Maze maze(size);
        maze.generate(random);
        for (const auto row : std::as_const(maze.arr)) {
            for (const char code : row) {
                digest = (digest ^ static_cast<unsigned char>(code)) * 1099511628211ULL;
            }
        }
    }
    return digest;
}

// The standard maze of every seed stays the one players have had: a seed
// shared, a daily maze or a kept result names the same maze in every
// version of the game.
TEST(Generation, TheStandardMazeOfEachSeedStaysAsItWas) {
    struct Case {
        std::uint32_t first_seed;
        std::uint32_t count;
        std::uint64_t digest;
    };
    const std::vector<Case> cases{
        {0, 1000, 11590909714044688689ULL},
        {20250101, 1000, 14715718844251290489ULL},
        {1765800000, 1000, 2268327146562240285ULL},
        {4294966296U, 1000, 5268878270668373562ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seeds from " + std::to_string(c.first_seed));
        EXPECT_EQ(boards_digest(c.first_seed, c.count), c.digest);
    }
}

// So do the mazes of the other sizes, once made: on any machine, and in
// later versions, a seed and a size name one maze.
TEST(Generation, TheMazeOfEachSeedAndSizeStaysTheSame) {
    struct Case {
        BoardSize size;
        std::uint64_t digest;
    };
    const std::vector<Case> cases{
        {{13, 26}, 15864982238922382413ULL}, {{37, 74}, 13562544709468911668ULL}, {{49, 98}, 18296774011767429826ULL},
        {{5, 10}, 11992557996122523715ULL},  {{99, 198}, 5920151362583946756ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(size_name(c.size));
        EXPECT_EQ(boards_digest(1765800000, 200, c.size), c.digest);
    }
}

TEST(Generation, PassesTheCheckOnTheFirstCarvingAndPlacesStartAndFinish) {
    for (std::int64_t seconds = 1765800000; seconds < 1765800100; ++seconds) {
        SCOPED_TRACE(seconds);
        SeededRandom inner = fixed_clock(seconds);
        CountingRandom random(inner);
        Maze maze;
        maze.generate(random);
        EXPECT_EQ(random.reseeds, 1);
        EXPECT_EQ(random.draws, 649 * 4 + 20);
        EXPECT_TRUE(maze.pathFound);
        EXPECT_EQ(maze.arr2[maze.hb()][maze.lb()], OPEN) << "the search never enters the finish";
        EXPECT_EQ(maze.arr[0][0], START);
        EXPECT_EQ(maze.arr[24][49], FINISH);
        EXPECT_EQ(maze.arr[0][1], OPEN);
        EXPECT_EQ(cells_with(maze.arr, START).size() + cells_with(maze.arr, FINISH).size(), 2U);
    }
}

}  // namespace
}  // namespace maze
