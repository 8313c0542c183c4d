#pragma once

#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/screen.hpp"

namespace maze {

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
    // The colours of a cell of the board in this role (green: a path, a
    // marker or text; red: a wall).
    Ink ink_for(Color role) const;
    // What a cell of the board in this role shows: two columns.
    std::string_view cell(Color role) const;
    // Whether the whole board can be drawn in half the rows, two board rows
    // to a text row, told apart by colour: only with colours and UTF-8.
    bool has_compact_board() const { return compact_in_small_windows && utf8 && palette != Palette::mono; }
    // The colour of a board cell code (wall, path, S, F, the player) in the
    // compact board, where each has a colour of its own.
    Shade compact_shade(char code) const;
};

}  // namespace maze
