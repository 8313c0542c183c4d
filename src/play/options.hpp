#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/look.hpp"

namespace maze {

// What the command line asks for.
struct Options {
    bool help = false;
    bool version = false;
    bool results = false;               // print the best results and exit
    bool daily = false;                 // play the maze of the day
    bool resume = false;                // continue the game saved in Record.txt
    std::optional<std::uint32_t> seed;  // every carving seeded with this, not the clock
    std::optional<Palette> palette;
};

// Reads the arguments after the program's name: -h/--help, --version,
// --results, --resume, --daily, --seed N and --palette NAME (also as
// --seed=N, --palette=NAME; --results, --resume, --daily and --seed exclude
// each other), and "--" as
// the end of the options, which nothing may follow since the game takes no
// operands. An option's value is the next argument as it stands, even "--".
// Returns the options, or one line naming the problem.
std::variant<Options, std::string> parse_options(std::span<const std::string_view> arguments);

// The palette to draw in: the one asked for; else mono when NO_COLOR is set
// and not empty (no_color is its value, or null); else classic.
Palette chosen_palette(const Options& options, const char* no_color);

// Why the game cannot be played on the terminal TERM names (term is its
// value, or null): one line, or nothing when it can. Only "dumb" is refused:
// it shows neither colours nor cursor movement. An unset TERM says nothing
// about the terminal, so it is not refused.
std::optional<std::string> terminal_problem(const char* term);

// The systems the game is built for, where its help differs.
enum class Platform { posix, windows };
#ifdef _WIN32
inline constexpr Platform this_platform = Platform::windows;
#else
inline constexpr Platform this_platform = Platform::posix;
#endif

// What --help prints. It ends by pointing to the manual page, or on Windows,
// whose zip holds no manual page, to the README that comes with maze.exe.
std::string usage(Platform platform = this_platform);

}  // namespace maze
