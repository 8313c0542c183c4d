#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "play/game.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

// A board drawn as rows of cell codes, '0' where the player stands.
struct Picture {
    Board board;
    int row = 0;
    int column = 0;
};

Picture picture(std::initializer_list<std::string_view> rows) {
    Picture drawn{Board(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()))};
    int row = 0;
    for (const std::string_view line : rows) {
        for (int column = 0; column < drawn.board.columns(); ++column) {
            drawn.board[row][column] = line[static_cast<std::size_t>(column)];
            if (line[static_cast<std::size_t>(column)] == PLAYER) {
                drawn.row = row;
                drawn.column = column;
            }
        }
        ++row;
    }
    return drawn;
}

struct Fixture {
    Fixture(const Picture& start, const std::string& keys) : console(keys), game(console, random) {
        game.maze.arr = start.board;
        game.x = start.row;
        game.y = start.column;
        game.recorder.file = scratch / "Record.txt";
    }
    testing::ScratchDir scratch;
    SeededRandom random{[] { return 0; }};
    MemoryConsole console;
    Game game;
};

// The player's marker stands where the player does (none on S), once.
void expect_marker_under_player(const Game& game) {
    int markers = 0;
    for (const auto& row : game.maze.arr) {
        markers += static_cast<int>(std::count(row.begin(), row.end(), PLAYER));
    }
    const bool on_start = game.maze.arr[game.x][game.y] == START;
    EXPECT_EQ(markers, on_start ? 0 : 1);
    if (!on_start) {
        EXPECT_EQ(game.maze.arr[game.x][game.y], PLAYER);
    }
}

// A run walks on along the corridor round its bends and stops at the first
// fork, dead end, S or F; a first step that goes nowhere is a bump. Each
// cell walked is a move, and a run that moved is drawn once, where it ended.
TEST(Runs, StopAtTheFirstForkDeadEndSOrF) {
    struct Case {
        const char* name;
        Picture start;
        std::string key;
        int row;  // where the run ends
        int column;
        int moves;
        int drawings;
    };
    const std::vector<Case> cases{
        {"a straight corridor to a fork", picture({"S+++++", "***+**"}), "D", 0, 3, 3, 1},
        {"round a bend to a fork", picture({"S++++*", "****+*", "***+++", "*****F"}), "D", 2, 4, 6, 1},
        {"a straight corridor to a dead end", picture({"S+++*", "*****"}), "D", 0, 3, 3, 1},
        {"round four bends to a dead end", picture({"S++*", "**+*", "*++*", "*+**", "*+++"}), "D", 4, 3, 9, 1},
        {"a fork at the first step: one step", picture({"S+++", "*+**"}), "D", 0, 1, 1, 1},
        {"from a fork, on into a branch", picture({"S++0++", "***+**"}), "D", 0, 5, 2, 1},
        {"back to S, though a way goes on from it", picture({"S++0*", "+****"}), "A", 0, 0, 3, 1},
        {"down a corridor, as far as the grid goes", picture({"0**", "+**", "+**"}), "S", 2, 0, 2, 1},
        {"up and round a bend to a dead end", picture({"*++*", "**+*", "S*0*"}), "W", 0, 1, 3, 1},
        {"left", picture({"S*+++0"}), "A", 0, 2, 3, 1},
        {"a ring with no fork: once round, to where it began", picture({"0++*", "+*+*", "+++*", "***F"}), "D", 0, 0, 8,
         1},
        {"a wall at the first step: a bump", picture({"S+++", "*+**"}), "S", 0, 0, 0, 0},
        {"the grid's edge at the first step: a bump", picture({"S+++", "*+**"}), "W", 0, 0, 0, 0},
        {"a wall below the player: a bump", picture({"S0+*", "****"}), "S", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.start, c.key);
        EXPECT_EQ(f.game.play(), 0);
        EXPECT_EQ(f.game.x, c.row);
        EXPECT_EQ(f.game.y, c.column);
        EXPECT_EQ(f.game.score.moves, c.moves);
        EXPECT_EQ(f.console.frames(), c.drawings);
        expect_marker_under_player(f.game);
    }
}

// Every way to run: the upper-case letters (Shift, or Caps Lock), and Shift
// with an arrow as xterm and rxvt send it; the same letters in lower case,
// and the arrows alone, step.
TEST(Runs, UpperCaseLettersAndShiftWithAnArrowRun) {
    struct Case {
        const char* name;
        std::string keys;
        int column;
    };
    const std::vector<Case> cases{
        {"D", "D", 4},
        {"Shift and right as xterm sends it", "\x1b[1;2C", 4},
        {"Shift and right as rxvt sends it", "\x1b[c", 4},
        {"d", "d", 1},
        {"right", "\x1b[C", 1},
        {"Ctrl and right", "\x1b[1;5C", 0},
        {"A back to S", "ddA", 0},
        {"Shift and left as xterm sends it, back to S", "dd\x1b[1;2D", 0},
        {"Shift and left as rxvt sends it, back to S", "dd\x1b[d", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(picture({"S++++", "*****"}), c.keys);
        f.game.play();
        EXPECT_EQ(f.game.y, c.column);
    }
}

// A run is drawn once, where it ended, right after the console is told how
// many cells it walked; every cell is a move in the status and, with the
// trail shown, on the trail.
TEST(Runs, AreDrawnOnceAndCountEveryCellAsAStep) {
    Fixture f(picture({"S++*", "**+*", "*++*", "*+**", "*+++"}), "tD");
    f.game.play();
    const std::string& log = f.console.log();
    const std::size_t ran = log.find("<ran 9>");
    ASSERT_NE(ran, std::string::npos) << log;
    EXPECT_EQ(log.find("<clear>", ran), ran + std::string("<ran 9>").size()) << "the drawing follows the hook";
    EXPECT_EQ(log.find("<ran", ran + 1), std::string::npos);
    EXPECT_EQ(f.console.frames(), 2) << "one drawing for t, one for the run";
    EXPECT_EQ(f.console.status().front(), "Moves 9");
    const std::vector<std::string> trail{"S..*", "**.*", "*..*", "*.**", "*..0"};
    EXPECT_EQ(f.console.drawn_rows(), trail);
}

// A run key answers the continue prompt as a step key does: the run is made
// under the prompt's line.
TEST(Runs, ARunKeyAnswersTheContinuePrompt) {
    for (const std::string keys : {"oD", "o\x1b[1;2C"}) {
        SCOPED_TRACE(keys);
        Fixture f(picture({"S+++*", "*****"}), keys);
        f.game.play();
        EXPECT_EQ(f.game.y, 3);
        EXPECT_EQ(f.console.log().rfind("Do you want to continue? (N/Y)\n<ran 3><clear>", 0), 0U) << f.console.log();
    }
}

// A run that reaches F wins as a step onto it does, every cell walked
// counted; no board is drawn after it, only the win box.
TEST(Runs, ARunThatReachesFWins) {
    Fixture f(picture({"S++*", "**+*", "*++*", "*+**", "*++F"}), "Dd");
    std::vector<Result> kept;
    f.game.record_result = [&kept](const Result& win) {
        kept.push_back(win);
        return AddedResult{true, false, std::nullopt};
    };
    EXPECT_EQ(f.game.play(), 0);
    EXPECT_EQ(f.console.keys_left(), 1U) << "the game ended at F";
    EXPECT_EQ(f.game.x, 4);
    EXPECT_EQ(f.game.y, 3);
    EXPECT_EQ(f.console.frames(), 1) << "the win box alone";
    EXPECT_EQ(f.console.log().find("<ran"), std::string::npos);
    EXPECT_NE(f.console.screen().find("#      Good!        #"), std::string::npos);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].moves, 9);
    EXPECT_EQ(kept[0].shortest, 9);
}

}  // namespace
}  // namespace maze
