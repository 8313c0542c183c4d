#include <algorithm>
#include <chrono>

#include "play/game.hpp"

namespace maze {

Game::Step Game::move(int dr, int dc) {
    const int tx = std::clamp(x + dr, 0, MAZE_SIZE2 - 1);
    const int ty = std::clamp(y + dc, 0, MAZE_SIZE - 1);
    if (tx == x && ty == y) {
        return Step::blocked;  // the edge of the grid
    }
    char& target = maze.arr[tx][ty];
    char& left = maze.arr[x][y];
    switch (target) {
        case START:
            left = OPEN;
            break;
        case OPEN:
            target = PLAYER;
            if (left != START) {
                left = OPEN;
            }
            break;
        case FINISH:
            x = tx;
            y = ty;
            fif();
            return Step::finished;
        default:
            return Step::blocked;  // a wall
    }
    x = tx;
    y = ty;
    output();
    return Step::moved;
}

void Game::fif() {
    console_.clear();
    console_.end_line();
    console_.write_line("#####################");
    console_.write_line("#                   #");
    console_.write_line("#      Good!        #");
    console_.write_line("#                   #");
    console_.write_line("#####################");
    console_.pause(std::chrono::milliseconds(5000));
}

}  // namespace maze
