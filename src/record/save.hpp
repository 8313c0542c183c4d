#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "console/console.hpp"
#include "maze/board.hpp"
#include "record/password.hpp"

namespace maze {

// The longest name and password a record takes, in bytes.
inline constexpr std::size_t name_limit = 256;
inline constexpr std::size_t password_limit = 1024;

// The save command: asks for a name and, twice, a password, and when the two
// agree writes the name, a digest of the password and the board to the
// record file. Holds the entries of the latest save. An entry that cannot be
// stored whole and as typed (too long, a name with control characters, a
// password with spaces) refuses the save; Ctrl-D at a prompt gives it up.
struct Recorder {
    std::filesystem::path file = "Record.txt";
    std::string name;
    std::string password;   // wiped as soon as it has served
    std::string password2;  // the confirmation, wiped likewise
    int ssaa = 0;           // 1 when the two password entries were equal
    std::string what;       // the text of the latest record written
    HashCost cost = interactive_cost();

    // Runs the dialogue at the cursor, below whatever the screen shows.
    void save(Console& console, const Board& board);

private:
    // Writes prompt and reads one word into entry; true when there is one.
    // Otherwise says why the save ends, unless the input has ended.
    static bool ask(Console& console, const char* prompt, std::string& entry, Echo echo);
    void wipe_passwords();
};

}  // namespace maze
