#pragma once

#include <cstdint>

namespace maze {

// A window size in character cells.
struct WindowSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const WindowSize&) const = default;
};

// Whether a window of this size holds one of the least size.
constexpr bool holds(WindowSize window, WindowSize least) {
    return window.columns >= least.columns && window.rows >= least.rows;
}

// The eight colours of a terminal's basic palette, the bright yellow, cyan and
// white of its bright one, and the terminal's own colour.
enum class Shade : std::uint8_t {
    own,
    black,
    red,
    green,
    yellow,
    blue,
    magenta,
    cyan,
    white,
    bright_yellow,
    bright_cyan,
    bright_white
};
inline constexpr unsigned shade_count = static_cast<unsigned>(Shade::bright_white) + 1;
static_assert(shade_count <= 16, "a shade takes four bits of an ink");

// The colours a cell is drawn in: a foreground and a background shade, packed
// in one byte. The named ones are the terminal's own colours (before the
// window is set up) and the game's classic inks on black.
enum class Ink : std::uint8_t { plain = 0, yellow = 0x14, green = 0x13, red = 0x12 };

constexpr Ink ink(Shade foreground, Shade background) {
    return static_cast<Ink>(static_cast<unsigned>(foreground) | static_cast<unsigned>(background) << 4);
}
constexpr Shade foreground(Ink ink) {
    return static_cast<Shade>(static_cast<unsigned>(ink) & 0x0F);
}
constexpr Shade background(Ink ink) {
    return static_cast<Shade>(static_cast<unsigned>(ink) >> 4);
}
static_assert(ink(Shade::yellow, Shade::black) == Ink::yellow && ink(Shade::green, Shade::black) == Ink::green &&
              ink(Shade::red, Shade::black) == Ink::red);

}  // namespace maze
