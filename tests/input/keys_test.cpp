/*
 * Feeds terminal byte streams to a KeyDecoder and compares the keys that come out with those
 * expected. The helper decode drives the decoder for the table and random tests, a byte at a time,
 * with time-outs where a piece asks for one. The table fixes exact results for single sequences,
 * while the random test holds arbitrary bytes to general rules. Decoder state outlasts a call to
 * decode, so the tests also check that nothing is left pending.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "input/keys.hpp"

namespace maze {
namespace {

using namespace std::string_literals;

// Expected wherever a whole sequence, a non-ASCII character or a stray byte counts as one key
// without a code of its own.
constexpr int other = other_key;

// Marks a read boundary at which no more bytes came in time.
struct TimeOut {};

// One read's bytes, or a time-out between reads.
using Piece = std::variant<std::string, TimeOut>;

// One row of the table: keys is the whole output over all pieces in order, not the output of the
// last one.
struct Case {
    const char* name;
    // The decoder sees no boundary between two strings, as decode passes single bytes; only a
    // TimeOut between them reaches it as an event.
    std::vector<Piece> pieces;
    std::vector<int> keys;
};

// Takes the decoder by reference so that a second call goes on from the state the first one left,
// which the random test relies on.
std::vector<int> decode(KeyDecoder& decoder, const std::vector<Piece>& pieces) {
    std::deque<int> keys;
    for (const Piece& piece : pieces) {
        if (const auto* bytes = std::get_if<std::string>(&piece)) {
            for (const char byte : *bytes) {
                // Where char is signed, the byte 0xc3 reads as -61; the cast makes it 195 before
                // it is passed on.
                decoder.feed(static_cast<unsigned char>(byte), keys);
            }
        } else {
            // A time-out can itself add a key, so it gets the same queue: ESC, TimeOut, d must
            // give other and then 'd', in that order.
            decoder.time_out(keys);
        }
    }
    return {keys.begin(), keys.end()};
}

// Escapes are written in octal (\033) because a hex escape would swallow a
// following letter a..f.
const std::vector<Case> cases = {
    {"letters pass through, upper case unchanged", {"wasdWASDq"}, {'w', 'a', 's', 'd', 'W', 'A', 'S', 'D', 'q'}},
    {"NUL, controls and DEL are keys", {"\0\r\n\t\177"s}, {0, '\r', '\n', '\t', 0x7f}},
    {"CSI arrows", {"\033[A\033[B\033[C\033[D"}, {'w', 's', 'd', 'a'}},
    {"SS3 arrows", {"\033OA\033OB\033OC\033OD"}, {'w', 's', 'd', 'a'}},
    {"CSI arrow one byte per read", {"\033", "[", "C"}, {'d'}},
    {"SS3 arrow one byte per read", {"\033", "O", "D"}, {'a'}},
    {"arrow completed by a later read, then a letter", {"\033[", "Bx"}, {'s', 'x'}},
    {"lone Esc ended by time-out, then a letter", {"\033", TimeOut{}, "d"}, {other, 'd'}},
    {"Alt-d without time-out is one key", {"\033d"}, {other}},
    {"Esc Esc [ A: lone Esc, then up", {"\033\033[A"}, {other, 'w'}},
    {"Esc then a control byte", {"\033\r"}, {other, '\r'}},
    {"Esc then DEL", {"\033\177"}, {other, 0x7f}},
    {"Esc then a UTF-8 character", {"\033\xc3\xa9"}, {other, other}},
    {"F1 (SS3 P)", {"\033OPx"}, {other, 'x'}},
    {"F5 (CSI 15 ~)", {"\033[15~x"}, {other, 'x'}},
    {"Home (CSI H)", {"\033[Hx"}, {other, 'x'}},
    {"Ctrl-Up (CSI 1;5A) is no arrow", {"\033[1;5Ax"}, {other, 'x'}},
    // Shift with an arrow runs: W, S, D, A.
    {"Shift with the arrows as xterm sends them (CSI 1;2 A..D)",
     {"\033[1;2A\033[1;2B\033[1;2C\033[1;2D"},
     {'W', 'S', 'D', 'A'}},
    {"Shift with the arrows as rxvt sends them (CSI a..d)", {"\033[a\033[b\033[c\033[d"}, {'W', 'S', 'D', 'A'}},
    {"Shift with an arrow one byte per read", {"\033", "[", "1", ";", "2", "C"}, {'D'}},
    {"Shift and Alt with an arrow (CSI 1;4A) is no arrow", {"\033[1;4Ax"}, {other, 'x'}},
    {"Shift's parameters longer (CSI 1;20A) is no arrow", {"\033[1;20Ax"}, {other, 'x'}},
    {"Shift's parameters before more (CSI 1;2;1A) is no arrow", {"\033[1;2;1A"}, {other}},
    {"parameters then a lower-case letter (CSI 1;2c) is no run", {"\033[1;2cx"}, {other, 'x'}},
    {"Shift with SS3 (SS3 a) is no run", {"\033Oax"}, {other, 'x'}},
    // The Linux console's F1 to F5 end a byte after CSI [: that byte is
    // theirs, not a key (an upper-case letter would run).
    {"Linux console F1 (CSI [ A)", {"\033[[Ax"}, {other, 'x'}},
    {"Linux console F5 (CSI [ E) split across reads", {"\033[", "[", "E"}, {other}},
    {"Linux console key cut short by ESC", {"\033[[\033[A"}, {other, 'w'}},
    {"intermediate byte before A is no arrow", {"\033[ Ax"}, {other, 'x'}},
    {"bracketed paste: markers are keys, text passes", {"\033[200~hi\033[201~"}, {other, 'h', 'i', other}},
    {"X10 mouse: three raw letters are no keys", {"\033[Mwdsa"}, {other, 'a'}},
    {"X10 mouse: raw ESC and high bytes belong to it", {"\033[M\033\xff\x80q"}, {other, 'q'}},
    {"X10 mouse split across reads", {"\033[", "Mw", "d", "sq"}, {other, 'q'}},
    {"SGR mouse: letters after it are keys", {"\033[<0;3;4Mwds"}, {other, 'w', 'd', 's'}},
    // Strings (OSC, DCS) come only in answer to queries, which the game never
    // makes; read as strings, Alt with ] or P would swallow the keys after.
    {"Alt-] and Alt-P are one key each, keys after them kept", {"\033]d\033Pdd"}, {other, 'd', other, 'd', 'd'}},
    {"2-byte UTF-8 character", {"\xc3\xa9x"}, {other, 'x'}},
    {"4-byte UTF-8 character split across reads", {"\xf0\x9f", "\x98\x80", "x"}, {other, 'x'}},
    {"lowest and highest lead of each length",
     {"\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
     std::vector<int>(6, other)},
    {"stray continuation byte", {"\x80x"}, {other, 'x'}},
    {"bytes that never lead UTF-8, each then a continuation",
     {"\xc0\x80\xc1\x80\xf5\x80\xff\x80"},
     std::vector<int>(8, other)},
    {"UTF-8 cut short by a letter", {"\xe2\x82x"}, {other, 'x'}},
    {"UTF-8 cut short by another lead byte", {"\xe2\xc3\xa9"}, {other, other}},
    {"UTF-8 cut short by an arrow", {"\xc3\033[A"}, {other, 'w'}},
    {"CSI aborted by a control byte", {"\033[1\r"}, {other, '\r'}},
    {"CSI aborted by ESC: new sequence", {"\033[1\033[B"}, {other, 's'}},
    {"CSI aborted by a UTF-8 character", {"\033[\xe2\x9c\x93"}, {other, other}},
    {"SS3 aborted by a control byte", {"\033O\t"}, {other, '\t'}},
    {"SS3 aborted by ESC: new sequence", {"\033O\033OA"}, {other, 'w'}},
    {"time-out in the middle of a CSI", {"\033[1", TimeOut{}, ";5A"}, {other, ';', '5', 'A'}},
    {"time-out in an X10 mouse report", {"\033[Mw", TimeOut{}, "d"}, {other, 'd'}},
    {"time-out in a UTF-8 character", {"\xe2", TimeOut{}, "\x82x"}, {other, other, 'x'}},
    {"time-out with nothing pending adds nothing", {"a", TimeOut{}, TimeOut{}, "b"}, {'a', 'b'}},
};

// A new decoder for each row keeps a half-read sequence in one row from changing the keys of the
// next.
TEST(KeyDecoder, DecodesEachCase) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        EXPECT_EQ(decode(decoder, c.pieces), c.keys);
        // Every case ends between keys, so nothing may be left half-read.
        EXPECT_FALSE(decoder.pending());
    }
}

// After ESC, and still after ESC [, the bytes may yet become an arrow, so the decoder must report
// itself pending and hand out no key early.
TEST(KeyDecoder, PendingWhileASequenceIsUnfinished) {
    KeyDecoder decoder;
    std::deque<int> keys;
    decoder.feed(0x1b, keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed('[', keys);
    EXPECT_TRUE(decoder.pending());
    EXPECT_TRUE(keys.empty());
}

// Random bytes, weighted towards those that start or end sequences.
std::string random_bytes(std::mt19937& random) {
    // ESC, [, O and M open sequences, 0xc3, 0xe2 and 0xf0 lead UTF-8 characters of 2, 3 and 4
    // bytes, 0x80 and 0xbf continue them, and 0xff has no place in UTF-8.
    static const std::string interesting = "\033[OM]P\007\\;1A~w\xc3\xe2\xf0\x80\xbf\xff\r"s;
    // Length 0 is in the range so that empty input is tried too.
    std::uniform_int_distribution<int> length(0, 40);
    // Drawn as int because the standard does not allow a character type for this distribution.
    std::uniform_int_distribution<int> any(0, 255);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, interesting.size() - 1);
    std::string bytes(static_cast<std::size_t>(length(random)), '\0');
    for (char& byte : bytes) {
        // An even draw takes any byte, an odd one a byte from the list of 20. ESC thus comes up
        // about 2.7 times in 100 (1/40 + 1/512) instead of 0.4, often enough to start many
        // sequences.
        byte = random() % 2 == 0 ? static_cast<char>(any(random)) : interesting[pick(random)];
    }
    return bytes;
}

// Checks rules that hold for any input, where no exact list of keys is known beforehand.
TEST(KeyDecoder, RandomBytesGiveOnlyValidKeysAndTimeOutResets) {
    // The fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const std::string bytes = random_bytes(random);
        SCOPED_TRACE(testing::PrintToString(bytes));
        KeyDecoder decoder;
        // The closing time-out ends whatever the random bytes left unfinished; without it the
        // pending check below could fail on a correct decoder.
        const std::vector<int> keys = decode(decoder, {bytes, TimeOut{}});
        for (const int key : keys) {
            // Plain keys are ASCII without ESC: a lone ESC comes out as other_key, and so do bytes
            // from 0x80 up.
            EXPECT_TRUE(key == other_key || (key >= 0 && key <= 0x7f && key != 0x1b)) << key;
        }
        // No byte yields more than one key, and none vanishes without one.
        EXPECT_LE(keys.size(), bytes.size());
        // Several bytes may merge into one key, as the three of ESC [ A do, so the count has no
        // closer lower bound than this: some input, at least one key.
        EXPECT_EQ(keys.empty(), bytes.empty());
        EXPECT_FALSE(decoder.pending());
        // Uses the same decoder again. If it still waited for the three bytes of a mouse report,
        // say, this x would be swallowed.
        EXPECT_EQ(decode(decoder, {"x"}), std::vector<int>{'x'});
    }
}

}  // namespace
}  // namespace maze
