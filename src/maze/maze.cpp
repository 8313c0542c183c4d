#include "maze/maze.hpp"

#include <stack>
#include <utility>
#include <vector>

namespace maze {

namespace {

constexpr int startX = MAZE_SIZE2 / 2;  // row where carving starts
constexpr int startY = MAZE_SIZE / 2;   // column where carving starts
constexpr int border_openings = 10;

}  // namespace

// Depth-first carving with an explicit stack: cells two apart form the
// lattice, and each push knocks through the wall between two lattice cells.
void carve(Board& arr, Random& random) {
    arr.fill(WALL);
    // Carving directions: down, right, up, left.
    constexpr std::array<int, 4> dx{1, 0, -1, 0};
    constexpr std::array<int, 4> dy{0, 1, 0, -1};

    std::vector<std::pair<int, int>> storage;
    storage.reserve(static_cast<std::size_t>((MAZE_SIZE2 / 2 + 1) * (MAZE_SIZE / 2)));
    std::stack<std::pair<int, int>, std::vector<std::pair<int, int>>> st(std::move(storage));

    st.emplace(startX, startY);
    arr[startX][startY] = OPEN;
    while (!st.empty()) {
        const auto [x, y] = st.top();
        bool found = false;

        std::array<int, 4> order{0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            std::swap(order[i], order[random.draw(4)]);
        }

        for (const int d : order) {
            const int nx = x + 2 * dx[d];
            const int ny = y + 2 * dy[d];
            if (arr.contains(nx, ny) && arr[nx][ny] == WALL) {
                arr[x + dx[d]][y + dy[d]] = OPEN;
                arr[nx][ny] = OPEN;
                st.emplace(nx, ny);
                found = true;
                break;
            }
        }
        if (!found) {
            st.pop();
        }
    }
}

void open_borders(Board& board, Random& random) {
    constexpr int last_row = MAZE_SIZE2 - 1;
    constexpr int last_column = MAZE_SIZE - 1;
    const auto open_inner = [&board](int row, int column, bool guard) {
        if (guard && board[row][column] == WALL) {
            board[row][column] = OPEN;
        }
    };

    for (int i = 0; i < border_openings; ++i) {
        const int edge = random.draw(4);
        switch (edge) {
            case 0: {  // top row
                const int pos = random.draw(MAZE_SIZE);
                board[0][pos] = OPEN;
                open_inner(1, pos, pos > 0);
                break;
            }
            case 1: {  // right column
                const int pos = random.draw(MAZE_SIZE2);
                board[pos][last_column] = OPEN;
                open_inner(pos, last_column - 1, pos < last_row);
                break;
            }
            case 2: {  // bottom row
                const int pos = random.draw(MAZE_SIZE);
                board[last_row][pos] = OPEN;
                open_inner(last_row - 1, pos, pos < last_column);
                break;
            }
            default: {  // left column
                const int pos = random.draw(MAZE_SIZE2);
                board[pos][0] = OPEN;
                open_inner(pos, 1, pos > 0);
                break;
            }
        }
    }
}

void Maze::pl(Random& random) {
    random.reseed();
    carve(arr, random);
    open_borders(arr, random);
}

void Maze::dfs(int x, int y) {
    arr2[x][y] = WALL;
    for (int i = 0; i < 4; ++i) {
        const int tx = x + fx[i];
        const int ty = y + fy[i];
        if (!arr2.contains(tx, ty) || arr2[tx][ty] != OPEN) {
            continue;
        }
        if (tx == hb && ty == lb) {
            pathFound = true;
            break;
        }
        dfs(tx, ty);
    }
}

void Maze::generate(Random& random) {
    do {
        pl(random);
        arr2 = arr;
        dfs(0, 0);
    } while (!pathFound);
    arr[0][0] = START;
    arr[hb][lb] = FINISH;
}

}  // namespace maze
