#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/renderer.hpp"
#include "screen/screen.hpp"
#include "support/screen_pairs.hpp"
#include "support/vterm_screen.hpp"

namespace maze {
namespace {

constexpr std::uint32_t first_seed = 20251216;
constexpr int pair_count = 4000;

// Whether text holds a CSI sequence with this final byte.
bool has_csi(std::string_view bytes, char final) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               (bytes[end] == ';' || bytes[end] == '?' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
            ++end;
        }
        if (end < bytes.size() && bytes[end] == final) {
            return true;
        }
    }
    return false;
}

// Whether bytes hold a line feed without a carriage return before it: only
// the scroll at the bottom row sends one.
bool has_bare_line_feed(std::string_view bytes) {
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r') {
            return true;
        }
    }
    return false;
}

bool has_cell(const Screen& screen, bool (*what)(const Screen&, int, int)) {
    for (int row = 0; row < screen.size().rows; ++row) {
        for (int column = 0; column < screen.size().columns; ++column) {
            if (what(screen, row, column)) {
                return true;
            }
        }
    }
    return false;
}

// How often each kind of pair and each of the renderer's ways came up: a
// generator that stopped making one would leave it untested unnoticed.
struct Coverage {
    int waiting_to_wrap = 0;
    int wide_in_last_columns = 0;
    int replacement = 0;
    int compact_cells = 0;
    int scrolled = 0;
    int resized = 0;
    int unknown = 0;
    int unchanged = 0;
    int whole_paints = 0;
    int line_erases = 0;
    int moves_right = 0;
    int moves_left = 0;
    int moves_up = 0;
    int moves_down = 0;
    int line_feeds = 0;
    int scrolled_by_line_feeds = 0;
    int colours_only = 0;
    int cursor_shown_or_hidden = 0;

    void count(const testing::Recipe& recipe, const testing::Trial& trial) {
        const Screen& wanted = trial.wanted;
        const std::string& bytes = trial.bytes;
        waiting_to_wrap += wanted.cursor().wrap_pending ? 1 : 0;
        wide_in_last_columns += has_cell(wanted, [](const Screen& s, int row, int column) {
            return column == s.size().columns - 2 && s.at(row, column).width == 2;
        });
        replacement +=
            has_cell(wanted, [](const Screen& s, int row, int column) { return s.at(row, column).ch == U'\uFFFD'; });
        compact_cells +=
            has_cell(wanted, [](const Screen& s, int row, int column) { return s.at(row, column).ch == U'\u2580'; });
        scrolled += wanted.scrolls() > trial.shown.scrolls() && wanted.size() == trial.shown.size() ? 1 : 0;
        resized += wanted.size() != trial.shown.size() ? 1 : 0;
        unknown += recipe.unknown ? 1 : 0;
        unchanged += bytes.empty() ? 1 : 0;
        whole_paints += bytes.find("\x1b[2J") != std::string::npos ? 1 : 0;
        line_erases += has_csi(bytes, 'K') ? 1 : 0;
        moves_right += has_csi(bytes, 'C') ? 1 : 0;
        moves_left += has_csi(bytes, 'D') ? 1 : 0;
        moves_up += has_csi(bytes, 'A') ? 1 : 0;
        moves_down += has_csi(bytes, 'B') ? 1 : 0;
        const bool whole = bytes.find("\x1b[2J") != std::string::npos;
        line_feeds += bytes.find("\r\n") != std::string::npos && !whole ? 1 : 0;
        scrolled_by_line_feeds += has_bare_line_feed(bytes) && !whole ? 1 : 0;
        cursor_shown_or_hidden += bytes.find("\x1b[?25") != std::string::npos && !whole ? 1 : 0;
        colours_only +=
            !bytes.empty() && bytes.starts_with("\x1b[") && bytes.ends_with("m") && bytes.find('m') == bytes.size() - 1
                ? 1
                : 0;
    }
};

// Thousands of pairs of windows, each put to libvterm: a window showing
// shown takes render(shown, wanted) and must then show wanted, cell for
// cell, with its cursor and colours in force. A failing pair is made small
// and printed with what render sent.
TEST(RenderProperty, AnyPairOfWindowsRendersToWhatIsWanted) {
    Coverage coverage;
    int failures = 0;
    for (int index = 0; index < pair_count && failures < 3; ++index) {
        const std::uint32_t seed = first_seed + static_cast<std::uint32_t>(index);
        testing::SeededChoices choices(seed);
        const testing::Recipe recipe = testing::make_recipe(choices);
        const testing::Trial trial = testing::run(recipe);
        if (!trial.failure.empty()) {
            ++failures;
            ADD_FAILURE() << "pair " << index << " (seed " << seed << "), made smaller:\n"
                          << testing::report(testing::shrink(recipe));
            continue;
        }
        coverage.count(recipe, trial);
    }
    // Each kind in at least one pair in a hundred.
    const int least = pair_count / 100;
    const std::pair<const char*, int> kinds[]{
        {"the cursor waiting to wrap", coverage.waiting_to_wrap},
        {"a wide character in the last two columns", coverage.wide_in_last_columns},
        {"the replacement character", coverage.replacement},
        {"compact board cells", coverage.compact_cells},
        {"rows scrolled off", coverage.scrolled},
        {"a resized window", coverage.resized},
        {"an unknown window", coverage.unknown},
        {"nothing to send", coverage.unchanged},
        {"whole paints", coverage.whole_paints},
        {"erases to the end of a row", coverage.line_erases},
        {"moves right", coverage.moves_right},
        {"moves left", coverage.moves_left},
        {"moves up", coverage.moves_up},
        {"moves down", coverage.moves_down},
        {"moves to the next row's start", coverage.line_feeds},
        {"scrolls by line feeds", coverage.scrolled_by_line_feeds},
        {"colours changed alone", coverage.colours_only},
        {"the cursor shown or hidden by a change", coverage.cursor_shown_or_hidden},
    };
    for (const auto& [kind, pairs] : kinds) {
        EXPECT_GE(pairs, least) << kind;
    }
}

// A window that may show anything may have any colours in force: render
// sets them before the first cell it writes, even when they are the ones the
// model of an unknown window holds (the terminal's own). Likewise the
// cursor, shown or hidden, is set to the model's, whatever it was.
TEST(RenderProperty, AnUnknownWindowGetsItsColoursSetFirst) {
    struct Case {
        const char* name;
        WindowSize size;
        Ink ink;
        std::string_view text;
        bool cursor_visible;  // in the model; the shell left it the other way
    };
    const std::vector<Case> cases{
        {"a blank window", {4, 1}, Ink::plain, "", true},
        {"a line of text in the terminal's own colours", {12, 2}, Ink::plain, "Please", true},
        {"text in the window's colours", {12, 2}, Ink::yellow, "Please", true},
        {"text in the window's colours, the cursor hidden", {12, 2}, Ink::yellow, "Please", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::VtermScreen term(c.size);
        term.feed("\x1b[37;41mleft by the shell\x1b[1;1H");
        term.feed(c.cursor_visible ? "\x1b[?25l" : "\x1b[?25h");
        Screen wanted(c.size, c.ink);
        wanted.write(c.text);
        wanted.set_cursor_visible(c.cursor_visible);
        const std::string bytes = render(Screen::unknown(c.size), wanted);
        term.feed(bytes);
        EXPECT_EQ(testing::differences_from(wanted, term) + testing::pen_differences(term, wanted.pen()), "")
            << "render sent \"" << testing::escaped(bytes) << "\"";
    }
}

// A change nearly as long as a full paint, and more than a terminal shows
// at once, is bracketed as one update like the full paint: with the
// brackets counted, render still sends no more than the full paint.
TEST(RenderProperty, ABracketedChangeIsNoLongerThanAFullPaint) {
    for (int stray = 0; stray < 8; ++stray) {
        SCOPED_TRACE(std::to_string(stray) + " stray characters on the window before");
        Screen shown({110, 26}, Ink::yellow);
        for (int i = 0; i < stray; ++i) {
            shown.move_to(3 * i, 100 + i);
            shown.write("x");
        }
        Screen wanted = shown;
        testing::BoardDrawing board;
        for (int row = 0; row < MAZE_SIZE2; ++row) {
            for (int column = 0; column < MAZE_SIZE; ++column) {
                board.cells[row][column] = (row * 7 + column * 3) % 5 < 2 ? WALL : OPEN;
            }
        }
        testing::draw_board(wanted, board);
        const std::string bytes = render(shown, wanted);
        EXPECT_LE(bytes.size(), full_paint(wanted).size());
        testing::VtermScreen term(shown.size());
        term.feed(full_paint(shown));
        term.feed(bytes);
        EXPECT_EQ(testing::differences_from(wanted, term), "");
    }
}

// Whether bytes, sent with the cursor on row, erase (EL, ED) or scroll (a
// line feed on the last of rows) while reverse video is in force. xterm erases and scrolls in the
// background colour alone, never reversed; libvterm keeps the reversal in
// erased cells, so its window cannot tell.
bool erases_reversed(std::string_view bytes, int rows, int row) {
    bool reversed = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') {
            if (reversed && row == rows - 1) {
                return true;
            }
            row = std::min(row + 1, rows - 1);
            continue;
        }
        if (bytes.substr(at, 2) != "\x1b[") {
            continue;
        }
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               (bytes[end] == ';' || bytes[end] == '?' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
            ++end;
        }
        if (end == bytes.size()) {
            break;
        }
        const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
        const int first =
            parameters.empty() || parameters[0] == ';' || parameters[0] == '?' ? 1 : std::stoi(std::string(parameters));
        switch (bytes[end]) {
            case 'm':
                for (std::size_t from = 0; from <= parameters.size();) {
                    const std::size_t to = std::min(parameters.find(';', from), parameters.size());
                    const std::string_view code = parameters.substr(from, to - from);
                    if (code.empty() || code == "0" || code == "27") {
                        reversed = false;
                    } else if (code == "7") {
                        reversed = true;
                    }
                    from = to + 1;
                }
                break;
            case 'K':
            case 'J':
                if (reversed) {
                    return true;
                }
                break;
            case 'H':
                row = first - 1;
                break;
            case 'A':
                row = std::max(row - first, 0);
                break;
            case 'B':
                row = std::min(row + first, rows - 1);
                break;
            default:
                break;
        }
        at = end;
    }
    return false;
}

// Reverse video fills a blank whole, but a terminal erases in its
// background colour, never reversed: a window of mono walls (reversed
// blanks) at a row's end, in most of the window, or in rows scrolled in,
// must have each reversed blank written.
TEST(RenderProperty, ReversedBlanksAreWrittenNeverErased) {
    // Rows of text long enough that a scroll is cheaper than writing them
    // again.
    const WindowSize size{40, 8};
    const auto reversed_tail = [](Screen& screen, int row, int from) {
        screen.move_to(row, from);
        screen.set_pen(Ink::reversed);
        screen.write(std::string(static_cast<std::size_t>(40 - from), ' '));
        screen.set_pen(Ink::plain);
    };
    Screen text(size);
    for (int row = 0; row < size.rows; ++row) {
        text.move_to(row, 0);
        text.write("row " + std::to_string(row) + " of text on the window");
    }
    Screen tails = text;
    for (int row = 0; row < size.rows; ++row) {
        reversed_tail(tails, row, 30 + row);
    }
    Screen mostly_walls = text;
    for (int row = 1; row < size.rows; ++row) {
        reversed_tail(mostly_walls, row, 0);
    }
    mostly_walls.move_to(0, 8);
    Screen scrolled = text;
    scrolled.move_to(size.rows - 1, 39);
    scrolled.new_line();
    scrolled.write("new");
    reversed_tail(scrolled, size.rows - 1, 6);
    Screen scrolled_plain_end = scrolled;
    scrolled_plain_end.move_to(size.rows - 1, 38);
    scrolled_plain_end.write("..");
    struct Case {
        const char* name;
        const Screen& shown;
        const Screen& wanted;
    };
    const Screen unknown = Screen::unknown(size);
    const Screen smaller({10, 2});
    const std::vector<Case> cases{
        {"walls to each row's end", text, tails},
        {"walls to each row's end on an unknown window", unknown, tails},
        {"walls in most of the window, painted whole", unknown, mostly_walls},
        {"walls in most of the window after a resize", smaller, mostly_walls},
        {"walls in a row scrolled in, the last cell a wall", text, scrolled},
        {"walls in a row scrolled in, the last cell plain", text, scrolled_plain_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::VtermScreen term(size);
        if (c.shown.cursor_known()) {
            term.feed(full_paint(c.shown));
        }
        const std::string bytes = render(c.shown, c.wanted);
        term.feed(bytes);
        EXPECT_EQ(testing::differences_from(c.wanted, term) + testing::pen_differences(term, c.wanted.pen()), "")
            << "render sent \"" << testing::escaped(bytes) << "\"";
        EXPECT_FALSE(erases_reversed(bytes, size.rows, c.shown.cursor().row))
            << "render sent \"" << testing::escaped(bytes) << "\"";
    }
}

}  // namespace
}  // namespace maze
