#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.hpp"
#include "terminal/window.hpp"

namespace maze {

// Writes a typed line as a terminal echoes it: a tab moves to the next tab
// stop, another control character shows as ^ and a letter.
void echo_into(Screen& screen, std::string_view line);

// Writes the game's UTF-8 text breaking between words: a word that does not
// fit on the rest of its row starts the next one (one longer than a row
// wraps where the row ends), and a blank that would start a row because the
// last one just filled up is left out.
void write_words(Screen& screen, std::string_view text);
// The rows a line of text takes from the start of a row in a window this
// many columns wide, written so.
int rows_taken(std::string_view text, int columns);

// The window as drawn since it was last cleared: its model (a Screen), and
// what drew it, so that a window of another size is drawn again the same
// way: the drawing that followed the clear (a board lays itself out for the
// size), then the text in its colours (breaking between words), the
// window's erase and typed lines as the terminal echoes them. This is how a
// resize is met: everything is drawn again at the new size, the text
// breaking there.
class Page {
public:
    // Draws on a screen from its top left, for the screen's size.
    using Drawing = std::function<void(Screen&)>;

    explicit Page(WindowSize size) : screen_(size) {}

    const Screen& screen() const { return screen_; }
    WindowSize size() const { return screen_.size(); }

    // Empties the window in the colours in force, the cursor at the top
    // left, then draws drawing there (if any).
    void clear(Drawing drawing = {});
    // Blanks the whole window in the colours in force; the cursor stays.
    void erase();
    void set_pen(Ink ink) { screen_.set_pen(ink); }
    // Shows or hides the cursor; it stays so through clears and resizes.
    void show_cursor(bool visible) { screen_.set_cursor_visible(visible); }
    // Writes UTF-8 text at the cursor, breaking between words.
    void write(std::string_view text);
    void new_line();
    // Blanks the cursor's row and goes back to its start.
    void erase_row();
    // Writes a typed line as a terminal echoes it: a tab moves to the next
    // tab stop, another control character shows as ^ and a letter.
    void echo(std::string_view typed);

    // While a line is typed it shows after the page, and only becomes part
    // of it (echoed, with its line end if it has one) once it ends.
    void begin_typing();
    void show_typing(std::string_view typed);
    void end_typing(bool line_ended);

    // Draws everything again in a window of this size.
    void resize(WindowSize size);
    // Draws everything again with this drawing in place of the one after
    // the clear.
    void redraw(Drawing drawing);

    // The most text kept to be drawn again, in bytes; the oldest goes first,
    // the drawing and erases stay.
    static constexpr std::size_t most_kept = 64 * 1024;

private:
    struct Piece {
        enum class Kind : unsigned char { erase, text, line_end, row_erase, typed } kind;
        Ink pen;
        std::string text;
    };
    void add(Piece piece);
    static void apply(const Piece& piece, Screen& screen);

    Screen screen_;
    Ink cleared_in_ = Ink::plain;
    Drawing drawing_;
    std::deque<Piece> pieces_;
    std::size_t kept_bytes_ = 0;
    // While a line is typed: the window before it, and the line so far.
    struct Typing {
        Screen before;
        std::string text;
    };
    std::optional<Typing> typing_;
};

}  // namespace maze
