#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "record/password.hpp"
#include "record/record_reader.hpp"

namespace maze {

// How many passwords a saved game is asked for before the game gives up.
inline constexpr int password_tries = 3;

// Opens a saved game: greets the player by the record's name and asks for
// the record's password, hidden, up to password_tries times, saying whether
// each was right. A password that could not be checked (out of memory, say)
// is told as such and uses up no try. True when one was right; false when
// all were wrong, when Ctrl-D gave up, when the input ended, or when the
// terminal would show the password. Keys typed before the first prompt are
// dropped; after a wrong try, what is typed on (during its check too) is the
// next try, hidden; after the right one, what was typed during its check,
// and the typing that goes straight on from it, is dropped, never the
// game's keys. Passwords are wiped as soon as they are checked, and nothing
// of them is shown.
// check checks a password against the record's digest (a test may watch
// when it runs, or have it fail).
using PasswordCheck = std::function<DigestCheck(const std::string& digest, std::string_view password)>;
bool welcome_back(Console& console, const Record& record, const PasswordCheck& check = check_digest);

}  // namespace maze
