#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/terminal_console.hpp"
#include "support/fake_tty.hpp"

namespace maze {
namespace {

// A write the terminal does not take is not the end of the game: the first
// error is kept, to be told at the end, and the next write paints the whole
// window, so that what was lost reaches the screen once writes go through.
TEST(TerminalConsoleWrites, TheFirstErrorIsKeptAndTheNextWritePaintsAll) {
    const std::error_code broken(EIO, std::generic_category());
    const std::error_code reader_gone(EPIPE, std::generic_category());
    const std::error_code ok;
    struct Case {
        const char* name;
        std::deque<testing::FakeTty::WriteOutcome> failing;  // each flush's write; the last holds after
        std::error_code kept;
        std::string shown;  // the window's first row at the end
    };
    const std::vector<Case> cases{
        {"every write goes through", {ok}, {}, "onetwothree"},
        {"the first write fails, the later ones go through", {broken, ok}, broken, "onetwothree"},
        {"a write in the middle fails", {ok, broken, ok}, broken, "onetwothree"},
        {"the last write fails", {ok, ok, broken}, broken, "onetwo"},
        {"every write fails", {broken}, broken, ""},
        {"a later error does not replace the first", {broken, ok, reader_gone}, broken, "onetwo"},
        // Part of a write reached the terminal: the window is painted whole
        // after it, not patched as if nothing had arrived.
        {"a write cut short", {ok, {broken, 1}, ok}, broken, "onetwothree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({40, 10});
        tty.fail_writes(c.failing);
        TerminalConsole console(tty);
        for (const char* text : {"one", "two", "three"}) {
            console.write(text);
            console.flush();
        }
        EXPECT_EQ(console.write_error(), c.kept);
        const testing::TermSnapshot screen = tty.screen().snapshot();
        std::string row;
        for (int column = 0; column < screen.size.columns; ++column) {
            testing::append_cell_text(row, screen.at(0, column).ch);
        }
        EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.shown);
    }
}

}  // namespace
}  // namespace maze

namespace maze {
namespace {

// However large the window says it is, the console models only its top
// left, as much as any board and its text take: the window shows there what
// a window of that size shows, even once the text has scrolled the model up,
// and blanks on the window's black everywhere else.
TEST(TerminalConsoleWindow, ALargeWindowShowsTheBoundedModelAtItsTopLeft) {
    const WindowSize most = TerminalConsole::most_modelled;
    const std::vector<WindowSize> windows{
        {most.columns + 44, most.rows + 22},  // too wide and too high
        {most.columns + 44, 40},              // too wide
        {120, most.rows + 22},                // too high: a line feed on the model's last row scrolls nothing
    };
    const auto play = [](testing::FakeTty& tty) {
        TerminalConsole console(tty);
        console.set_up_window();
        const std::array<std::string_view, 3> rows{"S+*", "*0+", "+*F"};
        console.draw_board(rows);
        for (int line = 0; line < 300; ++line) {
            console.set_color(line % 2 == 0 ? Color::green : Color::red);
            console.write("line " + std::to_string(line) + " of the text under the board");
            console.end_line();
            if (line % 7 == 0) {
                console.flush();
            }
        }
        console.flush();
        return tty.screen().snapshot();
    };
    for (const WindowSize window : windows) {
        SCOPED_TRACE(::testing::Message() << window.columns << " x " << window.rows);
        testing::FakeTty large(window);
        const WindowSize part{std::min(window.columns, most.columns), std::min(window.rows, most.rows)};
        testing::FakeTty bounded(part);
        const testing::TermSnapshot shown = play(large);
        const testing::TermSnapshot wanted = play(bounded);
        for (int row = 0; row < window.rows; ++row) {
            for (int column = 0; column < window.columns; ++column) {
                const testing::TermCell& cell = shown.at(row, column);
                if (row < part.rows && column < part.columns) {
                    ASSERT_EQ(cell, wanted.at(row, column)) << "row " << row << " column " << column;
                } else {
                    ASSERT_EQ(cell.ch, U' ') << "row " << row << " column " << column;
                    ASSERT_EQ(cell.bg, testing::term_color(Shade::black)) << "row " << row << " column " << column;
                }
            }
        }
        EXPECT_EQ(shown.cursor_row, wanted.cursor_row);
        EXPECT_EQ(shown.cursor_column, wanted.cursor_column);
    }
}

}  // namespace
}  // namespace maze
