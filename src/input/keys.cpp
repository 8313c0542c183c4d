/*
 * Decodes terminal input bytes into key codes with a state machine, one byte at a time. KeyReader
 * fetches bytes and passes them to KeyDecoder, whose state picks the handler for the next byte;
 * finished keys go to a queue that is emptied before more input is read. Whatever way a sequence
 * ends, by its final byte, an interruption, a timeout or the end of input, it yields a key and
 * leaves the decoder ready for the next one.
 */
#include "input/keys.hpp"

#include <string_view>

#include "text/utf8.hpp"

namespace maze {
namespace {

constexpr unsigned char esc = 0x1b;
constexpr unsigned char del = 0x7f;

bool is_arrow(unsigned char final) {
    return final >= 'A' && final <= 'D';
}

// Up, down, right, left in the order terminals number them (A..D).
int arrow_key(unsigned char final) {
    constexpr char moves[] = "wsda";
    // final must be A to D, as is_arrow checks: 'C' gives index 2, which is 'd'.
    return moves[final - 'A'];
}

// The same with Shift: the run keys.
int run_key(unsigned char final) {
    return arrow_key(final) - 'a' + 'A';
}

// rxvt's Shift with an arrow: ESC [ a..d.
bool is_shifted_arrow(unsigned char final) {
    return final >= 'a' && final <= 'd';
}

// xterm's parameters of an arrow with Shift: ESC [ 1 ; 2 A..D.
constexpr std::string_view shift_parameters = "1;2";

// Control bytes and DEL cannot belong to an escape sequence, so they end it
// and count as keys of their own.
bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == del;
}

}  // namespace

void KeyDecoder::feed(unsigned char byte, std::deque<int>& keys) {
    switch (state_) {
        case State::ground:
            return feed_ground(byte, keys);
        case State::utf8:
            return feed_utf8(byte, keys);
        case State::escape:
            return feed_escape(byte, keys);
        case State::csi:
            return feed_csi(byte, keys);
        case State::ss3:
            return feed_ss3(byte, keys);
        case State::mouse:
            return feed_mouse(keys);
        case State::linux_key:
            return feed_linux_key(byte, keys);
    }
}

void KeyDecoder::time_out(std::deque<int>& keys) {
    // In the ground state nothing is unfinished, so a call there adds no key.
    if (pending()) {
        keys.push_back(other_key);
        state_ = State::ground;
    }
}

void KeyDecoder::feed_ground(unsigned char byte, std::deque<int>& keys) {
    if (byte == esc) {
        state_ = State::escape;
    } else if (byte < 0x80) {
        keys.push_back(byte);
    } else if (const int more = utf8_continuations(byte); more > 0) {
        remaining_ = more;
        state_ = State::utf8;
    } else {
        keys.push_back(other_key);
    }
}

void KeyDecoder::feed_utf8(unsigned char byte, std::deque<int>& keys) {
    // A character cut short still counts as one key, and the byte that cut it is then decoded
    // afresh rather than lost.
    if (!is_utf8_continuation(byte)) {
        return abort_then_ground(byte, keys);
    }
    // With two bytes due, the first leaves 1 and adds nothing; the second reaches 0 and adds the
    // single key for the whole character.
    if (--remaining_ == 0) {
        keys.push_back(other_key);
        state_ = State::ground;
    }
}

void KeyDecoder::feed_escape(unsigned char byte, std::deque<int>& keys) {
    if (byte == '[') {
        // Resetting the count is enough: old bytes in csi_bytes_ are never read beyond it.
        csi_count_ = 0;
        state_ = State::csi;
    } else if (byte == 'O') {
        state_ = State::ss3;
    } else if (byte == esc) {
        // The state stays at escape, so the second Esc can still begin a sequence.
        keys.push_back(other_key);  // a lone Esc; the new one starts over
    } else if (is_control(byte) || byte >= 0x80) {
        abort_then_ground(byte, keys);
    } else {
        keys.push_back(other_key);  // Alt with a printable key
        state_ = State::ground;
    }
}

void KeyDecoder::feed_csi(unsigned char byte, std::deque<int>& keys) {
    // Past this check byte lies between 0x20 and 0x7E, so the tests below need not consider
    // control bytes or UTF-8.
    if (interrupted(byte, keys)) {
        return;
    }
    const bool plain = csi_count_ == 0;
    if (byte < 0x40) {
        // A parameter or intermediate byte.
        if (csi_count_ < csi_bytes_.size()) {
            csi_bytes_[csi_count_] = static_cast<char>(byte);
        }
        // Counted even when not stored, so that longer parameters cannot pass for Shift's: "1;25"
        // counts 4 and its arrow becomes other_key.
        ++csi_count_;
    } else if (plain && is_arrow(byte)) {
        keys.push_back(arrow_key(byte));
        state_ = State::ground;
    } else if ((plain && is_shifted_arrow(byte)) ||
               (is_arrow(byte) && csi_count_ == shift_parameters.size() &&
                std::string_view(csi_bytes_.data(), csi_count_) == shift_parameters)) {
        // run_key expects a capital, so rxvt's 'b' is first turned into 'B', which gives 'S'.
        keys.push_back(run_key(is_arrow(byte) ? byte : static_cast<unsigned char>(byte - 'a' + 'A')));
        state_ = State::ground;
    } else if (plain && byte == '[') {
        // A second '[' right after the first does not end the sequence here; one more byte is
        // taken, so that it is not read as a typed letter.
        state_ = State::linux_key;
    } else if (plain && byte == 'M') {
        // X10 mouse report: button, column and row follow as raw bytes.
        remaining_ = 3;
        state_ = State::mouse;
    } else {
        keys.push_back(other_key);
        state_ = State::ground;
    }
}

void KeyDecoder::feed_ss3(unsigned char byte, std::deque<int>& keys) {
    if (interrupted(byte, keys)) {
        return;
    }
    keys.push_back(is_arrow(byte) ? arrow_key(byte) : other_key);
    state_ = State::ground;
}

bool KeyDecoder::interrupted(unsigned char byte, std::deque<int>& keys) {
    if (byte == esc) {
        // Handled apart from other control bytes because the state must become escape, not ground.
        keys.push_back(other_key);  // the sequence under way ends; a new one starts
        state_ = State::escape;
        return true;
    }
    if (is_control(byte) || byte >= 0x80) {
        abort_then_ground(byte, keys);
        return true;
    }
    return false;
}

void KeyDecoder::feed_linux_key(unsigned char byte, std::deque<int>& keys) {
    if (interrupted(byte, keys)) {
        return;
    }
    keys.push_back(other_key);
    state_ = State::ground;
}

void KeyDecoder::feed_mouse(std::deque<int>& keys) {
    // The byte's value is not looked at: in a mouse report even 0x1B is data, so interrupted is
    // not asked.
    if (--remaining_ == 0) {
        keys.push_back(other_key);
        state_ = State::ground;
    }
}

void KeyDecoder::abort_then_ground(unsigned char byte, std::deque<int>& keys) {
    keys.push_back(other_key);
    // The state is set before feed_ground runs, since that call may itself begin a new sequence
    // and must have the last word. Esc followed by 0x03 gives other_key and then 3.
    state_ = State::ground;
    feed_ground(byte, keys);
}

std::optional<int> KeyReader::next(const NextByte& next_byte, const MoreInTime& more_in_time) {
    while (keys_.empty()) {
        // Time is limited only within a sequence; between keys next_byte may wait as long as it
        // likes.
        if (decoder_.pending() && more_in_time && !more_in_time()) {
            decoder_.time_out(keys_);
            continue;
        }
        const auto byte = next_byte();
        if (!byte) {
            // Input that ends inside a sequence still yields its other_key; nullopt follows on a
            // later call, if the source still has nothing.
            decoder_.time_out(keys_);
            if (keys_.empty()) {
                return std::nullopt;
            }
            break;
        }
        decoder_.feed(*byte, keys_);
    }
    // One byte may have completed two keys; the second stays queued and is returned by the next
    // call without reading.
    const int key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace maze
