#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/described_console.hpp"
#include "maze/shortest_way.hpp"
#include "play/game.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

std::string repeat(char key, int times) {
    return std::string(static_cast<std::size_t>(times), key);
}

// A game on the corridor board (along the top row, then down the last
// column to F), told by the described console on a scripted terminal.
struct Described {
    // Keys after each '|' are typed once what came before was read (a
    // password is typed once its prompt shows).
    explicit Described(std::string_view keys) {
        for (std::size_t from = 0;;) {
            const std::size_t bar = keys.find('|', from);
            tty.add_input(keys.substr(from, bar - from));
            if (bar == std::string_view::npos) {
                break;
            }
            tty.add_typed_later();
            from = bar + 1;
        }
        game.maze.arr = testing::corridor();
        game.recorder.file = scratch / "Record.txt";
        game.score.shortest = shortest_way(game.maze.arr);
    }
    // The rules, the first drawing, then play until the keys run out or the
    // game ends.
    int run() {
        game.rule();
        game.output();
        return game.play();
    }
    testing::ScratchDir scratch;
    testing::FakeTty tty{{80, 24}};
    DescribedConsole console{tty};
    SeededRandom random{[] { return 0; }};
    Game game{console, random};
};

// Each expected line is among the lines written, in this order.
void expect_lines_in_order(const std::string& log, const std::vector<std::string>& expected) {
    std::size_t from = 0;
    for (const std::string& line : expected) {
        const std::size_t at = log.find("\n" + line + "\n", from == 0 ? 0 : from - 1);
        const bool first_line = from == 0 && log.starts_with(line + "\n");
        ASSERT_TRUE(at != std::string::npos || first_line) << "missing, or out of order: " << line << "\n" << log;
        from = first_line ? line.size() + 1 : at + line.size() + 2;
    }
}

// No escape sequence can start where no control character is sent: the line
// end is the only one.
void expect_plain(const std::string& log) {
    for (const char c : log) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int(byte) << " in\n" << log;
    }
}

// The lines written, without their line ends.
std::vector<std::string> lines_of(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < log.size();) {
        const std::size_t end = std::min(log.find('\n', from), log.size());
        lines.push_back(log.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// No line is longer than a braille display's.
void expect_lines_fit(const std::string& log) {
    for (const std::string& line : lines_of(log)) {
        EXPECT_LE(line.size(), 40U) << line;
    }
}

TEST(DescribedConsole, AWholeGameIsToldInPlainLines) {
    // Into the edge and a wall, the two keys of its own, a step, the rules,
    // a step, the continue prompt answered y, a save, a step back and on to F.
    Described d(
        "asli"
        "d"
        "r"
        "d"
        "oy"
        "v"
        "ann\r|pw\r|pw\r|"
        "a" +
        repeat('d', 48) + repeat('s', 24));
    EXPECT_EQ(d.run(), 0);
    const std::string& log = d.tty.log();
    expect_plain(log);
    expect_lines_fit(log);
    ASSERT_TRUE(log.ends_with("\n"));
    expect_lines_in_order(log, {
                                   "Game Rules",
                                   "Step: arrow keys, or w s a d.",
                                   "At S. Open: right. F: 49 right, 24 down.",
                                   "Edge.",
                                   "Wall.",
                                   "At S. Open: right. F: 49 right, 24 down.",
                                   "Moves 0, time 0 seconds.",
                                   "Shortest way 73.",
                                   "Resumed game.",
                                   "Right.",
                                   "Game Rules",
                                   "Right.",
                                   "Continue? y or n",
                                   "Back to the maze.",
                                   "Please enter your username: ann",
                                   "Please enter your password: ",
                                   "Please enter your password again: ",
                                   "Save successful!",
                                   "S left. Walked before.",
                                   "Right. Walked before.",
                                   "Right.",
                                   "Down.",
                                   "Down.",
                                   "F down.",
                                   "You reached F. You win!",
                                   "Moves 75, shortest way 73, time 0:00",
                               });
    // No box, the drawn rules never, and nothing said twice for one step:
    // one line a key.
    EXPECT_EQ(log.find('#'), std::string::npos);
    EXPECT_EQ(log.find("restart"), std::string::npos);
    EXPECT_EQ(log.find("\n\n"), std::string::npos);
    EXPECT_FALSE(log.starts_with("\n"));
}

// A maze of any size is told by its own corners and edges: where F lies
// from S, the edge at the end of the top row, the shortest way and the win.
TEST(DescribedConsole, AMazeOfAnySizeIsToldByItsOwnEdges) {
    struct Case {
        BoardSize size;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {{5, 10},
         {"At S. Open: right. F: 9 right, 4 down.", "Shortest way 13.", "Down.", "Edge.", "F down.",
          "You reached F. You win!"}},
        {{99, 198},
         {"At S. Open: right.", "F: 197 right, 98 down.", "Shortest way 295.", "Down.", "Edge.", "F down.",
          "You reached F. You win!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));
        testing::FakeTty tty{{80, 24}};
        tty.add_input("li" + repeat('d', c.size.columns - 1) + "d" + repeat('s', c.size.rows - 1));
        DescribedConsole console{tty};
        SeededRandom random{[] { return 0; }};
        Game game{console, random, c.size};
        Board board(c.size, WALL);
        std::ranges::fill(board[0], OPEN);
        for (auto row : board) {
            row[c.size.columns - 1] = OPEN;
        }
        board[0][0] = START;
        board[c.size.rows - 1][c.size.columns - 1] = FINISH;
        game.maze.arr = board;
        game.score.shortest = shortest_way(game.maze.arr);
        game.output();
        EXPECT_EQ(game.play(), 0);
        expect_plain(tty.log());
        expect_lines_in_order(tty.log(), c.lines);
    }
}

// The described mode tells only what is near, all of which the fog shows:
// a game in fog is told in the very lines it is told in out of it, steps,
// bumps, runs, the look and the status, the prompt and the win included.
TEST(DescribedConsole, FogChangesNothingThatIsSaid) {
    const std::string keys = "ddlswiAtdDoyaD" + repeat('d', 46) + "s";
    std::string told[2];
    for (const bool fog : {false, true}) {
        Described d(keys);
        d.game.fog = fog;
        EXPECT_EQ(d.run(), 0);
        told[fog ? 1 : 0] = d.tty.log();
    }
    EXPECT_EQ(told[1], told[0]);
    EXPECT_NE(told[1].find("You reached F. You win!"), std::string::npos) << told[1];
}

// A step after the rules brings the maze back even when it meets a wall, and
// says so before the wall.
TEST(DescribedConsole, AStepIntoAWallAfterTheRulesIsBackInTheMaze) {
    Described d("rs");
    EXPECT_EQ(d.run(), 0);
    expect_plain(d.tty.log());
    expect_lines_in_order(d.tty.log(), {"Game Rules", "At S. Open: right. F: 49 right, 24 down.", "Game Rules",
                                        "Back to the maze.", "Wall."});
}

// The rules of this mode: what it does and its keys, the arrows and the run
// keys among them, each line quick to hear and short enough for a braille
// display; the drawn game's rules are not written.
TEST(DescribedConsole, TheRulesSayWhatThisModeDoesInShortLines) {
    Described d("");
    d.game.rule();
    const std::string& log = d.tty.log();
    expect_plain(log);
    expect_lines_fit(log);
    EXPECT_TRUE(log.starts_with("Game Rules\n")) << log;
    for (const char* told : {"in lines", "arrow", "Shift", "upper-case W S A D", "fork", "Wall or Edge",
                             "L:", "I:", "R:", "?: keys", "V: save", "P: quit", "O: asks"}) {
        EXPECT_NE(log.find(told), std::string::npos) << told << " is not told in\n" << log;
    }
    EXPECT_EQ(log.find("1. Enter the game"), std::string::npos) << log;
    for (const std::string& line : lines_of(log)) {
        // 10 seconds at 300 words a minute.
        const auto words = std::count(line.begin(), line.end(), ' ') + 1;
        EXPECT_LE(words, 50) << line;
    }
}

// Keys typed while the rules are still being heard move the player: once
// they have been heard, where the player stands is said again. Otherwise
// nothing more is said.
TEST(DescribedConsole, WhereYouAreIsSaidAgainAfterTheRulesIfKeysMovedYou) {
    struct Case {
        const char* name;
        std::string keys_during_rules;
        std::vector<std::string> said_after;  // once the rules have been heard
    };
    const std::vector<Case> cases{
        {"two steps",
         "dd",
         {"Right.", "Right.", "Row 1, column 3.", "Open: right, walked left.", "F: 47 right, 24 down."}},
        {"a bump only", "s", {"Wall."}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.keys_during_rules);
        // Then nothing for a minute, then a key that quits.
        d.tty.add_to_input([&d] { d.tty.let_time_pass(std::chrono::minutes(1)); });
        d.tty.add_input("p");
        EXPECT_EQ(d.run(), 0);
        const std::string& log = d.tty.log();
        const std::string first = "At S. Open: right. F: 49 right, 24 down.\n";
        ASSERT_NE(log.find(first), std::string::npos) << log;
        EXPECT_EQ(lines_of(log.substr(log.find(first) + first.size())), c.said_after);
    }
}

// A key held against a wall says it once; another key, or any other line,
// speaks again.
TEST(DescribedConsole, ABumpRepeatedByAHeldKeyIsSaidOnce) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"held", "sssss", {"Wall."}},
        {"held, as arrow keys", "\x1b[B\x1b[B\x1b[B", {"Wall."}},
        {"another key between", "ssass", {"Wall.", "Edge.", "Wall."}},
        {"another line between",
         "ssiss",
         {"Wall.", "Moves 0, time 0 seconds.", "Shortest way 73.", "Resumed game.", "Wall."}},
        {"a key that says nothing between", "ssxss", {"Wall.", "Wall."}},
        {"a step between", "sdsads", {"Wall.", "Right.", "Wall.", "S.", "Right. Walked before.", "Wall."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.keys);
        EXPECT_EQ(d.run(), 0);
        const std::string& log = d.tty.log();
        const std::string first = "At S. Open: right. F: 49 right, 24 down.\n";
        ASSERT_NE(log.find(first), std::string::npos) << log;
        EXPECT_EQ(lines_of(log.substr(log.find(first) + first.size())), c.said);
    }
}

// A console drawn on directly, as the game draws: boards with the player
// where a test puts it.
struct Drawn {
    // Draws board with the player at cell (none on S: the game shows S).
    void draw(Board board, Spot cell) {
        if (board[cell.row][cell.column] != START) {
            board[cell.row][cell.column] = PLAYER;
        }
        std::vector<std::string_view> rows;
        for (const auto& row : board) {
            rows.emplace_back(row.data(), row.size());
        }
        console.draw_board(rows);
    }
    // What was said since the last call.
    std::vector<std::string> said() {
        const std::string log = tty.log().substr(heard);
        heard = tty.log().size();
        return lines_of(log);
    }
    testing::FakeTty tty{{80, 24}};
    DescribedConsole console{tty};
    std::size_t heard = 0;
};

// The same bump again after another line, with no key between (the key held
// on): the line in between has taken the bump's place, so it is said again.
TEST(DescribedConsole, TheSameBumpAfterAnotherLineIsSaidAgain) {
    Drawn d;
    d.draw(testing::corridor(), {0, 0});
    d.said();
    d.console.step_refused(1, 0);
    d.console.step_refused(1, 0);
    d.console.write_line("Save successful!");
    d.console.step_refused(1, 0);
    d.console.step_refused(0, -1);
    d.console.step_refused(0, -1);
    EXPECT_EQ(d.said(), (std::vector<std::string>{"Wall.", "Save successful!", "Wall.", "Edge."}));
}

// A run is told in one line (two where it is too long for one): its steps,
// then the cell it ended on as a step tells it. The cells it passed count as
// walked.
TEST(DescribedConsole, ARunIsToldAsItsStepsAndWhereItEnded) {
    // S at the top left; a fork at row 3, column 3, dead ends left and down,
    // and on to F at the bottom right along row 3 and the last column.
    Board board = testing::corridor();
    board.fill(WALL);
    const std::array<std::string_view, 4> picture{"S++", "**+", "+++", "**+"};
    for (std::size_t row = 0; row < picture.size(); ++row) {
        std::ranges::copy(picture[row], board[static_cast<int>(row)].begin());
    }
    for (int column = 3; column < MAZE_SIZE; ++column) {
        board[2][column] = OPEN;
    }
    for (int row = 3; row < MAZE_SIZE2; ++row) {
        board[row][MAZE_SIZE - 1] = OPEN;
    }
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = FINISH;

    struct Case {
        const char* name;
        int steps;  // 0: a step, not a run
        Spot to;
        std::vector<std::string> said;
    };
    const std::vector<Case> walk{
        {"to a fork", 4, {2, 2}, {"4 steps. Fork: down, left, right."}},
        {"to a dead end", 2, {2, 0}, {"2 steps. Dead end."}},
        {"back to the fork, its way up walked in passing",
         2,
         {2, 2},
         {"2 steps. Fork: down, right, walked up.", "Walked before."}},
        {"back to S", 4, {0, 0}, {"4 steps. S."}},
        {"a step after a run", 0, {0, 1}, {"Right. Walked before."}},
        {"a run of one step", 1, {0, 2}, {"1 step. Down. Walked before."}},
    };
    Drawn d;
    d.draw(board, {0, 0});
    EXPECT_EQ(d.said(), (std::vector<std::string>{"At S. Open: right. F: 49 right, 24 down."}));
    for (const Case& c : walk) {
        SCOPED_TRACE(c.name);
        if (c.steps > 0) {
            d.console.ran(c.steps);
        }
        d.draw(board, c.to);
        EXPECT_EQ(d.said(), c.said);
    }
    // A run that reaches F wins, and says how many steps it took.
    d.console.ran(70);
    EXPECT_TRUE(d.console.tell_win());
    EXPECT_EQ(d.said(), (std::vector<std::string>{"70 steps. You reached F. You win!"}));
    expect_plain(d.tty.log());
}

// i says the moves, the time in words and the shortest way in lines that
// fit, and the seed on a line of its own.
TEST(DescribedConsole, TheStatusIsToldInWordsThatReadWell) {
    struct Case {
        std::vector<std::string> fields;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {{"Moves 12", "Time 1:05", "Shortest 105", "Seed 4294967295"},
         {"Moves 12, time 1 minute 5 seconds.", "Shortest way 105.", "Seed 4294967295."}},
        {{"Moves 1", "Time 0:01", "Shortest 7", "resumed"},
         {"Moves 1, time 1 second, shortest way 7.", "Resumed game."}},
        {{"Moves 12345", "Time 59:59", "Shortest -", "Seed 3"},
         {"Moves 12345, time 59 minutes 59 seconds.", "Seed 3."}},
        {{"Moves 0", "Time 2:00", "Shortest 7", "Seed 3"}, {"Moves 0, time 2 minutes, shortest way 7.", "Seed 3."}},
        {{"Moves 9", "Time 61:01", "Shortest 73", "Seed 3"},
         {"Moves 9, time 1 hour 1 minute 1 second.", "Shortest way 73.", "Seed 3."}},
        {{"Moves 9", "Time 120:00", "Shortest 73", "Seed 3"}, {"Moves 9, time 2 hours, shortest way 73.", "Seed 3."}},
        {{"Moves 9", "Time ?", "Size small"}, {"Moves 9, Time ?, Size small."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.front());
        Drawn d;
        d.console.show_status(c.fields);
        d.tty.add_input("i");
        EXPECT_EQ(d.console.read_key(), 'i');
        EXPECT_EQ(d.said(), c.said);
    }
}

// What the game writes (a result, a prompt) is broken between words into
// lines that fit; a prompt sent before its answer counts on the line it
// shares with what follows.
TEST(DescribedConsole, WrittenTextIsBrokenIntoLinesThatFit) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // each sent before the next is written
        std::string sent;
    };
    const std::vector<Case> cases{
        {"a result",
         {"Moves 877, shortest way 287, time 0:59: new best for this maze\n"},
         "Moves 877, shortest way 287, time 0:59:\nnew best for this maze\n"},
        {"exactly a line",
         {"Moves 75, shortest way 73, time 10:00 ok\n"},
         "Moves 75, shortest way 73, time 10:00 ok\n"},
        {"a prompt, then more on its line",
         {"Please enter your password again: ", "too many words here\n"},
         "Please enter your password again: too\nmany words here\n"},
        {"a prompt, then a word that does not fit",
         {"Please enter your password again: ", "toolongword\n"},
         "Please enter your password again: \ntoolongword\n"},
        {"a word longer than a line",
         {"Name: " + std::string(45, 'x') + " ok\n"},
         "Name:\n" + std::string(45, 'x') + "\nok\n"},
        // 39 characters in 45 bytes.
        {"characters, not bytes",
         {"Welcome back, \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 of the maze friend\n"},
         "Welcome back, \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 of the maze friend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({80, 24});
        DescribedConsole console(tty);
        for (const std::string& piece : c.pieces) {
            console.write(piece.ends_with('\n') ? piece.substr(0, piece.size() - 1) : piece);
            if (piece.ends_with('\n')) {
                console.end_line();
            } else {
                console.flush();
            }
        }
        EXPECT_EQ(tty.log(), c.sent);
    }
}

// The continue prompt in this mode's words; what its answer did, said.
// Only a move says no more than its step.
TEST(DescribedConsole, TheContinuePromptSaysWhatItsAnswerDid) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> said;  // after the prompt's line, until the keys run out
    };
    const std::vector<Case> cases{
        {"n counts down", "on", {"Quitting in 3.", "2.", "1."}},
        {"y", "oy", {"Back to the maze."}},
        {"a move", "od", {"Right."}},
        {"a move into a wall", "os", {"Wall."}},
        {"an arrow key", "o\x1b[C", {"Right."}},
        {"a key that does nothing", "ox", {"Not y or n: back to the maze."}},
        {"p does not quit there", "op", {"Not y or n: back to the maze."}},
        {"Esc", "o\x1b", {"Not y or n: back to the maze."}},
        {"t, the drawing after it says nothing more", "ot", {"Not y or n: back to the maze."}},
        {"v, the save after it", "ov", {"Not y or n: back to the maze.", "Please enter your username: "}},
        {"l, its answer first", "ol", {"At S. Open: right. F: 49 right, 24 down.", "Not y or n: back to the maze."}},
        {"o, not asked again", "oon", {"Not y or n: back to the maze."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.keys);
        EXPECT_EQ(d.run(), 0);
        const std::string& log = d.tty.log();
        expect_plain(log);
        const std::string prompt = "\nContinue? y or n\n";
        ASSERT_NE(log.find(prompt), std::string::npos) << log;
        const std::vector<std::string> said = lines_of(log.substr(log.find(prompt) + prompt.size()));
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(log.find("(N/Y)"), std::string::npos) << log;
    }
}

// The count-down is said in full again where anything else came between
// two counts, and starts again at any count that does not follow the last.
TEST(DescribedConsole, TheCountDownSaysWhatItCounts) {
    struct Case {
        const char* name;
        std::vector<int> counts;  // 0: another line between
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"3, 2, 1", {3, 2, 1}, {"Quitting in 3.", "2.", "1."}},
        {"a line between", {3, 0, 2, 1}, {"Quitting in 3.", "Saved.", "Quitting in 2.", "1."}},
        {"counted again", {3, 2, 3, 2}, {"Quitting in 3.", "2.", "Quitting in 3.", "2."}},
        {"a count skipped", {3, 1}, {"Quitting in 3.", "Quitting in 1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({80, 24});
        DescribedConsole console(tty);
        for (const int seconds : c.counts) {
            if (seconds == 0) {
                console.write_line("Saved.");
            } else {
                EXPECT_TRUE(console.tell_count_down(seconds));
            }
        }
        EXPECT_EQ(lines_of(tty.log()), c.said);
    }
}

// ? lists the keys of this mode, each line short enough for a braille
// display; the game does nothing with it.
TEST(DescribedConsole, QuestionMarkListsTheKeys) {
    Described d("?d");
    EXPECT_EQ(d.run(), 0);
    const std::string& log = d.tty.log();
    expect_plain(log);
    expect_lines_fit(log);
    const std::string first = "At S. Open: right. F: 49 right, 24 down.\n";
    ASSERT_NE(log.find(first), std::string::npos) << log;
    const std::vector<std::string> said = lines_of(log.substr(log.find(first) + first.size()));
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Right.") << "the game took ? for a key of its own";
    std::string keys;
    for (std::size_t line = 0; line + 1 < said.size(); ++line) {
        keys += said[line] + "\n";
        // Each line whole, none broken to fit: a key and what it does are
        // read together.
        EXPECT_TRUE(said[line].ends_with('.')) << said[line];
    }
    for (const char* told : {"arrow keys", "w s a d", "Shift+arrow", "W S A D", "L:", "I:", "R: rules", "V: save",
                             "P: quit", "O:", "?: keys"}) {
        EXPECT_NE(keys.find(told), std::string::npos) << told << " is not told in\n" << keys;
    }
}

// Every game ends with a last line, said by the terminal as it is given
// back, however the game ends (Ctrl-C and other signals too): on a line of
// its own, after a prompt left waiting on its line as well.
TEST(DescribedConsole, EveryGameEndsWithALastLine) {
    struct Case {
        const char* name;
        std::string keys;
        std::string last_line;
    };
    const std::vector<Case> cases{
        {"p", "dp", "Game ended."},
        {"n at the continue prompt", "on", "Game ended."},
        {"the end of input while play waits", "d", "Game ended."},
        {"waiting at the continue prompt", "o", "\nGame ended."},
        {"waiting at a save's prompt", "v", "\nGame ended."},
        {"a win", "d" + repeat('d', 48) + repeat('s', 24), "Game ended."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Described d(c.keys);
        EXPECT_EQ(d.tty.parting_line(), "Game ended.") << "from the start: Ctrl-C may come at once";
        d.run();
        EXPECT_EQ(d.tty.parting_line(), c.last_line);
        EXPECT_EQ(d.tty.log().find("Game ended."), std::string::npos) << "said by the console, not the terminal";
    }
    // A prompt's line ended: the last line no longer needs a line of its own.
    testing::FakeTty tty({80, 24});
    DescribedConsole console(tty);
    console.write("Please enter your username: ");
    console.flush();
    EXPECT_EQ(tty.parting_line(), "\nGame ended.");
    console.end_line();
    EXPECT_EQ(tty.parting_line(), "Game ended.");
}

TEST(DescribedConsole, APromptIsSentBeforeTheWaitAndTheClockSaysNothing) {
    testing::FakeTty tty({80, 24});
    DescribedConsole console(tty);
    console.write("Please enter your password: ");
    tty.add_input("secret\r");
    Entry typed = console.read_word(Echo::hidden, 64);
    EXPECT_EQ(typed.end, EntryEnd::word);
    EXPECT_EQ(typed.word.view(), "secret");
    // The prompt went out before the read, and the hidden word never did.
    EXPECT_EQ(tty.log(), "Please enter your password: ");
    console.end_line();
    // The status changes each second while the board is shown: kept, not said.
    const std::string before = tty.log();
    console.show_status({"Moves 3", "Time 0:07"});
    console.show_status({"Moves 3", "Time 0:08"});
    EXPECT_EQ(tty.log(), before);
}

// A part line written before a key is awaited is sent before the wait, and
// text that reaches the console with control bytes in it (a name read back
// from a record, say) never carries them to the terminal.
TEST(DescribedConsole, APartLineGoesOutBeforeAKeyAndControlBytesNever) {
    testing::FakeTty tty({80, 24});
    DescribedConsole console(tty);
    console.write("Press a key: ");
    tty.add_to_input([&tty] { EXPECT_EQ(tty.log(), "Press a key: ") << "the prompt waited behind the key"; });
    tty.add_input("x");
    EXPECT_EQ(console.read_key(), 'x');
    console.end_line();
    console.write_line("Welcome back, a\x1b[2Jb\x07.");
    const std::string& log = tty.log();
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find('\x07'), std::string::npos) << log;
    EXPECT_NE(log.find("Welcome back, a"), std::string::npos) << log;
}

TEST(DescribedConsole, AHiddenWordIsNotReadWhereTheTerminalWouldEchoIt) {
    testing::FakeTty tty({80, 24});
    tty.set_echo_off(false);
    tty.add_input("secret\r");
    DescribedConsole console(tty);
    EXPECT_EQ(console.read_word(Echo::hidden, 64).end, EntryEnd::cannot_hide);
    EXPECT_EQ(console.read_key(), 's');  // the password typed was left unread
}

TEST(DescribedConsole, TypedTextIsEchoedPlainAndAnEditStartsANewLine) {
    testing::FakeTty tty({80, 24});
    DescribedConsole console(tty);
    console.write("Please enter your username: ");
    // Typed, then rubbed out once (Backspace), then Enter.
    tty.add_input(
        "anx\x7f"
        "n\r");
    Entry typed = console.read_word(Echo::shown, 64);
    ASSERT_EQ(typed.end, EntryEnd::word);
    EXPECT_EQ(typed.word.view(), "ann");
    EXPECT_EQ(tty.log(),
              "Please enter your username: anx\nan"
              "n\n");
}

// Nothing typed or written reaches the terminal as a control: C0, DEL and
// C1 characters (CSI, OSC, ST, NEL as UTF-8) and bytes that are not UTF-8
// each go out as one '?', whether echoed as a name is typed or written by
// the game. Where the terminal does not take UTF-8, a character outside
// ASCII is one '?', however many bytes it has.
TEST(DescribedConsole, NoControlReachesTheTerminalTypedOrWritten) {
    struct Case {
        const char* name;
        bool utf8;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"a CSI erasing the screen", true,
         "ab\xc2\x9b"
         "2Jcd",
         "ab?2Jcd"},
        {"an OSC titling the window, ended by ST", true,
         "\xc2\x9d"
         "0;owned\xc2\x9c"
         "x",
         "?0;owned?x"},
        {"a next line", true,
         "a\xc2\x85"
         "b",
         "a?b"},
        {"the first and last C1", true,
         "a\xc2\x80\xc2\x9f"
         "b",
         "a??b"},
        {"C0 controls and DEL", true,
         "a\x01\x1b[2J\x7f"
         "b",
         "a??[2J?b"},
        {"bytes that are not UTF-8", true,
         "ab\xff\xfe"
         "cd",
         "ab??cd"},
        {"a character cut short by the next", true,
         "a\xe2\x82"
         "b",
         "a?b"},
        {"a character cut short by the end", true, "ab\xc3", "ab?"},
        {"an overlong slash", true,
         "a\xc0\xaf"
         "b",
         "a??b"},
        {"characters outside ASCII go whole", true, "Zo\xc3\xab-\xe8\xaa\x9e-\xf0\x9f\x90\x89\xc2\xa0!",
         "Zo\xc3\xab-\xe8\xaa\x9e-\xf0\x9f\x90\x89\xc2\xa0!"},
        {"no UTF-8: one '?' a character", false, "Zo\xc3\xab-\xe8\xaa\x9e-\xf0\x9f\x90\x89!", "Zo?-?-?!"},
        {"no UTF-8: a CSI", false,
         "ab\xc2\x9b"
         "2J",
         "ab?2J"},
        {"no UTF-8: bytes that are not UTF-8", false,
         "\xff\xfe"
         "a",
         "??a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            testing::FakeTty tty({80, 24});
            DescribedConsole console(tty, c.utf8);
            console.write_line(c.text);
            EXPECT_EQ(tty.log(), c.shown + "\n") << "written";
        }
        // Typed at a shown prompt, a byte at a time; Esc and what follows it
        // is a key that types nothing there.
        if (c.text.find('\x1b') == std::string::npos) {
            testing::FakeTty tty({80, 24});
            tty.add_input(c.text + "\r");
            DescribedConsole console(tty, c.utf8);
            const Entry typed = console.read_word(Echo::shown, 64);
            ASSERT_EQ(typed.end, EntryEnd::word);
            EXPECT_EQ(typed.word.view(), c.text);
            EXPECT_EQ(tty.log(), c.shown + "\n") << "echoed";
        }
    }
}

}  // namespace
}  // namespace maze
