#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "maze/board.hpp"

namespace maze {

// One won game.
struct Result {
    std::uint32_t seed = 0;         // the maze
    int moves = 0;                  // steps taken from where the game started
    int shortest = 0;               // the fewest steps from there to the finish
    int seconds = 0;                // from the first drawing of the maze to the win
    std::chrono::sys_seconds when;  // the moment of the win, UTC
    bool resumed = false;           // started from a saved board: kept, but never a best
    int rows = MAZE_SIZE2;          // the maze's size: with the seed, it names the maze
    int columns = MAZE_SIZE;
    bool fog = false;  // played in fog: kept apart from the maze's wins without it

    friend bool operator==(const Result&, const Result&) = default;
};

// The results file's text, line by line (each line ends with a line feed;
// CR LF is read too):
//
//   maze results 2
//   20250314 212 198 95 2025-03-14T09:26:53Z fresh
//   20250314 530 466 301 2025-03-14T10:02:11Z fresh 37x74
//   20250314 240 198 130 2025-03-15T18:02:11Z fresh fog
//
// The first line names the format and its version. Each further line is one
// win, in the order they were won: the seed, the moves, the shortest way,
// the seconds, the moment in UTC (ISO 8601) and "fresh" or "resumed",
// separated by single spaces; then, for a maze other than the standard
// 25 x 50, its size as ROWSxCOLS (a size the game carves); then, for a win
// in fog, the word "fog". Numbers are
// decimal without sign or leading zeros; moves and the shortest way run from
// 1 and seconds from 0, all below 10^9, and the moves are never fewer than
// the shortest way. An empty file holds no results.
//
// Version 1 has no field after "fresh" or "resumed"; a file is written as
// version 1 while none of its lines has one, so that a file of standard
// games still reads in games that know only version 1. Both are read; a
// line of version 1 with a further field is damaged.
inline constexpr std::string_view results_header_start = "maze results ";
inline constexpr unsigned newest_results_version = 2;

// Whether a line of result has a field that only version 2 knows: a size
// or fog.
bool needs_version_2(const Result& result);

// How many of the latest wins the file keeps besides the bests.
inline constexpr std::size_t recent_results = 100;

// How many mazes the file keeps a best of: those last won.
inline constexpr std::size_t kept_mazes = 10'000;

// A file larger than this is taken as damaged rather than read. What the
// game keeps fills a fifth of it at most.
inline constexpr std::size_t largest_results_file = 4 * 1024 * 1024;

// What is wrong with result, in a few words (ranges and sizes as above), or
// nothing.
std::optional<std::string> result_problem(const Result& result);

// One line of the file, without its line feed. result must have no problem.
std::string format_result(const Result& result);

// The result on line (without its line end), or nothing unless the line is
// exactly what format_result writes, in a file of this version.
std::optional<Result> parse_result(std::string_view line, unsigned version = newest_results_version);

// The whole file's text for these results, the header first: version 2
// when a line needs it, else version 1.
std::string format_results(std::span<const Result> results);

struct ParsedResults {
    std::vector<Result> results;  // every good result line, in file order
    // What is wrong with the text, e.g. "line 3 is damaged"; nothing when it
    // is all good. The results above are still those of the good lines, but
    // none when the first line is not the header.
    std::optional<std::string> problem;
    // The first line names a later version of the format (above 2): the
    // file belongs to a newer game and is left alone (no results are read
    // from it).
    bool newer = false;
};

// Reads the results file's text, strictly.
ParsedResults parse_results(std::string_view text);

// Whether two results are of the same maze: the same seed and size, and
// both in fog or both not.
bool same_maze(const Result& a, const Result& b);

// Whether a is a better win of the same maze than b: fewer moves, then fewer
// seconds. Says nothing of resumed games, which are never a best.
bool better_win(const Result& a, const Result& b);

// The results the file keeps, in their order: the latest recent_results
// wins, and the best (the first of equals; resumed wins never) of each of the
// kept_mazes mazes (same_maze) whose latest fresh win is latest. So the file
// stays far below largest_results_file, however many mazes are won.
std::vector<Result> kept_results(std::span<const Result> results);

// The best result of each maze, best first: fewest moves above the shortest
// way, then fewest seconds, then earliest, then lowest seed, then smallest
// size (fewest rows, then fewest columns), then out of fog before in it.
std::vector<Result> best_results(std::span<const Result> results);

// The table `maze --results` prints: a heading line and one line per result
// with the columns seed, moves, shortest way, time (m:ss) and UTC date, in
// the order given, and where any maze is not standard a column "size" that
// names the size (ROWSxCOLS) of each that is not, and where any was won in
// fog a last column "mode" saying "fog" for those; with no results, one
// line saying so.
std::string results_table(std::span<const Result> bests);

// Looks up one environment variable: its value, or nothing when unset.
using Environment = std::function<std::optional<std::filesystem::path>(const char* name)>;

// The process's own environment (on Windows in UTF-16, so any folder name
// comes through).
Environment system_environment();

// Where the results file lives, or one line saying why there is no place:
// $XDG_STATE_HOME/maze/results, or $HOME/.local/state/maze/results when
// XDG_STATE_HOME is unset, empty or not an absolute path (HOME must be
// absolute too); on Windows %LOCALAPPDATA%\maze\results.
std::variant<std::filesystem::path, std::string> results_path(const Environment& environment);

// The results in file, for showing them (`maze --results`), read without
// the lock: the file is only ever replaced whole. A missing or empty file has
// none. An unreadable or damaged one gives what could be read of it, and the
// problem is then one whole line naming the file ("<file>: line 3 is
// damaged.").
ParsedResults read_results(const std::filesystem::path& file);

// What adding a win did.
struct AddedResult {
    bool recorded = false;  // the win is in the file
    bool new_best = false;  // recorded and now the best of its maze, in fog or not (never for a resumed win)
    // One line for the game to show when something was wrong, whether or
    // not the win was recorded.
    std::optional<std::string> problem;
};

// Adds win to the results file at file, never taking more than about
// lock_wait plus the time to read and write the file itself.
//
// Makes the file's folder where missing (and its parents; each made readable
// by the owner only). Then takes the lock on "results.lock" in that folder,
// reads the file, adds the win, keeps what kept_results keeps and writes the
// file anew through replace_file, so two games winning at once both land.
// When the lock is not had within lock_wait, gives up with a message.
//
// A file that cannot be read or is damaged is moved aside, never
// overwritten: renamed "results.damaged", or "results.damaged.1" up to
// ".99" when that is taken, and the new file gets the good lines of the old
// one (if its first line was right) and the win. A file written by a newer
// version of the game is left alone and the win not recorded.
//
// A file that is a symbolic link stays one: the file it leads to is
// replaced, in its own folder (the lock stays beside the link, and is never
// itself a link). Only a regular file of the player's own that is empty or a
// sound results file is written through a link; a link to anything else (no
// file, a damaged file, another user's) is left alone with what it leads to,
// and the win is not recorded.
AddedResult add_result(const std::filesystem::path& file, const Result& win,
                       std::chrono::milliseconds lock_wait = std::chrono::seconds(2));

}  // namespace maze
