#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 as the game reads, writes and measures it.
namespace maze {

// Shown for bytes that are not UTF-8, and for characters whose width
// terminals disagree on.
inline constexpr char32_t replacement_character = U'\uFFFD';

// Continuation bytes a UTF-8 lead byte announces; 0 for ASCII and for a byte
// that cannot lead a character.
int utf8_continuations(unsigned char lead);

constexpr bool is_utf8_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The characters in text, as a braille display shows them, one a cell: its
// bytes that are no continuation byte.
std::size_t count_characters(std::string_view text);

// Decodes the character at text[at], advancing at past it. Bytes that do not
// form one give nothing: a byte that cannot lead one, or a character cut
// short, is passed over up to the byte that breaks it (to the end when the
// text ends inside it); an overlong form, a surrogate or a code beyond
// Unicode is passed over whole.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at);

// Appends the UTF-8 bytes of a character.
void append_utf8(std::string& out, char32_t ch);

// The columns a character takes on every terminal: 1, 2 (East Asian wide
// characters), or 0 where terminals differ (emoji, combining marks, most
// symbols).
int display_width(char32_t ch);

// Whether text is UTF-8 without control characters (C0, DEL, C1), so that
// showing it never moves a cursor, retitles a window or garbles.
bool printable_utf8(std::string_view text);

}  // namespace maze
