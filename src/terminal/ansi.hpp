#pragma once

#include <string_view>

// The escape sequences the game writes (ECMA-48 and xterm).
namespace maze::ansi {

inline constexpr std::string_view cursor_home = "\x1b[H";         // CUP: cursor to the top left
inline constexpr std::string_view erase_display = "\x1b[2J";      // ED 2: erase the whole display
inline constexpr std::string_view erase_line_right = "\x1b[K";    // EL 0: erase to the end of the line
inline constexpr std::string_view plain_colors = "\x1b[0m";       // SGR 0: the terminal's own colours
inline constexpr std::string_view reversed_colors = "\x1b[0;7m";  // SGR 0 and 7: the same, reversed
inline constexpr std::string_view push_title = "\x1b[22;0t";      // XTWINOPS: save icon and window title
inline constexpr std::string_view pop_title = "\x1b[23;0t";       // XTWINOPS: restore the saved title
inline constexpr std::string_view set_title_start = "\x1b]0;";    // OSC 0: set icon and window title...
inline constexpr std::string_view set_title_end = "\x07";         // ...ended by BEL
// OSC 12: the cursor's colour (an X11 colour), and OSC 112: the terminal's own
// cursor colour back.
inline constexpr std::string_view set_cursor_color_start = "\x1b]12;";
inline constexpr std::string_view set_cursor_color_end = "\x07";
inline constexpr std::string_view reset_cursor_color = "\x1b]112\x07";
inline constexpr std::string_view begin_synchronized = "\x1b[?2026h";  // hold screen updates until...
inline constexpr std::string_view end_synchronized = "\x1b[?2026l";    // ...this, so a frame never tears
inline constexpr std::string_view hide_cursor = "\x1b[?25l";           // DECTCEM off: no cursor under the board
inline constexpr std::string_view show_cursor = "\x1b[?25h";           // DECTCEM on
// xterm's alternate screen (DEC private mode 1049, which the Windows console
// takes too): entering it saves the cursor and shows a screen of its own;
// leaving it shows the shell's screen again as it was, the cursor put back.
inline constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
inline constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";

// Puts the terminal's colours, updates and cursor back however a write was
// cut short: CAN ends an escape sequence or title string in progress (and a
// partial UTF-8 character with it), then a synchronized update is ended, the
// colours reset and the cursor shown, whether or not the game had hidden it.
inline constexpr std::string_view end_of_output = "\x18\x1b[?2026l\x1b[0m\x1b[?25h";
// The same from the alternate screen, which is left before the colours are
// reset, so that the reset holds on the shell's screen.
inline constexpr std::string_view end_of_output_leaving_alternate = "\x18\x1b[?2026l\x1b[?1049l\x1b[0m\x1b[?25h";

}  // namespace maze::ansi
