/*
 * Drives a Screen as a program drives a terminal and checks the text, cursor, colours and
 * scrolling it ends up with. Most tests read the grid back through rows_of, which turns each row
 * into plain ASCII that can be compared with rows written out by hand. Each table case builds its
 * own Screen, so nothing carries over from one case to the next. The resizing tests lay a written
 * Screen out in another size, and the last of them compares the result with a twin written in that
 * size from the start.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/page.hpp"
#include "screen/screen.hpp"
#include "text/utf8.hpp"

namespace maze {
namespace {

// The rows of a screen as text, without the blanks at their ends.
std::vector<std::string> rows_of(const Screen& screen) {
    std::vector<std::string> rows;
    for (int row = 0; row < screen.size().rows; ++row) {
        std::u32string text;
        for (int column = 0; column < screen.size().columns; ++column) {
            const Cell& cell = screen.at(row, column);
            // The right half of a wide character is a cell of width 0. Skipping it makes a wide
            // character count once in the text though it takes two columns.
            if (cell.width != 0) {
                text += cell.ch;
            }
        }
        // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // text is erased. Blanks that were written at a row's end are dropped just like cells
        // never written to.
        text.erase(text.find_last_not_of(U' ') + 1);
        std::string utf8;
        for (const char32_t ch : text) {
            if (ch < 0x80) {
                utf8 += static_cast<char>(ch);
            } else {
                // Other characters are spelt as their decimal code point: U+8A9E becomes <35486>,
                // and the replacement character U+FFFD becomes <65533>.
                utf8 += "<" + std::to_string(static_cast<unsigned long>(ch)) + ">";
            }
        }
        rows.push_back(utf8);
    }
    return rows;
}

TEST(Screen, WritesWrapsAndScrollsAsATerminalDoes) {
    // Sizes are columns first, cursors row first. The cursor's last value tells whether it waits
    // on a full row's last column for the next character to wrap. Every row of the window is
    // listed, blank ones as "", because the vectors are compared whole.
    struct Case {
        const char* name;
        WindowSize size;
        std::string text;
        std::vector<std::string> rows;
        Cursor cursor;
        long scrolls;
    };
    // Traced for "abcdefg" in three columns and two rows: abc fills row 0, d wraps to row 1, and
    // def fills that. Then g wraps at the bottom, which pushes abc off, leaving def and g, one
    // scroll, and the cursor at row 1, column 1.
    const std::vector<Case> cases{
        {"the last column written, the cursor waits there", {5, 3}, "abcde", {"abcde", "", ""}, {0, 4, true}, 0},
        {"a line end after a full row leaves no blank row", {5, 3}, "abcde\nf", {"abcde", "f", ""}, {1, 1, false}, 0},
        {"the next character wraps", {5, 3}, "abcdef", {"abcde", "f", ""}, {1, 1, false}, 0},
        {"a line end at the bottom scrolls", {5, 3}, "1\n2\n3\n4", {"2", "3", "4"}, {2, 1, false}, 1},
        {"wrapping at the bottom scrolls", {3, 2}, "abcdefg", {"def", "g"}, {1, 1, false}, 1},
        {"a wide character that does not fit goes to the next row",
         {5, 3},
         "abcd\u8a9e",
         {"abcd", "<35486>", ""},
         {1, 2, false},
         0},
        {"a wide character takes two columns", {5, 3}, "\u8a9ex", {"<35486>x", "", ""}, {0, 3, false}, 0},
        {"the block is one column", {5, 3}, "\u2588\u2588x", {"<9608><9608>x", "", ""}, {0, 3, false}, 0},
        {"characters whose width terminals differ on show as the replacement character",
         {8, 2},
         "a\U0001F680e\u0301",
         {"a<65533>e<65533>", ""},
         {0, 4, false},
         0},
        {"bytes that are not UTF-8 show as the replacement character",
         {8, 2},
         "a\xff\xe2\x96z",
         {"a<65533><65533>z", ""},
         {0, 4, false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(c.size);
        screen.write(c.text);
        EXPECT_EQ(rows_of(screen), c.rows);
        EXPECT_EQ(screen.cursor(), c.cursor);
        EXPECT_EQ(screen.scrolls(), c.scrolls);
    }
}

// Text written whole shows what its characters written one at a time show,
// each as the decoder reads it (a byte run that forms no character as one
// replacement character), whatever the bytes: overlong forms, surrogates and
// characters cut short among them.
// The game's own text breaks between words: a word that would cross the
// window's edge starts the next row, blanks after a row filled exactly are
// dropped rather than starting the next, and a word wider than the window
// goes on where it is and wraps as a terminal wraps it. rows_taken counts the rows the same way.
TEST(Screen, TextBreaksBetweenWords) {
    struct Case {
        const char* text;
        int columns;
        std::vector<std::string> rows;
    };
    // In the case with the twelve-character word, "a " leaves eight columns of ten. The word is
    // wider than any row, so it starts there with 01234567, and 89ab goes on in the next row with
    // room left for " c".
    const std::vector<Case> cases{
        {"short words", 10, {"short", "words"}},
        {"fits in a row", 13, {"fits in a row"}},
        {"0123456789 next", 10, {"0123456789", "next"}},
        {"0123456789  two blanks", 10, {"0123456789", "two blanks"}},
        {"a 0123456789ab c", 10, {"a 01234567", "89ab c"}},
        {"one\ntwo three", 9, {"one", "two three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Screen screen({c.columns, 6});
        write_words(screen, c.text);
        std::vector<std::string> rows = rows_of(screen);
        // Cuts the window's six rows down to those the case lists, so the blank ones below need
        // not be written out.
        rows.resize(c.rows.size());
        EXPECT_EQ(rows, c.rows);
        if (std::string_view(c.text).find('\n') == std::string_view::npos) {
            EXPECT_EQ(rows_taken(c.text, c.columns), static_cast<int>(c.rows.size()));
        }
    }
}

TEST(Screen, TextShowsWhatItsCharactersDecodedOneByOneShow) {
    const std::vector<std::string> texts{
        "plain ASCII, then \u2588\u2588 blocks and \u540d wide",
        "overlong three bytes: \xE0\x80\x80 and \xE0\x9F\xBF",
        "a surrogate: \xED\xA0\x80, the last three-byte one: \xEF\xBF\xBF",
        "cut short: \xE2\x96 then \xE2 and DEL \x7F and a C1 \xC2\x85",
        "four bytes \xF0\x9F\x90\x89 and beyond Unicode \xF4\x90\x80\x80",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Screen whole({40, 6});
        whole.write(text);
        Screen one_by_one({40, 6});
        // The loop has no step of its own: decode_utf8 moves at past the bytes it read, also when
        // they form no character and its empty result becomes U+FFFD.
        for (std::size_t at = 0; at < text.size();) {
            one_by_one.write(decode_utf8(text, at).value_or(U'\uFFFD'));
        }
        EXPECT_EQ(rows_of(whole), rows_of(one_by_one));
    }
}

TEST(Screen, ErasingAndScrollingTakeTheColoursInForce) {
    Screen screen({4, 2});
    screen.set_pen(Ink::yellow);
    screen.erase_display();
    EXPECT_EQ(screen.at(1, 3), (Cell{U' ', 1, Ink::yellow, true}));
    screen.set_pen(Ink::green);
    // The first line end moves to the bottom row and the second scrolls. Row 0 is then the former
    // row 1, still yellow from the erase, and row 1 is new and takes the green pen.
    screen.write("ab\n\n");
    EXPECT_EQ(rows_of(screen), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(screen.at(0, 0).ink, Ink::yellow) << "the row that was there before";
    EXPECT_EQ(screen.at(1, 0).ink, Ink::green) << "the row scrolled in";
}

TEST(Screen, WritingOverHalfAWideCharacterBlanksTheOtherHalf) {
    Screen screen({6, 1});
    // The two characters take columns 0-1 and 2-3. The x then lands on the right half of the
    // first, blanking column 0, and the y on the left half of the second, blanking column 3.
    screen.write("\u8a9e\u8a9e");
    screen.move_to(0, 1);
    screen.write("x");
    screen.move_to(0, 2);
    screen.write("y");
    EXPECT_EQ(rows_of(screen), (std::vector<std::string>{" xy"}));
    EXPECT_EQ(screen.at(0, 3).width, 1) << "the second character's right half is a blank of its own";
}

TEST(Screen, ResizingLaysTheTextOutAgain) {
    struct Case {
        const char* name;
        WindowSize from;
        WindowSize to;
        std::string text;
        std::vector<std::string> rows;
        Cursor cursor;
    };
    // In the joined case, two columns by two rows hold only ef and gh, with ab and cd scrolled
    // off; six columns bring back abcdef as one row. In the last case the cursor waits on column 3
    // behind a full row. Eight columns leave room after the d, so the same place in the text is
    // column 4 and there is nothing to wait for.
    const std::vector<Case> cases{
        {"wrapped rows are joined", {5, 4}, {10, 3}, "abcdefg\nxy", {"abcdefg", "xy", ""}, {1, 2, false}},
        {"long rows wrap", {10, 4}, {4, 4}, "abcdefg\nxy", {"abcd", "efg", "xy", ""}, {2, 2, false}},
        {"a full row stays one row", {5, 3}, {5, 3}, "abcde\nx", {"abcde", "x", ""}, {1, 1, false}},
        {"fewer rows keep the last ones", {5, 6}, {5, 3}, "1\n2\n3\n4\n5", {"3", "4", "5"}, {2, 1, false}},
        {"the cursor keeps its place below the text",
         {8, 4},
         {4, 4},
         "abcdef\n\n",
         {"abcd", "ef", "", ""},
         {3, 0, false}},
        {"rows scrolled off come back where there is room",
         {5, 3},
         {5, 6},
         "1\n2\n3\n4\n5",
         {"1", "2", "3", "4", "5", ""},
         {4, 1, false}},
        {"rows scrolled off and wrapped come back joined",
         {2, 2},
         {6, 3},
         "abcdef\ngh",
         {"abcdef", "gh", ""},
         {1, 2, false}},
        {"a cursor waiting to wrap stays so", {4, 3}, {8, 3}, "abcd", {"abcd", "", ""}, {0, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(c.from);
        screen.write(c.text);
        const Screen resized = screen.resized(c.to);
        EXPECT_EQ(resized.size(), c.to);
        EXPECT_EQ(rows_of(resized), c.rows);
        EXPECT_EQ(resized.cursor(), c.cursor);
    }
}

// A line of exactly one hundred cells that starts with its number.
std::string numbered_line(int number) {
    std::string line = std::to_string(number);
    // Pads to six digits, so 7 becomes 000007 and the number can be read back from a fixed place.
    // The number must not be longer than six characters, because the subtraction is unsigned and
    // would wrap.
    line.insert(0, 6 - line.size(), '0');
    return line + std::string(94, 'x');
}

TEST(Screen, ABoardSqueezedIntoATinyWindowComesBackWhole) {
    Screen screen({100, 30});
    for (int i = 0; i < 25; ++i) {
        screen.write(numbered_line(i) + "\n");
    }
    // At eight columns each line of 100 cells needs 13 rows, 325 in all, and the window shows
    // five. Nearly all the text has to survive as rows scrolled off and be joined again on the way
    // back.
    const Screen back = screen.resized({8, 5}).resized({100, 30});
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(rows_of(back)[static_cast<std::size_t>(i)], numbered_line(i));
    }
    EXPECT_EQ(back.cursor(), (Cursor{25, 0, false}));
}

TEST(Screen, RowsScrolledOffAreKeptWithinABound) {
    Screen screen({100, 3});
    const int lines = 2000;
    for (int i = 0; i < lines; ++i) {
        // The line end goes before each line but the first, so the last line stays on the bottom
        // row and all three rows of the window hold text.
        screen.write((i > 0 ? "\n" : "") + numbered_line(i));
    }
    // 5000 rows are more than the 2000 lines written, so every row still kept is shown, and the
    // number in the top row tells how many older ones were dropped.
    const std::vector<std::string> rows = rows_of(screen.resized({100, 5000}));
    const int first = std::stoi(rows[0].substr(0, 6));
    const int shown = lines - first;
    for (int i = 0; i < shown; ++i) {
        ASSERT_EQ(rows[static_cast<std::size_t>(i)], numbered_line(first + i)) << "the last rows, in order";
    }
    const auto kept = static_cast<std::size_t>(shown - 3);  // beyond the window's own rows
    // A kept row is charged its 100 cells plus a fixed cost. The two checks below pin the count
    // from both sides: the kept rows fit the bound, and one more would not.
    const std::size_t row = 100 + Screen::row_cost;
    EXPECT_LE(kept * row, Screen::kept_cells);
    EXPECT_GT((kept + 1) * row, Screen::kept_cells) << "fewer rows kept than the bound holds";
}

// Laying text out again in a new size gives what writing it there would
// have given, rows that had scrolled off included.
TEST(Screen, ResizingEqualsWritingTheSameTextInTheNewSize) {
    // The fixed seed makes a failing run repeatable with the same standard library; the
    // distributions may give other values under another one.
    std::mt19937 random(20261216);
    const std::vector<std::string> pieces{"a", "bc", "\u2588\u2588", "\u8a9e", "\n", " ", "0 "};
    const std::vector<Ink> inks{Ink::yellow, Ink::green, Ink::red};
    int scrolled = 0;
    for (int run = 0; run < 300; ++run) {
        // Braces evaluate from left to right, so the columns are drawn before the rows. Three
        // columns at least leave room for a wide character.
        const WindowSize from{std::uniform_int_distribution(3, 12)(random),
                              std::uniform_int_distribution(2, 9)(random)};
        const WindowSize to{std::uniform_int_distribution(3, 12)(random), std::uniform_int_distribution(2, 9)(random)};
        Screen screen(from, Ink::yellow);
        Screen expected(to, Ink::yellow);
        const int length = std::uniform_int_distribution(0, 30)(random);
        for (int i = 0; i < length; ++i) {
            // Ink and piece are drawn once, outside the inner loop, so that both screens get the
            // same writes.
            const Ink ink = inks[random() % inks.size()];
            const std::string& piece = pieces[random() % pieces.size()];
            for (Screen* s : {&screen, &expected}) {
                s->set_pen(ink);
                s->write(piece);
            }
        }
        scrolled += screen.scrolls() > 0 ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "run " << run << ": " << from.columns << "x" << from.rows << " to "
                                        << to.columns << "x" << to.rows);
        const Screen resized = screen.resized(to);
        // Text and cursor are compared first because their failures are readable. The full
        // comparison after them also covers what rows_of leaves out, such as the ink of each cell.
        ASSERT_EQ(rows_of(resized), rows_of(expected));
        ASSERT_EQ(resized.cursor(), expected.cursor());
        ASSERT_TRUE(resized == expected) << "colours or widths differ";
    }
    EXPECT_GT(scrolled, 50) << "too few runs that scrolled to mean anything";
}

}  // namespace
}  // namespace maze
