#include "play/resume.hpp"

#include <string>

#include "play/save.hpp"

namespace maze {

bool welcome_back(Console& console, const Record& record, const PasswordCheck& check) {
    console.write_line("Welcome back, " + record.name + ".");
    for (int tries = 0; tries < password_tries; ++tries) {
        console.write("Please enter your password: ");
        Entry typed = console.read_word(Echo::hidden, password_limit);
        switch (typed.end) {
            case EntryEnd::word: {
                console.end_line();  // Enter was not echoed
                // Checking takes a noticeable moment: say so before it starts.
                console.begin_frame();
                console.write("Checking the password...");
                console.end_frame();
                bool right = false;
                console.busy([&] { right = check(record.digest, typed.word.view()); });
                typed.word = SecretText();
                console.end_line();
                if (right) {
                    return true;
                }
                break;
            }
            case EntryEnd::too_long:
            case EntryEnd::several_words:
                // No saved password is like this: wrong without checking.
                console.end_line();
                break;
            case EntryEnd::cancelled:
                console.end_line();
                console.write_line("Resume cancelled.");
                return false;
            case EntryEnd::cannot_hide:
                console.end_line();
                console.write_line("Resume failed! The terminal would show the password as it is typed.");
                return false;
            case EntryEnd::input_ended:
                return false;
        }
        console.write_line("Wrong password.");
    }
    return false;
}

}  // namespace maze
