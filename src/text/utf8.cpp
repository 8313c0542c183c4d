/*
 * Converts between UTF-8 bytes and code points, and judges text for display on a terminal.
 * Decoding takes the sequence length from the lead byte and moves the caller's offset forward,
 * which is how the printable check walks a string. Column widths come from two fixed range tables,
 * while counting looks at bytes alone and decodes nothing. Nothing here keeps state between calls.
 */
#include "text/utf8.hpp"

#include <algorithm>
#include <array>

namespace maze {

namespace {

// Both ends are inclusive, so a single character is a range with first equal to last.
struct Range {
    char32_t first;
    char32_t last;
};

// Characters that every terminal draws one column wide: Latin, Greek,
// Cyrillic, common punctuation and currency, box drawing and blocks.
constexpr std::array<Range, 11> narrow{{{0x20, 0x7E},
                                        {0xA0, 0xAC},
                                        {0xAE, 0x2FF},
                                        {0x370, 0x482},
                                        {0x48A, 0x52F},
                                        {0x1E00, 0x1FFF},
                                        {0x2010, 0x2027},
                                        {0x2030, 0x205E},
                                        {0x20A0, 0x20BF},
                                        {0x2500, 0x259F},
                                        {0xFFFD, 0xFFFD}}};
// East Asian characters that every terminal draws two columns wide: kana,
// ideographs, Hangul syllables, full-width forms.
constexpr std::array<Range, 7> wide{{{0x3041, 0x3096},
                                     {0x30A1, 0x30FA},
                                     {0x3400, 0x4DBF},
                                     {0x4E00, 0x9FFF},
                                     {0xAC00, 0xD7A3},
                                     {0xFF01, 0xFF60},
                                     {0xFFE0, 0xFFE6}}};

bool in(const auto& ranges, char32_t ch) {
    return std::any_of(ranges.begin(), ranges.end(), [ch](Range r) { return ch >= r.first && ch <= r.last; });
}

}  // namespace

// Zero covers ASCII as well as bytes that cannot lead: continuations, 0xC0 and 0xC1 (which could
// only start overlong forms) and anything above 0xF4. Callers must tell ASCII apart first.
int utf8_continuations(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return 0;
}

// Requires at < text.size(), and always advances at by one or more, even on failure.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const int length = utf8_continuations(lead);
    if (length == 0) {
        return std::nullopt;
    }
    // A sequence cut short by the end of the text uses up all that remains.
    if (at + static_cast<std::size_t>(length) > text.size()) {
        at = text.size();
        return std::nullopt;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 1, 2 and 3. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t ch = lead & (0x3Fu >> length);
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (!is_utf8_continuation(byte)) {
            // Here at stays on the offending byte, so the next call tries it as a lead.
            return std::nullopt;
        }
        ch = (ch << 6) | (byte & 0x3Fu);
        ++at;
    }
    // Two-byte forms need no check, since leads below 0xC2 were refused.
    const bool overlong = (length == 2 && ch < 0x800) || (length == 3 && ch < 0x10000);
    const bool surrogate = ch >= 0xD800 && ch <= 0xDFFF;
    if (overlong || surrogate || ch > 0x10FFFF) {
        return std::nullopt;
    }
    return ch;
}

// Does not validate: surrogates and values above 0x10FFFF are the caller's to exclude.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Zero means the character is in neither table, so its width is not vouched for; U+00AD, in a gap
// of the narrow table, gives 0.
int display_width(char32_t ch) {
    if (in(narrow, ch)) {
        return 1;
    }
    return in(wide, ch) ? 2 : 0;
}

bool printable_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> ch = decode_utf8(text, at);
        // Refuses malformed text, C0 controls, DEL and C1 controls; empty text passes.
        if (!ch || *ch < 0x20 || (*ch >= 0x7F && *ch <= 0x9F)) {
            return false;
        }
    }
    return true;
}

std::size_t count_characters(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // Counts the bytes that start a character, so C3 A9 adds one; malformed text is not
        // detected.
        count += is_utf8_continuation(static_cast<unsigned char>(byte)) ? 0 : 1;
    }
    return count;
}

}  // namespace maze
