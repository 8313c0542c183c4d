#include "play/resume.hpp"

#include <string>

#include "play/save.hpp"

namespace maze {

namespace {

// How one password try came out.
enum class Try { right, wrong, unchecked, given_up };

// Asks for the password once and checks it.
Try ask_password(Console& console, const Record& record, const PasswordCheck& check) {
    console.write("Please enter your password: ");
    Entry typed = console.read_word(Echo::hidden, password_limit);
    switch (typed.end) {
        case EntryEnd::word: {
            console.end_line();  // Enter was not echoed
            // Checking takes a noticeable moment: say so before it starts.
            console.begin_frame();
            console.write("Checking the password...");
            console.end_frame();
            DigestCheck checked;
            console.busy([&] { checked = check(record.digest, typed.word.view()); });
            typed.word = SecretText();
            if (checked.verdict == DigestCheck::Verdict::matches) {
                // The game comes next: what was typed during the check (the
                // password again, say) must not become its keys. After any
                // other outcome it is the next try.
                console.discard_typing();
            }
            console.end_line();
            if (checked.verdict == DigestCheck::Verdict::unchecked) {
                console.write_line("The password could not be checked" +
                                   (checked.why ? ": " + checked.why.message() : std::string()) + ".");
                return Try::unchecked;
            }
            return checked.verdict == DigestCheck::Verdict::matches ? Try::right : Try::wrong;
        }
        case EntryEnd::too_long:
        case EntryEnd::several_words:
            // No saved password is like this: wrong without checking.
            console.end_line();
            return Try::wrong;
        case EntryEnd::cancelled:
            console.end_line();
            console.write_line("Resume cancelled.");
            return Try::given_up;
        case EntryEnd::cannot_hide:
            console.end_line();
            console.write_line("Resume failed! The terminal would show the password as it is typed.");
            return Try::given_up;
        case EntryEnd::input_ended:
            return Try::given_up;
    }
    return Try::given_up;
}

}  // namespace

bool welcome_back(Console& console, const Record& record, const PasswordCheck& check) {
    console.write_line("Welcome back, " + record.name + ".");
    // Keys typed before the first prompt shows (during the rules) were not
    // meant for it, and would hide in the entry.
    console.discard_typed();
    for (int tries = 0; tries < password_tries;) {
        switch (ask_password(console, record, check)) {
            case Try::right:
                return true;
            case Try::wrong:
                console.write_line("Wrong password.");
                ++tries;
                break;
            case Try::unchecked:
                // Says nothing of the password: the try is not used up.
                break;
            case Try::given_up:
                return false;
        }
    }
    return false;
}

}  // namespace maze
