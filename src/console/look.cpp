/*
 * Maps a palette, together with a colour role or a board cell's code, to the ink, shade or text
 * that shows it, keeping no state.
 */
#include "console/look.hpp"

#include "maze/board.hpp"

namespace maze {

// The match is exact, case included: "Safe" or an empty name gives nullopt, not a default palette.
std::optional<Palette> palette_named(std::string_view name) {
    if (name == "classic") {
        return Palette::classic;
    }
    if (name == "safe") {
        return Palette::safe;
    }
    if (name == "mono") {
        return Palette::mono;
    }
    return std::nullopt;
}

Ink Look::window_ink() const {
    return palette == Palette::mono ? Ink::plain : Ink::yellow;
}

// Every role but green shares one ink, and mono leaves the switch for plain whatever the role.
Ink Look::ink_for(Color role) const {
    switch (palette) {
        case Palette::classic:
            return role == Color::green ? Ink::green : Ink::red;
        case Palette::safe:
            return ink(role == Color::green ? Shade::bright_yellow : Shade::blue, Shade::black);
        case Palette::mono:
            break;
    }
    return Ink::plain;
}

std::string_view Look::cell(Color role) const {
    if (palette == Palette::mono && role == Color::green) {
        return "  ";  // paths blank, walls solid: told apart by shape
    }
    // Either text is two characters, as wide as the blanks above, though the blocks take six bytes
    // in UTF-8.
    return utf8 ? "\u2588\u2588" : "##";
}

Shade Look::compact_shade(char code) const {
    // Only safe is told apart here, so mono gets the same shades as classic.
    const bool safe = palette == Palette::safe;
    switch (code) {
        case WALL:
            return safe ? Shade::blue : Shade::red;
        case OPEN:
            return safe ? Shade::bright_yellow : Shade::green;
        case START:
            return Shade::cyan;
        case FINISH:
            return Shade::magenta;
        case PLAYER:
            return Shade::white;
        default:
            return Shade::black;
    }
}

}  // namespace maze
