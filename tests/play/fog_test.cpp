#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "play/game.hpp"
#include "record/password.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

// A board of these rows of cell codes.
Board board_of(std::initializer_list<std::string_view> rows_given) {
    const std::vector<std::string_view> rows(rows_given);
    Board board(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
    for (int row = 0; row < board.rows(); ++row) {
        for (int column = 0; column < board.columns(); ++column) {
            board[row][column] = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        }
    }
    return board;
}

// Paths between pillars of wall, S at the top left, F at the bottom right.
Board pillared() {
    return board_of({"S++++++++", "+*+*+*+*+", "+++++++++", "+*+*+*+*+", "+++++++++", "+*+*+*+*+", "++++++++F"});
}

// A game on the pillared board, drawn first as start-up draws it, then
// played with keys; in fog or not.
struct Fixture {
    Fixture(const std::string& keys, bool fog, const Board& board = pillared()) : console(keys), game(console, random) {
        game.maze.arr = board;
        game.recorder.file = scratch / "Record.txt";
        game.recorder.cost = least_cost();
        game.fog = fog;
    }
    void play() {
        game.output();
        game.play();
    }
    testing::ScratchDir scratch;
    SeededRandom random{[] { return 0; }};
    MemoryConsole console;
    Game game;
};

// What the drawing shows after a walk in fog: the cells within two of each
// cell stood on (a 5 x 5 square, cut by the board's edges), S and F; the
// rest is fog (blank here). The trail shows within what was seen.
TEST(Fog, ShowsTheCellsSeenAndSAndF) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"at the start: the square cut by two edges",
         "",
         {"S++      ", "+*+      ", "+++      ", "         ", "         ", "         ", "        F"}},
        {"two steps right",
         "dd",
         {"S+0++    ", "+*+*+    ", "+++++    ", "         ", "         ", "         ", "        F"}},
        {"two steps down: the whole square",
         "ddss",
         {"S++++    ", "+*+*+    ", "++0++    ", "+*+*+    ", "+++++    ", "         ", "        F"}},
        {"what was seen stays seen",
         "ddssdddd",
         {"S++++++++", "+*+*+*+*+", "++++++0++", "+*+*+*+*+", "+++++++++", "         ", "        F"}},
        {"back on S, nothing new seen",
         "ddssaaww",
         {"S++++    ", "+*+*+    ", "+++++    ", "+*+*+    ", "+++++    ", "         ", "        F"}},
        {"near F: the square cut by the other two edges",
         "ddddddddsssss",
         {"S++++++++", "+*+*+*+*+", "+++++++++", "      +*+", "      +++", "      +*0", "      ++F"}},
        {"the trail within what was seen",
         "tdds",
         {"S..++    ", "+*0*+    ", "+++++    ", "+*+*+    ", "         ", "         ", "        F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fog(c.keys, true);
        fog.play();
        EXPECT_EQ(fog.console.drawn_rows(), c.shown);
        // The board itself is as the same walk leaves it out of fog.
        Fixture clear(c.keys, false);
        clear.play();
        EXPECT_EQ(fog.game.maze.arr, clear.game.maze.arr);
        EXPECT_EQ(fog.console.frames(), clear.console.frames());
    }
}

// S and F show however far the player is from them: here a game resumed
// in the middle of the board.
TEST(Fog, SAndFShowFromAnywhere) {
    Board board = pillared();
    board[4][4] = PLAYER;
    Fixture f("", true, board);
    f.game.x = 4;
    f.game.y = 4;
    f.play();
    const std::vector<std::string> shown{"S        ", "         ", "  +++++  ", "  +*+*+  ",
                                         "  ++0++  ", "  +*+*+  ", "  +++++ F"};
    EXPECT_EQ(f.console.drawn_rows(), shown);
}

// A run sees what lies along all of it, not only where it ends; it is
// drawn once.
TEST(Fog, ARunSeesAlongAllItWalks) {
    Fixture f("D", true,
              board_of({"S+++++++*", "*******+*", "*******+*", "*******+*", "*****+++*", "*********", "********F"}));
    f.play();
    const std::vector<std::string> shown{"S+++++++*", "*******+*", "*******+*", "   ****+*",
                                         "   **0++*", "   ******", "   *****F"};
    EXPECT_EQ(f.console.drawn_rows(), shown);
    EXPECT_EQ(f.console.frames(), 2) << "the first drawing and the run's";
}

// Out of fog every cell is drawn as it is.
TEST(Fog, NoneWithoutIt) {
    Fixture f("dd", false);
    f.play();
    EXPECT_EQ(f.console.drawn_rows().front(), "S+0++++++");
    EXPECT_EQ(f.console.drawn_rows()[5], "+*+*+*+*+");
}

// A save in fog holds the whole board, as it is, fog or not.
TEST(Fog, ASaveHoldsTheWholeBoard) {
    Fixture f("ddssvann\n", true);
    f.console.add_keys_later("pw\n");
    f.console.add_keys_later("pw\n");
    f.play();
    std::istringstream record(testing::read_text(f.scratch / "Record.txt"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(record, line)) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[2], "size 7x9");
    Board expected = pillared();
    expected[2][2] = PLAYER;
    std::string cells;
    for (const auto& row : expected) {
        cells.append(row.data(), row.size());
    }
    EXPECT_EQ(lines[3], cells);
}

// A win in fog is kept as one; out of fog, as not.
TEST(Fog, AWinInFogIsKeptAsOne) {
    for (const bool fog : {true, false}) {
        SCOPED_TRACE(fog ? "in fog" : "out of fog");
        Fixture f("ddddddddssssss", fog);
        std::optional<Result> kept;
        f.game.record_result = [&kept](const Result& win) {
            kept = win;
            return AddedResult{true, false, std::nullopt};
        };
        f.play();
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->fog, fog);
        EXPECT_EQ(kept->moves, 14);
    }
}

}  // namespace
}  // namespace maze
