#include <gtest/gtest.h>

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
    ASSERT_TRUE(log.ends_with("\n"));
    expect_lines_in_order(log, {
                                   "Game Rules",
                                   "6. Press O to restart the game.",
                                   "8. Press L to hear the open ways and where F is.",
                                   "At S.",
                                   "Open: right. F: 49 right, 24 down.",
                                   "Left: edge of the maze.",
                                   "Down: wall.",
                                   "Open: right. F: 49 right, 24 down.",
                                   "Moves 0, Time 0:00, Shortest 73, resumed.",
                                   "Right. Open: right.",
                                   "Game Rules",
                                   "Right. Open: right.",
                                   "Do you want to continue? (N/Y)",
                                   "Back to the maze.",
                                   "Please enter your username: ann",
                                   "Please enter your password: ",
                                   "Please enter your password again: ",
                                   "Save successful!",
                                   "Left. Been here. Open: S left.",
                                   "Right. Been here. Open: right.",
                                   "Right. Open: right.",
                                   "Right. Open: down.",
                                   "Down. Open: down.",
                                   "Down. Open: F down.",
                                   "You reached F. You win!",
                                   "Moves 75, shortest way 73, time 0:00",
                               });
    // No box, and nothing said twice for one step: one line a key.
    EXPECT_EQ(log.find('#'), std::string::npos);
    EXPECT_EQ(log.find("\n\n"), std::string::npos);
    EXPECT_FALSE(log.starts_with("\n"));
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
    expect_lines_in_order(d.tty.log(), {"Game Rules", "At S.", "Game Rules", "Back to the maze.", "Down: wall."});
}

TEST(DescribedConsole, TheCountDownAndAPromptComeAsLinesWithoutLeadingBlanks) {
    Described d("on");
    EXPECT_EQ(d.run(), 0);
    expect_plain(d.tty.log());
    expect_lines_in_order(d.tty.log(), {"Game Rules", "Do you want to continue? (N/Y)", "3", "2", "1"});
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
