#pragma once

#include "input/secret.hpp"

namespace maze {

// Whether typed text shows on the screen while a word is entered.
enum class Echo { shown, hidden };

// How a word entry ended.
enum class EntryEnd {
    word,           // a word was typed
    too_long,       // the word, or the line it was typed on, was longer than allowed
    several_words,  // the line held more than one word: all of it is dropped
    cancelled,      // given up with Ctrl-D on a terminal
    input_ended,    // the input has ended
    cannot_hide,    // a hidden entry on a terminal that would echo it: nothing was read
};

struct Entry {
    EntryEnd end = EntryEnd::input_ended;
    SecretText word;  // when end is word
};

}  // namespace maze
