/*
 * Plays scripted keys through a Game on an in-memory console, then checks where the player ends,
 * which cells changed, how often the board was drawn and what was logged. With Fixture, the tests
 * put the fixed corridor board in place and call play() directly, so nothing is drawn before the
 * first key. The StartUp tests build their own Game and call run(), which shows the rules, makes a
 * maze and then plays. A script that runs out ends the game as well, with 0 returned, so keys left
 * unread show that the game ended by itself.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/game.hpp"
#include "support/boards.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

using testing::corridor;

using std::chrono::milliseconds;

// The continue prompt waits at the end of its line; a key that goes on
// through the game ends it.
const std::string prompt_waiting = "Do you want to continue? (N/Y)";
const std::string prompt = prompt_waiting + "\n";
const std::string win_box =
    "\n"
    "#####################\n"
    "#                   #\n"
    "#      Good!        #\n"
    "#                   #\n"
    "#####################\n";
// Each count in place of the line before it.
const std::string count_down = "\n     3<pause 1000>\n     2<pause 1000>\n     1<pause 1000>";

// times must not be negative: the cast would turn it into a huge length, and std::string would
// throw.
std::string repeat(char key, int times) {
    return std::string(static_cast<std::size_t>(times), key);
}

// Members are built in the order they are declared, whatever the initialiser list says, so the
// console and the random source must stay above the game, which is given both; they are also
// destroyed after it. The record file lies in the scratch directory, so a case that saves writes
// there.
struct Fixture {
    explicit Fixture(const std::string& keys) : console(keys), game(console, random) {
        game.maze.arr = corridor();
        game.recorder.file = scratch / "Record.txt";
    }
    testing::ScratchDir scratch;
    SeededRandom random{[] { return 0; }};
    MemoryConsole console;
    Game game;
};

// The player's marker is on the board exactly where the player stands,
// unless that is the start, and nowhere else.
void expect_marker_under_player(const Game& game) {
    // x is the row and y the column. After "d" the count must be 1, with the marker at row 0,
    // column 1; after "da" the player is back on the start, whose S must be intact, so the count
    // must be 0. The helper does not fit a won game, where F stays in the cell the player has
    // reached.
    int markers = 0;
    for (const auto& row : game.maze.arr) {
        markers += static_cast<int>(std::count(row.begin(), row.end(), PLAYER));
    }
    const bool on_start = game.x == 0 && game.y == 0;
    EXPECT_EQ(markers, on_start ? 0 : 1);
    EXPECT_EQ(game.maze.arr[game.x][game.y], on_start ? START : PLAYER);
    EXPECT_EQ(game.maze.arr[0][0], START);
    EXPECT_EQ(game.maze.arr[24][49], FINISH);
}

TEST(CommandLoop, KeySequences) {
    struct Case {
        const char* name;
        std::string keys;
        int row;
        int column;
        // A step that goes through counts one drawing and a whole run counts one; a refused step
        // counts none, unless the rules were on the screen.
        int drawings;
        std::size_t keys_left;  // unread when the game ended; 0: it ran to the end of input
        std::string log;        // the whole log, or "" to skip
        std::vector<int> pauses;
    };
    // In "a wall and the edge further down", 49 steps right and 23 down reach row 23, column 49; a
    // and d are refused there, w goes up to row 22 and the last d is refused, so 49 + 23 + 1
    // drawings. In the case with mouse reports, the three d's after \x1b[M belong to the report,
    // and only the d after the second report walks. The literal "\x1b" stands apart from the "d"
    // after it because a hex escape takes in every hex digit that follows, and d is one.
    const std::vector<Case> cases{
        {"r shows the rules",
         "r",
         0,
         0,
         0,
         0,
         "<clear>   Game Rules\n1. Enter the game in English mode.\n2. Press R to view the rules.\n"
         "3. Use W, S, A, D to control up, down, left, right.\n4. Press V to save.\n5. Press P to force quit.\n"
         "6. Press O to restart the game.\n",
         {}},
        {"p quits at once", "pd", 0, 0, 0, 1, "", {}},
        {"o answered with y draws the board", "oy", 0, 0, 1, 0, "", {}},
        {"o answered with n counts down and quits", "ond", 0, 0, 0, 1, prompt_waiting + count_down, {1000, 1000, 1000}},
        {"o answered with d moves", "od", 0, 1, 1, 0, "", {}},
        {"o answered with r does nothing more", "or", 0, 0, 0, 0, prompt, {}},
        {"o answered with p does not quit", "opd", 0, 1, 1, 0, "", {}},
        {"o answered with o asks no more", "ood", 0, 1, 1, 0, "", {}},
        {"o answered with another key", "ox", 0, 0, 0, 0, prompt, {}},
        {"o at the end of input ends without a count-down", "o", 0, 0, 0, 0, prompt_waiting, {}},
        {"upper-case letters but W, S, A and D are no commands", "RPOVNYTLIo", 0, 0, 0, 0, prompt_waiting, {}},
        {"upper-case W and A run into the edge, S into a wall", "WAS", 0, 0, 0, 0, "", {}},
        {"upper-case D runs along the corridor to F", "Dd", 24, 49, 1, 1, "", {5000}},
        {"v starts the save", "v", 0, 0, 0, 0, "Please enter your username: <word>", {}},
        {"o answered with v starts the save", "ov", 0, 0, 0, 0, prompt + "Please enter your username: <word>", {}},
        {"off the grid at the start", "wa", 0, 0, 0, 0, "", {}},
        {"into the wall below the start", "s", 0, 0, 0, 0, "", {}},
        {"into a wall after a step", "ds", 0, 1, 1, 0, "", {}},
        {"a wall after the rules brings the maze back", "drs", 0, 1, 2, 0, "", {}},
        {"back onto the start", "da", 0, 0, 2, 0, "", {}},
        {"off the grid at the right edge", repeat('d', 49) + "dw", 0, 49, 49, 0, "", {}},
        {"a wall and the edge further down",
         repeat('d', 49) + repeat('s', 23) + "adwd",
         22,
         49,
         49 + 23 + 1,
         0,
         "",
         {}},
        // The win box is drawn in a frame of its own.
        {"the finish", repeat('d', 49) + repeat('s', 24) + "w", 24, 49, 49 + 23 + 1, 1, "", {5000}},
        {"arrow keys in both forms walk", "\x1b[C\x1bOC\x1b[C\x1bOD\x1b[D", 0, 1, 5, 0, "", {}},
        {"arrow keys up and down", repeat('d', 49) + "\x1b[B\x1bOB\x1b[A\x1bOA", 0, 49, 53, 0, "", {}},
        {"o answered with an arrow moves", "o\x1b[C", 0, 1, 1, 0, "", {}},
        {"o answered with a function key does nothing more", "o\x1bOP", 0, 0, 0, 0, prompt, {}},
        {"Esc, function keys, paste marks and mouse reports do nothing",
         "\x1b\x1bOP\x1b[15~\x1b[200~\x1b[201~\x1b[1;5C\x1b[Mddd\x1b[<0;4;4Md\x1b",
         0,
         1,
         1,
         0,
         "",
         {}},
        {"Alt and a letter is no command",
         "\x1b"
         "d"
         "\x1b"
         "p",
         0,
         0,
         0,
         0,
         "",
         {}},
        {"a character above ASCII is one key, no command",
         "\xc3\xa4"
         "d",
         0,
         1,
         1,
         0,
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.keys);
        EXPECT_EQ(f.game.play(), 0);
        EXPECT_EQ(f.game.x, c.row);
        EXPECT_EQ(f.game.y, c.column);
        EXPECT_EQ(f.console.frames(), c.drawings);
        EXPECT_EQ(f.console.keys_left(), c.keys_left);
        if (!c.log.empty()) {
            EXPECT_EQ(f.console.log(), c.log);
        }
        // The whole list is compared, so a case with {} also asserts that the game never paused,
        // while "ond" must pause three times for the count-down.
        std::vector<int> pauses;
        for (const milliseconds pause : f.console.pauses()) {
            pauses.push_back(static_cast<int>(pause.count()));
        }
        EXPECT_EQ(pauses, c.pauses);
        // On the finish the cell under the player still reads F, so the marker check would fail
        // there; the test on winning looks at those cells instead.
        if (c.row != 24 || c.column != 49) {
            expect_marker_under_player(f.game);
        }
    }
}

// The rules stay until the next step, and a step that meets a wall or the
// edge is a step too: the maze comes back, and the player stays.
TEST(CommandLoop, AfterTheRulesTheNextStepBringsTheMazeBack) {
    struct Case {
        const char* what;
        std::string keys;
        int column;        // where the player ends, on the top row
        int drawings;      // of the board
        bool rules_shown;  // at the end
    };
    // Only the first step after the rules redraws for a bump. In "rsw" the s brings the maze back,
    // one drawing, and the w then meets the edge with the maze already showing, so the count stays
    // at 1. In "sr" the bump comes too early to matter, and the rules are left on the screen.
    const std::vector<Case> cases{
        {"a step that goes through", "rd", 1, 1, false},
        {"a step into a wall", "rs", 0, 1, false},
        {"a step off the edge", "rw", 0, 1, false},
        {"an arrow key into a wall", "r\x1b[B", 0, 1, false},
        {"a wall after a step", "drs", 1, 2, false},
        {"the edge after a step", "drw", 1, 2, false},
        {"the rules again, then the edge", "rrw", 0, 1, false},
        {"a wall after the maze came back", "rds", 1, 1, false},
        {"the edge after the maze came back by a bump", "rsw", 0, 1, false},
        {"a key that is no step", "rx", 0, 0, true},
        {"a run into a wall", "rS", 0, 1, false},
        {"a key that is no step or run", "rX", 0, 0, true},
        {"a wall before the rules", "sr", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.keys);
        f.game.play();
        EXPECT_EQ(f.game.x, 0);
        EXPECT_EQ(f.game.y, c.column);
        EXPECT_EQ(f.console.frames(), c.drawings);
        // rfind from position 0 tests only the start of the text. The check reads screen() and not
        // log(), as the log keeps the rules even after the maze has replaced them.
        EXPECT_EQ(f.console.screen().rfind("   Game Rules\n", 0) == 0, c.rules_shown) << f.console.screen();
        expect_marker_under_player(f.game);
    }
}

TEST(CommandLoop, PromptStaysAboveTheMoveThatAnsweredIt) {
    Fixture f("od");
    f.game.play();
    EXPECT_EQ(f.console.log().rfind(prompt + "<clear>", 0), 0U);
}

TEST(Moves, SteppingBackOntoTheStartLeavesNoMarker) {
    Fixture f("da");
    f.game.play();
    EXPECT_EQ(f.game.maze.arr[0][0], START);
    EXPECT_EQ(f.game.maze.arr[0][1], OPEN);
    // A fresh corridor is the reference, so a stray mark anywhere on the board is caught, not just
    // one on the two cells walked.
    Board expected = corridor();
    EXPECT_EQ(f.game.maze.arr, expected);
}

TEST(Moves, FinishShowsTheWinScreenAndChangesNoCell) {
    Fixture f(repeat('d', 49) + repeat('s', 24));
    EXPECT_EQ(f.game.play(), 0);
    // 49 steps right and 24 down make the 73 moves, and the corridor offers no shorter way.
    EXPECT_EQ(f.console.screen(), win_box + "Moves 73, shortest way 73, time 0:00\n<pause 5000>");
    EXPECT_EQ(f.console.color(), Color::green) << "the box is written in the board's last colour";
    // The winning step writes neither cell: the marker stays one row above F.
    EXPECT_EQ(f.game.maze.arr[23][49], PLAYER);
    EXPECT_EQ(f.game.maze.arr[24][49], FINISH);
}

TEST(Moves, OffTheGridChangesNothing) {
    struct Case {
        int row;
        int column;
        std::string key;
    };
    // Each player stands in the middle of one edge and steps outwards, so just one bound is tested
    // at a time: row 24 down, column 0 left, row 0 up and column 49 right.
    for (const Case& c : std::vector<Case>{{24, 10, "s"}, {10, 0, "a"}, {0, 10, "w"}, {10, 49, "d"}}) {
        SCOPED_TRACE(c.key);
        Fixture f(c.key);
        for (auto row : f.game.maze.arr) {
            std::ranges::fill(row, OPEN);
        }
        // S and F are put back after the fill, and the marker is set together with x and y,
        // because the position and the marked cell are held separately and must agree before
        // play() starts.
        f.game.maze.arr[0][0] = START;
        f.game.maze.arr[24][49] = FINISH;
        f.game.maze.arr[c.row][c.column] = PLAYER;
        f.game.x = c.row;
        f.game.y = c.column;
        const Board before = f.game.maze.arr;
        f.game.play();
        EXPECT_EQ(f.game.x, c.row);
        EXPECT_EQ(f.game.y, c.column);
        EXPECT_EQ(f.game.maze.arr, before);
        EXPECT_EQ(f.console.frames(), 0);
    }
}

// run() is used here, and the single "p" quits once start-up is over. The log is matched as one
// stretch of text, which fixes the order: rules, pause, clear, window set-up, the message about
// generating, and a last clear before the drawing.
TEST(StartUp, RulesPauseWindowGenerationAndFirstDrawing) {
    MemoryConsole console("p");
    SeededRandom random([] { return 1765800000; });
    Game game(console, random);
    EXPECT_EQ(game.run(), 0);

    const std::string rules_start = "<clear>   Game Rules\n";
    const std::string after_rules =
        "6. Press O to restart the game.\n<pause 3000><clear><window>"
        "Generating the maze, please wait for about 1 second...<clear>";
    EXPECT_EQ(console.log().rfind(rules_start, 0), 0U);
    EXPECT_NE(console.log().find(after_rules), std::string::npos);
    EXPECT_EQ(console.frames(), 1);
    EXPECT_EQ(console.color(), Color::green);
    EXPECT_EQ(game.maze.arr[0][0], START);
    EXPECT_EQ(game.maze.arr[24][49], FINISH);
    EXPECT_EQ(game.x, 0);
    EXPECT_EQ(game.y, 0);
}

// The note as the game writes it, line by line, after a clear.
std::string size_note(std::initializer_list<std::string_view> lines) {
    // At least one line is needed: with none, the pop_back below would cut the ">" from "<clear>".
    std::string note = "<clear>";
    for (const std::string_view line : lines) {
        note += std::string(line) + "\n";
    }
    note.pop_back();  // the cursor waits after the last line
    return note;
}

// This console has the whole board only: 100 x 25 holds it, the status
// beside it takes 117 x 25 and under it 100 x 26. The note's lines break
// between its phrases.
TEST(StartUp, SmallWindowNoteWaitsForRoomOrOneKey) {
    struct Case {
        const char* name;
        std::optional<WindowSize> size;
        std::vector<WindowSize> resizes;  // while the note waits
        std::string keys;
        std::string before_rules;  // the log up to the rules
        bool save_asked;           // the key after the note reached the game
    };
    // In 85 columns or more its first three phrases take one line.
    const auto note_wide = [](std::string_view size) {
        return size_note(
            {"The window is " + std::string(size) + ": too small for the maze. Please enlarge it to at least 100 x 25",
             "(100 x 26 for the whole maze and its status) or press a key to go on."});
    };
    // The first three phrases on one line take 85 characters, too many for 80 columns, so each
    // phrase gets its own line here.
    const auto note_80 =
        size_note({"The window is 80 x 24: too small for the maze.", "Please enlarge it to at least 100 x 25",
                   "(100 x 26 for the whole maze and its status) or press a key to go on."});
    // In "pv" the p only dismisses the note; had it reached the game it would have quit, and the v
    // would not have started the save. In the enlarged case there is no key to spare: the second
    // resize ends the note, so the v must still reach the game.
    const std::vector<Case> cases{
        {"not a terminal", std::nullopt, {}, "v", "", true},
        {"just large enough: the board alone", WindowSize{100, 25}, {}, "v", "", true},
        {"just large enough: the status under the board", WindowSize{100, 26}, {}, "v", "", true},
        {"just large enough: the status beside the board", WindowSize{117, 25}, {}, "v", "", true},
        {"one column short", WindowSize{99, 27}, {}, "pv", note_wide("99 x 27"), true},
        {"one row short", WindowSize{100, 24}, {}, "pv", note_wide("100 x 24"), true},
        {"enlarged in two steps",
         WindowSize{80, 24},
         {{90, 24}, {120, 40}},
         "v",
         note_80 + "<resize 90x24>" + note_wide("90 x 24") + "<resize 120x40>",
         true},
        {"end of input goes on", WindowSize{80, 24}, {}, "", note_80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryConsole console;
        console.set_window_size(c.size);
        // Resizes are queued ahead of the keys, so the note meets them before a key can end it.
        for (const WindowSize& size : c.resizes) {
            console.add_resize(size);
        }
        console.add_keys(c.keys);
        SeededRandom random([] { return 7; });
        Game game(console, random);
        EXPECT_EQ(game.run(), 0);
        // An empty before_rules is a real check too: the log must then open with the rules, with
        // no note ahead of them.
        EXPECT_EQ(console.log().rfind(c.before_rules + "<clear>   Game Rules\n", 0), 0U) << console.log();
        EXPECT_EQ(console.log().find("Please enter your username: ") != std::string::npos, c.save_asked);
        EXPECT_EQ(console.frames(), 1);
    }
}

}  // namespace
}  // namespace maze
