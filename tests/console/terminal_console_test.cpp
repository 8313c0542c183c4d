#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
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
