#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "console/described_console.hpp"
#include "console/terminal_console.hpp"
#include "maze/daily.hpp"
#include "maze/random.hpp"
#include "play/game.hpp"
#include "play/options.hpp"
#include "record/password.hpp"
#include "record/record_reader.hpp"
#include "record/results.hpp"
#include "screen/look.hpp"

#ifdef _WIN32
#include "terminal/tty_windows.hpp"
#else
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include "terminal/tty_posix.hpp"
#endif

namespace {

// The process's terminal, taken for the game.
std::unique_ptr<maze::Tty> open_terminal(maze::Output output) {
#ifdef _WIN32
    return std::make_unique<maze::WindowsTty>(output);
#else
    return std::make_unique<maze::PosixTty>(STDIN_FILENO, STDOUT_FILENO, maze::ModeCalls{}, output);
#endif
}

// Whether the terminal takes UTF-8, as the locale says. The Windows console
// is switched to UTF-8 by the game itself.
bool utf8_terminal() {
#ifdef _WIN32
    return true;
#else
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8";
#endif
}

// Prints what --help or --version asked for (what names it). Standard output
// is buffered, so only the flush shows whether the text arrived; a failed
// write is named on standard error and makes the exit status 1.
int print_or_complain(const std::string& text, const char* what) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) == EOF || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "maze: cannot write the %s: %s\n", what, std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    return 0;
}

// Prints the best result of each maze won, best first. A damaged or
// unreadable results file is named on standard error, and what could be read
// of it is shown all the same.
int show_results(const std::variant<std::filesystem::path, std::string>& results_file) {
    const auto* file = std::get_if<std::filesystem::path>(&results_file);
    if (file == nullptr) {
        std::fprintf(stderr, "maze: %s\n", std::get<std::string>(results_file).c_str());
        return 1;
    }
    const maze::ParsedResults read = maze::read_results(*file);
    if (read.problem) {
        std::fprintf(stderr, "maze: %s\n", read.problem->c_str());
    }
    return print_or_complain(maze::results_table(maze::best_results(read.results)), "results");
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    maze::keep_out_of_core_dumps();  // before any password can be typed
    // A file that cannot grow past the size limit then fails its write
    // (EFBIG), told like any other write that fails, instead of the signal
    // ending the game. Before the terminal is taken, which leaves an ignored
    // signal ignored.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = maze::parse_options(arguments);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "maze: %s (try 'maze --help')\n", problem->c_str());
        return 2;
    }
    const auto& options = std::get<maze::Options>(parsed);
    if (options.help) {
        return print_or_complain(maze::usage(maze::this_platform, options.board_size()), "help");
    }
    if (options.version) {
        return print_or_complain("maze " MAZE_VERSION "\n", "version");
    }
    const auto results_file = maze::results_path(maze::system_environment());
    if (options.results) {
        return show_results(results_file);
    }
#ifdef _WIN32
    const bool cannot_draw = false;
#else
    const bool cannot_draw = maze::cannot_draw(std::getenv("TERM"));
#endif
    const bool described = options.describe || cannot_draw;

    if (!maze::init_password_hashing()) {
        std::fputs("maze: the password hashing library cannot be used\n", stderr);
        return 1;
    }
    // A saved game is read and checked before the terminal is touched.
    std::optional<maze::Record> saved;
    if (options.resume) {
        const std::filesystem::path record_file = "Record.txt";
        auto read = maze::read_record(record_file);
        if (const auto* problem = std::get_if<maze::RecordError>(&read)) {
            std::fprintf(stderr, "maze: %s: %s\n", record_file.string().c_str(), problem->what.c_str());
            return 1;
        }
        saved = std::move(std::get<maze::Record>(read));
    }
    maze::Look look;
    look.palette = maze::chosen_palette(options, std::getenv("NO_COLOR"));
    look.utf8 = utf8_terminal();
    look.compact_in_small_windows = true;

    std::unique_ptr<maze::Tty> tty;
    try {
        tty = open_terminal(described ? maze::Output::plain : maze::Output::drawn);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "maze: %s\n", error.what());
        return 1;
    }
    int status = 0;
    std::error_code write_error;
    std::optional<maze::Game::WinReport> win_report;
    // The same game on either console: drawn, or told in lines.
    const auto play = [&](auto& console) {
        // With a seed, every carving takes it in place of the calendar second.
        const std::optional<std::uint32_t> seed =
            options.daily ? std::optional(maze::daily_seed(maze::utc_today())) : options.seed;
        maze::SeededRandom random =
            seed ? maze::SeededRandom([seed = *seed] { return std::int64_t{seed}; }) : maze::SeededRandom();
        // A saved game is played at its own size, whatever --size says
        // (it says nothing, as --resume takes no --size).
        maze::Game game(console, random, options.board_size());
        game.saved = std::move(saved);
        game.fog = options.fog;
        game.record_result = [&results_file](const maze::Result& win) {
            if (const auto* file = std::get_if<std::filesystem::path>(&results_file)) {
                return maze::add_result(*file, win);
            }
            maze::AddedResult none;
            none.problem = std::get<std::string>(results_file) + "; this win was not recorded.";
            return none;
        };
        status = game.run();
        console.flush();
        write_error = console.write_error();
        win_report = std::move(game.win_report);
    };
    // Drawn on the alternate screen, which takes the win box with it; told in
    // lines, where the win's line stays where it was said.
    const maze::Surface surface = described ? maze::Surface::shell_screen : maze::Surface::alternate_screen;
    if (described) {
        maze::DescribedConsole console(*tty, look.utf8);
        if (cannot_draw) {
            console.write_line(maze::cannot_draw_line);
        }
        play(console);
    } else {
        maze::TerminalConsole console(*tty, look, surface);
        play(console);
    }
    tty.reset();  // the terminal as it was found, before anything is said on standard error
    if (status == 1 && options.resume && surface == maze::Surface::alternate_screen) {
        // Why went with the alternate screen (wrong passwords, or the
        // dialogue given up): the outcome stays on the shell's.
        std::fputs("maze: Record.txt: the saved game was not opened\n", stderr);
    }
    // The win box went with the alternate screen: its line was said again
    // on the shell's as the terminal was given back, where it stays.
    if (win_report && win_report->problem && surface == maze::Surface::alternate_screen) {
        std::fprintf(stderr, "maze: %s\n", win_report->problem->c_str());
    }
    if (write_error) {
        std::fprintf(stderr, "maze: could not write to the terminal: %s\n", write_error.message().c_str());
        return status != 0 ? status : 1;
    }
    return status;
}
