#pragma once

#include <optional>
#include <string_view>

#include "terminal/window.hpp"

namespace maze {

// The colours of the game's text: green (paths, markers and text) or red
// (walls).
enum class Color { green, red };

// The colours of the board: classic (red walls, green paths), safe (blue
// walls, bright yellow paths: told apart with any common colour-vision
// deficiency) or mono (no colour at all: walls solid, paths blank).
enum class Palette { classic, safe, mono };

std::optional<Palette> palette_named(std::string_view name);

// How the console shows what the game draws: the palette, and whether the
// terminal takes UTF-8 (otherwise every character sent is ASCII).
struct Look {
    Palette palette = Palette::classic;
    bool utf8 = true;
    // A window too small for the board shows it compactly (where colours
    // and UTF-8 allow) instead of wrapping its rows.
    bool compact_in_small_windows = false;

    // The colours the window is set up in.
    Ink window_ink() const;
    // The colours of text in this colour (green: a path, the player's
    // letter or text; red: a wall). The start and the finish have their own
    // (BoardView::whole_cell).
    Ink ink_for(Color role) const;
};

}  // namespace maze
