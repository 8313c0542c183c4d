#pragma once

// The input room: the bytes typed turned into keys, and words typed as
// lines (names, passwords) kept as secrets.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace maze {

// A key that is no command: Esc, a function key, a mouse report, a character
// outside ASCII. It answers a prompt like any other key and does nothing.
inline constexpr int other_key = -1;

// Turns the bytes a terminal sends for key presses into keys. ASCII bytes are
// keys of their own; the arrow keys, in both forms terminals send (ESC [ A..D
// and ESC O A..D), become the move keys w, s, d, a, and Shift with an arrow
// (xterm's ESC [ 1 ; 2 A..D, rxvt's ESC [ a..d) the run keys W, S, D, A;
// every other escape sequence (the Linux console's function keys ESC [ [ A..E
// among them), and every character above ASCII, is one other_key. Pure: bytes
// in, keys out, so sequences split across reads are put together here.
class KeyDecoder {
public:
    // Takes one byte and appends the keys it completes (none while a sequence
    // is unfinished; two when a byte both ends one and is a key itself).
    void feed(unsigned char byte, std::deque<int>& keys);
    // No more bytes came in time: an unfinished sequence (a lone Esc above
    // all) ends here as one other_key.
    void time_out(std::deque<int>& keys);
    // True while a sequence has begun and not ended.
    bool pending() const { return state_ != State::ground; }

private:
    void feed_ground(unsigned char byte, std::deque<int>& keys);
    void feed_utf8(unsigned char byte, std::deque<int>& keys);
    void feed_escape(unsigned char byte, std::deque<int>& keys);
    void feed_csi(unsigned char byte, std::deque<int>& keys);
    void feed_ss3(unsigned char byte, std::deque<int>& keys);
    void feed_mouse(std::deque<int>& keys);
    // An ESC, or a byte that cannot belong to a sequence, ends the one under
    // way as one other_key; true when byte did so and has been dealt with.
    bool interrupted(unsigned char byte, std::deque<int>& keys);
    // Ends the sequence under way as one other_key, then treats byte as the
    // first byte after it.
    void abort_then_ground(unsigned char byte, std::deque<int>& keys);

    // The Linux console's function keys, ESC [ [ and one byte more.
    void feed_linux_key(unsigned char byte, std::deque<int>& keys);

    enum class State : std::uint8_t { ground, escape, csi, ss3, mouse, utf8, linux_key };

    State state_ = State::ground;
    // The parameter and intermediate bytes of a CSI so far, as far as Shift's
    // "1;2" goes; more than that is counted only.
    std::array<char, 3> csi_bytes_{};
    std::size_t csi_count_ = 0;
    int remaining_ = 0;  // bytes still to come of a mouse report or a UTF-8 character
};

// How long the rest of an escape sequence may take to arrive after its
// first byte; an Esc with nothing after it for this long is a key of its own.
inline constexpr std::chrono::milliseconds escape_time(100);

// The longest pause between two keys of one stretch of typing: keys that come
// closer together than this are one typing going on.
inline constexpr std::chrono::milliseconds typing_pause(500);

// Takes bytes from a source until a whole key has come, and keeps the keys
// decoded ahead (an escape sequence cut short by a letter gives two).
class KeyReader {
public:
    using NextByte = std::function<std::optional<unsigned char>()>;
    using MoreInTime = std::function<bool()>;

    // The next key; nothing once the source has no more bytes. more_in_time
    // says whether the rest of a sequence comes soon enough; without it, only
    // the end of the bytes ends a sequence early.
    std::optional<int> next(const NextByte& next_byte, const MoreInTime& more_in_time = {});
    // A key decoded and not yet taken.
    bool has_key() const { return !keys_.empty(); }

private:
    KeyDecoder decoder_;
    std::deque<int> keys_;
};

}  // namespace maze
