#include "console/board/board_view.hpp"

#include <algorithm>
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
    Shade trail;  // a path walked: a dimmer path colour
    Shade start_letter;
    Shade finish_letter;
};

constexpr BoardShades classic_shades{.wall = Shade::red,
                                     .path = Shade::green,
                                     .start = Shade::bright_white,
                                     .finish = Shade::blue,
                                     .player = Shade::black,
                                     .trail = Shade::yellow,
                                     .start_letter = Shade::black,
                                     .finish_letter = Shade::bright_white};
constexpr BoardShades safe_shades{.wall = Shade::blue,
                                  .path = Shade::bright_yellow,
                                  .start = Shade::bright_cyan,
                                  .finish = Shade::red,
                                  .player = Shade::black,
                                  .trail = Shade::yellow,
                                  .start_letter = Shade::black,
                                  .finish_letter = Shade::bright_white};

const BoardShades& shades_of(Palette palette) {
    return palette == Palette::safe ? safe_shades : classic_shades;
}

}  // namespace

WindowSize least_window(Layout layout, StatusPlace place) {
    WindowSize board = layout == Layout::whole ? WindowSize{2 * MAZE_SIZE, MAZE_SIZE2 + 1}
                                               : WindowSize{MAZE_SIZE, (MAZE_SIZE2 + 1) / 2 + 1};
    if (place == StatusPlace::right) {
        board.columns += status_columns;
    } else {
        board.rows += 1;
    }
    return board;
}

WindowSize least_window(Layout layout) {
    return least_window(layout, StatusPlace::under);
}

namespace {

// Whether a window holds a layout with its status in either place.
bool holds_layout(WindowSize window, Layout layout) {
    return holds(window, least_window(layout, StatusPlace::right)) ||
           holds(window, least_window(layout, StatusPlace::under));
}

}  // namespace

StatusPlace BoardView::status_place(WindowSize window, Layout layout) {
    return holds(window, least_window(layout, StatusPlace::right)) ? StatusPlace::right : StatusPlace::under;
}

std::optional<RoleCell> role_cell(char code) {
    switch (code) {
        case PLAYER:
        case START:
        case FINISH:
            return RoleCell{Color::green, code};
        case OPEN:
        case TRAIL:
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
    if (has_compact() && !holds_layout(window, Layout::whole) && holds_layout(window, Layout::compact)) {
        return Layout::compact;
    }
    return Layout::whole;
}

bool BoardView::fits(WindowSize window) const {
    return holds_layout(window, layout_for(window));
}

std::string_view BoardView::trail_block() const {
    return look_.utf8 ? "\u2591\u2591" : "..";  // a light shade: dimmer than a path, and a shape in mono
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
        case TRAIL:
            return shades.trail;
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

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows,
                     std::span<const std::string> status) const {
    draw(screen, rows, layout_for(screen.size()), status);
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Layout layout,
                     std::span<const std::string> status) const {
    if (layout == Layout::compact) {
        draw_compact(screen, rows);
    } else {
        draw_whole(screen, rows);
    }
    const int board_columns = layout == Layout::whole ? 2 * MAZE_SIZE : MAZE_SIZE;
    if (status.empty()) {
        if (layout == Layout::compact) {
            end_last_line(screen);  // the legend's
        }
        return;
    }
    const StatusPlace place = status_place(screen.size(), layout);
    if (place == StatusPlace::under && layout == Layout::compact) {
        screen.new_line();  // the legend's; a row is left under it for the status
    }
    // The colours in force after the board stay those its last cell left.
    const Ink board_pen = screen.pen();
    write_status(screen, status, place, board_columns);
    screen.set_pen(board_pen);
    if (place == StatusPlace::under || layout == Layout::compact) {
        if (holds(screen.size(), least_window(layout, place))) {
            end_last_line(screen);
        } else {
            screen.new_line();  // cut in a window too small for it: the lines simply follow
        }
    }
}

void BoardView::write_status(Screen& screen, std::span<const std::string> status, StatusPlace place,
                             int board_columns) const {
    screen.set_pen(look_.ink_for(Color::green));
    if (place == StatusPlace::under) {
        // The fields on one line.
        std::string line;
        for (const std::string& field : status) {
            line += (line.empty() ? "" : "  ") + field;
        }
        // Cut to the board's width, and blanks to it, so that the row under
        // the board is the status's alone.
        line.resize(static_cast<std::size_t>(board_columns), ' ');
        screen.write(line);
        return;
    }
    // Beside the board, a field a row; the cursor goes back to where the
    // board left it.
    const Cursor after = screen.cursor();
    for (std::size_t row = 0; row < status.size() && static_cast<int>(row) < screen.size().rows; ++row) {
        screen.move_to(static_cast<int>(row), board_columns + 2);
        screen.write(std::string_view(status[row]).substr(0, status_columns - 2));
    }
    screen.move_to(after.row, after.column);
}

void BoardView::end_last_line(Screen& screen) {
    if (screen.cursor().row + 1 < screen.size().rows) {
        screen.new_line();
    } else {
        // No row is left under it: a line end would scroll the board's top
        // row off. Filling the row instead leaves the cursor waiting at its
        // end, so what follows still starts a row of its own.
        while (!screen.cursor().wrap_pending) {
            screen.write(U' ');
        }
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
            if (code == TRAIL) {
                screen.write(trail_block());
            } else if (cell->marker != '\0') {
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
        const bool walked = upper == TRAIL || lower == TRAIL;
        screen.write(!walked ? U' ' : look_.utf8 ? U'\u00B7' : U'.');  // a middle dot for a walked cell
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

BoardToDraw BoardView::drawing(std::span<const std::string_view> rows, std::vector<std::string> status) const {
    return {*this, std::vector<std::string>(rows.begin(), rows.end()), std::move(status)};
}

void BoardToDraw::operator()(Screen& screen) const {
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    view.draw(screen, views, status);
}

}  // namespace maze
