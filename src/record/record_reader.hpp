#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "maze/board.hpp"
#include "record/record_file.hpp"

namespace maze {

// The most bytes of a record file that are read; a record the game writes
// is about 1.4 KB, so anything larger was not written by it.
inline constexpr std::size_t record_size_limit = 64 * 1024;

// The longest name a record holds, in bytes: the save dialogue's limit.
inline constexpr std::size_t record_name_limit = 256;

// A saved game, as read back from its record.
struct Record {
    std::string name;
    std::string digest;  // the password's Argon2id digest, libsodium's text form
    Board board{};       // of any size carvable; S top left, F bottom right, 0 where the player stands unless on S
    int row = 0;         // the player's cell: the 0, or the start when on_start
    int column = 0;
    bool on_start = true;  // no 0 on the board: the player stood on S
};

// What is wrong with a record file: one line of text without the file's name
// (the caller writes "maze: Record.txt: " before it). It never holds the
// record's name or digest, so nothing of the file reaches the terminal.
// Rows and columns are counted from 1.
struct RecordError {
    std::string what;
};

using RecordOrError = std::variant<Record, RecordError>;

// Whether the save dialogue stores name as it stands: one word (no blanks),
// of 1 to record_name_limit bytes, of UTF-8 text without control characters
// (C0, DEL, C1). It must accept exactly what the save dialogue accepts.
bool acceptable_name(std::string_view name);

// Reads a record from its text: three lines, or four, all ending in LF or
// all in CR LF: a name acceptable_name takes; a digest libsodium takes as an
// Argon2id string; with four lines, the board's size, "size ROWSxCOLS", a
// size the game carves other than the standard one; and the board's codes
// row by row ("*+SF0"), 1,250 of them for the standard board (25 rows of
// 50), with S top left and F bottom right and nowhere else, at most one 0
// (none when the player stood on S), and F reachable from the player through
// cells that are not walls, moving up, down, left or right as the game does.
RecordOrError parse_record(std::string_view text);

// parse_record on the file at path, read only when it is a regular file of
// at most record_size_limit bytes. Never waits on a fifo or device, even one
// swapped in for the record while it is opened.
RecordOrError read_record(const std::filesystem::path& path);

#ifndef _WIN32
// read_record(path) opening the file through calls (see read_file_text).
RecordOrError read_record(const std::filesystem::path& path, const ReadCalls& calls);
#endif

}  // namespace maze
