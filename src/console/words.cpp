/*
 * Turns typed bytes into whole lines, and lines into single words. type_line pulls bytes from its
 * callback and feeds them to a LineEditor until one ends the line, then reports how it ended.
 * WordReader calls such a line source only when its queue is empty, splits the line at white space
 * and hands out one word per call. Since the text may be a password, buffers are zeroed as soon as
 * their content has been passed on.
 */
#include "console/words.hpp"

#include <cctype>

#include <sodium.h>

namespace maze {

namespace {

bool is_space(char byte) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char of 0x80
    // or more may be.
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}

bool is_continuation(char byte) {
    // The top two bits are 10 in a continuation byte: 0xA9 & 0xC0 is 0x80, while the lead byte
    // 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void wipe(std::string& text) {
    // Must come before clear(), after which size() is 0 and nothing would be overwritten.
    sodium_memzero(text.data(), text.size());  // not optimised away
    text.clear();
}

LineEditor::LineEditor(LineKeys keys, std::size_t capacity) : keys_(keys), capacity_(capacity) {
    text_.reserve(capacity);  // never grown: no copy of a secret is left behind
}

LineEditor::~LineEditor() {
    wipe(text_);
}

std::string LineEditor::take() {
    std::string text = text_;
    wipe(text_);
    return text;
}

LineEditor::State LineEditor::feed(unsigned char byte) {
    if (byte == '\r' || byte == '\n') {
        return State::entered;
    }
    // A key set to -1 never matches, since byte is compared as an int from 0 to 255.
    if (byte == keys_.cancel) {
        return State::cancelled;
    }
    if (byte == keys_.erase || (keys_.terminal() && (byte == 0x7F || byte == 0x08))) {
        erase_character();
    } else if (byte == keys_.kill) {
        wipe(text_);
        overflowed_ = false;
    } else if (byte == keys_.word_erase) {
        erase_word();
    } else if (text_.size() < capacity_) {
        text_ += static_cast<char>(byte);
    } else {
        // The byte is dropped, so the text no longer matches what was typed. Erasing characters or
        // words leaves the flag set; only a kill, which starts the line afresh, clears it.
        overflowed_ = true;
    }
    return State::typing;
}

void LineEditor::erase_character() {
    // A UTF-8 character goes whole: its continuation bytes, then its first.
    while (!text_.empty() && is_continuation(text_.back())) {
        text_.back() = '\0';
        text_.pop_back();
    }
    if (!text_.empty()) {
        text_.back() = '\0';
        text_.pop_back();
    }
}

void LineEditor::erase_word() {
    while (!text_.empty() && is_space(text_.back())) {
        text_.pop_back();
    }
    while (!text_.empty() && !is_space(text_.back())) {
        text_.back() = '\0';
        text_.pop_back();
    }
}

TypedLine type_line(const std::function<std::optional<unsigned char>()>& next_byte, LineKeys keys,
                    const std::function<void(const std::string&)>& on_edit) {
    LineEditor editor(keys);
    for (;;) {
        const std::optional<unsigned char> byte = next_byte();
        LineEditor::State state = LineEditor::State::entered;
        if (byte) {
            // Every edit changes the length; the text itself is not copied.
            const std::size_t before = editor.text().size();
            state = editor.feed(*byte);
            if (state == LineEditor::State::typing) {
                // An erase on an empty line, or a byte beyond the capacity, leaves the size as it
                // was and is not reported.
                if (on_edit && editor.text().size() != before) {
                    on_edit(editor.text());
                }
                continue;
            }
        } else if (editor.text().empty() && !editor.overflowed()) {
            return {TypedLine::End::input_ended, {}};
        }
        if (state == LineEditor::State::cancelled) {
            return {TypedLine::End::cancelled, {}};
        }
        // Tested after cancellation, so giving up an overlong line counts as cancelled.
        if (editor.overflowed()) {
            return {TypedLine::End::too_long, {}};
        }
        return {TypedLine::End::entered, editor.take()};
    }
}

WordReader::~WordReader() {
    for (std::string& word : pending_) {
        wipe(word);
    }
}

Entry WordReader::next(const LineSource& source, Echo echo, std::size_t most_bytes) {
    while (pending_.empty()) {
        TypedLine line = source();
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
        const std::string& text = line.text;
        std::size_t position = 0;
        while (position < text.size()) {
            while (position < text.size() && is_space(text[position])) {
                ++position;
            }
            const std::size_t start = position;
            while (position < text.size() && !is_space(text[position])) {
                ++position;
            }
            // Trailing blanks leave start at the end of the text, which adds no word. "ab  cd"
            // gives the ranges 0 to 2 and 4 to 6.
            if (position > start) {
                pending_.emplace_back(text, start, position - start);
            }
        }
        wipe(line.text);
        // The queue was empty before this line was read, so its size counts this line's words
        // alone.
        if (echo == Echo::hidden && pending_.size() > 1) {
            for (std::string& word : pending_) {
                wipe(word);
            }
            pending_.clear();
            return {EntryEnd::several_words, {}};
        }
    }
    Entry entry{EntryEnd::word, pending_.front()};
    wipe(pending_.front());
    pending_.pop_front();
    // The word has already left the queue, so a refused one is not met again by the next call.
    if (entry.word.size() > most_bytes) {
        wipe(entry.word);
        entry.end = EntryEnd::too_long;
    }
    return entry;
}

}  // namespace maze
