#include <array>
#include <string>
#include <utility>
#include <vector>

#include "play/game.hpp"

namespace maze {

void draw_rows(Console& console, std::span<const std::string_view> rows) {
    console.draw_board(rows);
}

void Game::output() {
    // With the trail shown, open cells walked are drawn as such; in fog,
    // cells not seen are drawn as fog but S and F. The board itself (and so
    // a record) keeps its codes.
    look_around();
    Board drawn = maze.arr;
    for (int row = 0; row < drawn.rows(); ++row) {
        for (int column = 0; column < drawn.columns(); ++column) {
            char& cell = drawn[row][column];
            if (trail_shown_ && walked_[row][column] && cell == OPEN) {
                cell = TRAIL;
            }
            if (fog && !seen_[row][column] && cell != START && cell != FINISH) {
                cell = FOG;
            }
        }
    }
    std::vector<std::string_view> rows;
    rows.reserve(static_cast<std::size_t>(drawn.rows()));
    for (const auto row : std::as_const(drawn)) {
        rows.emplace_back(row.data(), row.size());
    }
    show_status();
    draw_rows(console_, rows);
    board_on_screen_ = true;
    rules_on_screen_ = false;
}

void Game::look_around() {
    if (seen_.rows() != maze.arr.rows() || seen_.columns() != maze.arr.columns()) {
        seen_ = Grid<bool>(maze.arr.rows(), maze.arr.columns());  // a board of another size: nothing seen of it
    }
    for (int row = x - fog_sight; row <= x + fog_sight; ++row) {
        for (int column = y - fog_sight; column <= y + fog_sight; ++column) {
            if (seen_.contains(row, column)) {
                seen_[row][column] = true;
            }
        }
    }
}

void Game::show_status() {
    console_.show_status(status_fields(score, played_.elapsed(console_.running_time())));
}

void Game::rule() {
    board_on_screen_ = false;
    console_.clear();
    static const std::array<std::string, 7> rules{
        "   Game Rules",
        "1. Enter the game in English mode.",
        "2. Press R to view the rules.",
        "3. Use W, S, A, D to control up, down, left, right.",
        "4. Press V to save.",
        "5. Press P to force quit.",
        "6. Press O to restart the game.",
    };
    if (!console_.tell_rules()) {
        write_lines(console_, rules, console_.window_size(), true);
    }
    rules_on_screen_ = true;
}

}  // namespace maze
