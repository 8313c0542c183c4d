#include "terminal/console_input.hpp"

#include <string_view>

#include "text/utf8.hpp"

namespace maze {

namespace {

// Keys that only modify others, or switch a lock: they send nothing.
bool only_modifies(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case 0x10:  // VK_SHIFT
        case 0x11:  // VK_CONTROL
        case 0x12:  // VK_MENU (Alt)
        case 0x14:  // VK_CAPITAL
        case 0x5B:  // VK_LWIN
        case 0x5C:  // VK_RWIN
        case 0x90:  // VK_NUMLOCK
        case 0x91:  // VK_SCROLL
        case 0xA0:  // VK_LSHIFT
        case 0xA1:  // VK_RSHIFT
        case 0xA2:  // VK_LCONTROL
        case 0xA3:  // VK_RCONTROL
        case 0xA4:  // VK_LMENU
        case 0xA5:  // VK_RMENU
            return true;
        default:
            return false;
    }
}

// The final letter of an arrow key's sequence, or 0 for another key.
char arrow(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case console_keys::up:
            return 'A';
        case console_keys::down:
            return 'B';
        case console_keys::right:
            return 'C';
        case console_keys::left:
            return 'D';
        default:
            return 0;
    }
}

// An arrow key as xterm sends it: with Shift alone (the run keys) ESC [ 1 ; 2
// and its letter, else ESC [ and its letter.
std::string arrow_sequence(char final, std::uint32_t control_keys) {
    const std::uint32_t others =
        console_keys::left_alt | console_keys::right_alt | console_keys::left_ctrl | console_keys::right_ctrl;
    const bool shift_alone = (control_keys & console_keys::shift) != 0 && (control_keys & others) == 0;
    return std::string(shift_alone ? "\x1b[1;2" : "\x1b[") + final;
}

// What a terminal sends for a key that types nothing and is no arrow: a
// control sequence, which the key decoder takes as one key that is no command.
constexpr std::string_view other_key_sequence = "\x1b[0~";

}  // namespace

void ConsoleInputTranslator::translate(const ConsoleKeyEvent& event, std::string& bytes) {
    if (!event.key_down) {
        return;
    }
    std::string once;
    if (event.character == 0) {
        if (const char final = arrow(event.virtual_key); final != 0) {
            once = arrow_sequence(final, event.control_keys);
        } else if (!only_modifies(event.virtual_key)) {
            once = other_key_sequence;
        }
    } else if (event.character >= 0xD800 && event.character <= 0xDBFF) {
        high_surrogate_ = event.character;  // the rest comes in the next event
        return;
    } else {
        char32_t code = event.character;
        if (event.character >= 0xDC00 && event.character <= 0xDFFF) {
            if (high_surrogate_ == 0) {
                code = U'\uFFFD';  // half a character
            } else {
                code = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                       (static_cast<char32_t>(event.character) - 0xDC00);
            }
        }
        // Alt typing a character is sent as ESC first; AltGr (reported as
        // Ctrl and Alt together) only types the character.
        const std::uint32_t alt = event.control_keys & (console_keys::left_alt | console_keys::right_alt);
        const std::uint32_t ctrl = event.control_keys & (console_keys::left_ctrl | console_keys::right_ctrl);
        if (alt != 0 && ctrl == 0) {
            once = "\x1b";
        }
        append_utf8(once, code);
    }
    high_surrogate_ = 0;
    for (int i = 0; i < (event.repeat_count == 0 ? 1 : event.repeat_count); ++i) {
        bytes += once;
    }
}

}  // namespace maze
