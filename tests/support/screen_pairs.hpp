#pragma once

// Pairs of windows for judging the renderer: what the terminal shows and
// what the game wants it to show, both made through Screen's own writing
// calls as the console makes them. A pair is a recipe of steps, so that a
// failing one can be made smaller and printed; its choices come from a
// seeded generator or from a fuzzer's bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/board/board_view.hpp"
#include "maze/board.hpp"
#include "screen/look.hpp"
#include "screen/page.hpp"
#include "screen/renderer.hpp"
#include "screen/screen.hpp"
#include "support/vterm_screen.hpp"
#include "text/utf8.hpp"

namespace maze::testing {

// Where the choices come from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number from 0 to n - 1; 0 when n is 0.
    virtual std::uint32_t below(std::uint32_t n) = 0;

    int between(int least, int most) {
        return least + static_cast<int>(below(static_cast<std::uint32_t>(most - least + 1)));
    }
    bool percent(int chance) { return static_cast<int>(below(100)) < chance; }
};

// A fixed seed's choices. The Mersenne Twister's numbers are the same with
// every standard library, and so is taking them modulo n.
class SeededChoices final : public Choices {
public:
    explicit SeededChoices(std::uint32_t seed) : generator_(seed) {}
    std::uint32_t below(std::uint32_t n) override { return n == 0 ? 0 : static_cast<std::uint32_t>(generator_() % n); }

private:
    std::mt19937 generator_;
};

// A fuzzer's bytes as choices: one byte for a choice among at most 256,
// two for more; zeros once they run out, so every input makes a pair.
class ByteChoices final : public Choices {
public:
    explicit ByteChoices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t below(std::uint32_t n) override {
        if (n <= 1) {
            return 0;
        }
        std::uint32_t value = next();
        if (n > 256) {
            value = value << 8 | next();
        }
        return value % n;
    }

private:
    std::uint32_t next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A board as the game draws it: in one look, whole or compactly.
struct BoardDrawing {
    Look look;
    bool compact = false;
    Board cells{};
};

// One thing written on a screen.
struct Step {
    enum class Kind : std::uint8_t { pen, text, echo, line_end, tab, move, home, erase, scroll, resize, board };
    Kind kind = Kind::text;
    Ink ink = Ink::plain;  // pen
    std::string text;      // text; echo: a typed line
    int row = 0;           // move; scroll: lines; resize: rows
    int column = 0;        // move; resize: columns
    std::shared_ptr<const BoardDrawing> board;
};

struct Recipe {
    WindowSize size;                    // the window shown is made in
    Ink window_ink = Ink::plain;        // its colours when made
    std::vector<Step> shown;            // written to make shown
    bool fresh = false;                 // wanted starts blank rather than as shown
    std::vector<Step> wanted;           // written after that to make wanted
    bool unknown = false;               // the terminal took junk after shown: render starts from an unknown window
    std::string junk;                   // those bytes
    bool line_feeds_to_crlf = true;     // the tty's output processing (ONLCR)
    bool shown_cursor_visible = true;   // shown's cursor shows (the board hides it)
    bool wanted_cursor_visible = true;  // and wanted's
};

// As TerminalConsole draws a board: after a clear, the board view's own
// drawing in the layout the pair chose.
inline void draw_board(Screen& screen, const BoardDrawing& board) {
    screen.home();
    screen.erase_display();
    std::vector<std::string_view> rows;
    for (const auto& row : board.cells) {
        rows.emplace_back(row.data(), row.size());
    }
    BoardView(board.look).draw(screen, rows, board.compact ? Layout::compact : Layout::whole);
}

inline void apply(Screen& screen, const Step& step) {
    switch (step.kind) {
        case Step::Kind::pen:
            screen.set_pen(step.ink);
            break;
        case Step::Kind::text:
            screen.write(step.text);
            break;
        case Step::Kind::echo:
            echo_into(screen, step.text);
            break;
        case Step::Kind::line_end:
            screen.new_line();
            break;
        case Step::Kind::tab:
            screen.tab();
            break;
        case Step::Kind::move:
            screen.move_to(step.row, step.column);
            break;
        case Step::Kind::home:
            screen.home();
            break;
        case Step::Kind::erase:
            screen.erase_display();
            break;
        case Step::Kind::scroll:
            screen.scroll_up(step.row);
            break;
        case Step::Kind::resize:
            screen = screen.resized({step.column, step.row});
            break;
        case Step::Kind::board:
            draw_board(screen, *step.board);
            break;
    }
}

inline Screen make_shown(const Recipe& recipe) {
    Screen screen(recipe.size, recipe.window_ink);
    for (const Step& step : recipe.shown) {
        apply(screen, step);
    }
    screen.set_cursor_visible(recipe.shown_cursor_visible);
    return screen;
}

inline Screen make_wanted(const Recipe& recipe, const Screen& shown) {
    Screen screen = recipe.fresh ? Screen(shown.size(), recipe.window_ink) : shown;
    for (const Step& step : recipe.wanted) {
        apply(screen, step);
    }
    screen.set_cursor_visible(recipe.wanted_cursor_visible);
    return screen;
}

// Text made readable in one line: escape sequences, control bytes and bytes
// that are not UTF-8 as escapes, UTF-8 as it is.
inline std::string escaped(std::string_view bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        const auto b = static_cast<unsigned char>(byte);
        // A UTF-8 character's length by its first byte; 0 for no character.
        const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 0;
        bool whole = length > 0 && at + length <= bytes.size();
        for (std::size_t i = 1; whole && i < length; ++i) {
            whole = (static_cast<unsigned char>(bytes[at + i]) & 0xC0) == 0x80;
        }
        char32_t ch = b & (0x7F >> length);
        for (std::size_t i = 1; whole && i < length; ++i) {
            ch = ch << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
        }
        if (whole && display_width(ch) > 0) {
            out += bytes.substr(at, length);
            at += length - 1;
        } else if (whole) {
            // One that does not show as itself: a combining mark, an emoji.
            char code[16];
            std::snprintf(code, sizeof code, "\\u{%X}", static_cast<unsigned>(ch));
            out += code;
            at += length - 1;
        } else if (b == 0x1B) {
            out += "\\e";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += byte;
        }
    }
    return out;
}

inline const char* shade_name(Shade shade) {
    constexpr std::array<const char*, shade_count> names{"own",    "black",         "red",         "green",
                                                         "yellow", "blue",          "magenta",     "cyan",
                                                         "white",  "bright-yellow", "bright-cyan", "bright-white"};
    const auto at = static_cast<std::size_t>(shade);
    return at < names.size() ? names[at] : "?";
}

inline std::string ink_name(Ink ink) {
    if (ink == Ink::reversed) {
        return "reversed";
    }
    return std::string(shade_name(foreground(ink))) + "/" + shade_name(background(ink));
}

inline std::string describe(const Step& step) {
    switch (step.kind) {
        case Step::Kind::pen:
            return "pen " + ink_name(step.ink);
        case Step::Kind::text:
            return "text \"" + escaped(step.text) + "\"";
        case Step::Kind::echo:
            return "echo \"" + escaped(step.text) + "\"";
        case Step::Kind::line_end:
            return "line end";
        case Step::Kind::tab:
            return "tab";
        case Step::Kind::move:
            return "move to row " + std::to_string(step.row) + " column " + std::to_string(step.column);
        case Step::Kind::home:
            return "home";
        case Step::Kind::erase:
            return "erase display";
        case Step::Kind::scroll:
            return "scroll up " + std::to_string(step.row);
        case Step::Kind::resize:
            return "resized to " + std::to_string(step.column) + "x" + std::to_string(step.row);
        case Step::Kind::board: {
            const Look& look = step.board->look;
            constexpr std::array<const char*, 3> palettes{"classic", "safe", "mono"};
            return std::string("board, ") + (step.board->compact ? "compact" : "whole") + ", " +
                   palettes[static_cast<std::size_t>(look.palette)] + (look.utf8 ? "" : ", ASCII");
        }
    }
    return "?";
}

inline std::string describe(const Recipe& recipe) {
    std::ostringstream out;
    out << "window " << recipe.size.columns << "x" << recipe.size.rows << " made in " << ink_name(recipe.window_ink)
        << (recipe.line_feeds_to_crlf ? "" : ", line feeds not turned into CR LF") << "\nshown"
        << (recipe.shown_cursor_visible ? "" : ", the cursor hidden") << ":\n";
    for (const Step& step : recipe.shown) {
        out << "  " << describe(step) << "\n";
    }
    out << "wanted" << (recipe.wanted_cursor_visible ? "" : ", the cursor hidden") << ": "
        << (recipe.fresh ? "a blank window, then" : "shown, then") << "\n";
    for (const Step& step : recipe.wanted) {
        out << "  " << describe(step) << "\n";
    }
    if (recipe.unknown) {
        out << "the terminal then took \"" << escaped(recipe.junk) << "\": render starts from an unknown window\n";
    }
    return out.str();
}

// The model's screen as rows of text, a row of foregrounds and one of
// backgrounds each (shades as digits, the terminal's own as '.'), and the
// cursor.
inline std::string picture(const Screen& screen) {
    std::ostringstream out;
    for (int row = 0; row < screen.size().rows; ++row) {
        std::string text;
        std::string fg;
        std::string bg;
        for (int column = 0; column < screen.size().columns; ++column) {
            const Cell& cell = screen.at(row, column);
            if (!cell.known) {
                text += '?';
            } else if (cell.width == 0) {
                text += '~';
            } else {
                append_utf8(text, cell.ch);
            }
            const auto code = [](Shade shade) { return color_code(term_color(shade)); };
            fg += cell.ink == Ink::reversed ? 'r' : code(foreground(cell.ink));
            bg += cell.ink == Ink::reversed ? 'r' : code(background(cell.ink));
        }
        out << "  text |" << text << "|\n  fg   |" << fg << "|\n  bg   |" << bg << "|\n";
    }
    const Cursor& cursor = screen.cursor();
    out << "  cursor row " << cursor.row << " column " << cursor.column
        << (cursor.wrap_pending ? " waiting to wrap" : "") << (screen.cursor_visible() ? "" : ", hidden") << ", pen "
        << ink_name(screen.pen()) << "\n";
    return out.str();
}

// ---------------------------------------------------------------------------
// The judge.

// What a terminal showing the model's screen shows, read off the model's
// own cells: nothing of the renderer goes into it.
inline TermSnapshot expected_snapshot(const Screen& screen) {
    TermSnapshot out;
    out.size = screen.size();
    out.cells.reserve(static_cast<std::size_t>(out.size.rows) * static_cast<std::size_t>(out.size.columns));
    for (int row = 0; row < screen.size().rows; ++row) {
        for (int column = 0; column < screen.size().columns; ++column) {
            const Cell& cell = screen.at(row, column);
            const char32_t ch = cell.width == 0 ? char32_t{0xFFFFFFFF} : cell.ch;
            out.cells.push_back(TermCell{ch, term_color(foreground(cell.ink)), term_color(background(cell.ink)),
                                         cell.width, cell.ink == Ink::reversed});
        }
    }
    const Cursor& cursor = screen.cursor();
    out.cursor_row = cursor.row;
    out.cursor_column = cursor.column;
    // A wide character just written in the last two columns leaves
    // libvterm's cursor on its first column, waiting to wrap (xterm's on the
    // last); what comes next goes to the next row on both.
    if (cursor.wrap_pending && screen.at(cursor.row, cursor.column).width == 0) {
        --out.cursor_column;
    }
    out.cursor_visible = screen.cursor_visible();
    return out;
}

// How the terminal differs from the model's screen; empty when it shows the
// same. libvterm leaves the colours of a wide character's right half as
// they were (it draws the character in its first cell's), so there only the
// character and width count.
inline std::string differences_from(const Screen& screen, const VtermScreen& term) {
    TermSnapshot expected = expected_snapshot(screen);
    const TermSnapshot actual = term.snapshot();
    if (expected.size == actual.size) {
        for (std::size_t at = 0; at < expected.cells.size(); ++at) {
            TermCell& cell = expected.cells[at];
            if (cell.width == 0 && actual.cells[at].width == 0) {
                cell.fg = actual.cells[at].fg;
                cell.bg = actual.cells[at].bg;
                cell.reverse = actual.cells[at].reverse;
            }
        }
    }
    return differences(expected, actual);
}

inline std::string pen_differences(const VtermScreen& term, Ink ink) {
    const auto [fg, bg] = term.pen();
    if (term.pen_reversed() != (ink == Ink::reversed)) {
        return std::string("colours in force: expected ") + (ink == Ink::reversed ? "" : "not ") + "reversed\n";
    }
    if (fg == term_color(foreground(ink)) && bg == term_color(background(ink))) {
        return "";
    }
    return "colours in force: expected fg " + describe(term_color(foreground(ink))) + " bg " +
           describe(term_color(background(ink))) + ", actual fg " + describe(fg) + " bg " + describe(bg) + "\n";
}

// One pair put to the terminal: the screens, what render sent, and what went
// wrong (empty when nothing did).
struct Trial {
    Screen shown{WindowSize{1, 1}};
    Screen wanted{WindowSize{1, 1}};
    Screen from{WindowSize{1, 1}};  // the window render was told the terminal shows
    std::string bytes;
    std::string failure;
};

// A libvterm window of shown's size takes full_paint(shown) and must then
// show shown; then (after the junk, for an unknown start, and resized if
// wanted's size differs) render(from, wanted), and must show wanted: every
// cell's character, width and colours, the cursor and the colours in force.
// A character written after that must land where it lands on the model: it
// tells whether the cursor waits to wrap.
//
// The judge is the model's own cells, not a second libvterm fed
// full_paint(wanted): that one would share the renderer's faults, so a
// fault of render that full_paint also has (a colour sequence wrong for a
// shade, a wide character's cell skipped, say) would pass unseen, and
// render, which falls back on full_paint, would be judged by itself.
// Against the model, full_paint is judged too, on every shown. And render
// never sends more than a full paint would, as it promises.
inline Trial run(const Recipe& recipe) {
    Trial trial;
    trial.shown = make_shown(recipe);
    trial.wanted = make_wanted(recipe, trial.shown);
    const Screen& shown = trial.shown;
    const Screen& wanted = trial.wanted;

    VtermScreen term(shown.size());
    term.set_line_feeds_to_crlf(recipe.line_feeds_to_crlf);
    const std::string first = full_paint(shown);
    term.feed(first);
    std::string wrong = differences_from(shown, term) + pen_differences(term, shown.pen());
    if (!wrong.empty()) {
        trial.bytes = first;
        trial.failure = "full_paint(shown) does not show shown:\n" + wrong;
        return trial;
    }
    trial.from = shown;
    if (recipe.unknown) {
        // Whatever the terminal took ended reverse video (a stop resets the
        // colours), as render takes it of an unknown terminal.
        term.feed("\x1b[27m" + recipe.junk);
        trial.from = Screen::unknown(wanted.size());
    }
    if (term.size() != wanted.size()) {
        term.resize(wanted.size());
    }
    trial.bytes = render(trial.from, wanted);
    term.feed(trial.bytes);
    wrong = differences_from(wanted, term) + pen_differences(term, wanted.pen());
    if (!wrong.empty()) {
        trial.failure = "render(shown, wanted) does not show wanted:\n" + wrong;
        return trial;
    }
    // A full paint from a terminal left in reverse video ends it first.
    const bool reversed = trial.from.cursor_known() && trial.from.pen() == Ink::reversed;
    const std::size_t whole = full_paint(wanted, reversed).size();
    if (trial.bytes.size() > whole) {
        trial.failure = "render sent " + std::to_string(trial.bytes.size()) + " bytes, a full paint takes " +
                        std::to_string(whole) + "\n";
        return trial;
    }

    // The probe goes where the model puts it, unless it would land on a wide
    // character: terminals differ in what writing over half of one leaves.
    const Cursor& cursor = wanted.cursor();
    const bool wraps = cursor.wrap_pending;
    const int row = wraps ? cursor.row + 1 : cursor.row;
    const int column = wraps ? 0 : cursor.column;
    if (row >= wanted.size().rows || wanted.at(row, column).width == 1) {
        Screen probed(wanted.size());
        probed.copy_window(wanted);  // the rows scrolled off are not needed
        probed.write(U'@');
        term.feed("@");
        wrong = differences_from(probed, term);
        if (!wrong.empty()) {
            trial.failure = std::string("a character written after render lands otherwise (the cursor ") +
                            (wraps ? "waits" : "does not wait") + " to wrap):\n" + wrong;
        }
    }
    return trial;
}

// Leaves out the bytes from first to last, widened to whole UTF-8
// characters: a character is left whole or left out.
inline void cut_characters(std::string& text, std::size_t first, std::size_t last) {
    const auto inside = [&text](std::size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    while (first > 0 && inside(first)) {
        --first;
    }
    while (inside(last)) {
        ++last;
    }
    text.erase(first, last - first);
}

// A failing recipe made smaller while it still fails: steps left out, parts
// of texts left out, the junk dropped, the window made smaller. At most
// budget trials.
inline Recipe shrink(Recipe recipe, int budget = 3000) {
    const auto fails = [&budget](const Recipe& candidate) {
        --budget;
        return !run(candidate).failure.empty();
    };
    // Keeps the first change that still fails.
    const auto take = [&](const std::function<void(Recipe&)>& change) {
        if (budget <= 0) {
            return false;
        }
        Recipe candidate = recipe;
        change(candidate);
        if (!fails(candidate)) {
            return false;
        }
        recipe = std::move(candidate);
        return true;
    };
    const auto cut_steps = [&](std::vector<Step> Recipe::*steps) {
        bool progress = false;
        for (std::size_t i = (recipe.*steps).size(); i-- > 0;) {
            if (take([&](Recipe& r) { (r.*steps).erase((r.*steps).begin() + static_cast<std::ptrdiff_t>(i)); })) {
                progress = true;
                continue;
            }
            // Halves of the text, then quarters, down to single characters.
            for (std::size_t chunk = std::max<std::size_t>((recipe.*steps)[i].text.size() / 2, 1);
                 !(recipe.*steps)[i].text.empty() && budget > 0;) {
                bool cut = false;
                for (std::size_t at = 0; at < (recipe.*steps)[i].text.size() && !cut; at += chunk) {
                    cut = take([&](Recipe& r) { cut_characters((r.*steps)[i].text, at, at + chunk); });
                }
                progress = progress || cut;
                if (!cut) {
                    if (chunk == 1) {
                        break;
                    }
                    chunk /= 2;
                }
            }
        }
        return progress;
    };
    for (bool progress = true; progress && budget > 0;) {
        progress = cut_steps(&Recipe::wanted);
        progress = cut_steps(&Recipe::shown) || progress;
        if (recipe.unknown) {
            progress = take([](Recipe& r) { r.unknown = false; }) || progress;
        }
        if (recipe.unknown && !recipe.junk.empty()) {
            progress = take([](Recipe& r) { r.junk.clear(); }) || progress;
        }
        if (recipe.fresh) {
            progress = take([](Recipe& r) { r.fresh = false; }) || progress;
        }
        if (!recipe.line_feeds_to_crlf) {
            progress = take([](Recipe& r) { r.line_feeds_to_crlf = true; }) || progress;
        }
        if (!recipe.shown_cursor_visible) {
            progress = take([](Recipe& r) { r.shown_cursor_visible = true; }) || progress;
        }
        if (!recipe.wanted_cursor_visible) {
            progress = take([](Recipe& r) { r.wanted_cursor_visible = true; }) || progress;
        }
        if (recipe.size.columns > 3) {
            progress = take([](Recipe& r) { --r.size.columns; }) || progress;
        }
        if (recipe.size.rows > 1) {
            progress = take([](Recipe& r) { --r.size.rows; }) || progress;
        }
    }
    return recipe;
}

// What to print of a failing recipe: the recipe, both screens when small,
// what render sent, and what went wrong.
inline std::string report(const Recipe& recipe) {
    const Trial trial = run(recipe);
    std::ostringstream out;
    out << describe(recipe);
    const auto small = [](const Screen& screen) { return screen.size().columns <= 60 && screen.size().rows <= 16; };
    if (small(trial.shown) && small(trial.wanted)) {
        out << "shown (the model):\n" << picture(trial.shown) << "wanted (the model):\n" << picture(trial.wanted);
    }
    out << "sent \"" << escaped(trial.bytes) << "\"\n" << trial.failure;
    return out.str();
}

// ---------------------------------------------------------------------------
// The generator.

namespace pairs {

// Strings the game writes.
inline constexpr std::array<std::string_view, 12> game_text{
    "Do you want to continue? (N/Y)",
    "Please enter your username: ",
    "Please enter your password: ",
    "Please enter your password again: ",
    "Save successful!",
    "Save failed! Passwords do not match.",
    "   Game Rules",
    "3. Use W, S, A, D to control up, down, left, right.",
    "Generating the maze, please wait for about 1 second...",
    "#####################",
    "#      Good!        #",
    "Please enlarge it to at least 50 x 13",
};

template <typename T, std::size_t n>
const T& one_of(Choices& c, const std::array<T, n>& from) {
    return from[c.below(n)];
}

// Characters of each kind the game writes or echoes.
inline constexpr std::array<char32_t, 6> two_bytes{U'\u00E9', U'\u00DF', U'\u00F1', U'\u03B1', U'\u0416', U'\u0451'};
// Blocks, box drawing, punctuation, currency, the replacement character.
inline constexpr std::array<char32_t, 8> three_bytes{U'\u2588', U'\u2580', U'\u2500', U'\u2502',
                                                     U'\u2014', U'\u20AC', U'\u2026', U'\uFFFD'};
// Two columns wide: ideographs, kana, Hangul, a full-width letter.
inline constexpr std::array<char32_t, 8> wide_characters{U'\u540D', U'\u524D', U'\u5B57', U'\u8A9E',
                                                         U'\u3042', U'\u30AB', U'\uD55C', U'\uFF21'};
// Emoji and a rare ideograph: widths terminals differ on.
inline constexpr std::array<char32_t, 4> four_bytes{U'\U0001F600', U'\U0001F3C1', U'\U00020000', U'\U0001F9E9'};
// A combining mark, a soft hyphen, a zero-width space, a star, a no-break space.
inline constexpr std::array<char32_t, 5> doubtful{U'\u0301', U'\u00AD', U'\u200B', U'\u2605', U'\u00A0'};
// Not UTF-8: a stray continuation byte, a character cut short, a surrogate,
// a byte never used.
inline constexpr std::array<std::string_view, 4> broken{"\x80", "\xE4\xB8", "\xED\xA0\x80", "\xFF"};
// Control characters, which take no room.
inline constexpr std::array<char, 5> controls{'\t', '\x01', '\x1b', '\x7f', '\r'};

// One character, or bytes that are not one, of a kind the game writes or
// echoes; a line end at times. Only characters that show when printable.
inline void add_character(Choices& c, std::string& out, bool printable = false) {
    switch (printable ? c.below(15) : c.below(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            out += static_cast<char>(c.between(0x20, 0x7E));
            return;
        case 7:
            out += ' ';
            return;
        case 8:
            append_utf8(out, one_of(c, two_bytes));
            return;
        case 9:
            append_utf8(out, one_of(c, three_bytes));
            return;
        case 10:
        case 11:
        case 12:
            append_utf8(out, one_of(c, wide_characters));
            return;
        case 13:
            append_utf8(out, one_of(c, four_bytes));
            return;
        case 14:
            append_utf8(out, one_of(c, doubtful));
            return;
        case 15:
            out += one_of(c, broken);
            return;
        case 16:
            out += one_of(c, controls);
            return;
        case 17:
            out += '\n';
            return;
        default:
            out += static_cast<char>(c.between('a', 'z'));
            return;
    }
}

inline std::string any_text(Choices& c, int most, bool printable = false) {
    std::string text;
    const int length = c.between(1, std::max(1, most));
    for (int i = 0; i < length; ++i) {
        add_character(c, text, printable);
    }
    return text;
}

// The ink of a pen: one the look uses most of the time, else any pair of
// shades.
inline Ink any_ink(Choices& c, const Look& look) {
    switch (c.below(8)) {
        case 0:
            return c.percent(25) ? Ink::reversed : Ink::plain;  // reversed: mono's walls
        case 1:
            return look.window_ink();
        case 2:
        case 3:
            return look.ink_for(c.percent(50) ? Color::green : Color::red);
        case 4: {  // a compact cell or a legend sample
            constexpr std::array<char, 6> codes{WALL, OPEN, START, FINISH, PLAYER, FOG};
            const Shade upper = BoardView(look).compact_shade(one_of(c, codes));
            const Shade lower = c.percent(30) ? Shade::black : BoardView(look).compact_shade(one_of(c, codes));
            return ink(upper, lower);
        }
        default:
            return ink(static_cast<Shade>(c.below(shade_count)), static_cast<Shade>(c.below(shade_count)));
    }
}

inline std::string as_look_shows(const Look& look, std::string what) {
    if (!look.utf8) {
        // The console sends nothing but ASCII then: every other byte is '?'.
        for (char& byte : what) {
            if (static_cast<unsigned char>(byte) >= 0x80) {
                byte = '?';
            }
        }
    }
    return what;
}

inline Step pen(Ink colours) {
    return {Step::Kind::pen, colours, {}, 0, 0, {}};
}
inline Step text(std::string what) {
    return {Step::Kind::text, Ink::plain, std::move(what), 0, 0, {}};
}
inline Step echo(std::string line) {
    return {Step::Kind::echo, Ink::plain, std::move(line), 0, 0, {}};
}
inline Step move(int row, int column) {
    return {Step::Kind::move, Ink::plain, {}, row, column, {}};
}
inline Step simple(Step::Kind kind) {
    return {kind, Ink::plain, {}, 0, 0, {}};
}
inline Step scroll(int lines) {
    return {Step::Kind::scroll, Ink::plain, {}, lines, 0, {}};
}
inline Step resize(WindowSize size) {
    return {Step::Kind::resize, Ink::plain, {}, size.rows, size.columns, {}};
}
inline Step board(std::shared_ptr<const BoardDrawing> drawing) {
    return {Step::Kind::board, Ink::plain, {}, 0, 0, std::move(drawing)};
}

// A board that looks generated: walls and paths, the start and the finish
// in their corners, and often the player on a path; sometimes in fog, all
// but a square of it and the start and the finish. Its cells come from a
// seed of their own, so that a fuzzer's input is not mostly board.
inline Board any_board(Choices& c) {
    Board cells{};
    SeededChoices walls(c.below(65536));
    for (auto row : cells) {
        for (char& cell : row) {
            cell = walls.percent(45) ? WALL : OPEN;
        }
    }
    cells[0][0] = START;
    cells[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = FINISH;
    if (c.percent(30)) {
        const int seen_row = c.below(MAZE_SIZE2);
        const int seen_column = c.below(MAZE_SIZE);
        const int reach = c.between(0, 12);
        for (int row = 0; row < MAZE_SIZE2; ++row) {
            for (int column = 0; column < MAZE_SIZE; ++column) {
                char& cell = cells[row][column];
                const bool seen = std::abs(row - seen_row) <= reach && std::abs(column - seen_column) <= reach;
                if (!seen && cell != START && cell != FINISH) {
                    cell = FOG;
                }
            }
        }
    }
    if (c.percent(70)) {
        cells[c.below(MAZE_SIZE2)][c.below(MAZE_SIZE)] = PLAYER;
    }
    return cells;
}

// The player one step on, or onto the board where it was not: a cell or
// two of the drawing change.
inline Board moved_player(Choices& c, Board cells) {
    int row = -1;
    int column = -1;
    for (int r = 0; r < MAZE_SIZE2; ++r) {
        for (int col = 0; col < MAZE_SIZE; ++col) {
            if (cells[r][col] == PLAYER) {
                row = r;
                column = col;
                cells[r][col] = OPEN;
            }
        }
    }
    if (row < 0) {
        row = 0;
        column = 0;
    }
    constexpr std::array<std::array<int, 2>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
    const auto& step = steps[c.below(4)];
    row = std::clamp(row + step[0], 0, MAZE_SIZE2 - 1);
    column = std::clamp(column + step[1], 0, MAZE_SIZE - 1);
    if (cells[row][column] != START && cells[row][column] != FINISH) {
        cells[row][column] = PLAYER;
    }
    return cells;
}

// Windows: tiny ones, where every edge is near; middling ones; the whole
// board's with its status (100 x 26) and larger; the compact board's with its legend (50 x 14) up to just
// too small for the whole board. None narrower than three columns: libvterm,
// unlike xterm, keeps the cursor waiting to wrap through a carriage return
// that leaves it where it was, which it does there (after a wide character
// libvterm's cursor waits in the second last column).
inline WindowSize any_size(Choices& c) {
    switch (c.below(8)) {
        case 0:
        case 1:
        case 2:
            return {c.between(3, 12), c.between(1, 6)};
        case 3:
        case 4:
            return {c.between(8, 40), c.between(3, 16)};
        case 5:
            return c.percent(60) ? WindowSize{100, 26} : WindowSize{c.between(100, 120), c.between(26, 32)};
        default:
            return c.percent(60) ? WindowSize{50, 14} : WindowSize{c.between(50, 99), c.between(14, 25)};
    }
}

struct Making {
    Choices& c;
    Look look;
    WindowSize size;  // of the screen the steps are written on, as far as they go
    std::vector<Step> steps;
    std::shared_ptr<const BoardDrawing> last_board;

    void add(Step step) { steps.push_back(std::move(step)); }
    void write(std::string what) { add(text(as_look_shows(look, std::move(what)))); }

    // The board in the layout the window takes, or at times the other.
    void draw_board(std::shared_ptr<const BoardDrawing> drawing = {}) {
        if (!drawing) {
            auto made = std::make_shared<BoardDrawing>();
            made->look = look;
            const bool small = size.columns < 2 * MAZE_SIZE || size.rows < MAZE_SIZE2 + 1;
            made->compact = BoardView(look).has_compact() && (small ? c.percent(85) : c.percent(10));
            made->cells = any_board(c);
            drawing = made;
        }
        last_board = drawing;
        add(board(drawing));
    }

    // Prompts and answers under a board, as the game writes them.
    void prompts() {
        const int lines = c.between(0, 3);
        for (int i = 0; i < lines; ++i) {
            add(pen(look.ink_for(Color::green)));
            write(std::string(one_of(c, game_text)));
            if (c.percent(40)) {
                add(echo(as_look_shows(look, any_text(c, 12))));
            }
            add(simple(Step::Kind::line_end));
        }
    }

    // Somewhere on the screen, the edges more often than elsewhere.
    int any_row() { return c.percent(30) ? (c.percent(50) ? 0 : size.rows - 1) : static_cast<int>(c.below(size.rows)); }
    int any_column() {
        return c.percent(30) ? (c.percent(50) ? 0 : size.columns - 1) : static_cast<int>(c.below(size.columns));
    }

    // One of the many small things written on a window.
    void small_change() {
        switch (c.below(14)) {
            case 0:  // a few cells
                add(move(any_row(), any_column()));
                if (c.percent(60)) {
                    add(pen(any_ink(c, look)));
                }
                write(any_text(c, 3));
                break;
            case 1:  // a row written again, from its start or from somewhere in it
                add(move(any_row(), c.percent(50) ? 0 : any_column()));
                add(pen(any_ink(c, look)));
                write(any_text(c, size.columns + 2));
                break;
            case 2:  // the cursor moved
                add(move(any_row(), any_column()));
                break;
            case 3: {  // text that ends in the last column: the cursor waits to wrap
                const bool wide = c.percent(40) && size.columns >= 2;
                const int length = wide ? 2 : c.between(1, std::min(size.columns, 6));
                add(move(any_row(), size.columns - length));
                if (c.percent(50)) {
                    add(pen(any_ink(c, look)));
                }
                if (wide) {
                    write("\u5B57");
                } else {
                    std::string last;
                    for (int i = 0; i < length; ++i) {
                        last += static_cast<char>('A' + c.below(26));
                    }
                    write(last);
                }
                break;
            }
            case 4:  // a wide character in the last column, which goes to the next row
                add(move(any_row(), size.columns - 1));
                write(c.percent(50) ? "\u8A9E" : "\u8A9E\u540D");
                break;
            case 5: {  // lines written at the bottom: the window scrolls
                add(move(size.rows - 1, any_column()));
                const int lines = c.between(1, std::min(size.rows + 1, 8));
                for (int i = 0; i < lines; ++i) {
                    if (c.percent(50)) {
                        add(pen(any_ink(c, look)));
                    }
                    if (c.percent(70)) {
                        write(any_text(c, 6));
                    }
                    add(simple(Step::Kind::line_end));
                }
                if (c.percent(50)) {
                    write(any_text(c, 4));
                }
                break;
            }
            case 6:  // a change of colours alone
                add(pen(any_ink(c, look)));
                break;
            case 7:  // a line typed and echoed where the cursor is
                add(pen(look.ink_for(Color::green)));
                add(echo(as_look_shows(look, any_text(c, size.columns + 4))));
                if (c.percent(50)) {
                    add(simple(Step::Kind::line_end));
                }
                break;
            case 8:
                add(simple(Step::Kind::line_end));
                break;
            case 9:
                add(simple(Step::Kind::tab));
                if (c.percent(50)) {
                    write(any_text(c, 3));
                }
                break;
            case 10:  // blanks in some colours: ends of rows to erase
                add(move(any_row(), any_column()));
                add(pen(any_ink(c, look)));
                write(std::string(c.below(size.columns + 1), ' '));
                break;
            case 11:  // a wrapped line: text across the right edge
                add(move(any_row(), std::max(0, size.columns - c.between(1, 4))));
                write(any_text(c, 8));
                break;
            case 12:
                if (c.percent(20)) {
                    add(scroll(c.between(1, size.rows)));
                } else {
                    add(simple(Step::Kind::home));
                }
                break;
            default:  // the board drawn again with the player moved
                if (last_board) {
                    auto moved = std::make_shared<BoardDrawing>(*last_board);
                    moved->cells = moved_player(c, moved->cells);
                    draw_board(moved);
                    prompts();
                } else {
                    write(any_text(c, 5));
                }
                break;
        }
    }

    // A whole window's worth: as the game sets it up and draws on it.
    void scene() {
        switch (c.below(5)) {
            case 0:
            case 1:
                draw_board();
                prompts();
                break;
            case 2:  // the rules, or another page of lines after a clear
                add(simple(Step::Kind::home));
                add(simple(Step::Kind::erase));
                add(pen(look.ink_for(Color::green)));
                for (int i = c.between(1, 8); i > 0; --i) {
                    write(std::string(one_of(c, game_text)));
                    add(simple(Step::Kind::line_end));
                }
                break;
            case 3:  // lines enough to scroll
                for (int i = c.between(1, size.rows + 4); i > 0; --i) {
                    add(pen(any_ink(c, look)));
                    write(any_text(c, size.columns));
                    add(simple(Step::Kind::line_end));
                }
                break;
            default:
                for (int i = c.between(1, 10); i > 0; --i) {
                    small_change();
                }
                break;
        }
        if (c.percent(30)) {
            add(move(any_row(), any_column()));
        }
    }
};

// What a window may show after a resize or while the game was stopped:
// text in any colours anywhere, the cursor anywhere, perhaps waiting to wrap.
// Whole characters only: the game ends its output with CAN, which ends a
// character cut short, and terminals differ in when they show one.
inline std::string junk(Choices& c, WindowSize size) {
    std::string out;
    for (int i = c.between(0, 6); i > 0; --i) {
        switch (c.below(4)) {
            case 0:
                out += "\x1b[" + std::to_string(c.between(1, size.rows + 2)) + ";" +
                       std::to_string(c.between(1, size.columns + 2)) + "H";
                break;
            case 1:
                out += c.percent(20) ? "\x1b[0m"
                                     : "\x1b[" + std::to_string(30 + c.below(8)) + ";" +
                                           std::to_string(c.percent(50) ? 40 + c.below(8) : 103) + "m";
                break;
            case 2:
                out += any_text(c, 10, true);
                break;
            default:
                out += "\x1b[" + std::to_string(c.between(1, size.rows)) + ";" + std::to_string(size.columns) + "Hx";
                break;
        }
    }
    return out;
}

}  // namespace pairs

// A pair of windows from these choices: most often wanted is shown with a
// few small changes, at times something else altogether, at times resized;
// now and then the terminal shows something unknown when render starts.
inline Recipe make_recipe(Choices& c) {
    using namespace pairs;
    Recipe recipe;
    Look look;
    look.palette = static_cast<Palette>(c.below(3));
    look.utf8 = c.percent(85);
    look.compact_in_small_windows = true;
    recipe.size = any_size(c);
    recipe.line_feeds_to_crlf = c.percent(75);
    recipe.window_ink = c.percent(70) ? look.window_ink() : any_ink(c, look);

    Making shown{c, look, recipe.size, {}, {}};
    shown.scene();
    if (c.percent(15)) {
        shown.size = any_size(c);
        shown.add(resize(shown.size));
        for (int i = c.between(0, 3); i > 0; --i) {
            shown.small_change();
        }
    }
    recipe.shown = std::move(shown.steps);

    Making wanted{c, look, shown.size, {}, shown.last_board};
    switch (c.below(20)) {
        case 0:  // nothing changes
            break;
        case 1:
        case 2:  // something else altogether
            recipe.fresh = c.percent(50);
            if (!recipe.fresh) {
                wanted.add(simple(Step::Kind::home));
                wanted.add(simple(Step::Kind::erase));
            }
            wanted.scene();
            break;
        case 3:
        case 4:  // resized, then perhaps changed
            wanted.size = any_size(c);
            wanted.add(resize(wanted.size));
            for (int i = c.between(0, 2); i > 0; --i) {
                wanted.small_change();
            }
            break;
        default:
            for (int i = c.between(1, 4); i > 0; --i) {
                wanted.small_change();
            }
            break;
    }
    recipe.wanted = std::move(wanted.steps);

    if (c.percent(10)) {
        recipe.unknown = true;
        recipe.junk = junk(c, shown.size);
    }
    // Chosen last, so that the choices before make the pairs they made
    // before. Most often the cursor stays as it was; the junk may show or
    // hide it too.
    recipe.shown_cursor_visible = c.percent(50);
    recipe.wanted_cursor_visible = c.percent(75) ? recipe.shown_cursor_visible : !recipe.shown_cursor_visible;
    if (recipe.unknown && c.percent(50)) {
        recipe.junk += c.percent(50) ? "\x1b[?25l" : "\x1b[?25h";
    }
    return recipe;
}

}  // namespace maze::testing
