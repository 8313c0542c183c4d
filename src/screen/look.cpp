/*
 * Turns a palette's name into its value, and the palette in use into the inks for the window and
 * for each colour role.
 */
#include "screen/look.hpp"

namespace maze {

// Names match exactly, case included; other text, even empty, gives nullopt.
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

Ink Look::ink_for(Color role) const {
    switch (palette) {
        case Palette::classic:
            return role == Color::green ? Ink::green : Ink::red;
        case Palette::safe:
            return ink(role == Color::green ? Shade::bright_yellow : Shade::blue, Shade::black);
        case Palette::mono:
            // Leaves the switch for the plain ink below, whatever the role.
            break;
    }
    return Ink::plain;
}

}  // namespace maze
