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
static_assert(shade_count < 16, "a shade takes four bits of an ink, 15 left for Ink::reversed");

// The colours a cell is drawn in: a foreground and a background shade, packed
// in one byte. The named ones are the terminal's own colours (before the
// window is set up) and the game's classic inks on black; and reversed, the
// terminal's own colours swapped (reverse video), in which a blank fills its
// cell in the terminal's own foreground: no colour, yet solid (no shade is
// 15, so no pair of shades packs to it).
enum class Ink : std::uint8_t { plain = 0, yellow = 0x14, green = 0x13, red = 0x12, reversed = 0xFF };

constexpr Ink ink(Shade foreground, Shade background) {
    return static_cast<Ink>(static_cast<unsigned>(foreground) | static_cast<unsigned>(background) << 4);
}
// An ink's shades; reversed's are the terminal's own, swapped.
constexpr Shade foreground(Ink ink) {
    return ink == Ink::reversed ? Shade::own : static_cast<Shade>(static_cast<unsigned>(ink) & 0x0F);
}
constexpr Shade background(Ink ink) {
    return ink == Ink::reversed ? Shade::own : static_cast<Shade>(static_cast<unsigned>(ink) >> 4);
}
static_assert(ink(Shade::yellow, Shade::black) == Ink::yellow && ink(Shade::green, Shade::black) == Ink::green &&
              ink(Shade::red, Shade::black) == Ink::red);

}  // namespace maze
