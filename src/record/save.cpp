#include "record/save.hpp"

#include <optional>

#include <sodium.h>

#include "record/password.hpp"
#include "record/record_file.hpp"

namespace maze {

bool Recorder::ask(Console& console, const char* prompt, std::string& entry, Echo echo) {
    console.write(prompt);
    std::optional<std::string> word = console.read_word(echo);
    if (echo == Echo::hidden) {
        console.end_line();  // Enter was not echoed
    }
    if (!word) {
        return false;
    }
    // Copied, then wiped: a moved short string would leave its bytes behind.
    entry.assign(*word);
    sodium_memzero(word->data(), word->size());
    return true;
}

void Recorder::wipe_passwords() {
    for (std::string* secret : {&password, &password2}) {
        sodium_memzero(secret->data(), secret->size());
        secret->clear();
    }
}

void Recorder::save(Console& console, const Board& board) {
    // End of input ends the dialogue; the game ends at its next key read.
    if (!ask(console, "Please enter your username: ", name, Echo::shown) ||
        !ask(console, "Please enter your password: ", password, Echo::hidden) ||
        !ask(console, "Please enter your password again: ", password2, Echo::hidden)) {
        wipe_passwords();
        return;
    }
    ssaa = password == password2 ? 1 : 0;
    if (ssaa == 0) {
        wipe_passwords();
        console.write_line("Save failed! Passwords do not match.");
        return;
    }
    const std::optional<std::string> digest = password_digest(password, cost);
    wipe_passwords();
    if (!digest) {
        console.write_line("Save failed! Could not compute the password digest.");
        return;
    }
    std::string text = record_text(name, *digest, board);
    if (const std::error_code error = replace_file(file, text)) {
        console.write_line("Save failed! Could not write " + file.filename().string() + ": " + error.message());
        return;
    }
    text.pop_back();  // the record without its final line end
    what = std::move(text);
    console.write_line("Save successful!");
}

}  // namespace maze
