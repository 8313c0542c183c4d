#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/secret.hpp"
#include "input/words.hpp"

namespace maze {
namespace {

// Types bytes as one line; arrives_late marks where the rest of the input
// comes only after the escape time.
TypedLine typed(std::string_view bytes, LineKeys keys, std::size_t arrives_late = std::string_view::npos) {
    std::size_t at = 0;
    return type_line(
        [&]() -> std::optional<unsigned char> {
            if (at == bytes.size()) {
                return std::nullopt;
            }
            return static_cast<unsigned char>(bytes[at++]);
        },
        keys, {}, [&] { return at != arrives_late; });
}

// Keys that type no character send escape sequences, which a terminal's line
// passes over; off a terminal, every byte but a line end is text.
TEST(LineEditor, KeysThatTypeNothingArePassedOverOnATerminal) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string on_terminal;
        std::string off_terminal;
        std::size_t arrives_late = std::string::npos;  // where the escape time runs out
    };
    const std::vector<Case> cases{
        {"arrows", "a\x1b[Db\x1b[Cc\x1bOAd\n", "abcd", "a\x1b[Db\x1b[Cc\x1bOAd"},
        {"function keys with parameters", "x\x1b[15~y\x1b[1;5Pz\n", "xyz", "x\x1b[15~y\x1b[1;5Pz"},
        {"the first and last final bytes", "x\x1b[2@y\x1b[3~z\n", "xyz", "x\x1b[2@y\x1b[3~z"},
        {"Alt with a letter", "a\x1bxb\n", "ab", "a\x1bxb"},
        {"Alt with a character outside ASCII",
         "a\x1b\xc3\xa9"
         "b\n",
         "ab",
         "a\x1b\xc3\xa9"
         "b"},
        {"Esc, then a control key counts",
         "ab\x1b\x7f"
         "c\n",
         "ac",
         "ab\x1b\x7f"
         "c"},
        {"Esc at the end of the line", "ab\x1b\n", "ab", "ab\x1b"},
        {"a sequence cut short by Enter", "ab\x1b[1\n", "ab", "ab\x1b[1"},
        {"a lone Esc, then letters typed later",
         "a\x1b"
         "bc\n",
         "abc",
         "a\x1b"
         "bc",
         2},
        {"an arrow whose rest comes in time", "a\x1b[Db\n", "ab", "a\x1b[Db", 5},
        {"an arrow cut short by the escape time", "a\x1b[Db\n", "aDb", "a\x1b[Db", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypedLine on = typed(c.bytes, LineKeys{}, c.arrives_late);
        EXPECT_EQ(on.end, TypedLine::End::entered);
        EXPECT_EQ(on.text.view(), c.on_terminal);
        const TypedLine off = typed(c.bytes, LineKeys::none(), c.arrives_late);
        EXPECT_EQ(off.text.view(), c.off_terminal);
        // A terminal with an editing key switched off (stty werase undef)
        // is a terminal still.
        const TypedLine without_werase = typed(c.bytes, LineKeys{0x7F, 0x15, -1, 0x04}, c.arrives_late);
        EXPECT_EQ(without_werase.text.view(), c.on_terminal);
    }
}

// An entry is the one word of its line; blank lines are passed over and a
// line of several words is refused whole.
TEST(ReadEntry, OneWordALine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // each typed and entered
        EntryEnd end;
        std::string word;
        std::size_t lines_read;
    };
    const std::vector<Case> cases{
        {"a word", {"alice"}, EntryEnd::word, "alice", 1},
        {"blanks around it dropped", {" \t alice \t"}, EntryEnd::word, "alice", 1},
        {"blank lines passed over", {"", "  ", "\t", "bob"}, EntryEnd::word, "bob", 4},
        {"two words", {"John Smith", "pw"}, EntryEnd::several_words, "", 1},
        {"a tab between words", {"John\tSmith"}, EntryEnd::several_words, "", 1},
        {"bytes that other locales call blanks", {"\xc3\xa0\xc2\x85"}, EntryEnd::word, "\xc3\xa0\xc2\x85", 1},
        {"at the limit", {"12345678"}, EntryEnd::word, "12345678", 1},
        {"over the limit", {"123456789"}, EntryEnd::too_long, "", 1},
        {"over the limit only with its blanks", {"  12345678  "}, EntryEnd::word, "12345678", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t read = 0;
        const Entry entry = read_entry(
            [&] {
                TypedLine line{TypedLine::End::input_ended, {}};
                if (read < c.lines.size()) {
                    line = {TypedLine::End::entered, SecretText::copy_of(c.lines[read])};
                }
                ++read;
                return line;
            },
            8);
        EXPECT_EQ(entry.end, c.end);
        EXPECT_EQ(entry.word.view(), c.word);
        EXPECT_EQ(read, c.lines_read) << "lines taken";
    }
}

TEST(SecretText, HoldsUpToItsCapacityAndComparesWhole) {
    SecretText text(3);
    EXPECT_TRUE(text.push_back('a') && text.push_back('b') && text.push_back('c'));
    EXPECT_FALSE(text.push_back('d')) << "beyond its capacity";
    EXPECT_EQ(text.view(), "abc");
    text.pop_back();
    EXPECT_EQ(text.view(), "ab");
    EXPECT_TRUE(text.same_as(SecretText::copy_of("ab")));
    EXPECT_FALSE(text.same_as(SecretText::copy_of("aB")));
    EXPECT_FALSE(text.same_as(SecretText::copy_of("abc")));
    EXPECT_TRUE(SecretText().same_as(SecretText::copy_of("")));

    SecretText moved = std::move(text);
    EXPECT_EQ(moved.view(), "ab");
    EXPECT_TRUE(text.empty());  // NOLINT(bugprone-use-after-move): what a move leaves
    const char* bytes = moved.view().data();
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(std::string(bytes, 2), std::string(2, '\0')) << "cleared but not wiped";
    EXPECT_TRUE(moved.push_back('z')) << "room again after a clear";
}

}  // namespace
}  // namespace maze
