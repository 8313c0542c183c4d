#pragma once

#include <vterm.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "screen/screen.hpp"
#include "text/utf8.hpp"

namespace maze::testing {

// A colour as a terminal cell shows it: the terminal's own, one of its
// palette, or a direct RGB value.
struct TermColor {
    enum class Kind : std::uint8_t { own, indexed, rgb };
    Kind kind = Kind::own;
    std::uint32_t value = 0;  // the palette index, or 0xRRGGBB

    bool operator==(const TermColor&) const = default;
};

// A shade as a terminal shows it after the renderer's colour sequence: the
// terminal's own, the basic palette's index, or the bright palette's (8-15).
inline TermColor term_color(Shade shade) {
    switch (shade) {
        case Shade::own:
            return {};
        case Shade::bright_yellow:
            return {TermColor::Kind::indexed, 11};
        case Shade::bright_cyan:
            return {TermColor::Kind::indexed, 14};
        case Shade::bright_white:
            return {TermColor::Kind::indexed, 15};
        default:
            return {TermColor::Kind::indexed, static_cast<std::uint32_t>(shade) - 1};
    }
}

// What one cell shows. An erased and a written blank look the same, so both
// are a space.
struct TermCell {
    char32_t ch = U' ';
    TermColor fg;
    TermColor bg;
    // Columns, as the model counts them: 2 for a wide character, 0 for the
    // cell its right half covers, else 1.
    std::uint8_t width = 1;
    // Reverse video: the colours swapped as it shows.
    bool reverse = false;

    bool operator==(const TermCell&) const = default;
};

// Everything a terminal window shows at one moment: its cells and cursor.
struct TermSnapshot {
    WindowSize size;
    std::vector<TermCell> cells;  // row by row
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;

    const TermCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(size.columns) +
                     static_cast<std::size_t>(column)];
    }
    bool operator==(const TermSnapshot&) const = default;
};

// The UTF-8 of a cell's character; libvterm marks the right half of a wide
// character with a value beyond Unicode, shown as '~'.
inline void append_cell_text(std::string& out, char32_t ch) {
    if (ch > 0x10FFFF) {
        out += '~';
    } else {
        maze::append_utf8(out, ch);
    }
}

// What a window shows as text, row by row, blanks at the end left out.
inline std::vector<std::string> window_text(const TermSnapshot& screen) {
    std::vector<std::string> rows;
    for (int row = 0; row < screen.size.rows; ++row) {
        std::string text;
        for (int column = 0; column < screen.size.columns; ++column) {
            append_cell_text(text, screen.at(row, column).ch);
        }
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

// The same as one text, each row ended by a line feed.
inline std::string window_lines(const TermSnapshot& screen) {
    std::string text;
    for (const std::string& row : window_text(screen)) {
        text += row + "\n";
    }
    return text;
}

inline std::string describe(const TermColor& color) {
    std::ostringstream out;
    switch (color.kind) {
        case TermColor::Kind::own:
            out << "default";
            break;
        case TermColor::Kind::indexed:
            out << "index " << color.value;
            break;
        case TermColor::Kind::rgb:
            out << "#" << std::hex << color.value;
            break;
    }
    return out.str();
}

inline std::string describe(const TermCell& cell) {
    std::string out = "'";
    append_cell_text(out, cell.ch);
    out += "'";
    if (cell.width != 1) {
        out += cell.width == 2 ? " wide" : " right half";
    }
    return out + " fg " + describe(cell.fg) + " bg " + describe(cell.bg) + (cell.reverse ? " reversed" : "");
}

// One character per cell of a colour: '.' for the terminal's own, the hex
// digit of a palette index below 16 (the basic and bright colours), '#' for
// anything else.
inline char color_code(const TermColor& color) {
    if (color.kind == TermColor::Kind::own) {
        return '.';
    }
    if (color.kind == TermColor::Kind::indexed && color.value < 16) {
        return "0123456789abcdef"[color.value];
    }
    return '#';
}

// A row of the window as text and as the colour code of each cell's
// foreground and background; a cell in reverse video shows its colours
// swapped, and the terminal's own colours swapped are 'r' in both.
struct ShownRow {
    std::string text;
    std::string fg;
    std::string bg;
    bool operator==(const ShownRow&) const = default;
};

inline void PrintTo(const ShownRow& row, std::ostream* out) {
    *out << "\n  text |" << row.text << "|\n  fg   |" << row.fg << "|\n  bg   |" << row.bg << "|";
}

// The first columns of a row as it shows.
inline ShownRow shown_row(const TermSnapshot& snapshot, int row, int columns) {
    ShownRow out;
    for (int column = 0; column < columns; ++column) {
        const TermCell& cell = snapshot.at(row, column);
        append_cell_text(out.text, cell.ch);
        if (cell.reverse && cell.fg == TermColor{} && cell.bg == TermColor{}) {
            out.fg += 'r';
            out.bg += 'r';
        } else {
            out.fg += color_code(cell.reverse ? cell.bg : cell.fg);
            out.bg += color_code(cell.reverse ? cell.fg : cell.bg);
        }
    }
    return out;
}

// A row as three aligned lines: its text, its foreground and its background
// colours.
inline std::string dump_row(const TermSnapshot& snapshot, int row) {
    const ShownRow shown = shown_row(snapshot, row, snapshot.size.columns);
    return "  text |" + shown.text + "|\n  fg   |" + shown.fg + "|\n  bg   |" + shown.bg + "|\n";
}

// The first few cells where actual differs from expected, the rows they are
// in, and the cursors when they differ; empty when both show the same.
inline std::string differences(const TermSnapshot& expected, const TermSnapshot& actual, int most = 4) {
    std::ostringstream out;
    if (expected.size != actual.size) {
        out << "window sizes differ: expected " << expected.size.columns << "x" << expected.size.rows << ", actual "
            << actual.size.columns << "x" << actual.size.rows << "\n";
        return out.str();
    }
    int first_row = -1;
    int listed = 0;
    int total = 0;
    for (int row = 0; row < expected.size.rows; ++row) {
        for (int column = 0; column < expected.size.columns; ++column) {
            if (expected.at(row, column) == actual.at(row, column)) {
                continue;
            }
            ++total;
            if (first_row < 0) {
                first_row = row;
            }
            if (listed < most) {
                ++listed;
                out << "row " << row << " column " << column << ": expected " << describe(expected.at(row, column))
                    << ", actual " << describe(actual.at(row, column)) << "\n";
            }
        }
    }
    if (total > listed) {
        out << "... " << total - listed << " more differing cells\n";
    }
    if (first_row >= 0) {
        out << "row " << first_row << " expected:\n"
            << dump_row(expected, first_row) << "row " << first_row << " actual:\n"
            << dump_row(actual, first_row);
    }
    if (expected.cursor_row != actual.cursor_row || expected.cursor_column != actual.cursor_column) {
        out << "cursor: expected row " << expected.cursor_row << " column " << expected.cursor_column << ", actual row "
            << actual.cursor_row << " column " << actual.cursor_column << "\n";
    }
    if (expected.cursor_visible != actual.cursor_visible) {
        out << "cursor: expected " << (expected.cursor_visible ? "shown" : "hidden") << ", actual "
            << (actual.cursor_visible ? "shown" : "hidden") << "\n";
    }
    return out.str();
}

// A terminal emulator (libvterm) that takes bytes as a terminal's window
// does, for judging what a stream of output shows.
class VtermScreen {
public:
    explicit VtermScreen(WindowSize size) : vterm_(vterm_new(size.rows, size.columns)), size_(size) {
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        // Whether the cursor shows is told only through this callback.
        static const VTermScreenCallbacks callbacks{
            nullptr, nullptr, nullptr, &VtermScreen::on_property, nullptr, nullptr, nullptr, nullptr,
        };
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // libvterm leaves the cursor's colour to the program above it.
        static const VTermParserCallbacks fallbacks{
            nullptr, nullptr, nullptr, nullptr, &VtermScreen::on_osc, nullptr, nullptr,
        };
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
        // As terminals do, an alternate screen (mode 1049) of its own.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vterm_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Takes output bytes. A tty's output processing (ONLCR) turns each line
    // feed into CR LF before the window sees it, unless turned off.
    void feed(std::string_view bytes) {
        if (!line_feeds_to_crlf_) {
            vterm_input_write(vterm_, bytes.data(), bytes.size());
            return;
        }
        std::string translated;
        translated.reserve(bytes.size());
        for (const char byte : bytes) {
            if (byte == '\n') {
                translated += '\r';
            }
            translated += byte;
        }
        vterm_input_write(vterm_, translated.data(), translated.size());
    }
    // Whether line feeds reach the window as CR LF, as with ONLCR.
    void set_line_feeds_to_crlf(bool on) { line_feeds_to_crlf_ = on; }

    void resize(WindowSize size) {
        size_ = size;
        vterm_set_size(vterm_, size.rows, size.columns);
    }

    WindowSize size() const { return size_; }

    TermSnapshot snapshot() const {
        TermSnapshot out;
        out.size = size_;
        out.cells.reserve(static_cast<std::size_t>(size_.rows) * static_cast<std::size_t>(size_.columns));
        for (int row = 0; row < size_.rows; ++row) {
            for (int column = 0; column < size_.columns; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                const char32_t ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
                // libvterm marks a wide character's right half with a
                // value beyond Unicode, and reports its own width as 1.
                const auto width = static_cast<std::uint8_t>(ch > 0x10FFFF ? 0 : cell.width);
                out.cells.push_back(
                    TermCell{ch, color_of(cell.fg, true), color_of(cell.bg, false), width, cell.attrs.reverse != 0});
            }
        }
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
        out.cursor_row = cursor.row;
        out.cursor_column = cursor.col;
        out.cursor_visible = cursor_visible_;
        return out;
    }

    bool cursor_visible() const { return cursor_visible_; }
    // Where the cursor is: its row and column.
    std::pair<int, int> cursor() const {
        VTermPos cursor{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
        return {cursor.row, cursor.col};
    }
    // The character a cell shows, a blank for none.
    char32_t character_at(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    // The cursor's colour as OSC 12 last set it; nothing for the terminal's
    // own (never set, or put back by OSC 112).
    const std::optional<std::string>& cursor_color() const { return cursor_color_; }

    // The colours text written now takes: the foreground and background in
    // force.
    std::pair<TermColor, TermColor> pen() const {
        VTermState* state = vterm_obtain_state(vterm_);
        VTermValue fg{};
        VTermValue bg{};
        vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
        vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
        return {color_of(fg.color, true), color_of(bg.color, false)};
    }

    // Whether text written now is in reverse video.
    bool pen_reversed() const {
        VTermValue reverse{};
        vterm_state_get_penattr(vterm_obtain_state(vterm_), VTERM_ATTR_REVERSE, &reverse);
        return reverse.boolean != 0;
    }

private:
    static int on_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) {
            static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
        }
        return 1;
    }

    static int on_osc(const char* command, std::size_t length, void* user) {
        const std::string_view text(command, length);
        auto& color = static_cast<VtermScreen*>(user)->cursor_color_;
        if (text.starts_with("12;")) {
            color = std::string(text.substr(3));
        } else if (text == "112") {
            color.reset();
        } else {
            return 0;
        }
        return 1;
    }

    static TermColor color_of(const VTermColor& color, bool foreground) {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
            return {};
        }
        if (VTERM_COLOR_IS_INDEXED(&color)) {
            return {TermColor::Kind::indexed, color.indexed.idx};
        }
        return {TermColor::Kind::rgb, (std::uint32_t{color.rgb.red} << 16) | (std::uint32_t{color.rgb.green} << 8) |
                                          std::uint32_t{color.rgb.blue}};
    }

    VTerm* vterm_;
    VTermScreen* screen_;
    WindowSize size_;
    bool line_feeds_to_crlf_ = true;
    bool cursor_visible_ = true;
    std::optional<std::string> cursor_color_;
};

}  // namespace maze::testing
