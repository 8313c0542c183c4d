/*
 * Checks how maze wins are turned into lines of text, read back, thinned out, ranked, shown as a
 * table and stored in a results file. Small builders make Result values, which the tests pass to
 * the formatting and parsing functions, then to the rules on kept and best results, and at last to
 * add_result and read_results on files in a scratch folder. Most tests walk a table of cases and
 * name the case in a trace, so a failure tells which row broke. The file tests also compare the
 * folder's contents, messages and permissions, and on POSIX systems use child processes, links and
 * fifos.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "record/results.hpp"
#include "record/results_platform.hpp"
#include "support/scratch_dir.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>
#include <csignal>
#endif

namespace maze {

// Failures show a result as its line in the file.
void PrintTo(const Result& result, std::ostream* out) {
    *out << format_result(result);
}

namespace {

using namespace std::chrono;
using testing::read_file;
using testing::ScratchDir;

// 2025-03-14T09:00:00Z, the moment that win() counts its minutes from. Many expected lines and
// tables spell this date out, so changing it means changing them too.
const sys_seconds morning = sys_days{2025y / March / 14} + hours{9};

// A fresh win of seed, won minutes after morning.
Result win(std::uint32_t seed, int moves, int shortest, int seconds_taken, int minutes_later = 0) {
    // The fields after resumed keep their defaults, which stand for a standard maze out of fog:
    // such a win is written with neither a size nor "fog". win(6, 25, 25, 12, 5) gives the line "6
    // 25 25 12 2025-03-14T09:05:00Z fresh".
    return Result{seed, moves, shortest, seconds_taken, morning + minutes{minutes_later}, false};
}

// Like sized and in_fog, takes its result by value and returns the changed copy, so the calls
// nest, as in sized(resumed(win(...)), 99, 198), and a result shared between cases stays as it
// was.
Result resumed(Result result) {
    result.resumed = true;
    return result;
}

// result in a maze of this size.
Result sized(Result result, int rows, int columns) {
    result.rows = rows;
    result.columns = columns;
    return result;
}

// result won in fog.
Result in_fog(Result result) {
    result.fog = true;
    return result;
}

// Replaces whatever the file held. Binary mode keeps "\n" as one byte on Windows too, so tests can
// compare whole files, and the temporary stream is closed at the end of the statement, before the
// code under test opens the file.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Lists one folder without going into those below it. The names are sorted because a directory
// iterator gives them in no set order, while the tests compare them with fixed lists.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Six fields, and a seventh, the size, for a maze that is not standard: one
// of another number of rows or of columns or both.
TEST(ResultLine, IsWrittenAsItsFieldsAndReadBack) {
    // A result and the one line that stands for it. The pair is checked in both directions, so
    // writing and reading cannot drift apart together unnoticed.
    struct Case {
        Result result;
        std::string line;
    };
    // The second and third cases sit at the limits: the smallest and largest 32-bit seed, counts
    // of 1 and 999999999, and dates from the first second of year 1 to the last of year 9999, made
    // as 31 December plus 24 hours less one second. The sizes include mazes that differ from the
    // standard 25x50 in rows alone (37x50) and in columns alone (25x60), so a check of just one of
    // the two would be caught.
    const std::vector<Case> cases{
        {win(20250314, 212, 198, 95), "20250314 212 198 95 2025-03-14T09:00:00Z fresh"},
        {Result{0, 1, 1, 0, sys_days{1y / January / 1}, false}, "0 1 1 0 0001-01-01T00:00:00Z fresh"},
        {Result{4294967295U, 999999999, 999999999, 999999999, sys_days{9999y / December / 31} + hours{24} - seconds{1},
                true},
         "4294967295 999999999 999999999 999999999 9999-12-31T23:59:59Z resumed"},
        {Result{7, 40, 12, 3600, sys_days{2024y / February / 29} + hours{23} + minutes{5} + seconds{9}, true},
         "7 40 12 3600 2024-02-29T23:05:09Z resumed"},
        {sized(win(20250314, 530, 466, 301), 37, 74), "20250314 530 466 301 2025-03-14T09:00:00Z fresh 37x74"},
        {sized(win(1, 40, 30, 20), 13, 26), "1 40 30 20 2025-03-14T09:00:00Z fresh 13x26"},
        {sized(win(1, 40, 30, 20), 37, 50), "1 40 30 20 2025-03-14T09:00:00Z fresh 37x50"},
        {sized(win(1, 40, 30, 20), 25, 60), "1 40 30 20 2025-03-14T09:00:00Z fresh 25x60"},
        {sized(win(1, 14, 14, 2), 5, 10), "1 14 14 2 2025-03-14T09:00:00Z fresh 5x10"},
        {sized(resumed(win(2, 900, 800, 600)), 99, 198), "2 900 800 600 2025-03-14T09:00:00Z resumed 99x198"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A result must be one that a win can hold before its line means anything, so this comes
        // first.
        EXPECT_EQ(result_problem(c.result), std::nullopt);
        EXPECT_EQ(format_result(c.result), c.line);
        EXPECT_EQ(parse_result(c.line), c.result);
        // Version 1 knows no size: a line with one is none of its lines.
        const bool standard = c.result.rows == MAZE_SIZE2 && c.result.columns == MAZE_SIZE;
        // The second argument is the version of the file the line stands in. Without it, as above,
        // a size is accepted.
        EXPECT_EQ(parse_result(c.line, 1), standard ? std::optional(c.result) : std::nullopt);
        EXPECT_EQ(needs_version_2(c.result), !standard);
    }
}

// A line is read only if writing its result would give the same characters again. That leaves each
// result with one spelling, so rewriting a file does not alter its good lines.
TEST(ResultLine, IsReadOnlyWhenExactlyAsWritten) {
    // Most of these spoil the good line "20250314 212 198 95 2025-03-14T09:26:53Z fresh" in one
    // place. Some are well formed but impossible: 4294967296 is one more than 32 bits hold, 197
    // moves are fewer than the shortest way of 198, and 2025 has no 29 February. "25x50" is
    // refused although the size is real, because a standard maze is written without one; 24x50,
    // 25x51, 3x10, 101x50 and 37x200 are sizes that are not carved.
    const std::vector<std::string> lines{
        "",
        "20250314 212 198 95 2025-03-14T09:26:53Z",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh yes",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh ",
        " 20250314 212 198 95 2025-03-14T09:26:53Z fresh",
        "20250314  212 198 95 2025-03-14T09:26:53Z fresh",
        "20250314\t212 198 95 2025-03-14T09:26:53Z fresh",
        "20250314 212 198 95 2025-03-14T09:26:53Z Fresh",
        "20250314 212 198 95 2025-03-14T09:26:53Z 0",
        "020250314 212 198 95 2025-03-14T09:26:53Z fresh",
        "+20250314 212 198 95 2025-03-14T09:26:53Z fresh",
        "-1 212 198 95 2025-03-14T09:26:53Z fresh",
        "4294967296 212 198 95 2025-03-14T09:26:53Z fresh",
        "99999999999 212 198 95 2025-03-14T09:26:53Z fresh",
        "20250314 0 0 95 2025-03-14T09:26:53Z fresh",
        "20250314 197 198 95 2025-03-14T09:26:53Z fresh",
        "20250314 1000000000 198 95 2025-03-14T09:26:53Z fresh",
        "20250314 212 0 95 2025-03-14T09:26:53Z fresh",
        "20250314 212 198 1000000000 2025-03-14T09:26:53Z fresh",
        "20250314 212 198 9.5 2025-03-14T09:26:53Z fresh",
        "20250314 212 198 95 2025-02-29T09:26:53Z fresh",
        "20250314 212 198 95 2025-13-14T09:26:53Z fresh",
        "20250314 212 198 95 0000-03-14T09:26:53Z fresh",
        "20250314 212 198 95 2025-03-14T24:00:00Z fresh",
        "20250314 212 198 95 2025-03-14T09:60:53Z fresh",
        "20250314 212 198 95 2025-03-14T09:26:60Z fresh",
        "20250314 212 198 95 2025-03-14T09:26:53z fresh",
        "20250314 212 198 95 2025-03-14T09:26:53 fresh",
        "20250314 212 198 95 2025-03-14 09:26:53Z fresh",
        "20250314 212 198 95 2025-03-14T09:26:53+00:00 fresh",
        "20250314 212 198 95 2025-3-14T09:26:53Z fresh",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh\r",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 25x50",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 24x50",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 25x51",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 3x10",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 101x50",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37x200",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 037x74",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37X74",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37x74 ",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37x74 37x74",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37x",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh x74",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh 37x74x2",
        "20250314 212 198 95 2025-03-14T09:26:53Z fresh  37x74",
        "20250314 212 198 95 2025-03-14T09:26:53Z 37x74",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parse_result(line), std::nullopt);
    }
}

// The wording matters beyond this test: add_result puts the same text into its message when it
// refuses a win.
TEST(ResultLine, NamesWhatAWinCannotHold) {
    struct Case {
        Result result;
        std::string problem;
    };
    // The numbers lie just outside their limits, such as 1000000000 where 999999999 is the
    // largest, or one second before year 1. The first case has 0 moves for a shortest way of 1, so
    // it breaks two rules; the range of the moves is the one reported, ahead of the comparison
    // with the shortest way.
    const std::vector<Case> cases{
        {win(1, 0, 1, 5), "the moves are not from 1 to 999999999"},
        {win(1, 1000000000, 1, 5), "the moves are not from 1 to 999999999"},
        {win(1, 10, 0, 5), "the shortest way is not from 1 to 999999999"},
        {win(1, 10, 11, 5), "fewer moves than the shortest way"},
        {win(1, 10, 10, -1), "the seconds are not from 0 to 999999999"},
        {win(1, 10, 10, 1000000000), "the seconds are not from 0 to 999999999"},
        {Result{1, 10, 10, 5, sys_days{1y / January / 1} - seconds{1}, false},
         "the date is not in the years 1 to 9999"},
        {Result{1, 10, 10, 5, sys_days{10000y / January / 1}, false}, "the date is not in the years 1 to 9999"},
        {sized(win(1, 10, 10, 5), 24, 50), "the maze's size is not one the game carves"},
        {sized(win(1, 10, 10, 5), 25, 51), "the maze's size is not one the game carves"},
        {sized(win(1, 10, 10, 5), 3, 10), "the maze's size is not one the game carves"},
        {sized(win(1, 10, 10, 5), 101, 50), "the maze's size is not one the game carves"},
        {sized(win(1, 10, 10, 5), 0, 0), "the maze's size is not one the game carves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_EQ(result_problem(c.result), c.problem);
    }
}

// A damaged line costs that line alone: the results around it are still returned, in their order,
// along with one problem that covers the whole text. A header that is not understood gives no
// results at all.
TEST(ResultsText, IsReadStrictlyKeepingTheGoodLines) {
    const std::string one = "5 30 20 40 2025-03-14T09:00:00Z fresh";
    const std::string two = "6 25 25 12 2025-03-14T09:05:00Z resumed";
    // What the lines one and two must be read as, in the same order. Cases in which one of them is
    // damaged expect only the other, as both[0] or both[1].
    const std::vector<Result> both{win(5, 30, 20, 40), resumed(win(6, 25, 25, 12, 5))};
    const std::string large = "5 90 60 40 2025-03-14T09:00:00Z fresh 37x74";
    // The result for the line large: the same seed as the first win, in a maze of 37 rows and 74
    // columns.
    const Result large_win = sized(win(5, 90, 60, 40), 37, 74);
    const std::string no_header = "it does not begin with the line \"maze results 1\" or \"maze results 2\"";
    // Builds the message for a version too new to read, with the number as it stood in the header.
    const auto newer = [](const std::string& version) {
        return "it is from a newer version of the game (\"maze results " + version + "\")";
    };
    // newer has a default, so only the cases from a later version need to give it.
    struct Case {
        const char* name;
        std::string text;
        std::vector<Result> results;
        std::optional<std::string> problem;
        bool newer = false;
    };
    const std::vector<Case> cases{
        {"empty", "", {}, std::nullopt},
        {"the header alone", "maze results 1\n", {}, std::nullopt},
        {"two results", "maze results 1\n" + one + "\n" + two + "\n", both, std::nullopt},
        {"CR LF line ends", "maze results 1\r\n" + one + "\r\n" + two + "\r\n", both, std::nullopt},
        {"a line damaged", "maze results 1\n" + one + "\n6 25 2x 12\n" + two + "\n", both, "line 3 is damaged"},
        {"a blank line", "maze results 1\n" + one + "\n\n" + two + "\n", both, "line 3 is damaged"},
        {"a stray CR", "maze results 1\n" + one + "\r\r\n" + two + "\n", {both[1]}, "line 2 is damaged"},
        {"the last line cut short", "maze results 1\n" + one + "\n" + two, {both[0]}, "line 3 is damaged"},
        {"several lines damaged", "maze results 1\nx\n" + one + "\ny\n" + two + "\nz\n", both,
         "3 lines are damaged, the first line 2"},
        {"no header", one + "\n" + two + "\n", {}, no_header},
        {"the header cut short", "maze results 1", {}, no_header},
        {"the header with a space after", "maze results 1 \n" + one + "\n", {}, no_header},
        {"version 0", "maze results 0\n" + one + "\n", {}, no_header},
        {"version 01", "maze results 01\n" + one + "\n", {}, no_header},
        {"another file altogether", "someone\n$argon2id$...\n", {}, no_header},
        // Version 2 adds the optional field "fog"; in version 1 it is damage.
        {"version 2", "maze results 2\n" + one + "\n" + two + "\n", both, std::nullopt},
        {"version 2, a win in fog",
         "maze results 2\n" + one + " fog\n" + two + "\n",
         {in_fog(both[0]), both[1]},
         std::nullopt},
        {"version 2, a resumed win in fog", "maze results 2\n" + two + " fog\n", {in_fog(both[1])}, std::nullopt},
        {"version 1, a win in fog", "maze results 1\n" + one + " fog\n" + two + "\n", {both[1]}, "line 2 is damaged"},
        {"fog twice", "maze results 2\n" + one + " fog fog\n", {}, "line 2 is damaged"},
        {"fog before fresh", "maze results 2\n5 30 20 40 2025-03-14T09:00:00Z fog fresh\n", {}, "line 2 is damaged"},
        {"another optional field", "maze results 2\n" + one + " mist\n", {}, "line 2 is damaged"},
        {"fog after a blank", "maze results 2\n" + one + "  fog\n", {}, "line 2 is damaged"},
        {"a later version",
         "maze results 3\n" + one + " and more\n",
         {},
         "it is from a newer version of the game (\"maze results 3\")",
         true},
        {"a far later version", "maze results 4294967295\n", {}, newer("4294967295"), true},
        // Version 2 adds the size after "fresh" or "resumed", where a maze is
        // not standard; version 1 has no field there.
        {"version 2 with a size", "maze results 2\n" + one + "\n" + large + "\n", {both[0], large_win}, std::nullopt},
        {"version 2 with plain lines only", "maze results 2\n" + one + "\n" + two + "\n", both, std::nullopt},
        {"a size in version 1", "maze results 1\n" + one + "\n" + large + "\n", {both[0]}, "line 3 is damaged"},
        {"the standard size written out", "maze results 2\n" + one + " 25x50\n", {}, "line 2 is damaged"},
        {"a size the game does not carve", "maze results 2\n" + one + " 24x50\n", {}, "line 2 is damaged"},
        {"a size before the word",
         "maze results 2\n5 30 20 40 2025-03-14T09:00:00Z 37x74 fresh\n",
         {},
         "line 2 is damaged"},
        {"version 02", "maze results 02\n" + one + "\n", {}, no_header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedResults parsed = parse_results(c.text);
        EXPECT_EQ(parsed.results, c.results);
        EXPECT_EQ(parsed.problem, c.problem);
        // The flag is apart from the text of the problem because the two kinds of trouble are
        // handled differently: add_result moves a damaged file aside, but leaves a newer game's
        // file in place.
        EXPECT_EQ(parsed.newer, c.newer);
    }
    // Version 1 while no line needs more, so that a file of standard mazes
    // still reads in games that know only version 1.
    EXPECT_EQ(format_results(both), "maze results 1\n" + one + "\n" + two + "\n");
    // Writing and then reading must give the same list, in the same order.
    EXPECT_EQ(parse_results(format_results(both)).results, both);
    // One win of another size among standard ones is enough to make the whole file version 2,
    // while the standard lines in it are still written as in version 1.
    const std::vector<Result> with_large{both[0], large_win, both[1]};
    EXPECT_EQ(format_results(with_large), "maze results 2\n" + one + "\n" + large + "\n" + two + "\n");
    EXPECT_EQ(parse_results(format_results(with_large)).results, with_large);
}

// A file with a win in fog among its lines is version 2, which older games
// leave alone; one without is version 1, which they read. Each reads back
// as it was.
TEST(ResultsText, AWinInFogMakesTheFileVersionTwo) {
    // Both wins are of the same seed, 30 moves out of fog and 35 in it, so the cases differ in the
    // fog and not in the maze's size.
    const Result plain = win(5, 30, 20, 40);
    const Result fogged = in_fog(win(5, 35, 20, 50, 1));
    struct Case {
        const char* name;
        std::vector<Result> results;
        std::string text;
    };
    // "fog" comes last on the line, after "fresh" or "resumed". The header depends on the list as
    // a whole, so the line of the plain win is the same under both versions.
    const std::vector<Case> cases{
        {"none in fog", {plain}, "maze results 1\n5 30 20 40 2025-03-14T09:00:00Z fresh\n"},
        {"one in fog",
         {plain, fogged},
         "maze results 2\n5 30 20 40 2025-03-14T09:00:00Z fresh\n5 35 20 50 2025-03-14T09:01:00Z fresh fog\n"},
        {"resumed in fog", {resumed(fogged)}, "maze results 2\n5 35 20 50 2025-03-14T09:01:00Z resumed fog\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_results(c.results), c.text);
        const ParsedResults parsed = parse_results(c.text);
        EXPECT_EQ(parsed.results, c.results);
        EXPECT_EQ(parsed.problem, std::nullopt);
    }
    // Without a version a single line may use the newer fields; given version 1, the same line is
    // refused.
    EXPECT_EQ(parse_result(format_result(fogged)), fogged);
    EXPECT_EQ(parse_result(format_result(fogged), 1), std::nullopt) << "version 1 has no fog";
}

// Whether results[i] is kept: one of the latest 100, or a fresh win that no
// earlier fresh win of its maze equals or beats and no later one beats.
bool keeps(const std::vector<Result>& results, std::size_t i) {
    // Written as a sum because the sizes are unsigned: with fewer than a hundred results, size
    // minus recent_results would wrap round to a huge number. Of 150 results, index 50 is kept
    // since 50 + 100 reaches 150, and index 49 has to earn its place as a best.
    if (i + recent_results >= results.size()) {
        return true;
    }
    // From here on a result can stay only as the best of its maze, which a resumed win cannot be.
    if (results[i].resumed) {
        return false;
    }
    // Compares with all the other results, which is slow but plain. It serves as an independent
    // statement of the rule for kept_results to be checked against, and leaves out the limit on
    // the number of mazes, which other cases cover.
    for (std::size_t j = 0; j < results.size(); ++j) {
        const Result& other = results[j];
        // A better fresh win rules this one out wherever it stands. An equal one does so only from
        // an earlier place, so of two equal wins at 1 and 2 the one at 1 stays. The last part
        // reads "earlier, and not beaten by this one", which is how equality is told with
        // better_win alone.
        if (j != i && same_maze(other, results[i]) && !other.resumed &&
            (better_win(other, results[i]) || (j < i && !better_win(results[i], other)))) {
            return false;
        }
    }
    return true;
}

// Covers three rules that work together: the latest hundred stay whatever they are, the best fresh
// win of a maze stays however old, and once there are too many mazes the one least lately won
// loses its best.
TEST(KeptResults, AreTheBestOfEachMazeAndTheLatestHundred) {
    struct Case {
        const char* name;
        std::vector<Result> results;
        std::vector<std::size_t> kept;  // indices into results
    };
    // Moves are 50 for the first win and then 61 to 209, so nothing later comes near the first.
    std::vector<Result> one_maze;  // the best first, then 149 worse
    std::vector<Result> one_maze_resumed_best;
    std::vector<Result> many_mazes;
    // The three histories are 150 long, so the indices 0 to 49 fall outside the latest hundred and
    // survive only as bests. In the second history the win of 40 moves at index 0 is resumed,
    // which makes the 61 moves at index 1 the best fresh win.
    for (int i = 0; i < 150; ++i) {
        one_maze.push_back(win(7, i == 0 ? 50 : 60 + i, 40, 30, i));
        one_maze_resumed_best.push_back(i == 0 ? resumed(win(7, 40, 40, 1)) : win(7, 60 + i, 40, 30, i));
        many_mazes.push_back(win(static_cast<std::uint32_t>(i), 60, 40, 30, i));
    }
    // The indices 50 to 149, the latest hundred of a history of 150. The expected lists below put
    // the surviving bests in front, since kept results stay in the order in which they were won.
    std::vector<std::size_t> latest;
    for (std::size_t i = 50; i < 150; ++i) {
        latest.push_back(i);
    }
    std::vector<std::size_t> best_and_latest{0};
    best_and_latest.insert(best_and_latest.end(), latest.begin(), latest.end());
    // With 150 mazes won once each, every win is the best of its maze, so nothing is dropped
    // although 50 of them are old.
    std::vector<std::size_t> all(150);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    // Serves two cases in which the best is at index 1: the one where index 0 was resumed, and the
    // one with equal wins.
    std::vector<std::size_t> second_and_latest{1};
    second_and_latest.insert(second_and_latest.end(), latest.begin(), latest.end());
    // Index 0 becomes a worse win of 70 moves, and the indices 1 and 2 the same win of 50 moves
    // and 30 seconds a minute apart. The rest need 63 moves or more, so the tie alone decides, and
    // the earlier win stays.
    std::vector<Result> equals = one_maze;
    equals[0] = win(7, 70, 40, 30);
    equals[1] = win(7, 50, 40, 30, 1);
    equals[2] = win(7, 50, 40, 30, 2);
    // One maze more than are kept, each won once: the first is let go.
    std::vector<Result> one_maze_too_many;
    std::vector<std::size_t> all_but_the_first;
    // The loop runs up to and including kept_mazes, which makes one maze more than the limit.
    for (std::size_t i = 0; i <= kept_mazes; ++i) {
        one_maze_too_many.push_back(win(static_cast<std::uint32_t>(i), 60, 40, 30, static_cast<int>(i)));
        if (i > 0) {
            all_but_the_first.push_back(i);
        }
    }
    // The first maze won again lately, worse: the second is then the one
    // least lately won, and the first keeps its best.
    std::vector<Result> played_again = one_maze_too_many;
    // Maze 0 now has two results: 60 moves at index 0 and 90 at the very end. The late win moves
    // the maze to the front of those lately won, yet its best is still the old one, so both are
    // kept. Index 1 is the one missing from the expected list.
    played_again.push_back(win(0, 90, 40, 30, static_cast<int>(kept_mazes) + 1));
    std::vector<std::size_t> first_again{0};
    for (std::size_t i = 2; i < played_again.size(); ++i) {
        first_again.push_back(i);
    }

    const std::vector<Case> cases{
        {"none", {}, {}},
        {"fewer than a hundred", {win(1, 50, 40, 9), win(1, 45, 40, 9, 1), resumed(win(2, 50, 40, 9, 2))}, {0, 1, 2}},
        {"an old best of one maze", one_maze, best_and_latest},
        {"a resumed win is never a best", one_maze_resumed_best, second_and_latest},
        {"the best of every maze", many_mazes, all},
        {"the first of equal wins", equals, second_and_latest},
        {"more mazes than are kept", one_maze_too_many, all_but_the_first},
        {"an old maze won again lately", played_again, first_again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases name what is kept by index; the results themselves are looked up here, in the
        // order of the indices.
        std::vector<Result> expected;
        for (const std::size_t i : c.kept) {
            expected.push_back(c.results[i]);
        }
        EXPECT_EQ(kept_results(c.results), expected);
    }
}

// Compares kept_results with keeps() on many small histories, to reach mixtures of ties, resumed
// wins, sizes and fog that the named cases do not hold.
TEST(KeptResults, AgreeWithTheRuleOnRandomHistories) {
    // The fixed seed makes a failing round come up again on the next run, and the trace below
    // gives its number.
    std::mt19937 random(20250314);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<Result> results;
        // From 0 to 259 results, so some histories fit in the latest hundred and others overflow
        // it.
        const int count = static_cast<int>(random() % 260);
        // From 1 to 12 seeds. With three sizes, in and out of fog, that is at most 72 mazes; the
        // case of 150 mazes above loses none, so the limit on mazes is not reached and keeps() may
        // leave it out.
        const std::uint32_t mazes = 1 + random() % 12;
        for (int i = 0; i < count; ++i) {
            // Moves from 20 to 27 and times from 0 to 4 seconds make just 40 different outcomes,
            // so equal wins of one maze are common. The minute rises with i, which keeps the
            // history in order of time.
            Result result =
                win(random() % mazes, 20 + static_cast<int>(random() % 8), 20, static_cast<int>(random() % 5), i);
            result.resumed = random() % 4 == 0;
            // The same seed in three sizes: three mazes.
            const std::uint32_t size = random() % 3;
            results.push_back(size == 0 ? result : size == 1 ? sized(result, 37, 74) : sized(result, 25, 60));
            // Fog is set on the stored copy, since sized returns a new result and result itself is
            // not used again.
            results.back().fog = random() % 3 == 0;
        }
        std::vector<Result> expected;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (keeps(results, i)) {
                expected.push_back(results[i]);
            }
        }
        const std::vector<Result> kept = kept_results(results);
        // Stops at the first round that differs, rather than filling the output with up to 200
        // long lists.
        ASSERT_EQ(kept, expected);
        // A maze is told apart by its seed, rows, columns and fog together, the four things that
        // keep two bests from being compared.
        std::set<std::tuple<std::uint32_t, int, int, bool>> mazes_won;
        for (const Result& result : results) {
            mazes_won.emplace(result.seed, result.rows, result.columns, result.fog);
        }
        // A kept result is either one of the latest hundred or the single best of its maze, so the
        // two counts added are an upper bound. This holds whatever the order of the kept results.
        EXPECT_LE(kept.size(), recent_results + mazes_won.size());
    }
}

// Bests are ordered by moves above the shortest way, then seconds, then the moment of the win,
// then seed, then size. The later keys make the order the same however the results were stored.
TEST(BestResults, AreOnePerMazeLeastAboveTheShortestWayFirst) {
    const std::vector<Result> results{
        win(1, 120, 100, 50),                    // 20 above
        win(1, 110, 100, 90, 1),                 // 10 above: the best of maze 1
        resumed(win(1, 100, 100, 10, 2)),        // resumed: never a best
        win(2, 60, 50, 40, 3),                   // 10 above, fewer seconds than maze 1's
        win(3, 203, 200, 500, 4),                // 3 above
        resumed(win(4, 10, 10, 1, 5)),           // maze 4 has no fresh win
        win(5, 65, 55, 40, 6),                   // as maze 2's, but later
        win(6, 65, 55, 40, 3),                   // as maze 2's, at the same moment: by seed
        win(2, 60, 50, 40, 7),                   // equal to maze 2's best, later
        sized(win(1, 130, 100, 50, 8), 37, 74),  // seed 1 in another size: a maze of its own, 30 above
        sized(win(2, 60, 50, 40, 9), 13, 26),    // as maze 2's, later
        sized(win(2, 60, 50, 40, 3), 37, 50),    // as maze 2's, at the same moment and seed: by size
        sized(win(2, 60, 50, 40, 3), 25, 60),    // rows as the standard's, columns more
    };
    // Index 4 leads with 3 above. Seven bests are 10 above: the six that took 40 seconds come
    // first, and index 1 with its 90 seconds last. Of the six, four were won at minute 3: seed 2
    // as 25x50, 25x60 and 37x50, then seed 6. The other two follow at minutes 6 and 9. Index 9, at
    // 30 above, ends the list. Index 0 is beaten, index 8 is equal but later, and the indices 2
    // and 5 are resumed.
    const std::vector<Result> expected{results[4], results[3],  results[12], results[11], results[7],
                                       results[6], results[10], results[1],  results[9]};
    EXPECT_EQ(best_results(results), expected);
    // A maze with nothing but resumed wins has no best, so it does not appear at all.
    EXPECT_TRUE(best_results(std::vector<Result>{resumed(win(1, 10, 10, 1))}).empty());
}

// Where a maze is not standard, a last column names its size; the
// standard mazes' rows leave it blank.
TEST(ResultsTable, NamesTheSizeOfEachMazeThatIsNotStandard) {
    // Standard and other sizes are mixed on purpose, because a single maze of another size brings
    // in the column for the whole table.
    const std::vector<Result> bests{
        win(20250314, 212, 198, 95),
        sized(win(20250314, 530, 466, 301), 37, 74),
        sized(win(7, 12, 12, 0), 5, 10),
        sized(win(8, 900, 800, 3600), 99, 198),
    };
    // A row without a size ends right after its date, with no blanks to fill the column. Times are
    // minutes and seconds only, so 301 seconds show as 5:01 and 3600 as 60:00.
    EXPECT_EQ(results_table(bests),
              "    seed  moves  shortest   time  date        size\n"
              "20250314    212       198   1:35  2025-03-14\n"
              "20250314    530       466   5:01  2025-03-14  37x74\n"
              "       7     12        12   0:00  2025-03-14  5x10\n"
              "       8    900       800  60:00  2025-03-14  99x198\n");
}

// A maze won in fog and out of it has a best of each, however far apart.
TEST(BestResults, AreKeptApartInFogAndOutOfIt) {
    const std::vector<Result> results{
        win(1, 110, 100, 90),              // the best of maze 1
        in_fog(win(1, 150, 100, 300, 1)),  // the best of maze 1 in fog, though worse
        in_fog(win(1, 160, 100, 200, 2)),  // worse in fog
        win(1, 120, 100, 50, 3),           // worse out of it
        in_fog(resumed(win(2, 10, 10, 1, 4))),
    };
    // The win in fog is 50 above the shortest way and the other 10, so it is listed second, but it
    // is still listed. The resumed win of maze 2 adds nothing.
    EXPECT_EQ(best_results(results), (std::vector<Result>{results[0], results[1]}));
    std::vector<Result> kept_of_many;  // the first two kept beyond the latest hundred
    kept_of_many.assign(results.begin(), results.begin() + 2);
    // 102 results: the two bests and then a hundred wins of maze 3, which fill the latest hundred
    // by themselves. The win of 150 moves in fog would be dropped here if it were compared with
    // the 110 moves out of fog.
    std::vector<Result> many(results.begin(), results.begin() + 2);
    for (int i = 0; i < 100; ++i) {
        many.push_back(win(3, 200, 100, 60, 10 + i));
    }
    // Since both old bests stay, the expected list is the whole of many.
    kept_of_many.insert(kept_of_many.end(), many.begin() + 2, many.end());
    EXPECT_EQ(kept_results(many), kept_of_many);
}

TEST(ResultsTable, ShowsSeedMovesShortestWayTimeAndDate) {
    // Picked for the widths and the forms of time: the ten-digit seed widens the first column,
    // 3600 seconds the time column, and 0 and 59 seconds show that a time under a minute still has
    // its "0:" and two digits. The third win is 24 * 60 minutes later, hence the next day's date.
    const std::vector<Result> bests{
        win(20250314, 212, 198, 95),
        Result{4294967295U, 1234, 1000, 3600, sys_days{2024y / December / 31} + hours{23}, false},
        win(7, 12, 12, 0, 24 * 60),
        win(8, 12, 12, 59),
    };
    EXPECT_EQ(results_table(bests),
              "      seed  moves  shortest   time  date\n"
              "  20250314    212       198   1:35  2025-03-14\n"
              "4294967295   1234      1000  60:00  2024-12-31\n"
              "         7     12        12   0:00  2025-03-15\n"
              "         8     12        12   0:59  2025-03-14\n");
    // With no bests there is a sentence instead of a header with nothing below it.
    EXPECT_EQ(results_table({}), "No results yet: win a game first.\n");
    // Where a win in fog is listed, a last column says which are.
    const std::vector<Result> some_in_fog{win(7, 12, 12, 0), in_fog(win(7, 20, 12, 61)), win(10, 14, 12, 5)};
    EXPECT_EQ(results_table(some_in_fog),
              "seed  moves  shortest  time  date        mode\n"
              "   7     12        12  0:00  2025-03-14\n"
              "   7     20        12  1:01  2025-03-14  fog\n"
              "  10     14        12  0:05  2025-03-14\n");
}

// results_path asks a function for its variables rather than the process, so the cases need not
// change the real environment, which other tests share.
TEST(ResultsPath, FollowsTheEnvironment) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        // Either the path of the file or the message that says why there is none.
        std::variant<std::filesystem::path, std::string> path;
    };
#ifdef _WIN32
    // An empty or relative value is treated like one that is not set. A relative path would put
    // the results in whatever folder the game was started from.
    const std::string no_place = "LOCALAPPDATA is not set to a full path, so there is no folder for the results";
    const std::vector<Case> cases{
        {"LOCALAPPDATA",
         {{"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"}, {"HOME", "C:\\home"}},
         std::filesystem::path("C:\\Users\\ann\\AppData\\Local\\maze\\results")},
        {"LOCALAPPDATA unset", {{"HOME", "C:\\home"}}, no_place},
        {"LOCALAPPDATA empty", {{"LOCALAPPDATA", ""}}, no_place},
        {"LOCALAPPDATA relative", {{"LOCALAPPDATA", "AppData\\Local"}}, no_place},
    };
#else
    const std::string no_place = "HOME is not set to a full path, so there is no folder for the results";
    // XDG_STATE_HOME is used only when it is a full path; otherwise HOME with .local/state takes
    // its place, and the message speaks of HOME because that is the last one tried. Both lead to
    // maze/results below the chosen folder.
    const std::vector<Case> cases{
        {"XDG_STATE_HOME",
         {{"XDG_STATE_HOME", "/var/state/ann"}, {"HOME", "/home/ann"}},
         std::filesystem::path("/var/state/ann/maze/results")},
        {"XDG_STATE_HOME unset", {{"HOME", "/home/ann"}}, std::filesystem::path("/home/ann/.local/state/maze/results")},
        {"XDG_STATE_HOME empty",
         {{"XDG_STATE_HOME", ""}, {"HOME", "/home/ann"}},
         std::filesystem::path("/home/ann/.local/state/maze/results")},
        {"XDG_STATE_HOME relative",
         {{"XDG_STATE_HOME", "state"}, {"HOME", "/home/ann"}},
         std::filesystem::path("/home/ann/.local/state/maze/results")},
        {"neither set", {}, no_place},
        {"HOME empty", {{"HOME", ""}}, no_place},
        {"HOME relative", {{"XDG_STATE_HOME", "state"}, {"HOME", "ann"}}, no_place},
        {"LOCALAPPDATA is not looked at", {{"LOCALAPPDATA", "/local"}}, no_place},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells a variable that is missing, which gives nullopt, from one that is set but empty,
        // which gives an empty path. The cases hold both. The lambda refers to c, so it must not
        // outlive this turn of the loop.
        const Environment environment = [&c](const char* name) -> std::optional<std::filesystem::path> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) {
                return std::nullopt;
            }
            return std::filesystem::path(found->second);
        };
        EXPECT_EQ(results_path(environment), c.path);
    }
}

// A results file holding results.
std::string file_of(const std::vector<Result>& results) {
    return format_results(results);
}

// Adds the same win to files in all sorts of states. Either the win is recorded, and anything
// unreadable is kept beside it under another name, or it is not recorded, and the message says so.
TEST(ResultsFile, TakesEachWinWhateverWasThere) {
    // 80 moves in 75 seconds. The cases that put another win of maze 42 in the file choose its
    // numbers to be just worse than, equal to or better than this.
    const Result the_win = win(42, 80, 60, 75, 600);
    const std::string good_line = format_result(win(41, 70, 60, 50));
    const std::string damaged = "maze results 1\n" + good_line + "\nnot a result\n";
    const std::string foreign = "someone\n$argon2id$...\n";
    // Maze 43 takes 300 moves at first and 151 at last, so its best is its newest win and is kept
    // in any case. Maze 42's only win is the oldest of the 151.
    std::vector<Result> many;  // maze 42's best, then 150 wins of other mazes
    many.push_back(win(42, 70, 60, 30));
    for (int i = 0; i < 150; ++i) {
        many.push_back(win(43, 300 - i, 60, 60, i + 1));  // each the best of maze 43 so far
    }
    // With the new win there are 152 results, and the latest hundred are the last 99 of many and
    // the new win itself. Maze 42's 70 moves beat the new win's 80, so that old win stays as well,
    // making 101 lines.
    std::vector<Result> many_kept{many[0]};  // its best, kept beyond the latest hundred
    many_kept.insert(many_kept.end(), many.end() - 99, many.end());
    many_kept.push_back(the_win);

    // One state of the file, and all that must hold after the win is added. after is looked at
    // only when the win is recorded, and an empty names means that the folder's listing is not
    // checked.
    struct Case {
        const char* name;
        std::string file;  // where the file is, under the scratch folder
        std::function<void(const std::filesystem::path& file)> prepare;
        bool recorded;
        bool new_best;
        std::vector<std::string> said;             // pieces of the message; none when there is no message
        std::vector<Result> after;                 // the results in the file afterwards
        std::map<std::string, std::string> files;  // whole files of the folder afterwards
        std::vector<std::string> names;            // everything in the file's folder afterwards
    };
    const auto nothing = [](const std::filesystem::path&) {};
    // The text is captured by value, because the function returned is called later, in the loop,
    // when the argument is gone.
    const auto holding = [](std::string text) {
        return [text](const std::filesystem::path& file) { write_file(file, text); };
    };
    // The lock file stays behind after an add, so it belongs in the listing. Anything beyond these
    // names would be a leftover.
    const std::vector<std::string> plain{"results", "results.lock"};
    const std::vector<std::string> one_aside{"results", "results.damaged", "results.lock"};
    // A win is a new best only if it beats the earlier fresh ones: one second faster than 76 does,
    // equal does not, and a resumed win of 60 moves does not count against it. For the file that
    // is too large, the header comes on top of largest_results_file bytes of line ends, so the
    // size is over the limit by just the header.
    std::vector<Case> cases{
        {"no file yet", "results", nothing, true, true, {}, {the_win}, {}, plain},
        {"no folder yet", "state/maze/results", nothing, true, true, {}, {the_win}, {}, plain},
        {"an empty file", "results", holding(""), true, true, {}, {the_win}, {}, plain},
        {"the header alone", "results", holding("maze results 1\n"), true, true, {}, {the_win}, {}, plain},
        {"a better win of the maze there",
         "results",
         holding(file_of({win(42, 80, 60, 76)})),
         true,
         true,
         {},
         {win(42, 80, 60, 76), the_win},
         {},
         plain},
        {"an equal win there",
         "results",
         holding(file_of({win(42, 80, 60, 75)})),
         true,
         false,
         {},
         {win(42, 80, 60, 75), the_win},
         {},
         plain},
        {"a resumed better win there",
         "results",
         holding(file_of({resumed(win(42, 60, 60, 5))})),
         true,
         true,
         {},
         {resumed(win(42, 60, 60, 5)), the_win},
         {},
         plain},
        {"a damaged line",
         "results",
         holding(damaged),
         true,
         true,
         {"results: line 3 is damaged; it is kept as results.damaged, its 1 good result carried over."},
         {win(41, 70, 60, 50), the_win},
         {{"results.damaged", damaged}},
         one_aside},
        {"a foreign file",
         "results",
         holding(foreign),
         true,
         true,
         {"it does not begin with the line \"maze results 1\" or \"maze results 2\"; it is kept as results.damaged."},
         {the_win},
         {{"results.damaged", foreign}},
         one_aside},
        {"a file over 4 MiB",
         "results",
         holding("maze results 1\n" + std::string(largest_results_file, '\n')),
         true,
         true,
         {"it is larger than 4 MiB; it is kept as results.damaged."},
         {the_win},
         {},
         one_aside},
        {"a folder in its place",
         "results",
         [](const std::filesystem::path& file) {
             // The folder has something in it, to show that it is moved aside whole and not
             // emptied or deleted.
             std::filesystem::create_directory(file);
             write_file(file / "inside", "kept");
         },
         true,
         true,
         {"it could not be read (", "); it is kept as results.damaged."},
         {the_win},
         {{"results.damaged/inside", "kept"}},
         one_aside},
        {"damaged files kept already",
         "results",
         [&](const std::filesystem::path& file) {
             // The two names already taken must keep what they hold; the new damaged file gets the
             // next free number, 2.
             write_file(file, foreign);
             write_file(file.parent_path() / "results.damaged", "first");
             write_file(file.parent_path() / "results.damaged.1", "second");
         },
         true,
         true,
         {"it is kept as results.damaged.2."},
         {the_win},
         {{"results.damaged", "first"}, {"results.damaged.1", "second"}, {"results.damaged.2", foreign}},
         {"results", "results.damaged", "results.damaged.1", "results.damaged.2", "results.lock"}},
        {"no name left to keep a damaged file by",
         "results",
         [&](const std::filesystem::path& file) {
             write_file(file, foreign);
             write_file(file.parent_path() / "results.damaged", "first");
             // With results.damaged itself this takes 100 names, which is as many as are tried.
             // The foreign file must then stay where it is, because writing the win would destroy
             // it.
             for (int i = 1; i <= 99; ++i) {
                 write_file(file.parent_path() / ("results.damaged." + std::to_string(i)), "later");
             }
         },
         false,
         false,
         {"results.damaged and .damaged.1 to .99 are all taken, so it could not be moved aside; this win was not "
          "recorded."},
         {},
         {{"results", foreign}, {"results.damaged", "first"}, {"results.damaged.99", "later"}},
         {}},
        {"a file of a newer game",
         "results",
         holding("maze results 3\nwhatever\n"),
         false,
         false,
         {"results: it is from a newer version of the game (\"maze results 3\"); this win was not recorded."},
         {},
         {{"results", "maze results 3\nwhatever\n"}},
         plain},
        {"more than the latest hundred", "results", holding(file_of(many)), true, false, {}, many_kept, {}, plain},
    };
#ifndef _WIN32
    // Root is not held back by permission bits, so the file would be read there and the case would
    // expect the wrong thing.
    if (::geteuid() == 0) {
        std::cout << "skipped the unreadable file: root reads anything\n";
    } else {
        // Renaming a file needs permission on its folder, not on the file, so it can be moved
        // aside even though it cannot be read. Its contents are not compared afterwards, as the
        // test could not read them either.
        cases.push_back({"an unreadable file",
                         "results",
                         [&](const std::filesystem::path& file) {
                             write_file(file, good_line + "\n");
                             ::chmod(file.c_str(), 0);
                         },
                         true,
                         true,
                         {"it could not be read (Permission denied); it is kept as results.damaged."},
                         {the_win},
                         {},
                         one_aside});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the lock, the damaged files and the made folders of one
        // are not seen by the next.
        const ScratchDir scratch;
        const std::filesystem::path file = scratch.path() / c.file;
        const std::filesystem::path folder = file.parent_path();
#ifndef _WIN32
        struct stat status {};
        // Taken before the win is added, to be compared at the end: making folders below must not
        // change the mode of the one that was there.
        ASSERT_EQ(::stat(scratch.path().c_str(), &status), 0);
        const mode_t scratch_mode = status.st_mode;
#endif
        c.prepare(file);

        const AddedResult added = add_result(file, the_win);
        EXPECT_EQ(added.recorded, c.recorded);
        EXPECT_EQ(added.new_best, c.new_best);
        if (c.said.empty()) {
            EXPECT_EQ(added.problem, std::nullopt);
        } else {
            ASSERT_TRUE(added.problem.has_value());
            // The pieces are looked for one by one, so a line break between them would go
            // unnoticed without this check.
            EXPECT_EQ(added.problem->find('\n'), std::string::npos) << "one line";
            for (const std::string& piece : c.said) {
                EXPECT_NE(added.problem->find(piece), std::string::npos) << *added.problem << "\nlacks: " << piece;
            }
        }
        // The file must read back without a problem, and its bytes must be those that
        // format_results gives, so nothing of the old damaged text is left in it.
        if (c.recorded) {
            const ParsedResults read = read_results(file);
            EXPECT_EQ(read.results, c.after);
            EXPECT_EQ(read.problem, std::nullopt);
            EXPECT_EQ(testing::read_text(file), format_results(c.after));
        }
        for (const auto& [name, text] : c.files) {
            EXPECT_EQ(read_file(folder / name), text) << name;
        }
        if (!c.names.empty()) {
            EXPECT_EQ(names_in(folder), c.names);
        }
#ifndef _WIN32
        // Folders made for the file are the owner's alone; those there already keep their mode.
        ASSERT_EQ(::stat(scratch.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode, scratch_mode);
        // True only for the case whose folders were missing; the others write straight into the
        // scratch folder. The mask 07777 takes the permission bits together with the set-id and
        // sticky bits, so none of those may be set either.
        if (c.file != "results") {
            for (const char* made : {"state", "state/maze"}) {
                ASSERT_EQ(::stat((scratch.path() / made).c_str(), &status), 0);
                EXPECT_EQ(status.st_mode & 07777, 0700U) << made;
            }
        }
#endif
    }
}

#ifndef _WIN32
TEST(ResultsFile, MakesMissingFoldersPrivateWhateverTheUmaskAndLeavesTheOthers) {
    const ScratchDir scratch;
    // The mode is set outright after this, because the one that create_directory gives depends on
    // the umask of whoever runs the tests.
    std::filesystem::create_directory(scratch / "home");
    ::chmod((scratch / "home").c_str(), 0755);
    // With this mask a folder asked for as 0700 comes out as 0500, and a player who is not root
    // could then make nothing inside it. The mask belongs to the whole process, so it is put back
    // right after the add, before any check can end the test.
    const mode_t old_mask = ::umask(0222);  // would take the owner's write permission away
    const AddedResult added = add_result(scratch / "home/.local/state/maze/results", win(1, 10, 10, 5));
    ::umask(old_mask);
    EXPECT_TRUE(added.recorded);
    struct stat status {};
    ASSERT_EQ(::stat((scratch / "home").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755U);
    // All three levels are checked, since each was made on the way to the file.
    for (const char* made : {"home/.local", "home/.local/state", "home/.local/state/maze"}) {
        ASSERT_EQ(::stat((scratch / made).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700U) << made;
    }
}
#endif

TEST(ResultsFile, SaysWhenTheFolderCannotBeMade) {
    const ScratchDir scratch;
    // A plain file named state stands where the path needs a folder, which no permission can get
    // round, so the test holds for root too.
    write_file(scratch / "state", "a file where a folder should be");
    const AddedResult added = add_result(scratch / "state/maze/results", win(1, 10, 10, 5));
    EXPECT_FALSE(added.recorded);
    ASSERT_TRUE(added.problem.has_value());
    EXPECT_NE(added.problem->find("the folder could not be made"), std::string::npos) << *added.problem;
    EXPECT_EQ(read_file(scratch / "state"), "a file where a folder should be");
}

// 9 moves for a shortest way of 10 cannot be written as a line that would be read back. The win is
// refused before the folder is made, which the last check shows.
TEST(ResultsFile, RefusesAWinItCannotHoldAndTouchesNothing) {
    const ScratchDir scratch;
    const AddedResult added = add_result(scratch / "maze/results", win(1, 9, 10, 5));
    EXPECT_FALSE(added.recorded);
    // The middle of the message is the text of result_problem, set between the subject and the
    // ending that the other failures share.
    EXPECT_EQ(added.problem,
              "The win is not one the results can hold: fewer moves than the shortest way; this win was not recorded.");
    EXPECT_FALSE(std::filesystem::exists(scratch / "maze"));
}

// The steps build on each other: each win is added to the same file and judged against what the
// steps before it left there. Moving or removing a step can change the answers after it.
TEST(ResultsFile, TellsANewBestOfEachMaze) {
    struct Step {
        Result win;
        bool new_best;
    };
    // All have a shortest way of 60, so fewer moves win and then fewer seconds. The standard
    // maze's best goes from 120 moves in 60 seconds to 59 seconds, to 110 moves and then to 105,
    // even though the large maze has 100 by then. The last step needs 140, which would beat the
    // 150 in fog but loses to the 105 out of it.
    const std::vector<Step> steps{
        {win(5, 120, 60, 60), true},              // the first of maze 5
        {win(5, 130, 60, 10), false},             // more moves, whatever the time
        {win(5, 120, 60, 60, 1), false},          // equal
        {win(5, 120, 60, 59, 2), true},           // as many moves, a second faster
        {resumed(win(5, 100, 60, 5, 3)), false},  // resumed: never
        {win(6, 200, 60, 900, 4), true},          // another maze
        {win(5, 110, 60, 70, 5), true},           // fewer moves, however slow
        // Seed 5 in other sizes: each a maze of its own, never judged
        // against the standard maze's best.
        {sized(win(5, 300, 60, 900, 6), 37, 74), true},   // the first, far worse than the standard's best
        {sized(win(5, 100, 60, 900, 7), 37, 74), true},   // fewer moves than its own
        {win(5, 105, 60, 900, 8), true},                  // more than the large one's, fewer than its own
        {sized(win(5, 300, 60, 900, 9), 37, 50), true},   // more rows alone
        {sized(win(5, 300, 60, 900, 10), 25, 60), true},  // more columns alone
        {sized(win(5, 301, 60, 900, 11), 25, 60), false},
        {in_fog(win(5, 150, 60, 60, 12)), true},   // maze 5 in fog: its first
        {in_fog(win(5, 150, 60, 59, 13)), true},   // in fog, a second faster
        {in_fog(win(5, 160, 60, 10, 14)), false},  // in fog, more moves
        {win(5, 140, 60, 60, 15), false},          // out of fog still worse than 105
    };
    // Made once, outside the loop, so that the file lasts through all the steps.
    const ScratchDir scratch;
    std::vector<Result> all;
    for (const Step& step : steps) {
        SCOPED_TRACE(format_result(step.win));
        const AddedResult added = add_result(scratch / "results", step.win);
        EXPECT_TRUE(added.recorded);
        EXPECT_EQ(added.new_best, step.new_best);
        EXPECT_EQ(added.problem, std::nullopt);
        all.push_back(step.win);
    }
    // There are fewer than a hundred steps, so no win is dropped, not even those that were no
    // best.
    EXPECT_EQ(read_results(scratch / "results").results, all);
}

// However many mazes a file holds that the game can read, adding a win
// leaves one it reads whole, with the bests of the mazes last won.
TEST(ResultsFile, StaysReadableHoweverManyMazesAreWon) {
    // line makes the nth win of the case. It is a plain function pointer, so the lambdas given for
    // it must capture nothing.
    struct Case {
        const char* name;
        std::size_t mazes;  // won once each, in order of seed, one a minute
        Result (*line)(std::uint32_t seed, int minute);
    };
    const auto usual = [](std::uint32_t seed, int minute) { return win(seed, 212, 198, 95, minute); };
    // Starting at 4,000,000,000 gives the seeds ten digits and still leaves room for more than 294
    // million mazes before 32 bits run out. The minute is cut to below 1000, under 17 hours,
    // because a win past 31 December 9999 would be refused.
    const auto longest = [](std::uint32_t seed, int minute) {
        return Result{seed + 4'000'000'000U,
                      999'999'999,
                      999'999'999,
                      999'999'999,
                      sys_days{9999y / December / 31} + minutes{minute % 1000},
                      false};
    };
    // In the first case a line is its seed's digits and 39 characters more. The seeds 0 to 95,576
    // have 466,775 digits in all; with 95,577 times 39 and the 15 bytes of the header that makes
    // 4,194,293, which is 11 bytes below 4 MiB, while the next line would take 44.
    const std::vector<Case> cases{
        // 4,194,293 bytes: one more line would take the file past 4 MiB.
        {"as large as is read", 95'577, usual},
        {"as many as are kept", kept_mazes, usual},
        {"the longest lines, more than are kept", kept_mazes + recent_results + 5, longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Result> results;
        for (std::size_t i = 0; i < c.mazes; ++i) {
            results.push_back(c.line(static_cast<std::uint32_t>(i), static_cast<int>(i)));
        }
        const std::string old = file_of(results);
        // The test means something only if the game can read the old file, so its size and then
        // its reading are checked before the win is added.
        ASSERT_LE(old.size(), largest_results_file);
        const ScratchDir scratch;
        write_file(scratch / "results", old);
        ASSERT_EQ(read_results(scratch / "results").problem, std::nullopt);
        // Takes the seed after the last one, a maze not yet in the file, so the win must be a new
        // best.
        const Result the_win = c.line(static_cast<std::uint32_t>(c.mazes), static_cast<int>(c.mazes));

        const AddedResult added = add_result(scratch / "results", the_win);
        EXPECT_TRUE(added.recorded);
        EXPECT_TRUE(added.new_best);
        EXPECT_EQ(added.problem, std::nullopt);
        const ParsedResults read = read_results(scratch / "results");
        EXPECT_EQ(read.problem, std::nullopt);
        results.push_back(the_win);
        // Each win is of a maze of its own, in order of time, so what is kept is simply the last
        // kept_mazes of them, the new one included.
        const std::vector<Result> last_won(results.end() - static_cast<std::ptrdiff_t>(kept_mazes), results.end());
        EXPECT_EQ(read.results, last_won);
        // The file written must stay well below the limit on reading, here under a fifth of it, so
        // that wins of longer lines do not take it over.
        EXPECT_LE(std::filesystem::file_size(scratch / "results"), largest_results_file / 5);
    }
}

TEST(ResultsFile, GivesUpWhenAnotherGameKeepsTheLock) {
    const ScratchDir scratch;
    // An earlier win is there so that the last check can tell an untouched file from one that was
    // emptied or replaced.
    write_file(scratch / "results", file_of({win(1, 10, 10, 5)}));
    // Locks of their own conflict even within one process.
    const results_platform::FileLock other(scratch / "results.lock", milliseconds(0));
    // Without this lock the add below would succeed and the test would say nothing about waiting.
    // other holds it until the end of the test.
    ASSERT_TRUE(other.locked());
    // The last argument is how long to wait for the lock. It is kept short for the test's sake,
    // and the message repeats it as "over 50 ms".
    const AddedResult added = add_result(scratch / "results", win(2, 10, 10, 5), milliseconds(50));
    EXPECT_FALSE(added.recorded);
    EXPECT_FALSE(added.new_best);
    ASSERT_TRUE(added.problem.has_value());
    EXPECT_NE(added.problem->find("results.lock: another game held it for over 50 ms; this win was not recorded."),
              std::string::npos)
        << *added.problem;
    // Read while the lock is still held: reading gets its results without it.
    EXPECT_EQ(read_results(scratch / "results").results, std::vector<Result>{win(1, 10, 10, 5)});
}

// A missing file, or even a missing folder, is just a player without results yet and no problem.
// Damage and a path that cannot be read are reported, with the good results where there are some.
TEST(ReadResults, GivesTheResultsOrWhatIsWrongWithTheFile) {
    const ScratchDir scratch;
    EXPECT_EQ(read_results(scratch / "results").results, std::vector<Result>{});
    EXPECT_EQ(read_results(scratch / "results").problem, std::nullopt);
    EXPECT_EQ(read_results(scratch / "no/folder/results").problem, std::nullopt);

    write_file(scratch / "results", "maze results 1\n" + format_result(win(1, 10, 10, 5)) + "\nbad\n");
    const ParsedResults damaged = read_results(scratch / "results");
    EXPECT_EQ(damaged.results, std::vector<Result>{win(1, 10, 10, 5)});
    // The text from parse_results, with the path in front and a full stop after it. Unlike
    // add_result, reading does not speak of moving the file aside.
    EXPECT_EQ(damaged.problem, (scratch / "results").string() + ": line 3 is damaged.");

    // The file has to go first, as a folder cannot be made under a name in use.
    std::filesystem::remove(scratch / "results");
    std::filesystem::create_directory(scratch / "results");
    const ParsedResults folder = read_results(scratch / "results");
    EXPECT_TRUE(folder.results.empty());
    ASSERT_TRUE(folder.problem.has_value());
    // Only the start is compared, since the reason in the brackets comes from the system and
    // differs between platforms.
    EXPECT_NE(folder.problem->find(": it could not be read ("), std::string::npos) << *folder.problem;
}

#ifndef _WIN32
// A child process that may write 10 bytes to a file at most (root or not)
// adds a win; it exits 0 when the win was not recorded and the message says
// why, and the old file is left as it was.
TEST(ResultsFile, SaysWhenTheFileCannotBeWritten) {
    const ScratchDir scratch;
    const std::string old = file_of({win(1, 10, 10, 5)});
    write_file(scratch / "results", old);
    // The limit on file size belongs to a process and is passed on to no other but its children,
    // so setting it in a child leaves the test program itself able to write.
    const pid_t child = ::fork();
    if (child == 0) {
        // Even the header "maze results 1" with its line end is 15 bytes, so no results file fits
        // in 10 and the write must fail.
        const rlimit limit{10, 10};
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        // The exit code 100 stands for a limit that could not be set, so it is not taken for a
        // wrong answer from add_result, which gives 1.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(100);
        }
        const AddedResult added = add_result(scratch / "results", win(2, 10, 10, 5));
        // Only the end is compared, as the message begins with the path of the scratch folder. The
        // child has no way to report through the test framework, so it folds its checks into an
        // exit code. It leaves by _exit, which runs no destructors, so scratch is not torn down
        // while the parent still needs it.
        const bool said = added.problem && added.problem->ends_with(
                                               "results: it could not be written (File too large); this win was "
                                               "not recorded.");
        ::_exit(!added.recorded && !added.new_best && said ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Both parts are needed: a child killed by a signal has no exit code, and must not pass for
    // one that ended with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(read_file(scratch / "results"), old);
}

// Whoever else may write to the folder may put something in the lock
// file's place: it is never followed or locked, and the win not recorded.
TEST(ResultsFile, TakesNoLockThroughALinkOrOnWhatIsNotAFile) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> prepare;
        std::string said;
    };
    // Opening a link to a missing path for creation would make the target, wherever the link
    // points, and opening a fifo can wait for someone at its other end. These are told apart from
    // a lock held by another game: the message gives the reason and not a time.
    const std::vector<Case> cases{
        {"a link to a missing path",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_symlink(folder / "target", folder / "results.lock");
         },
         "a symbolic link, not followed"},
        {"a link to a file",
         [](const std::filesystem::path& folder) {
             write_file(folder / "target", "theirs");
             std::filesystem::create_symlink(folder / "target", folder / "results.lock");
         },
         "a symbolic link, not followed"},
        {"a fifo", [](const std::filesystem::path& folder) { ::mkfifo((folder / "results.lock").c_str(), 0600); },
         "not a regular file"},
    };
    const std::string old = file_of({win(1, 10, 10, 5)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        write_file(scratch / "results", old);
        c.prepare(scratch.path());
        // Taken after the case has put its things in place, so the comparison below shows what
        // add_result itself made.
        const std::vector<std::string> names = names_in(scratch.path());
        // Not all the cases have a target. Reading it the same way before and after lets one
        // comparison serve them all.
        const std::string target = read_file(scratch / "target");

        const AddedResult added = add_result(scratch / "results", win(2, 10, 10, 5));
        EXPECT_FALSE(added.recorded);
        // Compared whole, path included: the complaint must be about the lock file and not about
        // the results.
        EXPECT_EQ(added.problem, (scratch / "results.lock").string() + ": it could not be locked (" + c.said +
                                     "); this win was not recorded.");
        EXPECT_EQ(read_file(scratch / "results"), old);
        EXPECT_EQ(names_in(scratch.path()), names) << "nothing made";
        EXPECT_EQ(read_file(scratch / "target"), target);
    }
}

// A results file that is a symbolic link (into a synced folder, say) stays
// one, and the file it leads to is replaced in its own folder; only a sound
// results file of the player's own is written through a link. The lock
// stays beside the link.
TEST(ResultsFile, KeepsALinkAndReplacesOnlyASoundResultsFileThroughIt) {
    const std::string old = file_of({win(1, 10, 10, 5)});
    // Text of the kind found in a settings file, to show that a link cannot be used to have such a
    // file replaced or moved.
    const std::string foreign = "export PATH=/usr/bin\n";
    // prepare fills the folder elsewhere/, where most of the links lead. The link itself is made
    // by the loop, after prepare has run.
    struct Case {
        const char* name;
        std::string link;  // what the link in state/ holds
        std::function<void(const std::filesystem::path& elsewhere)> prepare;
        std::string said;                          // the problem; "" when the win is recorded
        std::map<std::string, std::string> files;  // whole files in elsewhere/ afterwards
    };
    const auto holding = [](std::string name, std::string text) {
        return [name, text](const std::filesystem::path& elsewhere) { write_file(elsewhere / name, text); };
    };
    // What the file must hold once the win of seed 2 has joined that of seed 1.
    const std::string both = file_of({win(1, 10, 10, 5), win(2, 10, 10, 5)});
    // Damage is treated differently here than without a link: a damaged or foreign file is not
    // renamed out of the way but left, and the win is given up. An empty file counts as sound, as
    // it does without a link.
    std::vector<Case> cases{
        {"a link to a results file", "../elsewhere/kept", holding("kept", old), "", {{"kept", both}}},
        {"a link to an empty file",
         "../elsewhere/kept",
         holding("kept", ""),
         "",
         {{"kept", file_of({win(2, 10, 10, 5)})}}},
        {"a link to a link to a results file",
         "../elsewhere/link",
         [&](const std::filesystem::path& elsewhere) {
             // The inner link holds a bare name, which is resolved from elsewhere/, where that
             // link stands. The file two steps away is replaced, and both links must stay.
             write_file(elsewhere / "kept", old);
             std::filesystem::create_symlink("kept", elsewhere / "link");
         },
         "",
         {{"kept", both}}},
        {"a link to no file",
         "../elsewhere/kept",
         [](const std::filesystem::path&) {},
         "results: it is a symbolic link that leads to no file (No such file or directory); this win was not "
         "recorded.",
         {}},
        {"a link to a file that is no results file",
         "../elsewhere/kept",
         holding("kept", foreign),
         "results: it is a symbolic link to ",
         {{"kept", foreign}}},
        {"a link to a results file with a damaged line",
         "../elsewhere/kept",
         holding("kept", old + "not a result\n"),
         "kept, and line 3 is damaged, so neither is touched; this win was "
         "not recorded.",
         {{"kept", old + "not a result\n"}}},
        {"a link to a newer game's file",
         "../elsewhere/kept",
         holding("kept", "maze results 3\n"),
         "kept: it is from a newer version of the game (\"maze results 3\"); this win was not recorded.",
         {{"kept", "maze results 3\n"}}},
        {"a link to a folder",
         "../elsewhere/folder",
         [](const std::filesystem::path& elsewhere) { std::filesystem::create_directory(elsewhere / "folder"); },
         "folder, which is not a regular file; this win was not recorded.",
         {}},
        {"a link to a fifo",
         "../elsewhere/fifo",
         [](const std::filesystem::path& elsewhere) { ::mkfifo((elsewhere / "fifo").c_str(), 0600); },
         "fifo, which is not a regular file; this win was not recorded.",
         {}},
    };
    // Another user's file: one given away where the tests run as root, else
    // one of root's.
    if (::geteuid() == 0) {
        // Root can give a file away, so here the results file is a sound one and its owner is the
        // only thing against it.
        cases.push_back({"a link to another user's results file",
                         "../elsewhere/kept",
                         [&](const std::filesystem::path& elsewhere) {
                             write_file(elsewhere / "kept", old);
                             // A failed assertion leaves only this lambda and not the test. The
                             // checks in the loop would still run, and would report the win as
                             // recorded.
                             ASSERT_EQ(::chown((elsewhere / "kept").c_str(), 65534, 65534), 0);
                         },
                         "kept, a file of another user; this win was not recorded.",
                         {{"kept", old}}});
    } else {
        // Others cannot give files away, so a file that is there already and belongs to root is
        // used. elsewhere/ stays empty in this case.
        cases.push_back({"a link to another user's file",
                         "/etc/passwd",
                         [](const std::filesystem::path&) {},
                         "results: it is a symbolic link to /etc/passwd, a file of another user; this win was not "
                         "recorded.",
                         {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir scratch;
        const std::filesystem::path state = scratch / "state";
        const std::filesystem::path elsewhere = scratch / "elsewhere";
        std::filesystem::create_directory(state);
        std::filesystem::create_directory(elsewhere);
        c.prepare(elsewhere);
        // The text of the link is relative in most cases and is resolved from the folder of the
        // link, state/, which is why it begins with "../".
        std::filesystem::create_symlink(c.link, state / "results");
        // Taken before the add, so that a temporary file left behind in elsewhere/ would show up
        // as a new name.
        const std::vector<std::string> names = names_in(elsewhere);

        const AddedResult added = add_result(state / "results", win(2, 10, 10, 5));
        EXPECT_EQ(added.recorded, c.said.empty());
        if (c.said.empty()) {
            EXPECT_EQ(added.problem, std::nullopt);
        } else {
            ASSERT_TRUE(added.problem.has_value());
            EXPECT_NE(added.problem->find(c.said), std::string::npos) << *added.problem;
        }
        // The link is kept as it was, the lock beside it, and nothing is made
        // or left where it leads.
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(state / "results")));
        // With an error code, a path that is no longer a link gives an empty path and a failed
        // comparison instead of an exception that would hide the other checks.
        std::error_code not_a_link;
        EXPECT_EQ(std::filesystem::read_symlink(state / "results", not_a_link), c.link);
        // No results.damaged may turn up here, even where what the link leads to was refused.
        EXPECT_EQ(names_in(state), (std::vector<std::string>{"results", "results.lock"}));
        EXPECT_EQ(names_in(elsewhere), names);
        for (const auto& [name, text] : c.files) {
            EXPECT_EQ(read_file(elsewhere / name), text) << name;
        }
        if (c.said.empty()) {
            struct stat status {};
            // stat follows the link, so this is the mode of the file in elsewhere/. write_file
            // gave that file whatever mode the umask allowed, so 0600 comes from the replacement.
            ASSERT_EQ(::stat((state / "results").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0600U) << "the results are the player's alone";
        }
    }
}

// Two children, started together, each add their wins as fast as they can,
// the folder not made yet; each exits 0 when every one of its wins was
// recorded without a word. Back-to-back adds can keep a polling waiter out
// for a while, as two games never do, so the lock may be waited for longer
// than a game waits.
TEST(ResultsFile, TwoGamesWinningAtOnceBothLand) {
    // Two times 25 wins are fewer than the latest hundred, so all of them must still be in the
    // file at the end. It also keeps the count of failures small enough for an exit code, and
    // different from 100.
    constexpr int wins_each = 25;
    const ScratchDir scratch;
    const std::filesystem::path file = scratch / "maze/results";
    // A pipe that nobody writes to, used as a starting signal. Both children wait in a read, which
    // ends when the last copy of the writing end is closed.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            // The child has closed its own copy of the writing end just before; with that copy
            // open it would wait for itself for ever. A read at the end of a pipe returns 0, so
            // anything else means that the signal did not work.
            if (::read(start[0], &go, 1) != 0) {  // the end of the pipe is the signal
                ::_exit(100);
            }
            int failures = 0;
            for (int i = 0; i < wins_each; ++i) {
                // The seeds are 0 to 24 in one child and 1000 to 1024 in the other, so each win is
                // a maze of its own and can be told apart in the file.
                const AddedResult added =
                    add_result(file, win(static_cast<std::uint32_t>(child * 1000 + i), 30, 20, 10, i), seconds(30));
                failures += added.recorded && !added.problem ? 0 : 1;
            }
            ::_exit(failures);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    // Reached after the parent has closed its writing end, which lets the children go. Both must
    // have ended before the file is read.
    for (const pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const ParsedResults read = read_results(file);
    EXPECT_EQ(read.problem, std::nullopt);
    // A win lost when one child overwrote the other's file would lower the count of results, and
    // one written twice would make the seeds fewer than the results.
    std::set<std::uint32_t> seeds;
    for (const Result& result : read.results) {
        seeds.insert(result.seed);
    }
    EXPECT_EQ(read.results.size(), 2U * wins_each);
    EXPECT_EQ(seeds.size(), 2U * wins_each);
    // Neither a damaged file nor a temporary one may be left, which would show that a child had
    // met a half-written file or not tidied up after itself.
    EXPECT_EQ(names_in(file.parent_path()), (std::vector<std::string>{"results", "results.lock"}));
}
#endif

}  // namespace
}  // namespace maze
