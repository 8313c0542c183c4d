#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maze/board.hpp"

namespace maze {

// The board told in words, for a player who reads lines rather than a
// drawing: what a step met, where one can go on and where F lies. The news
// first and few words, so that the start of a line, heard or on a braille
// display, already answers.

// Where on the board: a cell's row and column.
struct Spot {
    int row = 0;
    int column = 0;
    bool operator==(const Spot&) const = default;
};

// The four ways, in the order they are told.
enum class Way { up, down, left, right };

// Cells stood on, by row and column.
using Walked = Grid<bool>;

// The longest line told: what a braille display shows at once.
inline constexpr std::size_t line_width = 40;

// A board as drawn (rows of cell codes, the trail's among them) read back:
// the trail is open path, and what the rows lack is wall.
Board board_from_rows(std::span<const std::string_view> rows);
// Where the player stands: on its '0', else on S.
Spot player_on(const Board& board);
// The way of a step by (rows, columns); nothing unless it is one cell.
std::optional<Way> way_of(int rows, int columns);
// The cells of the shortest way along the path from one cell to another,
// the first left out and the last kept: the cells a run walked. Empty when
// there is none.
std::vector<Spot> way_between(const Board& board, Spot from, Spot to);

// A step onto to, made going way: what the cell is, then its ways on (the
// way back left out), then whether it was walked before. "Right." for a
// corridor going on right, "Fork: down, walked right." (a way on whose next
// cell was walked), "Dead end. Walked before.", "S.", "F down.".
std::string step_words(const Board& board, Spot to, Way way, const Walked& walked);
// A step from at, going way, that went nowhere: "Wall." or "Edge.".
std::string refused_words(const Board& board, Spot at, Way way);
// Where at is, counted from 1 at S, every way open from it and where F lies
// from it: "Row 6, column 2. Open: up, walked left. F: 12 right, 20 down."
// ("At S." on S).
std::string look_words(const Board& board, Spot at, const Walked& walked);

// Text set in lines of at most width characters: whole sentences, as many
// to a line as fit; a longer sentence is broken between words, and a word
// longer than a line stands alone.
std::vector<std::string> fit_lines(std::string_view text, std::size_t width = line_width);

}  // namespace maze
