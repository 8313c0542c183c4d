#include "input/words.hpp"

#include "text/utf8.hpp"

namespace maze {

namespace {

constexpr unsigned char esc = 0x1B;

// ASCII white space only, whatever the locale: a byte of a UTF-8 character
// is never a blank.
bool is_space(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

LineEditor::LineEditor(LineKeys keys, std::size_t capacity) : keys_(keys), text_(capacity) {}

LineEditor::State LineEditor::feed(unsigned char byte) {
    if (passed_over(byte)) {
        return State::typing;
    }
    if (byte == '\r' || byte == '\n') {
        return State::entered;
    }
    if (byte == keys_.cancel) {
        return State::cancelled;
    }
    if (byte == keys_.erase || (keys_.terminal() && (byte == 0x7F || byte == 0x08))) {
        erase_character();
    } else if (byte == keys_.kill) {
        text_.clear();
        overflowed_ = false;
    } else if (byte == keys_.word_erase) {
        erase_word();
    } else if (!text_.push_back(static_cast<char>(byte))) {
        overflowed_ = true;
    }
    return State::typing;
}

bool LineEditor::passed_over(unsigned char byte) {
    if (!keys_.terminal()) {
        return false;  // Esc is text like any other byte off a terminal
    }
    // A control byte cannot belong to a sequence: it ends the one under way
    // and counts on its own; a new Esc starts another.
    if (byte == esc) {
        sequence_ = Sequence::escape;
        return true;
    }
    if (is_control(byte)) {
        sequence_ = Sequence::none;
        return false;
    }
    switch (sequence_) {
        case Sequence::none:
            return false;
        case Sequence::escape:
            // ESC [ and ESC O begin the sequences of arrows and function
            // keys; anything else is a key with Alt, a character of its own.
            if (byte == '[') {
                sequence_ = Sequence::csi;
            } else if (byte == 'O') {
                sequence_ = Sequence::ss3;
            } else {
                sequence_ = byte >= 0xC0 ? Sequence::character : Sequence::none;
            }
            return true;
        case Sequence::csi:
            // Parameters and intermediates, up to the final byte.
            if (byte >= 0x40) {
                sequence_ = Sequence::none;
            }
            return true;
        case Sequence::ss3:
            sequence_ = Sequence::none;
            return true;
        case Sequence::character:
            // The rest of a character typed with Alt.
            if (is_utf8_continuation(byte)) {
                return true;
            }
            sequence_ = Sequence::none;
            return passed_over(byte);
    }
    return false;
}

void LineEditor::erase_character() {
    // A UTF-8 character goes whole: its continuation bytes, then its first.
    while (!text_.empty() && is_utf8_continuation(static_cast<unsigned char>(text_.back()))) {
        text_.pop_back();
    }
    if (!text_.empty()) {
        text_.pop_back();
    }
}

void LineEditor::erase_word() {
    while (!text_.empty() && is_space(text_.back())) {
        text_.pop_back();
    }
    while (!text_.empty() && !is_space(text_.back())) {
        text_.pop_back();
    }
}

TypedLine type_line(const std::function<std::optional<unsigned char>()>& next_byte, LineKeys keys,
                    const std::function<void(std::string_view)>& on_edit, const std::function<bool()>& more_in_time) {
    LineEditor editor(keys);
    for (;;) {
        const std::optional<unsigned char> byte = next_byte();
        LineEditor::State state = LineEditor::State::entered;
        if (byte) {
            // Every edit changes the length; the text itself is not copied.
            const std::size_t before = editor.text().size();
            state = editor.feed(*byte);
            if (state == LineEditor::State::typing) {
                if (on_edit && editor.text().size() != before) {
                    on_edit(editor.text());
                }
                if (editor.in_sequence() && more_in_time && !more_in_time()) {
                    editor.time_out();
                }
                continue;
            }
        } else if (editor.text().empty() && !editor.overflowed()) {
            return {TypedLine::End::input_ended, {}};
        }
        if (state == LineEditor::State::cancelled) {
            return {TypedLine::End::cancelled, {}};
        }
        if (editor.overflowed()) {
            return {TypedLine::End::too_long, {}};
        }
        return {TypedLine::End::entered, editor.take()};
    }
}

Entry read_entry(const std::function<TypedLine()>& next_line, std::size_t most_bytes) {
    for (;;) {
        const TypedLine line = next_line();
        switch (line.end) {
            case TypedLine::End::entered:
                break;
            case TypedLine::End::cancelled:
                return {EntryEnd::cancelled, {}};
            case TypedLine::End::too_long:
                return {EntryEnd::too_long, {}};
            case TypedLine::End::input_ended:
                return {EntryEnd::input_ended, {}};
        }
        std::string_view word = line.text.view();
        while (!word.empty() && is_space(word.front())) {
            word.remove_prefix(1);
        }
        while (!word.empty() && is_space(word.back())) {
            word.remove_suffix(1);
        }
        if (word.empty()) {
            continue;  // a blank line: the prompt still waits
        }
        for (const char byte : word) {
            if (is_space(byte)) {
                return {EntryEnd::several_words, {}};
            }
        }
        if (word.size() > most_bytes) {
            return {EntryEnd::too_long, {}};
        }
        return {EntryEnd::word, SecretText::copy_of(word)};
    }
}

}  // namespace maze
