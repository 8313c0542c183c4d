#include "console/board/board_view.hpp"

#include <algorithm>
#include <array>
#include <string>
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

WindowSize board_extent(Layout layout, WindowSize board) {
    return layout == Layout::whole ? WindowSize{2 * board.columns, board.rows}
                                   : WindowSize{board.columns, (board.rows + 1) / 2};
}

WindowSize least_window(Placement placement, WindowSize board) {
    WindowSize least = board_extent(placement.layout, board);
    if (placement.legend) {
        least.rows += 1;
    }
    if (placement.status == StatusPlace::right) {
        least.columns += status_columns;
    } else if (placement.status == StatusPlace::under) {
        least.rows += 1;
    }
    return least;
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

Placement BoardView::placement(WindowSize window, WindowSize board) const {
    for (const Placement& placement : placements) {
        if ((placement.layout == Layout::whole || has_compact()) && holds(window, least_window(placement, board))) {
            return placement;
        }
    }
    return {has_compact() ? Layout::compact : Layout::whole, false, StatusPlace::none, true};
}

WindowSize BoardView::least_fitting() const {
    return least_window({has_compact() ? Layout::compact : Layout::whole, false, StatusPlace::none});
}

std::string BoardView::cut_line() const {
    const WindowSize least = least_fitting();
    return "Maze cut: enlarge the window to " + std::to_string(least.columns) + " x " + std::to_string(least.rows);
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

namespace {

// The size in cells of a board given as rows.
WindowSize size_of(std::span<const std::string_view> rows) {
    std::size_t columns = 0;
    for (const std::string_view row : rows) {
        columns = std::max(columns, row.size());
    }
    return {static_cast<int>(columns), static_cast<int>(rows.size())};
}

}  // namespace

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows,
                     std::span<const std::string> status) const {
    Placement chosen = placement(screen.size());
    if (chosen.cut && holds(screen.size(), least_window({chosen.layout}, size_of(rows)))) {
        chosen.cut = false;  // a board smaller than the game's that the window holds
    }
    draw(screen, rows, chosen, status);
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Layout layout,
                     std::span<const std::string> status) const {
    const WindowSize board = size_of(rows);
    const Placement beside{layout, layout == Layout::compact, StatusPlace::right};
    const bool fits_beside = holds(screen.size(), least_window(beside, board));
    draw(screen, rows, Placement{layout, beside.legend, fits_beside ? StatusPlace::right : StatusPlace::under}, status);
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Placement placement,
                     std::span<const std::string> status) const {
    if (placement.cut) {
        draw_cut(screen, rows, placement.layout);
        return;
    }
    draw_rows(screen, rows, placement.layout);
    if (placement.legend) {
        screen.new_line();
        write_legend(screen);
    }
    if (!status.empty() && placement.status != StatusPlace::none) {
        if (placement.status == StatusPlace::under) {
            screen.new_line();
        }
        // The colours in force after the board stay those its last cell
        // (or the legend) left.
        const Ink board_pen = screen.pen();
        write_status(screen, status, placement.status, board_extent(placement.layout, size_of(rows)));
        screen.set_pen(board_pen);
    }
    end_last_line(screen);
}

void BoardView::write_status(Screen& screen, std::span<const std::string> status, StatusPlace place,
                             WindowSize extent) const {
    screen.set_pen(look_.ink_for(Color::green));
    if (place == StatusPlace::under) {
        // The fields on one line.
        std::string line;
        for (const std::string& field : status) {
            line += (line.empty() ? "" : "  ") + field;
        }
        // Cut to the board's width, and blanks to it, so that the row under
        // the board is the status's alone.
        line.resize(static_cast<std::size_t>(extent.columns), ' ');
        screen.write(line);
        return;
    }
    // Beside the board, a field a row; the cursor goes back to where the
    // board left it.
    const Cursor after = screen.cursor();
    for (std::size_t row = 0; row < status.size() && static_cast<int>(row) < screen.size().rows; ++row) {
        screen.move_to(static_cast<int>(row), extent.columns + 2);
        screen.write(std::string_view(status[row]).substr(0, status_columns - 2));
    }
    screen.move_to(after.row, after.column);
}

void BoardView::end_last_line(Screen& screen) {
    if (screen.cursor().row + 1 < screen.size().rows) {
        screen.new_line();
    } else if (screen.size().columns > 0) {
        // No row is left under it: a line end would scroll the board's top
        // row off. Filling the row instead leaves the cursor waiting at its
        // end, so what follows still starts a row of its own.
        while (!screen.cursor().wrap_pending) {
            screen.write(U' ');
        }
    }
}

void BoardView::draw_rows(Screen& screen, std::span<const std::string_view> rows, Layout layout) const {
    if (layout == Layout::compact) {
        draw_compact(screen, rows);
    } else {
        draw_whole(screen, rows);
    }
}

void BoardView::draw_whole(Screen& screen, std::span<const std::string_view> rows) const {
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (at > 0) {
            screen.new_line();
        }
        for (const char code : rows[at]) {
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
    }
}

void BoardView::draw_compact(Screen& screen, std::span<const std::string_view> rows) const {
    const bool by_shape = compact_by_shape();
    for (std::size_t row = 0; row < rows.size(); row += 2) {
        if (row > 0) {
            screen.new_line();
        }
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
    }
}

namespace {

// Where a part of length shown starts in one of length whole so that at is
// in it, as near its middle as the ends allow.
int centred(int at, int shown, int whole) {
    return std::clamp(at - shown / 2, 0, std::max(0, whole - shown));
}

// The board cell the player stands on: the player's marker, else the start
// (the player stands there hidden), else the top left.
std::pair<int, int> player_cell(std::span<const std::string_view> rows) {
    for (const char marker : {PLAYER, START}) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (const std::size_t column = rows[row].find(marker); column != std::string_view::npos) {
                return {static_cast<int>(row), static_cast<int>(column)};
            }
        }
    }
    return {0, 0};
}

}  // namespace

void BoardView::draw_cut(Screen& screen, std::span<const std::string_view> rows, Layout layout) const {
    const WindowSize window = screen.size();
    if (window.rows < 1 || window.columns < 1) {
        return;
    }
    // The whole of the board, drawn aside on the window's blank.
    const WindowSize extent = board_extent(layout, size_of(rows));
    Screen aside({std::max(extent.columns, 1), extent.rows + 1}, screen.pen());
    aside.set_pen(screen.pen());
    draw_rows(aside, rows, layout);

    // The part of it the window holds over the cut line, around the player.
    const int shown_rows = std::min(extent.rows, window.rows - 1);
    const int shown_columns = std::min(extent.columns, window.columns);
    const auto [player_row, player_column] = player_cell(rows);
    const bool whole = layout == Layout::whole;
    const int top = centred(whole ? player_row : player_row / 2, shown_rows, extent.rows);
    int left = centred(whole ? 2 * player_column : player_column, shown_columns, extent.columns);
    if (whole) {
        left -= left % 2;  // a whole cell's two columns stay together
    }
    for (int row = 0; row < shown_rows; ++row) {
        screen.move_to(row, 0);
        for (int column = 0; column < shown_columns; ++column) {
            const Cell& cell = aside.at(top + row, left + column);
            if (cell.width == 0) {
                if (column == 0) {
                    screen.write(U' ');  // the right half of a wide character the edge cut
                }
                continue;
            }
            screen.set_pen(cell.ink);
            // A wide character the edge cuts in two shows as a blank.
            screen.write(cell.width == 2 && column + 1 == shown_columns ? U' ' : cell.ch);
        }
    }
    screen.move_to(shown_rows, 0);
    screen.set_pen(look_.ink_for(Color::green));
    screen.write(std::string_view(cut_line()).substr(0, static_cast<std::size_t>(window.columns)));
    end_last_line(screen);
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
