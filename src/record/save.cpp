/*
 * Runs the dialogue that turns a typed name and two password entries into a record on disk. save
 * gets each entry through ask, checks the name, compares the passwords, then computes the digest,
 * builds the text and replaces the file, returning at the first step that fails. Once the password
 * prompts begin, each path through save passes wipe_passwords, and the digest has to be taken
 * before that wipe because it reads password.
 */
#include "record/save.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "record/password.hpp"
#include "record/record_file.hpp"

namespace maze {

namespace {

// Whether text is UTF-8 without control characters (C0, DEL, C1), so that
// showing the record never moves a cursor, retitles a window or garbles.
bool printable_utf8(std::string_view text) {
    // at moves by whole characters: one byte for ASCII, otherwise the length the lead byte
    // announces. Empty text passes.
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) {
                return false;
            }
            ++at;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        // The lead's top bits give the length, its low bits start the code, and least is the
        // smallest code that needs so many bytes. For the bytes C3 A9: length 2, code 3, then (3
        // << 6) | 0x29 = 0xE9, which passes.
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A character cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (text.size() - at < static_cast<std::size_t>(length)) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            if ((byte & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code <= 0x9F) {
            // C0 AF gives 0x2F, below its least of 0x80; C2 85 gives 0x85, a C1 control.
            return false;
        }
        at += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

// echo also picks the limit and the word used in the messages: shown means the name, hidden a
// password. entry is assigned only when the result is true.
bool Recorder::ask(Console& console, const char* prompt, SecretText& entry, Echo echo) {
    console.write(prompt);
    Entry typed = console.read_word(echo, echo == Echo::shown ? name_limit : password_limit);
    if (echo == Echo::hidden) {
        console.end_line();  // Enter was not echoed
    }
    const char* what = echo == Echo::shown ? "name" : "password";
    switch (typed.end) {
        case EntryEnd::word:
            entry = std::move(typed.word);
            return true;
        case EntryEnd::too_long:
            refuse(console, "Save failed! The " + std::string(what) + " is longer than " +
                                std::to_string(echo == Echo::shown ? name_limit : password_limit) + " bytes.");
            return false;
        case EntryEnd::several_words:
            refuse(console, "Save failed! The " + std::string(what) + " must be one word, without spaces.");
            return false;
        case EntryEnd::cancelled:
            refuse(console, "Save cancelled.");
            return false;
        case EntryEnd::input_ended:
            // The game ends at its next key read.
            return false;
    }
    return false;
}

void Recorder::refuse(Console& console, std::string_view why) {
    console.write_line(why);
    console.discard_typed();
}

void Recorder::wipe_passwords() {
    password = SecretText();
    password2 = SecretText();
}

void Recorder::save(Console& console, const Board& board) {
    SecretText typed_name;
    if (!ask(console, "Please enter your username: ", typed_name, Echo::shown)) {
        return;
    }
    // Set before the check, so a refused name stays in name, while what still holds the latest
    // record written.
    name.assign(typed_name.view());
    if (!printable_utf8(name)) {
        refuse(console, "Save failed! The name must be UTF-8 text without control characters.");
        return;
    }
    // The || stops at the first entry that fails, so giving up at the first password skips the
    // second prompt. Both fields are wiped either way.
    if (!ask(console, "Please enter your password: ", password, Echo::hidden) ||
        !ask(console, "Please enter your password again: ", password2, Echo::hidden)) {
        wipe_passwords();
        return;
    }
    ssaa = password.same_as(password2) ? 1 : 0;
    if (ssaa == 0) {
        wipe_passwords();
        refuse(console, "Save failed! Passwords do not match.");
        return;
    }
    const std::optional<std::string> digest = password_digest(password.view(), cost);
    wipe_passwords();
    if (!digest) {
        refuse(console, "Save failed! Could not compute the password digest.");
        return;
    }
    std::string text = record_text(name, *digest, board);
    // An error code that tests true is a failure; returning here leaves what as it was.
    if (const std::error_code error = replace_file(file, text)) {
        refuse(console, "Save failed! Could not write " + file.filename().string() + ": " + error.message());
        return;
    }
    text.pop_back();  // the record without its final line end
    what = std::move(text);
    console.write_line("Save successful!");
}

}  // namespace maze
