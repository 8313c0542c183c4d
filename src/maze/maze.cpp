#include "maze/maze.hpp"

#include <stack>
#include <utility>
#include <vector>

namespace maze {

namespace {

// The standard board's openings and the cells of its border, the share
// every other size keeps.
constexpr int standard_openings = 10;
constexpr int border_cells(BoardSize size) {
    return 2 * (size.rows + size.columns) - 4;
}

}  // namespace

bool carvable(BoardSize size) {
    return size.rows >= fewest_rows && size.rows <= most_rows && size.rows % 2 == 1 && size.columns >= fewest_columns &&
           size.columns <= most_columns && size.columns % 2 == 0;
}

int border_openings(BoardSize size) {
    const int standard_border = border_cells(standard_size);
    return (standard_openings * border_cells(size) + (standard_border - 1) / 2) / standard_border;
}

LatticeCell carving_start(BoardSize size) {
    // The middle row, or the lattice row above it; of the two columns either
    // side of the middle, the odd one.
    const int middle_row = (size.rows - 1) / 2;
    const int half = size.columns / 2;
    return {middle_row - middle_row % 2, half % 2 == 1 ? half : half - 1};
}

// Depth-first carving with an explicit stack: cells two apart form the
// lattice, and each push knocks through the wall between two lattice cells.
void carve(Board& arr, Random& random) {
    arr.fill(WALL);
    // Carving directions: down, right, up, left.
    constexpr std::array<int, 4> dx{1, 0, -1, 0};
    constexpr std::array<int, 4> dy{0, 1, 0, -1};

    std::vector<std::pair<int, int>> storage;
    storage.reserve(static_cast<std::size_t>((arr.rows() / 2 + 1) * (arr.columns() / 2)));
    std::stack<std::pair<int, int>, std::vector<std::pair<int, int>>> st(std::move(storage));

    const LatticeCell start = carving_start(arr.size());
    st.emplace(start.row, start.column);
    arr[start.row][start.column] = OPEN;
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
    const int last_row = board.rows() - 1;
    const int last_column = board.columns() - 1;
    const auto open_inner = [&board](int row, int column, bool guard) {
        if (guard && board[row][column] == WALL) {
            board[row][column] = OPEN;
        }
    };

    // A row or a column opening's place along its side: a column of the top
    // or bottom row is drawn over the columns, a row of the left or right
    // column over the rows.
    const int openings = border_openings(board.size());
    for (int i = 0; i < openings; ++i) {
        const int edge = random.draw(4);
        switch (edge) {
            case 0: {  // top row
                const int pos = random.draw(board.columns());
                board[0][pos] = OPEN;
                open_inner(1, pos, pos > 0);
                break;
            }
            case 1: {  // right column
                const int pos = random.draw(board.rows());
                board[pos][last_column] = OPEN;
                open_inner(pos, last_column - 1, pos < last_row);
                break;
            }
            case 2: {  // bottom row
                const int pos = random.draw(board.columns());
                board[last_row][pos] = OPEN;
                open_inner(last_row - 1, pos, pos < last_column);
                break;
            }
            default: {  // left column
                const int pos = random.draw(board.rows());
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
    // Depth first with a stack of its own, each entry a cell and the next
    // direction to try from it: a way through the largest board may be ten
    // thousand cells long, too deep for the call stack.
    struct Entered {
        int row;
        int column;
        int next_direction;
    };
    std::vector<Entered> stack{{x, y, 0}};
    arr2[x][y] = WALL;
    while (!stack.empty()) {
        Entered& at = stack.back();
        if (at.next_direction == 4) {
            stack.pop_back();
            continue;
        }
        const int i = at.next_direction++;
        const int tx = at.row + fx[i];
        const int ty = at.column + fy[i];
        if (!arr2.contains(tx, ty) || arr2[tx][ty] != OPEN) {
            continue;
        }
        if (tx == hb() && ty == lb()) {
            pathFound = true;
            return;
        }
        arr2[tx][ty] = WALL;
        stack.push_back({tx, ty, 0});
    }
}

void Maze::generate(Random& random) {
    do {
        pl(random);
        arr2 = arr;
        dfs(0, 0);
    } while (!pathFound);
    arr[0][0] = START;
    arr[hb()][lb()] = FINISH;
}

}  // namespace maze
