#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "maze/board.hpp"

namespace maze {

// The board told in words, for a player who reads lines rather than a
// drawing: where one can go from a cell, what a step met and where F lies.
// Short lines, the key fact first, so that the start of a line on a braille
// display already answers.

// Where on the board: a cell's row and column.
struct Spot {
    int row = 0;
    int column = 0;
    bool operator==(const Spot&) const = default;
};

// The four ways, in the order they are told.
enum class Way { up, down, left, right };

// Cells walked, by row and column.
using Walked = Grid<bool>;

// A board as drawn (rows of cell codes, the trail's among them) read back:
// the trail is open path, and what the rows lack is wall.
Board board_from_rows(std::span<const std::string_view> rows);
// Where the player stands: on its '0', else on S.
Spot player_on(const Board& board);
// The way of a step by (rows, columns); nothing unless it is one cell.
std::optional<Way> way_of(int rows, int columns);

// A step that went through onto to, made going way, onto a cell walked
// before or not: "Right. Fork. Open: up, F down." The way back is not told;
// a dead end and a fork are.
std::string step_words(const Board& board, Spot to, Way way, bool walked);
// A step from at on board, going way, that went nowhere: "Right: wall.",
// or "Right: edge of the maze." where the board ends.
std::string refused_words(const Board& board, Spot at, Way way);
// Every way open from at and where F lies from it:
// "Open: up, right. F: 12 right, 20 down."
std::string look_words(const Board& board, Spot at);
// Where at is: "At S." or "At row 7, column 12." (counted from 1).
std::string where_words(const Board& board, Spot at);

}  // namespace maze
