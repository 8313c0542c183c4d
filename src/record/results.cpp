#include "record/results.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "maze/maze.hpp"
#include "record/record_file.hpp"
#include "record/results_platform.hpp"

namespace maze {

namespace {

using namespace std::chrono;

constexpr int largest_count = 999'999'999;
// The longest line format_result writes, its line feed included:
// "4294967295 999999999 999999999 999999999 9999-12-31T23:59:59Z resumed
// 99x198 fog".
constexpr std::size_t longest_line = 81;
constexpr std::size_t header_size = results_header_start.size() + 2;
static_assert(header_size + (kept_mazes + recent_results) * longest_line <= largest_results_file / 5,
              "what the file keeps must stay far below what is read");
constexpr std::string_view fresh_word = "fresh";
constexpr std::string_view resumed_word = "resumed";
constexpr std::string_view fog_word = "fog";
// Moving a damaged file aside tries "results.damaged", then ".1" up to this.
constexpr int last_damaged_number = 99;

// A decimal number as the file writes it: digits only, no leading zero.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t largest) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > largest) {
        return std::nullopt;
    }
    return value;
}

// A field of fixed width in the date: digits only, leading zeros allowed.
std::optional<int> parse_digits(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string format_when(sys_seconds when) {
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{when - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// "YYYY-MM-DDTHH:MM:SSZ", a day that exists and a time of day without leap
// seconds (the system clock has none).
std::optional<sys_seconds> parse_when(std::string_view text) {
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) {
            return std::nullopt;
        }
    }
    const int year_number = *parse_digits(text.substr(0, 4));
    const int month_number = *parse_digits(text.substr(5, 2));
    const int day_number = *parse_digits(text.substr(8, 2));
    const int hour = *parse_digits(text.substr(11, 2));
    const int minute = *parse_digits(text.substr(14, 2));
    const int second = *parse_digits(text.substr(17, 2));
    const year_month_day date{year{year_number}, month{static_cast<unsigned>(month_number)},
                              day{static_cast<unsigned>(day_number)}};
    if (!date.ok() || year_number < 1 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

// The fields of line, split at single spaces.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(space + 1);
    }
}

// What names a result's maze, to tell mazes apart by: its seed and size,
// and whether it was played in fog.
auto maze_of(const Result& result) {
    return std::tuple(result.seed, result.rows, result.columns, result.fog);
}
using MazeName = decltype(maze_of(Result{}));

bool standard_size_of(const Result& result) {
    return BoardSize{result.rows, result.columns} == standard_size;
}

// A size as a results line writes it: "37x74".
std::string size_field(const Result& result) {
    return std::to_string(result.rows) + "x" + std::to_string(result.columns);
}

// For each maze, the index of its best win in results: fewest moves, then
// fewest seconds, the first of equals; resumed wins are passed over.
std::map<MazeName, std::size_t> best_of_each(std::span<const Result> results) {
    std::map<MazeName, std::size_t> best;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].resumed) {
            continue;
        }
        const auto [at, first] = best.try_emplace(maze_of(results[i]), i);
        if (!first && better_win(results[i], results[at->second])) {
            at->second = i;
        }
    }
    return best;
}

// A path as UTF-8 text, for messages.
std::string shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string duration_text(milliseconds wait) {
    return wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s" : std::to_string(wait.count()) + " ms";
}

// Renames the damaged file at file to the first free name of
// "<name>.damaged", "<name>.damaged.1" ... so that no earlier damaged file is
// ever overwritten. Returns the new name, or why there is none. The caller
// holds the lock, so no other game takes a name between the look and the
// rename.
std::variant<std::filesystem::path, std::string> move_aside(const std::filesystem::path& file) {
    for (int number = 0; number <= last_damaged_number; ++number) {
        std::filesystem::path aside = file;
        aside += number == 0 ? ".damaged" : ".damaged." + std::to_string(number);
        std::error_code error;
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found) {
            continue;  // there, or not to be looked at: either way not to be touched
        }
        std::filesystem::rename(file, aside, error);
        if (error) {
            return "it could not be moved aside (" + error.message() + ")";
        }
        return aside;
    }
    return shown(file.filename()) + ".damaged and .damaged.1 to ." + std::to_string(last_damaged_number) +
           " are all taken, so it could not be moved aside";
}

// Where the results kept at file are written: file itself, or, where file
// is a symbolic link, the file it leads to (every link on the way followed),
// so that the link stays. That file must be there already, be a regular
// file and be the player's own: a link is never made to create a file
// elsewhere or to replace another user's. Otherwise, why not.
std::variant<std::filesystem::path, std::string> linked_file(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
        return file;
    }
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    if (error) {
        return "it is a symbolic link that leads to no file (" + error.message() + ")";
    }
    const std::string link_to = "it is a symbolic link to " + shown(target);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(target, error))) {
        return link_to + ", which is not a regular file";
    }
    if (!results_platform::owned_by_this_user(target)) {
        return link_to + ", a file of another user";
    }
    return target;
}

// The results in the file at file, or what is wrong with it, as
// parse_results says; none and nothing wrong when there is no file.
ParsedResults results_in(const std::filesystem::path& file) {
    const FileText read = read_file_text(file, largest_results_file);
    ParsedResults parsed;
    if (read.missing) {
        return parsed;
    }
    if (!read.error.empty()) {
        parsed.problem = "it could not be read (" + read.error + ")";
    } else if (read.text.size() > largest_results_file) {
        parsed.problem = "it is larger than " + std::to_string(largest_results_file / 1024 / 1024) + " MiB";
    } else {
        parsed = parse_results(read.text);
    }
    return parsed;
}

}  // namespace

bool needs_version_2(const Result& result) {
    return !standard_size_of(result) || result.fog;
}

std::optional<std::string> result_problem(const Result& result) {
    if (!carvable({result.rows, result.columns})) {
        return "the maze's size is not one the game carves";
    }
    if (result.moves < 1 || result.moves > largest_count) {
        return "the moves are not from 1 to 999999999";
    }
    if (result.shortest < 1 || result.shortest > largest_count) {
        return "the shortest way is not from 1 to 999999999";
    }
    if (result.moves < result.shortest) {
        return "fewer moves than the shortest way";
    }
    if (result.seconds < 0 || result.seconds > largest_count) {
        return "the seconds are not from 0 to 999999999";
    }
    if (result.when < sys_days{year{1} / 1 / 1} || result.when >= sys_days{year{10000} / 1 / 1}) {
        return "the date is not in the years 1 to 9999";
    }
    return std::nullopt;
}

std::string format_result(const Result& result) {
    std::string line = std::to_string(result.seed) + " " + std::to_string(result.moves) + " " +
                       std::to_string(result.shortest) + " " + std::to_string(result.seconds) + " " +
                       format_when(result.when) + " " + std::string(result.resumed ? resumed_word : fresh_word);
    if (BoardSize{result.rows, result.columns} != standard_size) {
        line += " " + size_field(result);
    }
    if (result.fog) {
        line += " " + std::string(fog_word);
    }
    return line;
}

std::optional<Result> parse_result(std::string_view line, unsigned version) {
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const auto seed = parse_number(fields[0], UINT32_MAX);
    const auto moves = parse_number(fields[1], largest_count);
    const auto shortest = parse_number(fields[2], largest_count);
    const auto seconds_taken = parse_number(fields[3], largest_count);
    const auto when = parse_when(fields[4]);
    const bool fresh = fields[5] == fresh_word;
    if (!seed || !moves || !shortest || !seconds_taken || !when || (!fresh && fields[5] != resumed_word)) {
        return std::nullopt;
    }
    Result result{static_cast<std::uint32_t>(*seed),
                  static_cast<int>(*moves),
                  static_cast<int>(*shortest),
                  static_cast<int>(*seconds_taken),
                  *when,
                  !fresh};
    // The fields after these, each in its place and only where a line
    // needs it: the size of a maze that is not standard.
    std::size_t next = 6;
    if (version >= 2 && next < fields.size()) {
        const std::size_t x = fields[next].find('x');
        const auto rows = x == std::string_view::npos ? std::nullopt : parse_number(fields[next].substr(0, x), 999);
        const auto columns = x == std::string_view::npos ? std::nullopt : parse_number(fields[next].substr(x + 1), 999);
        if (rows && columns) {
            result.rows = static_cast<int>(*rows);
            result.columns = static_cast<int>(*columns);
            if (standard_size_of(result)) {
                return std::nullopt;  // the standard size is never written
            }
            ++next;
        }
    }
    if (version >= 2 && next < fields.size() && fields[next] == fog_word) {
        result.fog = true;
        ++next;
    }
    if (next != fields.size() || result_problem(result)) {
        return std::nullopt;
    }
    return result;
}

std::string format_results(std::span<const Result> results) {
    const bool version_2 = std::any_of(results.begin(), results.end(), needs_version_2);
    std::string text(results_header_start);
    text += version_2 ? "2\n" : "1\n";
    for (const Result& result : results) {
        text += format_result(result);
        text += '\n';
    }
    return text;
}

ParsedResults parse_results(std::string_view text) {
    ParsedResults parsed;
    std::vector<std::size_t> damaged;
    std::size_t number = 0;
    unsigned version = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const bool whole = end != std::string_view::npos;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(whole ? end + 1 : text.size());
        if (whole && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (number == 1) {
            // The version named, 0 for none.
            const std::uint64_t named =
                line.starts_with(results_header_start)
                    ? parse_number(line.substr(results_header_start.size()), UINT32_MAX).value_or(0)
                    : 0;
            if (whole && named >= 1 && named <= newest_results_version) {
                version = static_cast<unsigned>(named);
                continue;
            }
            if (whole && named > newest_results_version) {
                parsed.newer = true;
                parsed.problem = "it is from a newer version of the game (\"" + std::string(line) + "\")";
            } else {
                parsed.problem = "it does not begin with the line \"" + std::string(results_header_start) +
                                 "1\" or \"" + std::string(results_header_start) + "2\"";
            }
            return parsed;
        }
        // A line without its line end was cut short, whatever it holds.
        if (const auto result = whole ? parse_result(line, version) : std::nullopt) {
            parsed.results.push_back(*result);
        } else {
            damaged.push_back(number);
        }
    }
    if (damaged.size() == 1) {
        parsed.problem = "line " + std::to_string(damaged.front()) + " is damaged";
    } else if (damaged.size() > 1) {
        parsed.problem =
            std::to_string(damaged.size()) + " lines are damaged, the first line " + std::to_string(damaged.front());
    }
    return parsed;
}

bool same_maze(const Result& a, const Result& b) {
    return maze_of(a) == maze_of(b);
}

bool better_win(const Result& a, const Result& b) {
    return a.moves < b.moves || (a.moves == b.moves && a.seconds < b.seconds);
}

std::vector<Result> kept_results(std::span<const Result> results) {
    std::vector<bool> keep(results.size(), false);
    const std::size_t first_recent = results.size() > recent_results ? results.size() - recent_results : 0;
    std::fill(keep.begin() + static_cast<std::ptrdiff_t>(first_recent), keep.end(), true);
    // Walking back from the latest win, each maze met for the first time is
    // one of those last won, until kept_mazes of them are found.
    const auto best = best_of_each(results);
    std::set<MazeName> mazes;
    for (std::size_t i = results.size(); i-- > 0 && mazes.size() < kept_mazes;) {
        if (!results[i].resumed && mazes.insert(maze_of(results[i])).second) {
            keep[best.at(maze_of(results[i]))] = true;
        }
    }
    std::vector<Result> kept;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (keep[i]) {
            kept.push_back(results[i]);
        }
    }
    return kept;
}

std::vector<Result> best_results(std::span<const Result> results) {
    std::vector<Result> bests;
    for (const auto& [maze, index] : best_of_each(results)) {
        bests.push_back(results[index]);
    }
    const auto order = [](const Result& r) {
        return std::tuple(r.moves - r.shortest, r.seconds, r.when, r.seed, r.rows, r.columns, r.fog);
    };
    std::sort(bests.begin(), bests.end(), [&](const Result& a, const Result& b) { return order(a) < order(b); });
    return bests;
}

std::string results_table(std::span<const Result> bests) {
    if (bests.empty()) {
        return "No results yet: win a game first.\n";
    }
    // The size's column only where a maze is not standard (blank for those
    // that are), the mode's only where some win was in fog.
    const bool sizes = std::any_of(bests.begin(), bests.end(), [](const Result& r) { return !standard_size_of(r); });
    const bool any_fog = std::any_of(bests.begin(), bests.end(), [](const Result& r) { return r.fog; });
    using Row = std::vector<std::string>;
    std::vector<Row> rows{{"seed", "moves", "shortest", "time", "date"}};
    if (sizes) {
        rows.front().emplace_back("size");
    }
    if (any_fog) {
        rows.front().emplace_back("mode");
    }
    for (const Result& result : bests) {
        char time[32];
        std::snprintf(time, sizeof time, "%d:%02d", result.seconds / 60, result.seconds % 60);
        rows.push_back({std::to_string(result.seed), std::to_string(result.moves), std::to_string(result.shortest),
                        time, format_when(result.when).substr(0, 10)});
        if (sizes) {
            rows.back().push_back(standard_size_of(result) ? "" : size_field(result));
        }
        if (any_fog) {
            rows.back().emplace_back(result.fog ? fog_word : "");
        }
    }
    std::vector<std::size_t> widths(rows.front().size());
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    // Numbers and times right-aligned under their headings, then the date
    // and the size and the mode left-aligned; no blanks end a line.
    constexpr std::size_t date_column = 4;
    std::string table;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::string pad(widths[column] - row[column].size(), ' ');
            line += column < date_column ? pad + row[column] + "  " : row[column] + pad + "  ";
        }
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    return table;
}

Environment system_environment() {
    return [](const char* name) -> std::optional<std::filesystem::path> {
#ifdef _WIN32
        const std::wstring wide_name(name, name + std::strlen(name));
        const wchar_t* const value = _wgetenv(wide_name.c_str());
#else
        const char* const value = std::getenv(name);
#endif
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::filesystem::path(value);
    };
}

std::variant<std::filesystem::path, std::string> results_path(const Environment& environment) {
#ifdef _WIN32
    const auto local = environment("LOCALAPPDATA");
    if (!local || !local->is_absolute()) {
        return std::string("LOCALAPPDATA is not set to a full path, so there is no folder for the results");
    }
    return *local / "maze" / "results";
#else
    // The XDG base directory rules: a relative path there is to be ignored.
    if (const auto state = environment("XDG_STATE_HOME"); state && state->is_absolute()) {
        return *state / "maze" / "results";
    }
    const auto home = environment("HOME");
    if (!home || !home->is_absolute()) {
        return std::string("HOME is not set to a full path, so there is no folder for the results");
    }
    return *home / ".local" / "state" / "maze" / "results";
#endif
}

ParsedResults read_results(const std::filesystem::path& file) {
    ParsedResults parsed = results_in(file);
    if (parsed.problem) {
        parsed.problem = shown(file) + ": " + *parsed.problem + ".";
    }
    return parsed;
}

AddedResult add_result(const std::filesystem::path& file, const Result& win, milliseconds lock_wait) {
    AddedResult added;
    const auto not_recorded = [&added](const std::string& why) {
        added.problem = why + "; this win was not recorded.";
        return added;
    };
    if (const auto problem = result_problem(win)) {
        return not_recorded("The win is not one the results can hold: " + *problem);
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (const auto error = results_platform::make_private_folders(folder)) {
        return not_recorded(shown(folder) + ": the folder could not be made (" + *error + ")");
    }
    std::filesystem::path lock_file = file;
    lock_file += ".lock";
    const results_platform::FileLock lock(lock_file, lock_wait);
    if (lock.timed_out()) {
        return not_recorded(shown(lock_file) + ": another game held it for over " + duration_text(lock_wait));
    }
    if (!lock.locked()) {
        return not_recorded(shown(lock_file) + ": it could not be locked (" + lock.error() + ")");
    }

    // A results file that is a symbolic link (into a synced folder, say)
    // stays one: the file it leads to is replaced, in that file's folder.
    const auto followed = linked_file(file);
    if (const auto* why = std::get_if<std::string>(&followed)) {
        return not_recorded(shown(file) + ": " + *why);
    }
    const std::filesystem::path& target = std::get<std::filesystem::path>(followed);
    const bool through_link = target != file;

    ParsedResults parsed = results_in(target);
    if (parsed.newer) {
        return not_recorded(shown(target) + ": " + *parsed.problem);
    }
    std::vector<Result>& results = parsed.results;
    const std::optional<std::string>& damage = parsed.problem;
    if (damage && through_link) {
        // What a link leads to may be any file of the player's: only a sound
        // results file is ever replaced through one.
        return not_recorded(shown(file) + ": it is a symbolic link to " + shown(target) + ", and " + *damage +
                            ", so neither is touched");
    }
    std::string note;
    if (damage) {
        const auto aside = move_aside(file);
        if (const auto* why = std::get_if<std::string>(&aside)) {
            return not_recorded(shown(file) + ": " + *damage + ", and " + *why);
        }
        note = shown(file) + ": " + *damage + "; it is kept as " +
               shown(std::get<std::filesystem::path>(aside).filename());
        if (!results.empty()) {
            note += ", its " + plural(results.size(), "good result", "good results") + " carried over";
        }
    }

    added.new_best = !win.resumed && std::none_of(results.begin(), results.end(), [&win](const Result& earlier) {
        return same_maze(earlier, win) && !earlier.resumed && !better_win(win, earlier);
    });
    results.push_back(win);
    if (const std::error_code error = replace_file(target, format_results(kept_results(results)))) {
        added.new_best = false;
        return not_recorded((note.empty() ? "" : note + "; then ") + shown(target) + ": it could not be written (" +
                            error.message() + ")");
    }
    added.recorded = true;
    if (!note.empty()) {
        added.problem = note + ".";
    }
    return added;
}

}  // namespace maze
