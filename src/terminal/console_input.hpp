#pragma once

#include <cstdint>
#include <string>

namespace maze {

// A key event as the Windows console reports it (its KEY_EVENT_RECORD), in a
// form of our own so that its translation builds and is tested everywhere.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t repeat_count = 1;
    std::uint16_t virtual_key = 0;   // the VK_ code
    char16_t character = 0;          // the UTF-16 unit typed; 0 for none
    std::uint32_t control_keys = 0;  // which of Alt, Ctrl, Shift... are held
};

// The virtual-key codes and control-key flags the translation looks at, as
// Windows defines them.
namespace console_keys {
inline constexpr std::uint16_t left = 0x25;   // VK_LEFT
inline constexpr std::uint16_t up = 0x26;     // VK_UP
inline constexpr std::uint16_t right = 0x27;  // VK_RIGHT
inline constexpr std::uint16_t down = 0x28;   // VK_DOWN
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
}  // namespace console_keys

// Turns console key events into the bytes a terminal sends for the same keys,
// so that one key decoder and one line editor serve both platforms: a
// character as UTF-8 (a surrogate pair across two events), Alt with a
// character as ESC and the character, the arrow keys as ESC [ A..D (with Shift
// alone, as xterm sends them: ESC [ 1 ; 2 A..D), any other
// key that types nothing (F1, Home...) as a sequence that is no command, and
// keys that only modify (Shift, Ctrl, Alt, Windows, locks) as nothing. Only
// key presses count, each as often as it repeats.
class ConsoleInputTranslator {
public:
    void translate(const ConsoleKeyEvent& event, std::string& bytes);

private:
    char16_t high_surrogate_ = 0;  // the first half of a character in two events
};

}  // namespace maze
