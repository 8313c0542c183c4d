/*
 * Draws rows of cell codes through the console's own colour, block and line calls, and tells
 * whether a window has room for the board and a prompt. The clear is inside the frame along with
 * the drawing, so that an emptied window is not shown in between.
 */
#include "console/console.hpp"

#include <array>

#include "maze/board.hpp"

namespace maze {

void Console::draw_board(std::span<const std::string_view> rows) {
    begin_frame();
    clear();
    for (const std::string_view row : rows) {
        for (const char cell : row) {
            switch (cell) {
                case PLAYER:
                case START:
                case FINISH: {
                    set_color(Color::green);
                    // The blank after the letter fills the cell's second column, keeping later
                    // cells aligned.
                    const std::array<char, 2> marker{cell, ' '};
                    write({marker.data(), marker.size()});
                    break;
                }
                case OPEN:
                    set_color(Color::green);
                    block();
                    break;
                case WALL:
                    set_color(Color::red);
                    block();
                    break;
                default:
                    break;
            }
        }
        end_line();
    }
    end_frame();
}

bool Console::board_fits(WindowSize size) const {
    // Two columns per cell; the board's rows, then a prompt and its answer.
    return size.columns >= 2 * MAZE_SIZE && size.rows >= MAZE_SIZE2 + 2;
}

}  // namespace maze
