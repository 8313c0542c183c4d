#pragma once

#include <string>
#include <string_view>

#include "screen/screen.hpp"

namespace maze {

// The bytes that turn a terminal showing shown into one showing drawn, cell
// for cell, with the cursor (where it is, whether it shows) and the colours
// in force as in drawn: only the cells that differ, or the whole window
// painted afresh, whichever is shorter. A paint that could tear is bracketed
// as one synchronized update. Empty when nothing differs. The screens show
// the window's top left; where the window has rows under them
// (at_window_bottom false), a line feed on their last row would not scroll
// it, so rows scrolled off are written again instead.
std::string render(const Screen& shown, const Screen& drawn, bool at_window_bottom = true);

// The whole window painted afresh: home, erase, every row, the cursor hidden
// or shown, bracketed as one synchronized update; reverse video ended first
// where it was on. A terminal whose state is unknown is taken to have none
// on, as the game's own stop leaves it (its colours reset) and a shell's.
std::string full_paint(const Screen& drawn, bool reversed_before = false);

}  // namespace maze
