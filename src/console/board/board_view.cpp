#include "console/board/board_view.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "maze/board.hpp"

namespace maze {

namespace {

// Two board cells in one text cell: the lower one a lower half block in its
// colour, the upper one the background. Some fonts' half blocks fall a
// pixel short of the cell's top; the background shows there, the upper
// cell's colour, so no seam shows between text rows.
constexpr char32_t lower_half = U'\u2584';
constexpr char32_t upper_half = U'\u2580';  // over fog, which only the terminal's own background shows
constexpr char32_t full_block = U'\u2588';  // a colour sample in the legend

// A palette's colours of the board's cells, and the colour of the start's
// and the finish's letters on theirs. Walls and paths keep the palette's
// colours. The player is black: against the path at least 3:1 for normal
// vision and under protanopia, deuteranopia and tritanopia alike. The start
// and the finish each contrast 3:1 with the wall or the path and differ
// from the other in hue; the three markers differ from each other in hue
// and lightness. The trail, the cells walked, is a light colour: 3:1 from
// the black player and from the wall, 1.5:1 from the path, with each of the
// four visions (the figures are in the README).
struct BoardShades {
    Shade wall;
    Shade path;
    Shade start;
    Shade finish;
    Shade player;
    Shade trail;
    Shade start_letter;
    Shade finish_letter;
};

constexpr BoardShades classic_shades{.wall = Shade::red,
                                     .path = Shade::green,
                                     .start = Shade::bright_white,
                                     .finish = Shade::blue,
                                     .player = Shade::black,
                                     .trail = Shade::bright_yellow,
                                     .start_letter = Shade::black,
                                     .finish_letter = Shade::bright_white};
constexpr BoardShades safe_shades{.wall = Shade::blue,
                                  .path = Shade::bright_yellow,
                                  .start = Shade::bright_cyan,
                                  .finish = Shade::red,
                                  .player = Shade::black,
                                  .trail = Shade::green,
                                  .start_letter = Shade::black,
                                  .finish_letter = Shade::bright_white};

const BoardShades& shades_of(Palette palette) {
    return palette == Palette::safe ? safe_shades : classic_shades;
}

// The lines of the edge round a board in ASCII. With blocks, the edge is
// solid as the walls are (BoardView::write_edge_row).
struct EdgeShapes {
    char32_t top_left;
    char32_t top_right;
    char32_t bottom_left;
    char32_t bottom_right;
    char32_t across;
    char32_t down;
};
constexpr EdgeShapes ascii_edge{U'+', U'+', U'+', U'+', U'-', U'|'};

// Whether any cell of the rows was walked: the trail shows.
bool shows_trail(std::span<const std::string_view> rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](std::string_view row) { return row.find(TRAIL) != std::string_view::npos; });
}

// Whether any cell of the rows is fog: the board is drawn in fog.
bool shows_fog(std::span<const std::string_view> rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](std::string_view row) { return row.find(FOG) != std::string_view::npos; });
}

// The marker a text cell of the compact board shows, if any: the player's
// before the start's, the start's before the finish's.
std::optional<char> marker_of(char upper, char lower) {
    for (const char marker : {PLAYER, START, FINISH}) {
        if (upper == marker || lower == marker) {
            return marker;
        }
    }
    return std::nullopt;
}

// The text of a marker's cell in the whole board: its letter and a blank.
std::string_view marker_text(char code) {
    switch (code) {
        case START:
            return "S ";
        case FINISH:
            return "F ";
        default:
            return "0 ";
    }
}

}  // namespace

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
    // Without half blocks two board rows in one text row read as a maze in
    // mono alone (drawn in lines); in ASCII with colours the whole board,
    // cut around the player, reads better.
    return look_.compact_in_small_windows && (look_.utf8 || look_.palette == Palette::mono);
}

bool BoardView::has_edge() const {
    return look_.palette == Palette::mono;
}

WindowSize BoardView::board_extent(Layout layout) const {
    WindowSize extent = layout == Layout::whole ? WindowSize{2 * board_.columns, board_.rows}
                                                : WindowSize{board_.columns, (board_.rows + 1) / 2};
    if (has_edge()) {
        extent.columns += 2;
        extent.rows += 2;
    }
    return extent;
}

int BoardView::legend_columns() const {
    // Five samples and their words, and the trail's: "█ wall  █ path  ▄ start
    // ▄ finish █▄█ you  █ trail" in colour, "█ ▄ ▄ wall  S start  F finish
    // 0 you  · trail" by shape.
    return look_.palette == Palette::mono || !look_.utf8 ? 45 : 50;
}

int BoardView::text_columns(Placement placement) const {
    int columns = board_extent(placement.layout).columns;
    if (placement.legend) {
        columns = std::max(columns, legend_columns());
    }
    if (placement.status == StatusPlace::under) {
        columns = std::max(columns, status_line_columns);
    }
    return columns;
}

WindowSize BoardView::least_window(Placement placement) const {
    WindowSize least = board_extent(placement.layout);
    least.columns = text_columns(placement);
    if (placement.legend) {
        least.rows += 1;
    }
    if (placement.status == StatusPlace::right) {
        least.columns += status_columns;
        least.rows = std::max(least.rows, status_rows);
    } else if (placement.status == StatusPlace::under) {
        least.rows += 1;
    }
    return least;
}

Placement BoardView::placement(WindowSize window) const {
    for (const Placement& placement : placements) {
        if ((placement.layout == Layout::whole || has_compact()) && holds(window, least_window(placement))) {
            return placement;
        }
    }
    return {has_compact() ? Layout::compact : Layout::whole, false, StatusPlace::none, true};
}

WindowSize BoardView::least_fitting() const {
    return least_window({has_compact() ? Layout::compact : Layout::whole, false, StatusPlace::none});
}

std::string BoardView::cut_line(int columns) const {
    const WindowSize least = least_fitting();
    const std::string size = std::to_string(least.columns) + " x " + std::to_string(least.rows);
    // Shorter where the window is narrow, so that the size asked for shows.
    for (const std::string& line :
         {"Maze cut: enlarge the window to " + size, "Maze cut: enlarge to " + size, "Enlarge to " + size, size}) {
        if (std::cmp_less_equal(line.size(), columns)) {
            return line;
        }
    }
    return size.substr(0, static_cast<std::size_t>(std::max(columns, 0)));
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
        case FOG:
            return Shade::own;
        default:
            return Shade::black;
    }
}

Ink BoardView::marker_ink(char code, Layout layout) const {
    if (look_.palette == Palette::mono) {
        return Ink::plain;
    }
    if (look_.palette == Palette::classic && layout == Layout::whole) {
        return look_.ink_for(Color::green);
    }
    const BoardShades& shades = shades_of(look_.palette);
    switch (code) {
        case START:
            return ink(shades.start_letter, shades.start);
        case FINISH:
            return ink(shades.finish_letter, shades.finish);
        default:
            return ink(shades.path, shades.player);
    }
}

std::optional<WholeCell> BoardView::whole_cell(char code, bool in_fog) const {
    if (code == FOG) {
        return WholeCell{"  ", Ink::plain};
    }
    const std::optional<RoleCell> cell = role_cell(code);
    if (!cell) {
        return std::nullopt;
    }
    if (cell->marker != '\0') {
        return WholeCell{marker_text(code), marker_ink(code, Layout::whole)};
    }
    if (look_.palette == Palette::mono) {
        if (code == WALL) {
            // Blanks in reverse video fill their cells whole in any font,
            // where a block may leave a seam between rows.
            return WholeCell{"  ", Ink::reversed};
        }
        if (code == TRAIL) {
            return WholeCell{look_.utf8 ? "\u00B7\u00B7" : "..", Ink::plain};
        }
        return WholeCell{!in_fog ? "  " : look_.utf8 ? "\u2591\u2591" : ": ", Ink::plain};
    }
    const Shade shade = compact_shade(code);
    return WholeCell{look_.utf8 ? "\u2588\u2588" : "  ", ink(shade, shade)};
}

BoardView BoardView::of_rows(std::span<const std::string_view> rows) const {
    std::size_t columns = 0;
    for (const std::string_view row : rows) {
        columns = std::max(columns, row.size());
    }
    return BoardView(look_, {static_cast<int>(rows.size()), static_cast<int>(columns)});
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows,
                     std::span<const std::string> status) const {
    const BoardView view = of_rows(rows);
    view.draw(screen, rows, view.placement(screen.size()), status);
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Layout layout,
                     std::span<const std::string> status) const {
    const BoardView view = of_rows(rows);
    const Placement beside{layout, layout == Layout::compact, StatusPlace::right};
    const bool fits_beside = holds(screen.size(), view.least_window(beside));
    view.draw(screen, rows, Placement{layout, beside.legend, fits_beside ? StatusPlace::right : StatusPlace::under},
              status);
}

void BoardView::draw(Screen& screen, std::span<const std::string_view> rows, Placement placement,
                     std::span<const std::string> status) const {
    if (const BoardView view = of_rows(rows); view.board_ != board_) {
        view.draw(screen, rows, placement, status);
        return;
    }
    if (placement.cut) {
        draw_cut(screen, rows, placement.layout);
        return;
    }
    draw_rows(screen, rows, placement.layout);
    if (placement.legend) {
        screen.new_line();
        write_legend(screen, shows_trail(rows));
    }
    if (!status.empty() && placement.status != StatusPlace::none) {
        if (placement.status == StatusPlace::under) {
            screen.new_line();
        }
        // The colours in force after the board stay those its last cell
        // (or the legend) left.
        const Ink board_pen = screen.pen();
        write_status(screen, status, placement);
        screen.set_pen(board_pen);
    }
    end_last_line(screen);
}

void BoardView::write_status(Screen& screen, std::span<const std::string> status, Placement placement) const {
    screen.set_pen(look_.ink_for(Color::green));
    const WindowSize extent = board_extent(placement.layout);
    const int columns = text_columns(placement);
    if (placement.status == StatusPlace::under) {
        // The fields on one line.
        std::string line;
        for (const std::string& field : status) {
            line += (line.empty() ? "" : "  ") + field;
        }
        // Cut to the width of the board (or of the least it is given), and
        // blanks to it, so that the row under the board is the status's
        // alone.
        line.resize(static_cast<std::size_t>(columns), ' ');
        screen.write(line);
        return;
    }
    // Beside the board's last rows, a field a row, so that lines written
    // under the board (a dialogue's) scroll the status off last; the cursor
    // goes back to where the board left it.
    const Cursor after = screen.cursor();
    const int first = std::max(0, extent.rows - static_cast<int>(status.size()));
    for (std::size_t field = 0; field < status.size(); ++field) {
        const int row = first + static_cast<int>(field);
        if (row >= screen.size().rows) {
            break;
        }
        screen.move_to(row, columns + 2);
        screen.write(std::string_view(status[field]).substr(0, status_columns - 2));
    }
    screen.move_to(after.row, after.column);
}

void BoardView::end_last_line(Screen& screen) {
    if (screen.cursor().row + 1 < screen.size().rows) {
        screen.new_line();
    } else if (screen.size().columns > 0) {
        // No row is left under it: a line end would scroll the board's top
        // row off. Filling the row instead leaves the cursor waiting at its
        // end, so what follows still starts a row of its own. Text already
        // on the rest of the row (the status's last field, beside the board)
        // is written again as it is, never blanked.
        const Ink pen = screen.pen();
        const int row = screen.cursor().row;
        while (!screen.cursor().wrap_pending) {
            const Cell& cell = screen.at(row, screen.cursor().column);
            if (cell.ch == U' ' || cell.width == 0) {
                screen.set_pen(pen);
                screen.write(U' ');
            } else {
                screen.set_pen(cell.ink);
                screen.write(cell.ch);
            }
        }
        screen.set_pen(pen);
    }
}

void BoardView::write_edge_row(Screen& screen, bool top, int columns) const {
    if (look_.utf8) {
        // Lower half blocks over the board, upper halves under it (lower
        // ones reversed): no pixel a font leaves at a cell's top parts the
        // edge from the sides, which are reversed blanks.
        screen.set_pen(top ? Ink::plain : Ink::reversed);
        for (int column = 0; column < columns + 2; ++column) {
            screen.write(lower_half);
        }
        screen.set_pen(look_.ink_for(Color::green));
        return;
    }
    const EdgeShapes& edge = ascii_edge;
    screen.set_pen(look_.ink_for(Color::red));
    screen.write(top ? edge.top_left : edge.bottom_left);
    for (int column = 0; column < columns; ++column) {
        screen.write(edge.across);
    }
    screen.write(top ? edge.top_right : edge.bottom_right);
    screen.set_pen(look_.ink_for(Color::green));
}

void BoardView::draw_rows(Screen& screen, std::span<const std::string_view> rows, Layout layout) const {
    // A text row shows a board row whole (two columns a cell), or two board
    // rows compact (one column a cell); the edge frames either.
    const bool compact = layout == Layout::compact;
    const std::size_t board_rows_a_line = compact ? 2 : 1;
    const int columns = rows.empty() ? 0 : static_cast<int>((compact ? 1 : 2) * rows.front().size());
    const bool edge = has_edge();
    const bool in_fog = shows_fog(rows);
    // A side of the edge: a line in ASCII, else a reversed blank, solid.
    const auto write_side = [&] {
        if (look_.utf8) {
            screen.set_pen(Ink::reversed);
            screen.write(U' ');
            screen.set_pen(look_.ink_for(Color::green));
        } else {
            screen.write(ascii_edge.down);
        }
    };
    bool first = true;
    // Each line after the first starts a row of its own.
    const auto next_line = [&] {
        if (!first) {
            screen.new_line();
        }
        first = false;
    };
    if (edge) {
        next_line();
        write_edge_row(screen, true, columns);
    }
    for (std::size_t row = 0; row < rows.size(); row += board_rows_a_line) {
        next_line();
        if (edge) {
            write_side();
        }
        if (compact) {
            write_compact_line(screen, rows, row, in_fog);
        } else {
            write_whole_line(screen, rows[row], in_fog);
        }
        if (edge) {
            write_side();
        }
        if (compact) {
            screen.set_pen(look_.ink_for(Color::green));
        }
    }
    if (edge) {
        next_line();
        write_edge_row(screen, false, columns);
    }
}

void BoardView::write_whole_line(Screen& screen, std::string_view row, bool in_fog) const {
    for (const char code : row) {
        const std::optional<WholeCell> cell = whole_cell(code, in_fog);
        if (!cell) {
            continue;
        }
        screen.set_pen(cell->ink);
        screen.write(cell->text);
        // Line ends and the text after the board are in the cell's role's
        // ink on black (fog's as a path's), never a block's colour on itself
        // or a marker's.
        const std::optional<RoleCell> role = role_cell(code);
        screen.set_pen(look_.ink_for(role ? role->role : Color::green));
    }
}

void BoardView::write_compact_line(Screen& screen, std::span<const std::string_view> rows, std::size_t row,
                                   bool in_fog) const {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
        const char upper = rows[row][column];
        const char lower = row + 1 < rows.size() ? rows[row + 1][column] : '\0';
        if (look_.palette != Palette::mono && look_.utf8) {
            write_halves(screen, upper, lower);
        } else {
            write_shape(screen, upper, lower, in_fog);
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
    // The whole of the board, edge and all, drawn aside on the window's
    // blank.
    const WindowSize extent = board_extent(layout);
    Screen aside({std::max(extent.columns, 1), extent.rows + 1}, screen.pen());
    aside.set_pen(screen.pen());
    draw_rows(aside, rows, layout);

    // The part of it the window holds over the cut line, around the player.
    const int shown_rows = std::min(extent.rows, window.rows - 1);
    const int shown_columns = std::min(extent.columns, window.columns);
    const auto [player_row, player_column] = player_cell(rows);
    const bool whole = layout == Layout::whole;
    const int edge = has_edge() ? 1 : 0;  // the board's cells start inside it
    const int top = centred(edge + (whole ? player_row : player_row / 2), shown_rows, extent.rows);
    int left = centred(edge + (whole ? 2 * player_column : player_column), shown_columns, extent.columns);
    if (whole && left > 0 && (left - edge) % 2 != 0) {
        left -= 1;  // a whole cell's two columns stay together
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
    screen.write(cut_line(window.columns));
    end_last_line(screen);
}

void BoardView::write_halves(Screen& screen, char upper, char lower) const {
    if (lower == FOG) {
        // No colour shows the terminal's own background in front: the upper
        // cell's half is the glyph instead.
        screen.set_pen(upper == FOG ? Ink::plain : ink(compact_shade(upper), Shade::own));
        screen.write(upper == FOG ? U' ' : upper_half);
        return;
    }
    screen.set_pen(ink(lower != '\0' ? compact_shade(lower) : Shade::black, compact_shade(upper)));
    screen.write(lower_half);
}

void BoardView::write_shape(Screen& screen, char upper, char lower, bool in_fog) const {
    const Ink text = look_.ink_for(Color::green);
    screen.set_pen(text);
    if (const std::optional<char> marker = marker_of(upper, lower)) {
        screen.write(static_cast<char32_t>(*marker));
        return;
    }
    const CompactShapes& shapes = look_.utf8 ? block_shapes : ascii_shapes;
    if (lower == '\0' && !look_.utf8) {
        lower = upper;  // under the last board row: drawn in lines, the text cell is the upper one's alone
    }
    const bool upper_wall = upper == WALL;
    const bool lower_wall = lower == WALL;
    if (!upper_wall && !lower_wall) {
        const bool walked = upper == TRAIL || lower == TRAIL;
        const bool seen = in_fog && (upper == OPEN || lower == OPEN);
        screen.write(walked ? shapes.walked : seen ? shapes.seen : U' ');
        return;
    }
    if (look_.utf8 && upper_wall) {
        screen.set_pen(Ink::reversed);  // the upper cell's wall is the background
    }
    screen.write(upper_wall && lower_wall ? shapes.both : upper_wall ? shapes.upper : shapes.lower);
    screen.set_pen(text);
}

void BoardView::write_legend(Screen& screen, bool trail_shown) const {
    const Ink text = look_.ink_for(Color::green);
    if (look_.palette == Palette::mono || !look_.utf8) {
        // The walls' shapes, the markers' letters and the trail's mark.
        const CompactShapes& shapes = look_.utf8 ? block_shapes : ascii_shapes;
        // As on the board: a wall in both cells, in the upper one, in the
        // lower one.
        write_shape(screen, WALL, WALL);
        screen.write(U' ');
        write_shape(screen, WALL, OPEN);
        screen.write(U' ');
        write_shape(screen, OPEN, WALL);
        screen.write(" wall  S start  F finish  0 you");
        if (trail_shown) {
            screen.write("  ");
            screen.write(shapes.walked);
            screen.write(" trail");
        }
        return;
    }
    // Each colour's sample, then what it stands for. A marker's sample
    // stands on a path, as on the board: the marker's half over the path's.
    // The player's, black, would run into the black window beside it: it
    // stands between two cells of path, as in a corridor of the board (the
    // left one takes a blank of the gap before it, so that the legend keeps
    // to the board's width).
    const auto sample = [&](char code) {
        const Shade path = compact_shade(OPEN);
        if (code == START || code == FINISH || code == PLAYER) {
            screen.set_pen(ink(path, compact_shade(code)));
            screen.write(lower_half);
        } else {
            const Shade shade = compact_shade(code);
            screen.set_pen(ink(shade, shade));
            screen.write(full_block);
        }
    };
    const auto path_cell = [&] {
        const Shade path = compact_shade(OPEN);
        screen.set_pen(ink(path, path));
        screen.write(full_block);
    };
    for (const auto& [code, meaning] :
         {std::pair{WALL, " wall  "}, std::pair{OPEN, " path  "}, std::pair{START, " start  "},
          std::pair{FINISH, " finish "}, std::pair{PLAYER, " you"}}) {
        if (code == PLAYER) {
            path_cell();
        }
        sample(code);
        if (code == PLAYER) {
            path_cell();
        }
        screen.set_pen(text);
        screen.write(meaning);
    }
    if (trail_shown) {
        screen.write("  ");
        sample(TRAIL);
        screen.set_pen(text);
        screen.write(" trail");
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
