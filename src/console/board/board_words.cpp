/*
 * Turns a board of cell codes into short sentences about where one can go, and breaks such text
 * into lines of a given width. Drawn rows become a grid in board_from_rows, player_on finds the
 * cell to speak from, and step_words, refused_words and look_words put that cell's surroundings
 * into words. That grid no longer holds the trail, so cells walked come in as a separate Walked
 * grid. The wording looks at neighbours through code_beside, which answers wall off the grid, so
 * cells on the border need no special case. Nothing is kept between calls.
 */
#include "console/board/board_words.hpp"

#include <array>
#include <cstdlib>
#include <deque>

#include "text/utf8.hpp"

namespace maze {

namespace {

// This order is also the order in which open ways are listed and in which way_between tries
// neighbours, so it settles which of several equally short ways is found.
constexpr std::array<Way, 4> ways{Way::up, Way::down, Way::left, Way::right};

struct Offset {
    int rows;
    int columns;
};

constexpr Offset offset(Way way) {
    switch (way) {
        case Way::up:
            return {-1, 0};
        case Way::down:
            return {1, 0};
        case Way::left:
            return {0, -1};
        case Way::right:
            return {0, 1};
    }
    return {0, 0};
}

constexpr Way opposite(Way way) {
    switch (way) {
        case Way::up:
            return Way::down;
        case Way::down:
            return Way::up;
        case Way::left:
            return Way::right;
        case Way::right:
            return Way::left;
    }
    return way;
}

const char* name(Way way) {
    switch (way) {
        case Way::up:
            return "up";
        case Way::down:
            return "down";
        case Way::left:
            return "left";
        case Way::right:
            return "right";
    }
    return "";
}

// Changes only a lower-case ASCII letter, so an item such as "F down" stays as it is.
std::string capitalized(std::string words) {
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') {
        words[0] = static_cast<char>(words[0] - 'a' + 'A');
    }
    return words;
}

int rows_of(const Board& board) {
    return board.rows();
}

int columns_of(const Board& board) {
    return board.columns();
}

bool on_grid(const Board& board, Spot cell) {
    return board.contains(cell.row, cell.column);
}

// Does not check bounds: the caller makes sure the cell is on the grid first.
char code_at(const Board& board, Spot cell) {
    return board[cell.row][cell.column];
}

// A cell outside the walked grid counts as not walked, so a grid smaller than the board may be
// passed.
bool walked_at(const Walked& walked, Spot cell) {
    return walked.contains(cell.row, cell.column) && walked[cell.row][cell.column];
}

Spot beside(Spot cell, Way way) {
    const Offset step = offset(way);
    return {cell.row + step.rows, cell.column + step.columns};
}

// The code of the cell beside at, going way; a wall off the grid.
char code_beside(const Board& board, Spot at, Way way) {
    const Spot next = beside(at, way);
    return on_grid(board, next) ? code_at(board, next) : WALL;
}

// How an open way is told: its name, after S or F when one of them is there.
std::string way_item(const Board& board, Spot at, Way way) {
    const char code = code_beside(board, at, way);
    if (code == START) {
        return std::string("S ") + name(way);
    }
    if (code == FINISH) {
        return std::string("F ") + name(way);
    }
    return name(way);
}

// The ways open from at, but for the one left out: those whose next cell is
// new first, then "walked" and those whose next cell was walked. Empty when
// none is open.
std::string way_list(const Board& board, Spot at, const Walked& walked, std::optional<Way> left_out) {
    std::string fresh;
    std::string old;
    for (const Way way : ways) {
        // An empty left_out equals no way, so then nothing is left out.
        if (way == left_out || code_beside(board, at, way) == WALL) {
            continue;
        }
        std::string& list = walked_at(walked, beside(at, way)) ? old : fresh;
        list += (list.empty() ? "" : ", ") + way_item(board, at, way);
    }
    if (old.empty()) {
        return fresh;
    }
    // The word "walked" is said once and covers all that follows it, which is why the walked ways
    // come last. With up and F to the right new and left walked, this gives "up, F right, walked
    // left".
    return fresh + (fresh.empty() ? "walked " : ", walked ") + old;
}

// Skips the same ways as way_list, so the count is 0 exactly when that list is empty.
int ways_open(const Board& board, Spot at, std::optional<Way> left_out) {
    int open = 0;
    for (const Way way : ways) {
        if (way != left_out && code_beside(board, at, way) != WALL) {
            ++open;
        }
    }
    return open;
}

std::optional<Spot> find_code(const Board& board, char code) {
    for (int row = 0; row < rows_of(board); ++row) {
        for (int column = 0; column < columns_of(board); ++column) {
            if (code_at(board, {row, column}) == code) {
                return Spot{row, column};
            }
        }
    }
    return std::nullopt;
}

// The text's sentences, each with its full stop (or '!', '?'), without the
// blanks between them.
std::vector<std::string_view> sentences(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t from = 0;
    // Runs one position past the last character, so that a last sentence without a blank after it
    // is closed too.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        // The size is tested first because text[at] must not be read at the end. A stop ends a
        // sentence only before a blank, so "3.5" is not split.
        const bool end = at == text.size() || (text[at] == ' ' && at > 0 &&
                                               (text[at - 1] == '.' || text[at - 1] == '!' || text[at - 1] == '?'));
        if (end) {
            const std::string_view sentence = text.substr(from, at - from);
            const std::size_t first = sentence.find_first_not_of(' ');
            if (first != std::string_view::npos) {
                found.push_back(sentence.substr(first, sentence.find_last_not_of(' ') + 1 - first));
            }
            from = at + 1;
        }
    }
    return found;
}

}  // namespace

Board board_from_rows(std::span<const std::string_view> rows) {
    std::size_t columns = 0;
    for (const std::string_view row : rows) {
        // The widest row sets the board's width; shorter rows are filled up with wall below.
        columns = std::max(columns, row.size());
    }
    Board board(static_cast<int>(rows.size()), static_cast<int>(columns));
    for (int row = 0; row < board.rows(); ++row) {
        for (int column = 0; column < board.columns(); ++column) {
            const auto r = static_cast<std::size_t>(row);
            const auto c = static_cast<std::size_t>(column);
            const char code = r < rows.size() && c < rows[r].size() ? rows[r][c] : WALL;
            // Fog is not known to be path: a run is traced through cells seen.
            board[row][column] = code == TRAIL ? OPEN : code == FOG ? WALL : code;
        }
    }
    return board;
}

// With neither code on the board the answer is row 0, column 0.
Spot player_on(const Board& board) {
    return find_code(board, PLAYER).value_or(find_code(board, START).value_or(Spot{}));
}

// A step of (0, -1) is left; (0, 0), (1, 1) and (0, 2) match no way.
std::optional<Way> way_of(int rows, int columns) {
    for (const Way way : ways) {
        const Offset step = offset(way);
        if (step.rows == rows && step.columns == columns) {
            return way;
        }
    }
    return std::nullopt;
}

// Gives a shortest way as the cells to step on, without from and with to: from (1, 1) to (1, 3)
// along an open row it is (1, 2), (1, 3). The result is empty when either end is off the grid,
// when to cannot be reached and when both are the same cell.
std::vector<Spot> way_between(const Board& board, Spot from, Spot to) {
    if (!on_grid(board, from) || !on_grid(board, to)) {
        return {};
    }
    // Breadth first from `from`, each cell keeping the one it was reached from.
    const auto columns = static_cast<std::size_t>(columns_of(board));
    const auto index = [columns](Spot cell) {
        return static_cast<std::size_t>(cell.row) * columns + static_cast<std::size_t>(cell.column);
    };
    std::vector<std::optional<Spot>> came_from(static_cast<std::size_t>(rows_of(board)) * columns);
    // The start points to itself, which marks it as reached so that the search never enters it
    // again.
    came_from[index(from)] = from;
    std::deque<Spot> queue{from};
    while (!queue.empty() && !came_from[index(to)]) {
        const Spot cell = queue.front();
        queue.pop_front();
        for (const Way way : ways) {
            const Spot next = beside(cell, way);
            // The grid test must come before code_at. A cell keeps its first link, which in a
            // breadth-first search comes from a shortest way.
            if (on_grid(board, next) && code_at(board, next) != WALL && !came_from[index(next)]) {
                came_from[index(next)] = cell;
                queue.push_back(next);
            }
        }
    }
    std::vector<Spot> cells;
    if (!came_from[index(to)] || from == to) {
        return cells;
    }
    // Follows the links back from to, putting each cell in front, so that the list reads in
    // walking order.
    for (Spot cell = to; cell != from; cell = *came_from[index(cell)]) {
        cells.insert(cells.begin(), cell);
    }
    return cells;
}

std::string step_words(const Board& board, Spot to, Way way, const Walked& walked) {
    const Way back = opposite(way);
    const bool on_start = code_at(board, to) == START;
    std::string words = on_start ? "S." : "";
    const auto add = [&words](const std::string& sentence) { words += (words.empty() ? "" : " ") + sentence; };
    // The way just come from is not counted: 0 left is a dead end, 1 a corridor, more a fork. A
    // step into a walked corridor that goes on to the right gives "Right. Walked before."
    const int ways_on = ways_open(board, to, back);
    if (ways_on > 1) {
        add("Fork: " + way_list(board, to, walked, back) + ".");
    } else if (ways_on == 1) {
        // A corridor: only the way on, walked or not; the cell says the rest.
        add(capitalized(way_list(board, to, Walked{}, back)) + ".");
    } else if (!on_start) {
        add("Dead end.");
    }
    // S is where the walk began: walked, and no news.
    if (!on_start && walked_at(walked, to)) {
        add("Walked before.");
    }
    return words;
}

// Takes it as given that the step failed: a neighbour on the grid is called a wall without looking
// at its code.
std::string refused_words(const Board& board, Spot at, Way way) {
    return on_grid(board, beside(at, way)) ? "Wall." : "Edge.";
}

std::string look_words(const Board& board, Spot at, const Walked& walked) {
    std::string words;
    const Spot start = find_code(board, START).value_or(Spot{});
    if (at == start) {
        words = "At S.";
    } else {
        // Counted from S, which is row 1, column 1, not from the board's corner. Two rows below S
        // and one column left of it is "Row 3, column 0.", so numbers below 1 can occur.
        words = "Row " + std::to_string(at.row - start.row + 1) + ", column " +
                std::to_string(at.column - start.column + 1) + ".";
    }
    const std::string open = way_list(board, at, walked, std::nullopt);
    words += open.empty() ? " No way open." : " Open: " + open + ".";
    const auto finish = find_code(board, FINISH);
    if (!finish) {
        return words;
    }
    const int down = finish->row - at.row;
    const int right = finish->column - at.column;
    std::string where;
    if (right != 0) {
        where += std::to_string(std::abs(right)) + (right > 0 ? " right" : " left");
    }
    if (down != 0) {
        where += (where.empty() ? "" : ", ") + std::to_string(std::abs(down)) + (down > 0 ? " down" : " up");
    }
    // A distance of zero is left out, and on the finish's own cell nothing is said of F.
    return where.empty() ? words : words + " F: " + where + ".";
}

// Fills each line with whole sentences while they fit, and breaks only a sentence wider than a
// line. At width 10, "Dead end. Walked before." becomes "Dead end.", "Walked" and "before.". A
// single word wider than width is not cut but gets a line of its own, so a line can exceed width.
std::vector<std::string> fit_lines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    bool line_full = true;  // a new sentence starts a new line
    const auto add = [&lines, &line_full, width](std::string_view piece, std::string_view gap) {
        if (!lines.empty() && !line_full &&
            count_characters(lines.back()) + gap.size() + count_characters(piece) <= width) {
            lines.back() += gap;
            lines.back() += piece;
        } else {
            lines.emplace_back(piece);
        }
        line_full = false;
    };
    for (const std::string_view sentence : sentences(text)) {
        if (count_characters(sentence) <= width) {
            add(sentence, " ");
            continue;
        }
        // Too long for a line: word by word, from a line of its own.
        line_full = true;
        for (std::size_t from = 0; from < sentence.size();) {
            // The last word has no blank after it, so the failed search is brought back to the
            // sentence's end. Blanks in a row give empty words, which are skipped.
            const std::size_t to = std::min(sentence.find(' ', from), sentence.size());
            if (to > from) {
                add(sentence.substr(from, to - from), " ");
            }
            from = to + 1;
        }
    }
    return lines;
}

}  // namespace maze
