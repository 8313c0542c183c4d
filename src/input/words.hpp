#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "input/entry.hpp"
#include "input/secret.hpp"
#include "terminal/tty.hpp"

namespace maze {

// The most bytes a typed line holds; a longer line is refused whole.
inline constexpr std::size_t line_capacity = 4096;

// One line as it is typed: bytes in, the line's text out, with a terminal's
// editing keys. CR or LF ends the line. On a terminal, keys that type no
// character (arrows, function keys, Esc, Alt with a key) send escape
// sequences, which are passed over. The text is kept as a secret: it may be
// a password.
class LineEditor {
public:
    enum class State { typing, entered, cancelled };

    explicit LineEditor(LineKeys keys, std::size_t capacity = line_capacity);

    State feed(unsigned char byte);
    // True while an escape sequence has begun and not ended.
    bool in_sequence() const { return sequence_ != Sequence::none; }
    // The rest of an escape sequence did not come in time: what came of it
    // was a key of its own (Esc), and it is over.
    void time_out() { sequence_ = Sequence::none; }
    // What the line holds so far: its first capacity bytes.
    std::string_view text() const { return text_.view(); }
    // More than capacity bytes were typed (and not all erased by a kill).
    bool overflowed() const { return overflowed_; }
    // Hands the text over, leaving nothing behind.
    SecretText take() { return std::move(text_); }

private:
    // Passes over the bytes of an escape sequence; false for a byte that is
    // none of one (which then ends any sequence under way).
    bool passed_over(unsigned char byte);
    void erase_character();
    void erase_word();

    enum class Sequence : std::uint8_t { none, escape, csi, ss3, character };

    LineKeys keys_;
    SecretText text_;
    bool overflowed_ = false;
    Sequence sequence_ = Sequence::none;
};

// A line as its typing ended.
struct TypedLine {
    enum class End { entered, cancelled, too_long, input_ended };
    End end = End::input_ended;
    SecretText text;  // when entered
};

// Types one line from next_byte's bytes. on_edit hears of every change of
// the text; more_in_time says whether the rest of an escape sequence comes
// soon enough (without it, only the end of the input ends one early). Input
// that ends within a line ends that line; too_long when it held more than
// line_capacity bytes.
TypedLine type_line(const std::function<std::optional<unsigned char>()>& next_byte, LineKeys keys,
                    const std::function<void(std::string_view)>& on_edit = {},
                    const std::function<bool()>& more_in_time = {});

// The entry typed on a line: its one word, without the blanks around it, of
// at most most_bytes bytes. Blank lines are passed over. A line of several
// words is refused whole: no word of it ever answers a later prompt, so a
// word typed on a shown line can never become a password.
Entry read_entry(const std::function<TypedLine()>& next_line, std::size_t most_bytes);

}  // namespace maze
