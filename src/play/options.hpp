#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/console.hpp"
#include "maze/board.hpp"

namespace maze {

// What the command line asks for.
struct Options {
    bool help = false;
    bool version = false;
    bool results = false;               // print the best results and exit
    bool daily = false;                 // play the maze of the day
    bool resume = false;                // continue the game saved in Record.txt
    bool describe = false;              // tell the game in plain lines instead of drawing it
    bool fog = false;                   // show only the cells seen
    std::optional<std::uint32_t> seed;  // every carving seeded with this, not the clock
    std::optional<Palette> palette;
    std::optional<BoardSize> size;  // the maze's size; standard_size unless given

    // The size of maze to carve.
    BoardSize board_size() const { return size.value_or(standard_size); }
};

// The sizes --size takes by name, and the standard's.
struct NamedSize {
    std::string_view name;
    BoardSize size;
};
inline constexpr std::array<NamedSize, 4> named_sizes{{
    {"small", {13, 26}},
    {"standard", standard_size},
    {"large", {37, 74}},
    {"huge", {49, 98}},
}};

// The size a value of --size names: one of named_sizes, or ROWSxCOLS in
// decimal digits, a size a maze can be carved in (carvable). Otherwise the
// message for the command line, saying what --size takes.
std::variant<BoardSize, std::string> size_value(std::string_view text);

// Reads the arguments after the program's name: -h/--help, --version,
// --results, --resume, --daily, --describe, --fog, --seed N, --size SIZE
// and --palette NAME (also as --seed=N, --size=SIZE, --palette=NAME;
// --results, --resume, --daily and --seed exclude each other, and --size
// goes with neither --results nor --resume, whose maze has its own size),
// and "--" as
// the end of the options, which nothing may follow since the game takes no
// operands. An option's value is the next argument as it stands, even "--".
// Each option may be given once (-h and --help are one). Returns the
// options, or one line naming the problem, in which an argument shows between
// quotes with its control characters, bytes that are not UTF-8 and
// backslashes written as escapes ("\x1b", "\u009b", "\xff", "\\").
std::variant<Options, std::string> parse_options(std::span<const std::string_view> arguments);

// The palette to draw in: the one asked for; else mono when NO_COLOR is set
// and not empty (no_color is its value, or null); else classic.
Palette chosen_palette(const Options& options, const char* no_color);

// Whether the terminal TERM names (term is its value, or null) cannot draw
// the board, so that the game is told in lines there. Only "dumb" cannot: it
// shows neither colours nor cursor movement. An unset TERM says nothing
// about the terminal.
bool cannot_draw(const char* term);

// The first line of a game told in lines because the terminal cannot draw.
inline constexpr const char* cannot_draw_line = "Described mode: this terminal (TERM=dumb) cannot draw the maze.";

// The systems the game is built for, where its help differs.
enum class Platform { posix, windows };
#ifdef _WIN32
inline constexpr Platform this_platform = Platform::windows;
#else
inline constexpr Platform this_platform = Platform::posix;
#endif

// What --help prints, with the windows that show a maze of this size. It
// ends by pointing to the manual page, or on Windows, whose zip holds no
// manual page, to the README that comes with maze.exe.
std::string usage(Platform platform = this_platform, BoardSize size = standard_size);

}  // namespace maze
