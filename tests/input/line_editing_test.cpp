#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/words.hpp"

namespace maze {
namespace {

using namespace std::string_literals;

constexpr char del = '\x7f';
constexpr char ctrl_h = '\x08';
constexpr char ctrl_u = '\x15';
constexpr char ctrl_w = '\x17';

struct Typed {
    TypedLine::End end = TypedLine::End::entered;
    std::string text;
    // What the echo last heard of: the line as the window shows it.
    std::string echoed;
};

// Types input, then a line end, with these editing keys.
Typed type(std::string_view input, LineKeys keys) {
    const std::string bytes = std::string(input) + "\n";
    std::size_t at = 0;
    Typed typed;
    TypedLine line = type_line(
        [&]() -> std::optional<unsigned char> {
            if (at == bytes.size()) {
                return std::nullopt;
            }
            return static_cast<unsigned char>(bytes[at++]);
        },
        keys, [&typed](std::string_view text) { typed.echoed = text; });
    typed.end = line.end;
    typed.text = line.text.view();
    return typed;
}

// Each editing key over characters of every UTF-8 length and over blanks,
// as typed on a terminal. Off a terminal the same bytes are all text: the
// line is exactly what was typed.
TEST(LineEditing, EditingKeysOnATerminalAndTextOffIt) {
    struct Case {
        std::string name;
        std::string input;
        std::string line;  // on a terminal
        TypedLine::End end = TypedLine::End::entered;
    };
    std::vector<Case> cases;
    struct Character {
        const char* length;
        std::string utf8;
    };
    const std::vector<Character> characters{
        {"1 byte", "a"},
        {"2 bytes", "\xc3\xa9"},          // é
        {"3 bytes", "\xe8\xaa\x9e"},      // 語
        {"4 bytes", "\xf0\x9f\x90\x89"},  // 🐉
    };
    for (const Character& c : characters) {
        // Two of the character, so that erasing one too many bytes or too
        // few shows.
        const std::string two = c.utf8 + c.utf8;
        cases.push_back({"DEL over a character of "s + c.length, "x" + two + del, "x" + c.utf8});
        cases.push_back({"Ctrl-H over a character of "s + c.length, "x" + two + ctrl_h, "x" + c.utf8});
        cases.push_back({"Ctrl-W over a word of characters of "s + c.length, "x " + two + ctrl_w, "x "});
        cases.push_back({"Ctrl-U over characters of "s + c.length, two + "x" + two + ctrl_u + "y", "y"});
    }
    // Escapes before a letter are in octal, which a hex escape would swallow.
    const std::vector<Case> more{
        {"DEL twice over characters of different lengths", "x\xc3\xa9\xf0\x9f\x90\x89"s + del + del, "x"},
        {"DEL and Ctrl-H on an empty line", ""s + del + ctrl_h + "ab", "ab"},
        {"Ctrl-W with blanks after the last word", "ab cd  "s + ctrl_w, "ab "},
        {"Ctrl-W with blanks between words", "ab   cd"s + ctrl_w, "ab   "},
        {"Ctrl-W twice over blanks between words", "ab   cd"s + ctrl_w + ctrl_w, ""},
        {"Ctrl-W over blanks only", "   "s + ctrl_w, ""},
        {"Ctrl-W with a tab between words", "ab\tcd"s + ctrl_w, "ab\t"},
        {"Ctrl-W on an empty line", ""s + ctrl_w + "ab", "ab"},
        {"DEL after Ctrl-W takes the blank", "ab cd"s + ctrl_w + del, "ab"},
        {"Ctrl-U then more typed", "ab cd"s + ctrl_u + "ef", "ef"},
        {"an arrow key's sequence is passed over", "a\x1b[Db", "ab"},
        {"a function key's sequence is passed over", "a\x1bOP\x1b[15~b", "ab"},
        {"Alt with a character of 2 bytes is passed over", "a\033\303\251b", "ab"},
        {"Ctrl-D gives the entry up", "ab\x04", "", TypedLine::End::cancelled},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("on a terminal");
            const Typed typed = type(c.input, LineKeys{});
            EXPECT_EQ(typed.end, c.end);
            EXPECT_EQ(typed.text, c.line);
            if (c.end == TypedLine::End::entered) {
                EXPECT_EQ(typed.echoed, c.line) << "the echo does not show the line";
            }
        }
        {
            SCOPED_TRACE("off a terminal");
            const Typed typed = type(c.input, LineKeys::none());
            EXPECT_EQ(typed.end, TypedLine::End::entered);
            EXPECT_EQ(typed.text, c.input);
        }
    }
}

// A terminal's own editing keys are those it was set up with; DEL and
// Ctrl-H erase a character whatever its erase key.
TEST(LineEditing, TheTerminalsOwnEditingKeys) {
    struct Case {
        const char* name;
        LineKeys keys;
        std::string input;
        std::string line;
    };
    const LineKeys ctrl_h_erases{0x08, 0x15, 0x17, 0x04};
    const LineKeys ctrl_x_kills{0x7f, 0x18, 0x17, 0x04};
    const LineKeys no_end_of_file{0x7f, 0x15, 0x17, -1};  // stty eof undef: still a terminal
    const std::vector<Case> cases{
        {"erase is Ctrl-H: DEL erases too", ctrl_h_erases, "abc"s + del + ctrl_h, "a"},
        {"kill is Ctrl-X", ctrl_x_kills, "ab\030cd", "cd"},
        {"no end-of-file key: Ctrl-H still erases", no_end_of_file, "abc"s + ctrl_h, "ab"},
        {"no end-of-file key: an arrow is passed over", no_end_of_file, "a\x1b[Db", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type(c.input, c.keys).text, c.line);
    }
}

// A line longer than any entry is refused whole, unless Ctrl-U erased it
// all before it ended.
TEST(LineEditing, AnOverlongLineIsRefusedUnlessKilled) {
    const std::string too_long(line_capacity + 1, 'a');
    EXPECT_EQ(type(too_long, LineKeys{}).end, TypedLine::End::too_long);
    EXPECT_EQ(type(too_long, LineKeys::none()).end, TypedLine::End::too_long);
    const Typed killed = type(too_long + ctrl_u + "ok", LineKeys{});
    EXPECT_EQ(killed.end, TypedLine::End::entered);
    EXPECT_EQ(killed.text, "ok");
}

}  // namespace
}  // namespace maze
