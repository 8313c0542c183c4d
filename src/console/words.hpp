#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/console.hpp"

namespace maze {

// Overwrites the characters of text before it is dropped, so that a secret
// does not linger in freed memory.
void wipe(std::string& text);

// The bytes that edit a line as it is typed on a terminal; -1 where none
// does. On a terminal, Backspace (^H) and DEL erase whatever erase says.
struct LineKeys {
    int erase = 0x7F;       // erases the last character
    int kill = 0x15;        // Ctrl-U: erases the whole line
    int word_erase = 0x17;  // Ctrl-W: erases the last word
    int cancel = 0x04;      // Ctrl-D: gives up the entry

    // Input that is not a terminal: every byte but a line end is text.
    static constexpr LineKeys none() { return {-1, -1, -1, -1}; }
    bool terminal() const { return cancel != -1 || erase != -1 || kill != -1 || word_erase != -1; }
};

// The most bytes a typed line holds; a longer line is refused whole.
inline constexpr std::size_t line_capacity = 4096;

// One line as it is typed: bytes in, the line's text out, with a terminal's
// editing keys. CR or LF ends the line. Its text is wiped when it goes.
class LineEditor {
public:
    enum class State { typing, entered, cancelled };

    explicit LineEditor(LineKeys keys, std::size_t capacity = line_capacity);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    State feed(unsigned char byte);
    // What the line holds so far: its first capacity bytes.
    const std::string& text() const { return text_; }
    // More than capacity bytes were typed (and not all erased by a kill).
    bool overflowed() const { return overflowed_; }
    // Hands the text over, leaving nothing behind.
    std::string take();

private:
    void erase_character();
    void erase_word();

    LineKeys keys_;
    std::size_t capacity_;
    std::string text_;
    bool overflowed_ = false;
};

// A line as its typing ended.
struct TypedLine {
    enum class End { entered, cancelled, too_long, input_ended };
    End end = End::input_ended;
    std::string text;  // when entered
};

// Types one line from next_byte's bytes. on_edit hears of every change of
// the text. Input that ends within a line ends that line; too_long when it
// held more than line_capacity bytes.
TypedLine type_line(const std::function<std::optional<unsigned char>()>& next_byte, LineKeys keys,
                    const std::function<void(const std::string&)>& on_edit = {});

// Splits typed lines into words. Blank lines are skipped, and words after the
// first on a shown line wait for the next reads. A hidden line holds one word
// at most: a secret never becomes a later entry.
class WordReader {
public:
    using LineSource = std::function<TypedLine()>;

    WordReader() = default;
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;
    ~WordReader();

    bool has_pending() const { return !pending_.empty(); }
    // The next word of at most most_bytes bytes, reading lines from source as
    // needed; or why there is none. A refused line is dropped whole.
    Entry next(const LineSource& source, Echo echo, std::size_t most_bytes);

private:
    std::deque<std::string> pending_;
};

}  // namespace maze
