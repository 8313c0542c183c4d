#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/described_console.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "play/resume.hpp"
#include "record/record_reader.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

const char* const password = "hush7";

// A saved game on the corridor with the player at (0, 10), its digest quick
// to check.
Record saved_game() {
    static const std::string digest = [] {
        EXPECT_TRUE(init_password_hashing());
        return password_digest(password, least_cost()).value_or("");
    }();
    Record record;
    record.name = "bob";
    record.digest = digest;
    record.board = testing::corridor();
    record.board[0][10] = PLAYER;
    record.row = 0;
    record.column = 10;
    record.on_start = false;
    return record;
}

const std::string welcome = "Welcome back, bob.\n";
const std::string ask = "Please enter your password: <hidden word>";
const std::string checking = "\nChecking the password...\n";
const std::string wrong = "Wrong password.\n";

// A console typing script: what follows each '|' is typed later, once what
// came before was read or dropped.
void type(MemoryConsole& console, std::string_view script) {
    const std::size_t later = script.find('|');
    console.add_keys(script.substr(0, later));
    for (std::size_t from = later; from != std::string_view::npos;) {
        const std::size_t next = script.find('|', from + 1);
        console.add_keys_later(script.substr(from + 1, next == std::string_view::npos ? next : next - from - 1));
        from = next;
    }
}

// The password is asked up to three times; only the right one opens the
// game, and nothing typed at the hidden prompt is ever shown. Keys typed
// before the first prompt shows (during the rules) are dropped, never the
// start of the password; those typed while a wrong try was checked are the
// start of the next; those typed while the right one was checked are
// dropped, never the game's keys.
TEST(WelcomeBack, ThePasswordOpensTheSavedGame) {
    struct Case {
        const char* name;
        std::string keys;  // '|': typed later, after the prompt showed
        bool echo_off;
        bool opened;
        std::string log;
        std::size_t keys_left;  // a mark of keys typed later counts as one
    };
    const std::string long_word(password_limit + 1, 'x');
    const std::vector<Case> cases{
        {"right at once, what is typed later left for the game", "|hush7\n|d", true, true, welcome + ask + checking, 2},
        {"blanks around it are no part of it", "|  hush7 \n", true, true, welcome + ask + checking, 0},
        {"wrong, then right", "|hush\n|hush7\n", true, true, welcome + ask + checking + wrong + ask + checking, 0},
        {"right on the third try", "|a\n|b\n|hush7\n", true, true,
         welcome + ask + checking + wrong + ask + checking + wrong + ask + checking, 0},
        {"three wrong end it, and what follows is not read", "|a\n|b\n|c\nhush7\n", true, false,
         welcome + ask + checking + wrong + ask + checking + wrong + ask + checking + wrong, 6},
        {"a line of two words is wrong unchecked", "|hush 7\n|hush7\n", true, true,
         welcome + ask + "\n" + wrong + ask + checking, 0},
        {"a password longer than any saved is wrong unchecked", "|" + long_word + "\n|hush7\n", true, true,
         welcome + ask + "\n" + wrong + ask + checking, 0},
        {"Ctrl-D gives up", "|hus\x04hush7\n", true, false, welcome + ask + "\nResume cancelled.\n", 6},
        {"the end of input gives up", "", true, false, welcome + ask, 0},
        {"a terminal that would show it is refused unread", "|hush7\n", false, false,
         welcome + "Please enter your password: \nResume failed! The terminal would show the password as it is "
                   "typed.\n",
         7},
        {"keys typed during the rules are dropped", "dd|hush7\n", true, true, welcome + ask + checking, 0},
        {"the start of the password typed during the rules is dropped", "hus|h7\n|hush7\n", true, true,
         welcome + ask + checking + wrong + ask + checking, 0},
        {"a whole password typed during the rules is dropped", "hush7\n|hush7\n", true, true, welcome + ask + checking,
         0},
        {"keys typed during a wrong one's check start the next try", "|hush\nhu|sh7\n", true, true,
         welcome + ask + checking + wrong + ask + checking, 0},
        {"a whole try typed during a wrong one's check", "|hush\nhush7\n", true, true,
         welcome + ask + checking + wrong + ask + checking, 0},
        {"keys typed during a refused line start the next try", "|hush 7\nhu|sh7\n", true, true,
         welcome + ask + "\n" + wrong + ask + checking, 0},
        {"the password typed again during the right one's check is dropped", "|hush7\nhush7\n|d", true, true,
         welcome + ask + checking, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryConsole console;
        type(console, c.keys);
        console.set_echo_off(c.echo_off);
        EXPECT_EQ(welcome_back(console, saved_game()), c.opened);
        EXPECT_EQ(console.log(), c.log);
        EXPECT_EQ(console.keys_left(), c.keys_left);
        EXPECT_EQ(console.log().find("hush"), std::string::npos);
    }
}

// The same at the terminal's own input, in both consoles: bytes typed
// before the first prompt shows are dropped, those typed during a wrong
// try's check begin the next try, and those typed during the right one's
// check never reach the game; nothing typed is shown.
TEST(WelcomeBack, KeysTypedAheadAtTheTerminalInBothConsoles) {
    // Keys typed once what came before was read or dropped, or typed on at
    // 50 ms a key after the keys before them.
    struct Typed {
        Typed(const char* typed, bool on = false) : keys(typed), typed_on(on) {}
        std::string keys;
        bool typed_on;
    };
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        bool opened;
        int next_key;  // the game's first key after the dialogue
    };
    const std::vector<Case> cases{
        {"keys typed during the rules", {"dd", "hush7\n", "x"}, true, 'x'},
        {"the start of the password typed during the rules", {"hus", "h7\n", "hush7\n", "x"}, true, 'x'},
        {"the next try typed on during a wrong one's check", {"", "hush\nhu", "sh7\n", "x"}, true, 'x'},
        {"the password typed again during the right one's check", {"", "hush7\nvault-p", "x"}, true, 'x'},
        {"a right one typed on during the check, then typed again", {"", "hush\nhush7\nvault-p", "x"}, true, 'x'},
        {"the password typed again, still typed on after the check",
         {"", "hush7\nva", {"ult-p", true}, "x"},
         true,
         'x'},
    };
    for (const bool described : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(described ? "described: " : "drawn: ") + c.name);
            testing::FakeTty tty({80, 24});
            tty.add_input(c.typed.front().keys);
            for (std::size_t at = 1; at < c.typed.size(); ++at) {
                if (c.typed[at].typed_on) {
                    tty.add_typed_after(std::chrono::milliseconds(50));
                } else {
                    tty.add_typed_later();
                }
                tty.add_input(c.typed[at].keys);
            }
            std::unique_ptr<Console> console;
            if (described) {
                console = std::make_unique<DescribedConsole>(tty);
            } else {
                console = std::make_unique<TerminalConsole>(tty);
            }
            EXPECT_EQ(welcome_back(*console, saved_game()), c.opened);
            EXPECT_EQ(console->read_key(), c.next_key);
            console.reset();
            EXPECT_EQ(tty.log().find("hush"), std::string::npos) << tty.log();
            EXPECT_EQ(tty.log().find("vault"), std::string::npos) << tty.log();
        }
    }
}

// A password that could not be checked (the check ran out of memory, say) is
// neither right nor wrong: that is said, with why, and no try is used up.
TEST(WelcomeBack, APasswordThatCouldNotBeCheckedUsesUpNoTry) {
    const std::error_code out_of_memory = std::make_error_code(std::errc::not_enough_memory);
    const auto failing_check = [&](const std::string& digest, std::string_view typed) {
        if (typed == "costly") {
            return DigestCheck{DigestCheck::Verdict::unchecked, out_of_memory};
        }
        if (typed == "odd") {
            return DigestCheck{DigestCheck::Verdict::unchecked, {}};  // no reason given
        }
        return check_digest(digest, typed);
    };
    MemoryConsole console;
    type(console, "|costly\n|a\n|odd\n|b\n|costly\n|hush7\n");
    EXPECT_TRUE(welcome_back(console, saved_game(), failing_check));
    const std::string unchecked = "The password could not be checked: " + out_of_memory.message() + ".\n";
    EXPECT_EQ(console.log(), welcome + ask + checking + unchecked + ask + checking + wrong + ask + checking +
                                 "The password could not be checked.\n" + ask + checking + wrong + ask + checking +
                                 unchecked + ask + checking);
}

// Where the terminal is not UTF-8, a name is greeted with one '?' for each
// character outside ASCII, as wide as the terminal shows it.
TEST(WelcomeBack, TheNameInASCII) {
    struct Case {
        const char* name;
        std::string record_name;
        std::string greeting;
    };
    const std::vector<Case> cases{
        {"two bytes", "Zo\xc3\xab", "Welcome back, Zo?."},
        {"three bytes, wide", "\xe8\xaa\x9e-x", "Welcome back, ?-x."},
        {"four bytes",
         "a\xf0\x9f\x90\x89"
         "b",
         "Welcome back, a?b."},
        // The first character past ASCII, two bytes like the others.
        {"U+0080",
         "a\xc2\x80"
         "b",
         "Welcome back, a?b."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({100, 30});
        TerminalConsole console(tty, Look{Palette::classic, false, false});
        Record record = saved_game();
        record.name = c.record_name;
        // The check never runs: the input ends at the prompt.
        EXPECT_FALSE(welcome_back(console, record));
        console.flush();
        EXPECT_EQ(testing::window_text(tty.screen().snapshot())[0], c.greeting);
    }
}

// The checking line reaches the screen, in a frame of its own, before the
// check starts.
TEST(WelcomeBack, CheckingIsShownBeforeTheCheck) {
    MemoryConsole console;
    type(console, "|hush7\n");
    std::string log_at_check;
    int frames_at_check = -1;
    const auto watching_check = [&](const std::string& digest, std::string_view typed) {
        log_at_check = console.log();
        frames_at_check = console.frames();
        return check_digest(digest, typed);
    };
    ASSERT_TRUE(welcome_back(console, saved_game(), watching_check));
    EXPECT_EQ(frames_at_check, 1);
    EXPECT_TRUE(log_at_check.ends_with("Checking the password...")) << log_at_check;
}

struct Resumed {
    // keys: a typing script, as type() takes.
    explicit Resumed(const std::string& keys) : game(console, random) {
        type(console, keys);
        game.recorder.file = scratch / "Record.txt";
        game.saved = saved_game();
        game.record_result = [this](const Result& win) {
            wins.push_back(win);
            return AddedResult{};
        };
    }
    testing::ScratchDir scratch;
    SeededRandom random{[] { return 7; }};
    MemoryConsole console;
    Game game;
    std::vector<Result> wins;
};

// The saved board comes back with the player where it stood; moves and time
// count from there, and the win is kept as a resumed one.
TEST(ResumedGame, PlaysOnFromWhereItWasSaved) {
    const std::string rest = std::string(39, 'd') + std::string(24, 's');
    Resumed r("|hush7\n|" + rest);
    EXPECT_EQ(r.game.run(), 0);
    ASSERT_EQ(r.wins.size(), 1U);
    EXPECT_TRUE(r.wins[0].resumed);
    EXPECT_EQ(r.wins[0].moves, 63);
    EXPECT_EQ(r.wins[0].shortest, 63);
    EXPECT_TRUE(r.game.score.resumed);
    EXPECT_FALSE(r.game.score.seed.has_value());
    EXPECT_NE(r.console.log().find("Welcome back, bob."), std::string::npos);
    EXPECT_EQ(r.console.log().find("Generating the maze"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(r.scratch / "Record.txt")) << "resuming writes no record";
}

TEST(ResumedGame, TheBoardAsSavedAndTheGameEndsWithStatusOneWhenNotOpened) {
    Resumed opened("|hush7\n");
    opened.game.saved->board[5][49] = PLAYER;  // not the player's: shows the board is taken whole
    opened.game.saved->board[0][10] = OPEN;
    opened.game.saved->column = 10;  // stands on an open cell of the board as given
    EXPECT_EQ(opened.game.run(), 0);
    EXPECT_EQ(opened.game.maze.arr, opened.game.saved->board);
    EXPECT_EQ(opened.game.x, 0);
    EXPECT_EQ(opened.game.y, 10);

    Resumed refused("|a\n|b\n|c\n");
    EXPECT_EQ(refused.game.run(), 1);
    EXPECT_EQ(refused.console.screen().find("\xe2\x96\x88"), std::string::npos) << "no board drawn";
}

// A corridor along the top row and down the last column of a board of this
// size, S at its top left and F at its bottom right.
Board sized_corridor(BoardSize size) {
    Board board(size, WALL);
    std::ranges::fill(board[0], OPEN);
    for (auto row : board) {
        row[size.columns - 1] = OPEN;
    }
    board[0][0] = START;
    board[size.rows - 1][size.columns - 1] = FINISH;
    return board;
}

// A maze of another size is saved with its size, and resumes at that size
// from where it was saved, whatever size the resuming game was made for (the
// game is made at the standard size when --resume is given, which takes no
// --size); its cells beyond the standard board's are walked and shown as
// trail, and its win is kept as a win of its size.
TEST(ResumedGame, AMazeOfAnotherSizeIsSavedAndResumedAtItsSize) {
    ASSERT_TRUE(init_password_hashing());
    const testing::ScratchDir scratch;
    const BoardSize large{37, 74};
    {
        MemoryConsole console;
        type(console, "dddddvbob\n|hush7\n|hush7\n");
        SeededRandom random{[] { return 7; }};
        Game game(console, random, large);
        game.maze.arr = sized_corridor(large);
        for (int column = 1; column <= 20; ++column) {
            game.maze.arr[1][column] = OPEN;  // a way beside the corridor's start, never walked
        }
        game.recorder.file = scratch / "Record.txt";
        game.recorder.cost = least_cost();
        EXPECT_EQ(game.play(), 0);
        ASSERT_NE(console.log().find("Save successful!"), std::string::npos) << console.log();
    }
    RecordOrError read = read_record(scratch / "Record.txt");
    ASSERT_TRUE(std::holds_alternative<Record>(read)) << std::get<RecordError>(read).what;
    Record record = std::get<Record>(read);
    EXPECT_EQ(record.board.size(), large);
    EXPECT_EQ(record.row, 0);
    EXPECT_EQ(record.column, 5);

    // Right along the top row to its end, the trail shown, then down to F.
    testing::FakeTty tty({160, 45});  // the whole board, 148 x 37
    tty.add_typed_later();
    tty.add_input("hush7\n");
    tty.add_typed_later();
    tty.add_input(std::string(68, 'd') + "t");
    testing::TermSnapshot trail_shown;
    tty.add_to_input([&] { trail_shown = tty.screen().snapshot(); });
    tty.add_input(std::string(36, 's'));
    TerminalConsole console(tty, Look{Palette::classic, true, true});
    SeededRandom random{[] { return 7; }};
    Game game(console, random);
    game.saved = std::move(record);
    std::vector<Result> wins;
    game.record_result = [&wins](const Result& win) {
        wins.push_back(win);
        return AddedResult{};
    };
    EXPECT_EQ(game.run(), 0);
    EXPECT_EQ(game.maze.arr.size(), large);
    // The cells walked, beyond the standard board's columns too, in the
    // trail's colour; the player at the top row's end.
    for (const int column : {5, 49, 50, 60, 72}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(trail_shown.at(0, 2 * column).bg, testing::term_color(Shade::bright_yellow));
    }
    EXPECT_EQ(trail_shown.at(0, 2 * 73).ch, U'0');
    for (const int column : {1, 5, 10, 20}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(trail_shown.at(1, 2 * column).bg, testing::term_color(Shade::green)) << "never walked";
    }
    ASSERT_EQ(wins.size(), 1U);
    EXPECT_TRUE(wins[0].resumed);
    EXPECT_EQ(wins[0].moves, 104);
    EXPECT_EQ(wins[0].shortest, 104) << "from where it was saved";
    EXPECT_EQ(wins[0].rows, 37);
    EXPECT_EQ(wins[0].columns, 74);
}

// Before a saved game is opened, the window is checked for the saved
// board's size, not for the size the game was made for: a huge maze in a
// window of 80 x 24 asks for the room its compact board takes.
TEST(ResumedGame, TheWindowIsCheckedForTheSavedBoardsSize) {
    for (const BoardSize size : {standard_size, BoardSize{49, 98}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        testing::FakeTty tty({80, 24});
        TerminalConsole console(tty, Look{Palette::classic, true, true});
        SeededRandom random{[] { return 7; }};
        Game game(console, random);
        game.saved = saved_game();
        game.saved->board = sized_corridor(size);
        game.check_window();
        EXPECT_EQ(tty.log().find("Please enlarge it to at least 98 x 25") != std::string::npos, size != standard_size);
    }
}

}  // namespace
}  // namespace maze
