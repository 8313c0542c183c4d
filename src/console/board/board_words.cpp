#include "console/board/board_words.hpp"

#include <cstdlib>

namespace maze {

namespace {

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

bool on_grid(const Board& board, Spot cell) {
    return board.contains(cell.row, cell.column);
}

Spot beside(Spot cell, Way way) {
    const Offset step = offset(way);
    return {cell.row + step.rows, cell.column + step.columns};
}

// The code of the cell beside at, going way; a wall off the grid.
char code_beside(const Board& board, Spot at, Way way) {
    const Spot next = beside(at, way);
    return board.contains(next.row, next.column) ? board[next.row][next.column] : WALL;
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

// "Open: up, F down." of the ways open from at, but for the one left out.
std::string open_list(const Board& board, Spot at, std::optional<Way> left_out) {
    std::string list;
    for (const Way way : ways) {
        if (way == left_out || code_beside(board, at, way) == WALL) {
            continue;
        }
        list += list.empty() ? "Open: " : ", ";
        list += way_item(board, at, way);
    }
    return list.empty() ? list : list + ".";
}

std::optional<Spot> finish_on(const Board& board) {
    for (int row = 0; row < board.rows(); ++row) {
        for (int column = 0; column < board.columns(); ++column) {
            if (board[row][column] == FINISH) {
                return Spot{row, column};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

Board board_from_rows(std::span<const std::string_view> rows) {
    std::size_t columns = 0;
    for (const std::string_view row : rows) {
        columns = std::max(columns, row.size());
    }
    Board board(static_cast<int>(rows.size()), static_cast<int>(columns));
    for (int row = 0; row < board.rows(); ++row) {
        for (int column = 0; column < board.columns(); ++column) {
            const auto r = static_cast<std::size_t>(row);
            const auto c = static_cast<std::size_t>(column);
            const char code = r < rows.size() && c < rows[r].size() ? rows[r][c] : WALL;
            board[row][column] = code == TRAIL ? OPEN : code;
        }
    }
    return board;
}

Spot player_on(const Board& board) {
    std::optional<Spot> start;
    for (int row = 0; row < board.rows(); ++row) {
        for (int column = 0; column < board.columns(); ++column) {
            if (board[row][column] == PLAYER) {
                return {row, column};
            }
            if (board[row][column] == START && !start) {
                start = Spot{row, column};
            }
        }
    }
    return start.value_or(Spot{});
}

std::optional<Way> way_of(int rows, int columns) {
    for (const Way way : ways) {
        const Offset step = offset(way);
        if (step.rows == rows && step.columns == columns) {
            return way;
        }
    }
    return std::nullopt;
}

std::string step_words(const Board& board, Spot to, Way way, bool walked) {
    std::string words = name(way);
    words[0] = static_cast<char>(words[0] - 'a' + 'A');
    words += ".";
    const Way back = opposite(way);
    int ways_on = 0;
    for (const Way other : ways) {
        if (other != back && code_beside(board, to, other) != WALL) {
            ++ways_on;
        }
    }
    if (board[to.row][to.column] == START) {
        words += " Back at S.";
    } else if (walked) {
        words += " Been here.";
    }
    if (ways_on == 0) {
        words += " Dead end.";
    } else if (ways_on > 1) {
        words += " Fork.";
    }
    const std::string open = open_list(board, to, back);
    return open.empty() ? words : words + " " + open;
}

std::string refused_words(const Board& board, Spot at, Way way) {
    std::string words = name(way);
    words[0] = static_cast<char>(words[0] - 'a' + 'A');
    return words + (on_grid(board, beside(at, way)) ? ": wall." : ": edge of the maze.");
}

std::string look_words(const Board& board, Spot at) {
    std::string words = open_list(board, at, std::nullopt);
    if (words.empty()) {
        words = "No way open.";
    }
    const auto finish = finish_on(board);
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
    return where.empty() ? words : words + " F: " + where + ".";
}

std::string where_words(const Board& board, Spot at) {
    if (board[at.row][at.column] == START) {
        return "At S.";
    }
    return "At row " + std::to_string(at.row + 1) + ", column " + std::to_string(at.column + 1) + ".";
}

}  // namespace maze
