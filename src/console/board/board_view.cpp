#include "console/board/board_view.hpp"

#include <array>
#include <utility>

#include "maze/board.hpp"

namespace maze {

namespace {

constexpr char32_t upper_half = U'\u2580';  // two board cells in one text cell
constexpr char32_t full_block = U'\u2588';  // a colour sample in the legend

// A palette's colours of the board's cells, and the colour of the start's
// and the finish's letters on theirs. Walls and paths keep the palette's
// colours. The player is black: against the path at least 3:1 for normal
// vision and under protanopia, deuteranopia and tritanopia alike. The start
// and the finish each contrast 3:1 with the wall or the path and differ
// from the other in hue; the three markers differ from each other in hue
// and lightness (the figures are in the README).
struct BoardShades {
    Shade wall;
    Shade path;
    Shade start;
    Shade finish;
    Shade player;
    Shade start_letter;
    Shade finish_letter;
};

constexpr BoardShades classic_shades{.wall = Shade::red,
                                     .path = Shade::green,
                                     .start = Shade::bright_white,
                                     .finish = Shade::blue,
                                     .player = Shade::black,
                                     .start_letter = Shade::black,
                                     .finish_letter = Shade::bright_white};
constexpr BoardShades safe_shades{.wall = Shade::blue,
                                  .path = Shade::bright_yellow,
                                  .start = Shade::bright_cyan,
                                  .finish = Shade::red,
                                  .player = Shade::black,
                                  .start_letter = Shade::black,
                                  .finish_letter = Shade::bright_white};

const BoardShades& shades_of(Palette palette) {
    return palette == Palette::safe ? safe_shades : classic_shades;
}

}  // namespace

WindowSize least_window(Layout layout) {
    switch (layout) {
        case Layout::whole:
            return {2 * MAZE_SIZE, MAZE_SIZE2 + 1};
        case Layout::compact:
            break;
    }
    return {MAZE_SIZE, (MAZE_SIZE2 + 1) / 2 + 1};
}

std::optional<RoleCell> role_cell(char code) {
    switch (code) {
        case PLAYER:
        case START:
        case FINISH:
            return RoleCell{Color::green, code};
        case OPEN:
            return RoleCell{Color::green, '\0'};
        case WALL:
            return RoleCell{Color::red, '\0'};
        default:
            return std::nullopt;
    }
}

bool BoardView::has_compact() const {
    return look_.compact_in_small_windows;
}

bool BoardView::compact_by_shape() const {
    return !look_.utf8 || look_.palette == Palette::mono;
}

Layout BoardView::layout_for(WindowSize window) const {
    if (has_compact() && !holds(window, least_window(Layout::whole)) && holds(window, least_window(Layout::compact))) {
        return Layout::compact;
    }
    return Layout::whole;
}

bool BoardView::fits(WindowSize window) const {
    return holds(window, least_window(layout_for(window)));
}

std::string_view BoardView::block(Color role) const {
    if (role == Color::green && (look_.palette == Palette::mono || !look_.utf8)) {
        return "  ";  // paths blank, walls solid: told apart by shape
    }
    return look_.utf8 ? "\u2588\u2588" : "##";
}

Shade BoardView::compact_shade(char code) const {
    const BoardShades& shades = shades_of(look_.palette);
    switch (code) {
        case WALL:
            return shades.wall;
        case OPEN:
            return shades.path;
        case START:
            return shades.start;
        case FINISH:
            return shades.finish;
        case PLAYER:
            return shades.player;
        default:
            return Shade::black;
    }
}

Ink BoardView::cell_ink(char code) const {
    if (look_.palette == Palette::mono) {
        return Ink::plain;
    }
    const BoardShades& shades = shades_of(look_.palette);
    switch (code) {
        case START:
            return ink(shades.start_letter, shades.start);
        case FINISH:
            return ink(shades.finish_letter, shades.finish);
        case WALL:
            return look_.ink_for(Color::red);
        default:
            return look_.ink_for(Color::green);
    }
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows) const {
    draw(screen, rows, layout_for(screen.size()));
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Layout layout) const {
    if (layout == Layout::compact) {
        draw_compact(screen, rows);
    } else {
        draw_whole(screen, rows);
    }
}

void BoardView::draw_whole(Screen& screen, std::span<const std::string_view> rows) const {
    for (const std::string_view row : rows) {
        for (const char code : row) {
            const std::optional<RoleCell> cell = role_cell(code);
            if (!cell) {
                continue;
            }
            screen.set_pen(cell_ink(code));
            if (cell->marker != '\0') {
                const std::array<char, 2> marker{cell->marker, ' '};
                screen.write(std::string_view(marker.data(), marker.size()));
                // Line ends and the text after the board stay in the role's
                // colours, never a marker's.
                screen.set_pen(look_.ink_for(cell->role));
            } else {
                screen.write(block(cell->role));
            }
        }
        screen.new_line();
    }
}

void BoardView::draw_compact(Screen& screen, std::span<const std::string_view> rows) const {
    const bool by_shape = compact_by_shape();
    for (std::size_t row = 0; row < rows.size(); row += 2) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const char upper = rows[row][column];
            const char lower = row + 1 < rows.size() ? rows[row + 1][column] : '\0';
            if (by_shape) {
                write_shape(screen, upper, lower);
                continue;
            }
            screen.set_pen(ink(compact_shade(upper), lower != '\0' ? compact_shade(lower) : Shade::black));
            screen.write(upper_half);
        }
        screen.new_line();
    }
    write_legend(screen);
    if (screen.cursor().row + 1 < screen.size().rows) {
        screen.new_line();
    } else {
        // No row is left under the legend: a line end would scroll the
        // board's top row off. Filling the row instead leaves the cursor
        // waiting at its end, so what follows still starts a row of its own.
        while (!screen.cursor().wrap_pending) {
            screen.write(U' ');
        }
    }
}

void BoardView::write_shape(Screen& screen, char upper, char lower) const {
    for (const char marker : {PLAYER, START, FINISH}) {
        if (upper == marker || lower == marker) {
            screen.set_pen(look_.ink_for(Color::green));
            screen.write(static_cast<char32_t>(marker));
            return;
        }
    }
    const CompactShapes& shapes = look_.utf8 ? block_shapes : ascii_shapes;
    const bool upper_wall = upper == WALL;
    const bool lower_wall = lower == WALL;
    if (!upper_wall && !lower_wall) {
        screen.set_pen(look_.ink_for(Color::green));
        screen.write(U' ');
        return;
    }
    screen.set_pen(look_.ink_for(Color::red));
    screen.write(upper_wall && lower_wall ? shapes.both : upper_wall ? shapes.upper : shapes.lower);
}

void BoardView::write_legend(Screen& screen) const {
    const Ink text = look_.ink_for(Color::green);
    if (compact_by_shape()) {
        // What each shape stands for, then the markers' letters.
        const CompactShapes& shapes = look_.utf8 ? block_shapes : ascii_shapes;
        screen.set_pen(text);
        screen.write("wall ");
        for (const auto& [shape, meaning] :
             {std::pair{shapes.upper, " top "}, std::pair{shapes.lower, " bottom "}, std::pair{shapes.both, " both"}}) {
            screen.set_pen(look_.ink_for(Color::red));
            screen.write(shape);
            screen.set_pen(text);
            screen.write(meaning);
        }
        screen.write("  S start F finish 0 you");
        return;
    }
    // Each colour's sample, then what it stands for. A marker's sample
    // stands on a path, as on the board, so that a dark one shows.
    for (const auto& [code, meaning] :
         {std::pair{WALL, " wall  "}, std::pair{OPEN, " path  "}, std::pair{START, " start  "},
          std::pair{FINISH, " finish  "}, std::pair{PLAYER, " you"}}) {
        const bool marker = code != WALL && code != OPEN;
        screen.set_pen(ink(compact_shade(code), marker ? compact_shade(OPEN) : Shade::black));
        screen.write(marker ? upper_half : full_block);
        screen.set_pen(text);
        screen.write(meaning);
    }
}

BoardToDraw BoardView::drawing(std::span<const std::string_view> rows) const {
    return {*this, std::vector<std::string>(rows.begin(), rows.end())};
}

void BoardToDraw::operator()(Screen& screen) const {
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    view.draw(screen, views);
}

}  // namespace maze
