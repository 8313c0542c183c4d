#include <algorithm>
#include <chrono>

#include "play/game.hpp"

namespace maze {

namespace {

// How long the win box shows before the game ends.
constexpr std::chrono::milliseconds win_time(5000);

}  // namespace

Game::Step Game::move(int dr, int dc) {
    // A step that does not go through still brings the maze back over the
    // rules, as one that goes through does; otherwise it sends nothing.
    const auto refuse = [&] {
        if (rules_on_screen_) {
            output();
        }
        console_.step_refused(dr, dc);
        return Step::blocked;
    };
    const int tx = std::clamp(x + dr, 0, maze.arr.rows() - 1);
    const int ty = std::clamp(y + dc, 0, maze.arr.columns() - 1);
    if (tx == x && ty == y) {
        return refuse();  // the edge of the grid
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
            ++score.moves;
            played_.stop(console_.running_time());
            fif();
            return Step::finished;
        default:
            return refuse();  // a wall
    }
    walked_[x][y] = true;
    x = tx;
    y = ty;
    ++score.moves;
    output();
    return Step::moved;
}

void Game::fif() {
    board_on_screen_ = false;
    // The box is on the screen before the results file is touched, which
    // may wait on another game's lock; the line under it follows. The box
    // shows for five seconds in all.
    console_.begin_frame();
    console_.clear();
    if (!console_.tell_win()) {
        console_.end_line();
        console_.write_line("#####################");
        console_.write_line("#                   #");
        console_.write_line("#      Good!        #");
        console_.write_line("#                   #");
        console_.write_line("#####################");
    }
    console_.end_frame();
    const auto shown_at = console_.running_time();
    report_win();
    const auto shown_for = std::chrono::ceil<std::chrono::milliseconds>(console_.running_time() - shown_at);
    console_.pause(std::max(win_time - shown_for, std::chrono::milliseconds(0)));
}

void Game::report_win() {
    const Stopwatch::Duration played = played_.elapsed(console_.running_time());
    AddedResult added;
    if (record_result && score.shortest) {
        Result win;
        win.seed = score.seed.value_or(0);  // a resumed win is never a best, so no maze needs telling apart
        win.rows = maze.arr.rows();
        win.columns = maze.arr.columns();
        win.moves = score.moves;
        win.shortest = *score.shortest;
        win.seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(played).count());
        win.when = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        win.resumed = score.resumed;
        added = record_result(win);
    }
    win_report = WinReport{win_line(score, played, added.new_best), added.problem};
    console_.write_line(win_report->line);
    console_.leave_line(win_report->line);
    if (added.problem) {
        console_.write_line(*added.problem);
    }
}

}  // namespace maze
