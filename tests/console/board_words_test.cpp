/*
 * These tests pin down the exact words that tell a player, line by line, about a maze board: what
 * a step reached, what a look finds, what stopped a bump. They also cover the helpers beneath:
 * finding the path between two cells, breaking text into lines, reading a drawn board back and
 * naming a direction. Most tests run a table of cases in which a board, a position and the cells
 * already walked go in and a whole sentence comes out. The tables use EXPECT checks under
 * SCOPED_TRACE, so one failing case is identified and the rest still run.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/board/board_words.hpp"
#include "support/boards.hpp"

namespace maze {
namespace {

// A small maze in the top-left corner of a board of walls, F walled in at
// the bottom right:
//   row 0  S + + * + *
//   row 1  * * + * + *
//   row 2  + + + + + *
//   row 3  * * + * * *
Board small_maze() {
    Board board = testing::top_passage();
    // The picture covers only columns 0 to 5, so the top row is cleared first; otherwise whatever
    // top_passage() has there from column 6 on would stay open beside the maze.
    std::ranges::fill(board[0], WALL);
    const std::array<std::string_view, 4> picture{"S++*+*", "**+*+*", "+++++*", "**+***"};
    for (std::size_t row = 0; row < picture.size(); ++row) {
        for (std::size_t column = 0; column < picture[row].size(); ++column) {
            board[row][column] = picture[row][column];
        }
    }
    return board;
}

// The board with the player standing at cell (as the game shows it: no '0'
// on S).
Board with_player(Board board, Spot cell) {
    // S keeps its mark, so a player on the start can be found only by the absence of a player
    // mark. The board is taken by value, which leaves the caller's copy as it was.
    if (board[cell.row][cell.column] != START) {
        board[cell.row][cell.column] = PLAYER;
    }
    return board;
}

// Cells walked, on a board of the standard size.
Walked walked_on(std::initializer_list<Spot> cells) {
    Walked walked;
    for (const Spot cell : cells) {
        walked[cell.row][cell.column] = true;
    }
    return walked;
}

// The way back is left out of the ways on: stepping down to {2, 2}, the open cell above is not
// told, giving "Fork: down, left, right." At a fork, unwalked ways come first and the word
// "walked" is said once for all that follow it. A single way on is told without "walked", even if
// it was.
TEST(BoardWords, AStepTellsWhatTheNewCellIsThenItsWaysOn) {
    struct Case {
        const char* name;
        Board board;
        Spot to;
        Way way;
        // The cells walked before this step, so the cell stepped onto is listed only if it was
        // visited earlier; that is what adds "Walked before." S is the exception: it is listed in
        // its cases, yet the words are not added.
        Walked walked;
        std::string words;
    };
    const std::vector<Case> cases{
        {"a corridor going on", small_maze(), {0, 1}, Way::right, {}, "Right."},
        {"a bend", small_maze(), {0, 2}, Way::right, {}, "Down."},
        {"a fork", small_maze(), {2, 2}, Way::down, {}, "Fork: down, left, right."},
        {"a fork with a way walked",
         small_maze(),
         {2, 2},
         Way::down,
         walked_on({{2, 1}}),
         "Fork: down, right, walked left."},
        {"a fork walked every way",
         small_maze(),
         {2, 2},
         Way::down,
         walked_on({{2, 1}, {3, 2}, {2, 3}, {2, 2}}),
         "Fork: walked down, left, right. Walked before."},
        {"a dead end", small_maze(), {3, 2}, Way::down, {}, "Dead end."},
        {"a dead end walked before", small_maze(), {3, 2}, Way::down, walked_on({{3, 2}}), "Dead end. Walked before."},
        {"a corridor walked before, its way on walked too",
         small_maze(),
         {0, 2},
         Way::up,
         walked_on({{0, 2}, {0, 1}}),
         "Left. Walked before."},
        {"the left border", small_maze(), {2, 0}, Way::left, {}, "Dead end."},
        {"the top border", small_maze(), {0, 4}, Way::up, {}, "Dead end."},
        {"back onto S, walked from the start", small_maze(), {0, 0}, Way::left, walked_on({{0, 0}}), "S."},
        {"onto S with a way on", testing::open_field(), {0, 0}, Way::up, walked_on({{0, 0}}), "S. Right."},
        {"beside S", small_maze(), {0, 1}, Way::left, walked_on({{0, 1}}), "S left. Walked before."},
        {"a fork beside S", testing::open_field(), {0, 1}, Way::up, {}, "Fork: S left, right."},
        {"beside F", testing::corridor(), {23, 49}, Way::down, {}, "F down."},
        {"beside F in the last row", testing::corridor(), {24, 48}, Way::right, {}, "F right."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step_words(with_player(c.board, c.to), c.to, c.way, c.walked), c.words);
    }
}

// A look has no direction of arrival, so all open ways are told, the way back included. Rows and
// columns are spoken from 1 but indexed from 0: {2, 2} is "Row 3, column 3", and F at {24, 49} is
// then 47 right and 22 down. A distance of zero is left out, as in "F: 1 down."
TEST(BoardWords, LookTellsWhereYouAreEveryOpenWayAndWhereFLies) {
    struct Case {
        const char* name;
        Board board;
        Spot at;
        Walked walked;
        std::string words;
    };
    const std::vector<Case> cases{
        {"on S", small_maze(), {0, 0}, {}, "At S. Open: right. F: 49 right, 24 down."},
        {"a fork, counted from 1",
         small_maze(),
         {2, 2},
         {},
         "Row 3, column 3. Open: up, down, left, right. F: 47 right, 22 down."},
        {"a fork, the way in walked",
         small_maze(),
         {2, 2},
         walked_on({{1, 2}, {2, 3}}),
         "Row 3, column 3. Open: down, left, walked up, right. F: 47 right, 22 down."},
        {"beside F, straight above it",
         testing::corridor(),
         {23, 49},
         {},
         "Row 24, column 50. Open: up, F down. F: 1 down."},
        {"in the last row",
         testing::open_field(),
         {24, 3},
         {},
         "Row 25, column 4. Open: up, left, right. F: 46 right."},
        {"walled in", testing::top_passage(), {24, 49}, {}, "Row 25, column 50. No way open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(look_words(with_player(c.board, c.at), c.at, c.walked), c.words);
    }
}

TEST(BoardWords, ABumpOpensWithWhatStoppedIt) {
    struct Case {
        Spot at;
        Way way;
        const char* words;
    };
    const Board board = small_maze();
    // The answer turns on whether the cell stepped to is on the board, not on what the starting
    // cell holds. From {24, 48}, right leads to column 49, the last one, so the word is "Wall.";
    // from {24, 49} it would be column 50, so it is "Edge."
    for (const Case& c : std::vector<Case>{{{0, 0}, Way::up, "Edge."},
                                           {{0, 0}, Way::left, "Edge."},
                                           {{24, 49}, Way::right, "Edge."},
                                           {{24, 49}, Way::down, "Edge."},
                                           {{0, 0}, Way::down, "Wall."},
                                           {{24, 48}, Way::right, "Wall."},
                                           {{12, 30}, Way::up, "Wall."}}) {
        SCOPED_TRACE(std::to_string(c.at.row) + "," + std::to_string(c.at.column));
        EXPECT_EQ(refused_words(board, c.at, c.way), c.words);
    }
}

// A run's cells, from where it began to where it ended: the first left out.
TEST(BoardWords, TheWayBetweenTwoCellsFollowsThePath) {
    const Board board = small_maze();
    EXPECT_EQ(way_between(board, {0, 0}, {2, 2}), (std::vector<Spot>{{0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    // The cells come in the order they are walked, here with falling columns, and the end cell is
    // included.
    EXPECT_EQ(way_between(board, {2, 4}, {2, 0}), (std::vector<Spot>{{2, 3}, {2, 2}, {2, 1}, {2, 0}}));
    EXPECT_EQ(way_between(board, {0, 1}, {0, 0}), (std::vector<Spot>{{0, 0}}));
    // An empty list stands for three things: already there, no path, and a cell off the board. A
    // caller that must tell them apart has to check for itself.
    EXPECT_TRUE(way_between(board, {0, 0}, {0, 0}).empty());
    EXPECT_TRUE(way_between(board, {0, 0}, {24, 49}).empty()) << "F is walled in";
    EXPECT_TRUE(way_between(board, {0, 0}, {25, 0}).empty()) << "off the board";
}

// Lines of at most 40 characters, whole sentences where they fit, never
// broken inside a word.
TEST(BoardWords, TextIsSetInLinesThatFit) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A worked case: "Row 3, column 3." has 16 characters and the sentence after it 35, so with
    // the blank between them they would need 52 and each gets its own line. The accented text has
    // 35 characters in 41 bytes, so counting bytes would wrongly break it.
    const std::vector<Case> cases{
        {"one short line", "Right.", {"Right."}},
        {"exactly 40", "At S. Open: right. F: 49 right, 24 down.", {"At S. Open: right. F: 49 right, 24 down."}},
        {"sentences as many to a line as fit",
         "Row 3, column 3. Open: down, left, walked up, right. F: 47 right, 22 down.",
         {"Row 3, column 3.", "Open: down, left, walked up, right.", "F: 47 right, 22 down."}},
        {"the last sentence on a line of its own",
         "Fork: walked down, left, right. Walked before.",
         {"Fork: walked down, left, right.", "Walked before."}},
        {"a long sentence broken between words",
         "Moves 877, shortest way 287, time 0:59: new best for this maze",
         {"Moves 877, shortest way 287, time 0:59:", "new best for this maze"}},
        {"characters counted, not bytes",
         "Welcome back, \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 and 20 more x.",
         {"Welcome back, \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 and 20 more x."}},
        {"a word longer than a line stands alone",
         "Seed 12345678901234567890123456789012345678901234567890 ok.",
         {"Seed", "12345678901234567890123456789012345678901234567890", "ok."}},
        {"blanks around and between", "  One.   Two.  ", {"One. Two."}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_lines(c.text), c.lines);
    }
}

// The edge is where the board ends, whatever its size.
TEST(BoardWords, TheEdgeIsWhereTheBoardEndsWhateverItsSize) {
    struct Case {
        BoardSize size;
        Spot at;
        Way way;
        std::string words;
    };
    // {24, 49} is the last cell of a standard board but lies well inside one of 99 by 198, where
    // the same steps meet a wall. A limit fixed at the standard size would fail here.
    const std::vector<Case> cases{
        {{5, 10}, {4, 9}, Way::right, "Edge."},    {{5, 10}, {4, 9}, Way::down, "Edge."},
        {{5, 10}, {3, 8}, Way::down, "Wall."},     {{99, 198}, {24, 49}, Way::right, "Wall."},
        {{99, 198}, {24, 49}, Way::down, "Wall."}, {{99, 198}, {98, 197}, Way::down, "Edge."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns) + " at " +
                     std::to_string(c.at.row) + ", " + std::to_string(c.at.column));
        EXPECT_EQ(refused_words(Board(c.size, WALL), c.at, c.way), c.words);
    }
}

TEST(BoardWords, TheDrawnBoardIsReadBackWithThePlayerAndTheTrail) {
    Board drawn = small_maze();
    drawn[0][1] = TRAIL;
    drawn[0][2] = PLAYER;
    // These are views into drawn's own cells, so drawn must stay alive and unchanged until
    // board_from_rows has read them.
    std::array<std::string_view, MAZE_SIZE2> rows;
    for (int row = 0; row < MAZE_SIZE2; ++row) {
        rows[row] = {drawn[row].data(), drawn[row].size()};
    }
    const Board read = board_from_rows(rows);
    EXPECT_EQ(read[0][1], OPEN);  // the trail is path
    EXPECT_EQ(player_on(read), (Spot{0, 2}));
    EXPECT_EQ(player_on(small_maze()), (Spot{0, 0}));  // no '0': on S
    // The board is as wide as its longest row; rows cut short read as walls.
    const std::array<std::string_view, 2> short_rows{"S++", "+"};
    const Board partial = board_from_rows(short_rows);
    // The sizes are asserted, not just expected, because the lines below index cells that would
    // not exist on a smaller board. The longest row, "S++", makes it 3 wide, and "+" is filled up
    // with two walls.
    ASSERT_EQ(partial.rows(), 2);
    ASSERT_EQ(partial.columns(), 3);
    EXPECT_EQ(partial[0][2], OPEN);
    EXPECT_EQ(partial[1][0], OPEN);
    EXPECT_EQ(partial[1][1], WALL);
    EXPECT_EQ(partial[1][2], WALL);
}

TEST(BoardWords, OnlyOneCellStepsHaveAWay) {
    // The row change comes first and rows grow downwards, so -1, 0 is up. Standing still, a
    // diagonal and a jump of two cells have no direction, and the result tests as false.
    EXPECT_EQ(way_of(-1, 0), Way::up);
    EXPECT_EQ(way_of(1, 0), Way::down);
    EXPECT_EQ(way_of(0, -1), Way::left);
    EXPECT_EQ(way_of(0, 1), Way::right);
    EXPECT_FALSE(way_of(0, 0));
    EXPECT_FALSE(way_of(1, 1));
    EXPECT_FALSE(way_of(0, 2));
}

}  // namespace
}  // namespace maze
