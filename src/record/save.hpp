#pragma once

#include <filesystem>
#include <string>

#include "console/console.hpp"
#include "maze/board.hpp"
#include "record/password.hpp"

namespace maze {

// The save command: asks for a name and, twice, a password, and when the two
// agree writes the name, a digest of the password and the board to the
// record file. Holds the entries of the latest save.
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
    // Writes prompt and reads one word into entry; false at end of input.
    static bool ask(Console& console, const char* prompt, std::string& entry, Echo echo);
    void wipe_passwords();
};

}  // namespace maze
