#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal_console.hpp"
#include "maze/shortest_way.hpp"
#include "play/game.hpp"
#include "play/score.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"
#include "support/vterm_screen.hpp"

namespace maze {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string repeat(char key, int times) {
    return std::string(static_cast<std::size_t>(times), key);
}

// The way through the corridor: along the top row, down the last column.
const std::string corridor_way = repeat('d', 49) + repeat('s', 24);

// A game on a board of the test's choosing, with a results file that keeps
// every win it is given and answers as the test says.
struct Played {
    explicit Played(const Board& board) : game(console, random) {
        game.maze.arr = board;
        game.recorder.file = scratch / "Record.txt";
        game.record_result = [this](const Result& win) {
            wins.push_back(win);
            return answer;
        };
    }
    // The line under the win box, and any line after it.
    std::string after_the_box() const {
        const std::string screen = console.screen();
        const std::size_t box_end = screen.rfind("#####################\n");
        return box_end == std::string::npos ? "" : screen.substr(box_end + 22);
    }
    testing::ScratchDir scratch;
    SeededRandom random{[] { return 20261216; }};
    MemoryConsole console;
    Game game;
    std::vector<Result> wins;
    AddedResult answer;
};

// The clock's text at the edges of its format: the seconds' padding on either
// side of ten, each minute's turn (parts of a second dropped, not rounded),
// the minutes' second digit and an hour and more, still in minutes.
TEST(Score, TheClockText) {
    const std::vector<std::pair<std::chrono::steady_clock::duration, std::string>> cases{
        {{}, "0:00"},
        {milliseconds(999), "0:00"},
        {seconds(1), "0:01"},
        {milliseconds(9'999), "0:09"},
        {seconds(10), "0:10"},
        {seconds(11), "0:11"},
        {milliseconds(59'999), "0:59"},
        {seconds(60), "1:00"},
        {seconds(69), "1:09"},
        {seconds(70), "1:10"},
        {seconds(9 * 60 + 9), "9:09"},
        {seconds(9 * 60 + 10), "9:10"},
        {milliseconds(599'999), "9:59"},
        {seconds(600), "10:00"},
        {seconds(10 * 60 + 9), "10:09"},
        {seconds(10 * 60 + 10), "10:10"},
        {milliseconds(3'599'999), "59:59"},
        {seconds(3600), "60:00"},
        {seconds(3661), "61:01"},
        {seconds(75 * 60 + 3), "75:03"},
        {seconds(99 * 60 + 59), "99:59"},
        {seconds(100 * 60), "100:00"},
        {std::chrono::hours(25) + seconds(7), "1500:07"},
    };
    for (const auto& [played, text] : cases) {
        EXPECT_EQ(clock_text(played), text) << std::chrono::duration_cast<milliseconds>(played).count() << " ms";
    }
}

// The stopwatch counts the time between two looks at the clock in full up
// to longest_gap; of a longer gap, which the game could not have spent
// waiting, only the rest of the tick of the look before it.
TEST(Score, TheStopwatchCountsOfALongGapOnlyTheRestOfItsTick) {
    using Duration = Stopwatch::Duration;
    static_assert(Stopwatch::tick == milliseconds(250) && Stopwatch::longest_gap == seconds(1),
                  "the cases below are written for these");
    enum class Does { start, stop, look };
    struct Event {
        Does does;
        milliseconds at;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;  // after a start at 0
        milliseconds played;        // read at the last event
    };
    const std::vector<Case> cases{
        {"looks a tick apart", {{Does::look, milliseconds(250)}, {Does::look, milliseconds(500)}}, milliseconds(500)},
        {"a late look, the machine busy", {{Does::look, milliseconds(1000)}}, milliseconds(1000)},
        {"a stop after a look at a tick's start: the whole tick",
         {{Does::look, milliseconds(250)}, {Does::look, milliseconds(1251)}},
         milliseconds(500)},
        {"a stop after a look within a tick: the rest of it",
         {{Does::look, milliseconds(900)}, {Does::look, milliseconds(1100)}, {Does::look, milliseconds(60'000)}},
         milliseconds(1250)},
        {"a stop seen only when the stopwatch stops",
         {{Does::look, milliseconds(600)}, {Does::stop, seconds(30)}, {Does::look, seconds(40)}},
         milliseconds(750)},
        {"time not running is no gap",
         {{Does::stop, milliseconds(300)}, {Does::start, seconds(90)}, {Does::look, milliseconds(90'400)}},
         milliseconds(700)},
        {"every stop counts",
         {{Does::look, milliseconds(100)},
          {Does::look, seconds(10)},
          {Does::look, milliseconds(10'100)},
          {Does::look, seconds(20)}},
         milliseconds(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stopwatch watch;
        watch.start(Duration{});
        Duration played{};
        for (const Event& event : c.events) {
            switch (event.does) {
                case Does::start:
                    watch.start(event.at);
                    break;
                case Does::stop:
                    watch.stop(event.at);
                    break;
                case Does::look:
                    break;
            }
            played = watch.elapsed(event.at);
        }
        EXPECT_EQ(played, c.played);
    }
}

// Moves are the steps that went through; time is what passed with the board
// in play, not at the continue prompt, in the save dialogue, after the win
// or stopped. Each case waits between its keys (then is stopped, without a
// wait seeing it) and ends by walking the corridor.
TEST(Score, MovesAndTimePlayed) {
    struct Wait {
        std::string keys_before;
        seconds wait;
        seconds stopped{};
    };
    struct Case {
        const char* name;
        std::vector<Wait> script;  // keys, then a wait; the corridor's way after the last
        int moves;
        int seconds_played;
    };
    const std::vector<Case> cases{
        {"straight through at once", {}, 73, 0},
        {"a wait before the first step", {{"", seconds(65)}}, 73, 65},
        {"waits between steps add up", {{"dd", seconds(30)}, {"d", seconds(31)}}, 73, 61},
        {"blocked steps and the rules are no moves", {{"wasr", seconds(2)}}, 73, 2},
        {"a step back and forth counts twice", {{"da", seconds(0)}}, 75, 0},
        {"the continue prompt's time is not played",
         {{"d", seconds(5)}, {"o", seconds(600)}, {"y", seconds(1)}},
         73,
         6},
        {"a prompt answered with a step is not played either", {{"o", seconds(100)}}, 73, 0},
        {"the save dialogue's time is not played", {{"v", seconds(300)}, {"\x04", seconds(3)}}, 73, 3},
        {"the rules' time is played", {{"r", seconds(4)}}, 73, 4},
        {"time stopped is not played, in play or at the rules",
         {{"dd", seconds(5), seconds(3600)}, {"r", seconds(2), seconds(600)}},
         73,
         7},
        // Each stop after a step, at the start of a tick, counts that tick.
        {"a stop counts a tick at most",
         {{"d", seconds(0), seconds(60)},
          {"d", seconds(0), seconds(60)},
          {"d", seconds(0), seconds(60)},
          {"d", seconds(0), seconds(60)}},
         73,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played p(testing::corridor());
        for (const Wait& wait : c.script) {
            p.console.add_keys(wait.keys_before);
            p.console.add_wait(wait.wait);
            p.console.add_stop(wait.stopped);
        }
        p.console.add_keys_later(corridor_way);  // after a cancelled save drops what was typed
        EXPECT_EQ(p.game.play(), 0);
        ASSERT_EQ(p.wins.size(), 1U);
        EXPECT_EQ(p.wins[0].moves, c.moves);
        EXPECT_EQ(p.wins[0].shortest, 73);
        EXPECT_EQ(p.wins[0].seconds, c.seconds_played);
        EXPECT_EQ(p.game.score.moves, c.moves);
    }
}

// The win goes to the results as it was played, and the line under the box
// says how it went, and what went wrong with the results file; both are kept
// to be said again once the terminal is given back.
TEST(Score, TheWinIsKeptAndToldUnderTheBox) {
    struct Case {
        const char* name;
        bool recorded;
        bool new_best;
        const char* problem;  // or null
        std::string shown;    // after the box
    };
    const std::vector<Case> cases{
        {"an ordinary win", true, false, nullptr, "Moves 73, shortest way 73, time 1:40\n<pause 5000>"},
        {"a new best", true, true, nullptr,
         "Moves 73, shortest way 73, time 1:40: new best for this maze\n<pause 5000>"},
        {"the results file could not be written", false, false, "Results not saved: disk full.",
         "Moves 73, shortest way 73, time 1:40\nResults not saved: disk full.\n<pause 5000>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played p(testing::corridor());
        p.answer.recorded = c.recorded;
        p.answer.new_best = c.new_best;
        if (c.problem != nullptr) {
            p.answer.problem = c.problem;
        }
        p.console.add_keys("d");
        p.console.add_wait(seconds(100));
        p.console.add_keys(corridor_way.substr(1));
        const auto before = std::chrono::floor<seconds>(std::chrono::system_clock::now());
        EXPECT_EQ(p.game.play(), 0);
        EXPECT_EQ(p.after_the_box(), c.shown);
        ASSERT_TRUE(p.game.win_report.has_value());
        const std::string shown_line = c.shown.substr(0, c.shown.find('\n'));
        EXPECT_EQ(p.game.win_report->line, shown_line);
        EXPECT_EQ(p.game.win_report->problem,
                  c.problem != nullptr ? std::optional<std::string>(c.problem) : std::nullopt);
        ASSERT_EQ(p.wins.size(), 1U);
        const Result& win = p.wins[0];
        EXPECT_EQ(win.seed, 0U) << "play began without a carving: no seed known";
        EXPECT_EQ(win.seconds, 100);
        EXPECT_FALSE(win.resumed);
        EXPECT_GE(win.when, before);
        EXPECT_LE(win.when, std::chrono::system_clock::now());
    }
}

// The win box reaches the terminal before the results file is touched (its
// lock may be held by another game for a while); the line under it follows,
// and the box shows for five seconds in all.
TEST(Score, TheWinIsShownBeforeItIsKept) {
    testing::FakeTty tty({120, 40});
    TerminalConsole console(tty);
    SeededRandom random([] { return 1; });
    Game game(console, random);
    game.maze.arr = testing::corridor();
    const auto shown = [&tty] { return testing::window_lines(tty.screen().snapshot()); };
    std::string shown_at_keeping;
    game.record_result = [&](const Result&) {
        shown_at_keeping = shown();
        tty.let_time_pass(milliseconds(2000));  // waiting for another game's lock
        return AddedResult{true, true, {}};
    };
    tty.add_input(corridor_way);
    const auto start = tty.running_time();
    EXPECT_EQ(game.play(), 0);
    const auto whole = std::chrono::duration_cast<milliseconds>(tty.running_time() - start);

    EXPECT_NE(shown_at_keeping.find("#      Good!        #"), std::string::npos) << shown_at_keeping;
    EXPECT_EQ(shown_at_keeping.find("Moves 73"), std::string::npos) << "the line waits for the outcome";
    EXPECT_NE(shown().find("Moves 73, shortest way 73, time 0:00: new best for this maze"), std::string::npos);
    EXPECT_EQ(whole, milliseconds(5000)) << "the box shows for five seconds, keeping the win included";
}

// The seed kept is the carving's, and the shortest way is measured from
// where play begins.
TEST(Score, TheSeedAndTheShortestWayOfTheMazePlayed) {
    Played p(testing::corridor());
    p.console.add_keys("p");
    ASSERT_TRUE(p.game.start_up());
    p.game.play();
    EXPECT_FALSE(p.game.win_report.has_value()) << "a game quit has no win to tell of";
    EXPECT_EQ(p.game.score.seed, 20261216U);
    EXPECT_FALSE(p.game.score.resumed);
    EXPECT_EQ(p.game.score.shortest, shortest_way(p.game.maze.arr));

    Played on_the_way(testing::open_field());
    on_the_way.game.maze.arr[10][20] = PLAYER;
    on_the_way.game.x = 10;
    on_the_way.game.y = 20;
    on_the_way.console.add_keys("p");
    on_the_way.game.play();
    EXPECT_EQ(on_the_way.game.score.shortest, 14 + 29);
}

// Without a results file, or on a board the finish cannot be reached from
// (a test's), the win is told all the same.
TEST(Score, AWinWithNothingToKeepItIsStillTold) {
    Played p(testing::corridor());
    p.game.record_result = nullptr;
    p.console.add_keys(corridor_way);
    p.game.play();
    EXPECT_EQ(p.after_the_box(), "Moves 73, shortest way 73, time 0:00\n<pause 5000>");
}

// The status shows the moves and the time played as they change: the clock
// goes on each second while the board is shown, is not shown while it is
// not (the rules), and sleeps while time does not count (the continue
// prompt).
TEST(Score, TheStatusKeepsUpWithMovesAndTheClock) {
    Played p(testing::corridor());
    p.console.add_keys("d");
    p.console.add_wait(std::chrono::milliseconds(2500));
    p.console.add_keys("r");  // the rules: the board is not shown
    p.console.add_wait(seconds(5));
    p.console.add_keys("do");  // the board again, then the continue prompt
    p.console.add_wait(seconds(30));
    p.console.add_keys("y");
    p.console.add_wait(std::chrono::milliseconds(1200));
    p.console.add_keys("p");
    p.game.score.seed = 20261216;
    p.game.score.shortest = 73;
    p.game.output();  // the first drawing, as start-up leaves it
    p.game.play();
    std::vector<std::string> shown;
    for (const auto& fields : p.console.statuses()) {
        ASSERT_EQ(fields.size(), 4U);
        EXPECT_EQ(fields[2], "Shortest 73");
        EXPECT_EQ(fields[3], "Seed 20261216");
        shown.push_back(fields[0] + " " + fields[1]);
    }
    // The rules' five seconds are played (not shown while the rules are up);
    // the prompt's thirty are not.
    const std::vector<std::string> expected{
        "Moves 0 Time 0:00", "Moves 1 Time 0:00", "Moves 1 Time 0:01",
        "Moves 1 Time 0:02", "Moves 2 Time 0:07", "Moves 2 Time 0:08",
    };
    EXPECT_EQ(shown, expected);
}

// The trail shows the cells walked, in the drawing only: the board and so
// a record keep their codes. 't' shows it and hides it again.
TEST(Score, TheTrailIsDrawnButNeverStored) {
    testing::ScratchDir scratch;
    testing::FakeTty tty({120, 40});
    TerminalConsole console(tty);
    SeededRandom random([] { return 1; });
    Game game(console, random);
    game.maze.arr = testing::corridor();
    game.recorder.file = scratch / "Record.txt";
    game.recorder.cost = least_cost();
    const auto cell = [&tty](int column) {
        std::string text;
        for (const int at : {2 * column, 2 * column + 1}) {
            testing::append_cell_text(text, tty.screen().snapshot().at(0, at).ch);
        }
        return text;
    };
    // The colour a board cell is painted on.
    const auto cell_bg = [&tty](int column) { return tty.screen().snapshot().at(0, 2 * column + 1).bg; };
    tty.add_input("ddd");
    tty.add_to_input([&] { EXPECT_EQ(cell_bg(1), testing::term_color(Shade::green)) << "no trail at the start"; });
    tty.add_input("t");
    tty.add_to_input([&] {
        EXPECT_EQ(cell_bg(1), testing::term_color(Shade::bright_yellow)) << "a cell walked";
        EXPECT_EQ(cell_bg(2), testing::term_color(Shade::bright_yellow));
        EXPECT_EQ(cell(3), "0 ");
        EXPECT_EQ(cell(4), "\u2588\u2588") << "a cell not walked yet";
        EXPECT_EQ(cell_bg(4), testing::term_color(Shade::green));
    });
    tty.add_input("vbob\n");
    tty.add_typed_later();  // each password once its prompt shows
    tty.add_input("pw\n");
    tty.add_typed_later();
    tty.add_input("pw\n");
    tty.add_typed_later();  // after the save, not during its digest
    tty.add_input("t");
    tty.add_to_input([&] { EXPECT_EQ(cell_bg(1), testing::term_color(Shade::green)) << "the trail hidden again"; });
    tty.add_input("p");
    game.play();
    for (const auto& row : game.maze.arr) {
        EXPECT_EQ(std::count(row.begin(), row.end(), TRAIL), 0);
    }
    ASSERT_TRUE(init_password_hashing());
    EXPECT_EQ(game.recorder.what.find(TRAIL), std::string::npos) << "the record holds the board's own codes";
    EXPECT_NE(game.recorder.what.find("S++0+"), std::string::npos);
}

// The trail in every look, the same kind of mark in both layouts: in
// colour a cell in the trail's colour (bright yellow in classic, green in
// safe), whole or as a half cell; in mono dots, two to a whole board's cell
// and one in a compact text cell with no wall, inside the board's edge.
TEST(Score, TheTrailInEachLook) {
    const std::array<std::string_view, 3> rows{"S..+*", "0+.+*", "**.+*"};
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
        int row;                // the board's first row
        std::string first_row;  // its first text cells
        std::string fg;         // as color_code gives each: '.' the terminal's own
        std::string bg;
    };
    const std::string block = "\u2588\u2588";
    const std::vector<Case> cases{
        {"whole", {Palette::classic, true, true}, {120, 40}, 0, "S " + block + block + block, "22bbbb22", "00bbbb22"},
        {"whole in safe",
         {Palette::safe, true, true},
         {120, 40},
         0,
         "S " + block + block + block,
         "002222bb",
         "ee2222bb"},
        {"whole in ASCII", {Palette::classic, false, true}, {120, 40}, 0, "S       ", "22bbbb22", "00bbbb22"},
        {"whole in mono",
         {Palette::mono, true, true},
         {120, 40},
         1,
         " S \u00B7\u00B7\u00B7\u00B7  ",
         "r........",
         "r........"},
        {"whole in mono ASCII", {Palette::mono, false, true}, {120, 40}, 1, "|S ....  ", ".........", "........."},
        {"compact by shape in mono", {Palette::mono, true, true}, {80, 24}, 1, " 0\u00B7\u00B7 ", "r....", "r...."},
        {"compact by shape in ASCII", {Palette::mono, false, true}, {80, 24}, 1, "|0.. ", ".....", "....."},
        // Lower halves on the upper cells' colours: the player under the
        // start, then path under trail, then trail under trail.
        {"compact in classic colour", {Palette::classic, true, true}, {80, 24}, 0, "\u2584\u2584\u2584", "02b", "fbb"},
        {"compact in safe colour", {Palette::safe, true, true}, {80, 24}, 0, "\u2584\u2584\u2584", "0b2", "e22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small board shows whole in any window that holds it; the
        // compact cases lay it out compactly all the same.
        const bool compact = std::string_view(c.name).starts_with("compact");
        const testing::TermSnapshot screen = compact ? testing::board_as_shown(c.look, c.window, rows, Layout::compact)
                                                     : testing::board_as_shown(c.look, c.window, rows);
        const testing::ShownRow shown = testing::shown_row(screen, c.row, static_cast<int>(c.fg.size()));
        EXPECT_EQ(shown.text, c.first_row);
        EXPECT_EQ(shown.fg, c.fg);
        EXPECT_EQ(shown.bg, c.bg);
    }
}

// The save dialogue's lines scroll the window under the board; the status,
// beside the board or under it, stays in view through the dialogue and after
// it, where the clock goes on.
TEST(Score, TheStatusStaysInViewThroughTheSaveDialogue) {
    struct Case {
        const char* name;
        WindowSize window;
    };
    const std::vector<Case> cases{
        {"whole board, the status beside it", {117, 26}},
        {"whole board, the status under it", {100, 27}},
        {"compact board, the status beside it", {67, 14}},
        {"compact board, the status under it", {50, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchDir scratch;
        testing::FakeTty tty(c.window);
        TerminalConsole console(tty, Look{Palette::classic, true, true});
        SeededRandom random([] { return 1; });
        Game game(console, random);
        game.maze.arr = testing::corridor();
        game.recorder.file = scratch / "Record.txt";
        game.recorder.cost = least_cost();
        // Whether some row of the window shows text.
        const auto shows = [&tty, &c](std::string_view text) {
            const testing::TermSnapshot screen = tty.screen().snapshot();
            for (int row = 0; row < c.window.rows; ++row) {
                if (testing::shown_row(screen, row, c.window.columns).text.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        tty.add_input("dvbob\n");
        tty.add_typed_later();  // each password once its prompt shows
        tty.add_input("pw\n");
        tty.add_typed_later();
        tty.add_input("pw\n");
        tty.add_to_input([&] {
            EXPECT_TRUE(shows("Save successful!"));
            EXPECT_TRUE(shows("Moves 1")) << "the status scrolled away in the dialogue";
        });
        tty.add_input("p");
        game.output();
        game.play();
        EXPECT_TRUE(std::filesystem::exists(scratch / "Record.txt"));
    }
}

}  // namespace
}  // namespace maze
