#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "maze/board.hpp"
#include "record/password.hpp"

namespace maze {

// The longest name and password a record takes, in bytes.
inline constexpr std::size_t name_limit = 256;
inline constexpr std::size_t password_limit = 1024;

// The save command: asks for a name and, twice, a password, and when the two
// agree writes the name, a digest of the password and the board to the
// record file. Holds the entries of the latest save. Each entry is one word
// on a line of its own: an entry that cannot be stored whole and as typed
// (several words, too long, a name with control characters) refuses the
// save, and Ctrl-D at a prompt gives it up; so does a terminal that would
// show the password as it is typed. Either way, whatever was typed meanwhile
// is dropped. Keys typed before a password prompt shows are dropped too, and
// so are those typed while the digest is made, with the typing that goes
// straight on from them: none of it becomes a key of the game.
struct Recorder {
    std::filesystem::path file = "Record.txt";
    std::string name;
    SecretText password;   // wiped as soon as it has served
    SecretText password2;  // the confirmation, wiped likewise
    int ssaa = 0;          // 1 when the two password entries were equal
    std::string what;      // the text of the latest record written
    HashCost cost = interactive_cost();

    // Runs the dialogue at the cursor, below whatever the screen shows.
    void save(Console& console, const Board& board);

private:
    // Writes prompt and reads one word into entry; true when there is one.
    // Otherwise says why the save ends, unless the input has ended.
    static bool ask(Console& console, const char* prompt, SecretText& entry, Echo echo);
    // Ends the save with why, dropping what was typed meanwhile.
    static void refuse(Console& console, std::string_view why);
    void wipe_passwords();
};

}  // namespace maze
