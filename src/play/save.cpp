#include "play/save.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "record/password.hpp"
#include "record/record_file.hpp"
#include "text/utf8.hpp"

namespace maze {

bool Recorder::ask(Console& console, const char* prompt, SecretText& entry, Echo echo) {
    if (echo == Echo::hidden) {
        // Keys typed before a hidden prompt shows were not meant for it, and
        // would hide in the entry. (Those before the name show in it.)
        console.discard_typed();
    }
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
        case EntryEnd::cannot_hide:
            refuse(console, "Save failed! The terminal would show the password as it is typed.");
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
    name.assign(typed_name.view());
    if (!printable_utf8(name)) {
        refuse(console, "Save failed! The name must be UTF-8 text without control characters.");
        return;
    }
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
    std::optional<std::string> digest;
    console.busy([&] { digest = password_digest(password.view(), cost); });
    wipe_passwords();
    // What was typed during the digest (the password a third time, say) is
    // no key of the game's, nor the start of a name.
    console.discard_typing();
    if (!digest) {
        refuse(console, "Save failed! Could not compute the password digest.");
        return;
    }
    std::string text = record_text(name, *digest, board);
    if (const std::error_code error = replace_file(file, text)) {
        refuse(console, "Save failed! Could not write " + file.filename().string() + ": " + error.message());
        return;
    }
    text.pop_back();  // the record without its final line end
    what = std::move(text);
    console.write_line("Save successful!");
}

}  // namespace maze
