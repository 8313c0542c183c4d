#pragma once

#include <array>

namespace maze {

inline constexpr int MAZE_SIZE = 50;   // columns
inline constexpr int MAZE_SIZE2 = 25;  // rows

// Cell codes.
inline constexpr char WALL = '*';
inline constexpr char OPEN = '+';
inline constexpr char START = 'S';
inline constexpr char FINISH = 'F';
inline constexpr char PLAYER = '0';
// A path cell already walked, as the board is drawn while the trail is
// shown; never stored on a board.
inline constexpr char TRAIL = '.';

// Row-major grid of cell codes, indexed [row][column] with (0, 0) top left.
using Board = std::array<std::array<char, MAZE_SIZE>, MAZE_SIZE2>;

}  // namespace maze
