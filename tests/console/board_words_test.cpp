#include <gtest/gtest.h>

#include <array>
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
    if (board[cell.row][cell.column] != START) {
        board[cell.row][cell.column] = PLAYER;
    }
    return board;
}

TEST(BoardWords, AStepTellsTheWaysOnFromTheNewCell) {
    struct Case {
        const char* name;
        Board board;
        Spot to;
        Way way;
        bool walked;
        std::string words;
    };
    const std::vector<Case> cases{
        {"corridor off S", small_maze(), {0, 1}, Way::right, false, "Right. Open: right."},
        {"a turn", small_maze(), {0, 2}, Way::right, false, "Right. Open: down."},
        {"a fork", small_maze(), {2, 2}, Way::down, false, "Down. Fork. Open: down, left, right."},
        {"a dead end", small_maze(), {3, 2}, Way::down, false, "Down. Dead end."},
        {"a cell walked before", small_maze(), {2, 2}, Way::up, true, "Up. Been here. Fork. Open: up, left, right."},
        {"the left border", small_maze(), {2, 0}, Way::left, false, "Left. Dead end."},
        {"the top border", small_maze(), {0, 4}, Way::up, false, "Up. Dead end."},
        {"back onto S", small_maze(), {0, 0}, Way::left, true, "Left. Back at S. Dead end."},
        {"next to S", testing::open_field(), {0, 1}, Way::up, false, "Up. Fork. Open: S left, right."},
        {"next to F", testing::corridor(), {23, 49}, Way::down, false, "Down. Open: F down."},
        {"the bottom right corner's neighbour",
         testing::corridor(),
         {24, 48},
         Way::right,
         false,
         "Right. Open: F right."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step_words(with_player(c.board, c.to), c.to, c.way, c.walked), c.words);
    }
}

TEST(BoardWords, LookTellsEveryOpenWayAndWhereFLies) {
    struct Case {
        const char* name;
        Board board;
        Spot at;
        std::string words;
    };
    const std::vector<Case> cases{
        {"on S", small_maze(), {0, 0}, "Open: right. F: 49 right, 24 down."},
        {"a fork", small_maze(), {2, 2}, "Open: up, down, left, right. F: 47 right, 22 down."},
        {"beside F, straight above it", testing::corridor(), {23, 49}, "Open: up, F down. F: 1 down."},
        {"in the last row", testing::open_field(), {24, 3}, "Open: up, left, right. F: 46 right."},
        {"walled in", testing::top_passage(), {24, 49}, "No way open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(look_words(with_player(c.board, c.at), c.at), c.words);
    }
}

// The edge is where the board ends, whatever its size.
TEST(BoardWords, ARefusedStepNamesTheWallOrTheEdge) {
    struct Case {
        BoardSize size;
        Spot at;
        Way way;
        std::string words;
    };
    const std::vector<Case> cases{
        {standard_size, {0, 0}, Way::up, "Up: edge of the maze."},
        {standard_size, {0, 0}, Way::left, "Left: edge of the maze."},
        {standard_size, {24, 49}, Way::right, "Right: edge of the maze."},
        {standard_size, {24, 49}, Way::down, "Down: edge of the maze."},
        {standard_size, {0, 0}, Way::down, "Down: wall."},
        {standard_size, {12, 30}, Way::right, "Right: wall."},
        {{5, 10}, {4, 9}, Way::right, "Right: edge of the maze."},
        {{5, 10}, {4, 9}, Way::down, "Down: edge of the maze."},
        {{5, 10}, {3, 8}, Way::down, "Down: wall."},
        {{99, 198}, {24, 49}, Way::right, "Right: wall."},
        {{99, 198}, {24, 49}, Way::down, "Down: wall."},
        {{99, 198}, {98, 197}, Way::down, "Down: edge of the maze."},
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
    std::array<std::string_view, MAZE_SIZE2> rows;
    for (int row = 0; row < MAZE_SIZE2; ++row) {
        rows[row] = {drawn[row].data(), drawn[row].size()};
    }
    const Board read = board_from_rows(rows);
    EXPECT_EQ(read[0][1], OPEN);  // the trail is path
    EXPECT_EQ(player_on(read), (Spot{0, 2}));
    EXPECT_EQ(player_on(small_maze()), (Spot{0, 0}));  // no '0': on S
    EXPECT_EQ(where_words(read, {0, 0}), "At S.");
    EXPECT_EQ(where_words(read, {6, 10}), "At row 7, column 11.");
    // The board is as wide as its longest row; rows cut short read as walls.
    const std::array<std::string_view, 2> short_rows{"S++", "+"};
    const Board partial = board_from_rows(short_rows);
    ASSERT_EQ(partial.rows(), 2);
    ASSERT_EQ(partial.columns(), 3);
    EXPECT_EQ(partial[0][2], OPEN);
    EXPECT_EQ(partial[1][0], OPEN);
    EXPECT_EQ(partial[1][1], WALL);
    EXPECT_EQ(partial[1][2], WALL);
}

TEST(BoardWords, OnlyOneCellStepsHaveAWay) {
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
