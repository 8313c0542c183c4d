#pragma once

#include <cstdint>
#include <deque>

namespace maze {

// A key that is no command: Esc, a function key, a mouse report, a character
// outside ASCII. It answers a prompt like any other key and does nothing.
inline constexpr int other_key = -1;

// Turns the bytes a terminal sends for key presses into keys. ASCII bytes are
// keys of their own; the arrow keys, in both forms terminals send (ESC [ A..D
// and ESC O A..D), become the move keys w, s, d, a; every other escape
// sequence, and every character above ASCII, is one other_key. Pure: bytes in,
// keys out, so sequences split across reads are put together here.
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
    void feed_string(unsigned char byte, std::deque<int>& keys);
    void feed_string_escape(unsigned char byte, std::deque<int>& keys);
    void feed_mouse(std::deque<int>& keys);
    // Ends the sequence under way as one other_key, then treats byte as the
    // first byte after it.
    void abort_then_ground(unsigned char byte, std::deque<int>& keys);

    enum class State : std::uint8_t { ground, escape, csi, ss3, string, string_escape, mouse, utf8 };

    State state_ = State::ground;
    bool csi_plain_ = true;  // no parameter or intermediate bytes so far
    int remaining_ = 0;      // bytes still to come of a mouse report or a UTF-8 character
};

}  // namespace maze
