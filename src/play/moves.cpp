#include <algorithm>
#include <array>
#include <chrono>

#include "play/game.hpp"

namespace maze {

namespace {

// How long the win box shows before the game ends.
constexpr std::chrono::milliseconds win_time(5000);

}  // namespace

Game::Step Game::refuse(int dr, int dc) {
    // A step that does not go through still brings the maze back over the
    // rules, as one that goes through does; otherwise it sends nothing.
    if (rules_on_screen_) {
        output();
    }
    console_.step_refused(dr, dc);
    return Step::blocked;
}

Game::Step Game::advance(int dr, int dc) {
    const int tx = x + dr;
    const int ty = y + dc;
    if (!maze.arr.contains(tx, ty)) {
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
            ++score.moves;
            played_.stop(console_.running_time());
            fif();
            return Step::finished;
        default:
            return Step::blocked;  // a wall
    }
    walked_[x][y] = true;
    x = tx;
    y = ty;
    ++score.moves;
    look_around();
    return Step::moved;
}

Game::Step Game::move(int dr, int dc) {
    const Step step = advance(dr, dc);
    if (step == Step::blocked) {
        return refuse(dr, dc);
    }
    if (step == Step::moved) {
        output();
    }
    return step;
}

Game::Step Game::run(int dr, int dc) {
    Step step = advance(dr, dc);
    if (step == Step::blocked) {
        return refuse(dr, dc);
    }
    // A ring of corridor without a fork would bring the run back where it
    // began: it stops there.
    const int first_row = x - dr;
    const int first_column = y - dc;
    int steps = 1;
    while (step == Step::moved && maze.arr[x][y] != START && !(x == first_row && y == first_column)) {
        // The ways on from here, all but the one back.
        struct Way {
            int dr;
            int dc;
        };
        static constexpr std::array<Way, 4> ways{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
        const Way* on = nullptr;
        int open = 0;
        for (const Way& way : ways) {
            const int row = x + way.dr;
            const int column = y + way.dc;
            if ((way.dr != -dr || way.dc != -dc) && maze.arr.contains(row, column) && maze.arr[row][column] != WALL) {
                on = &way;
                ++open;
            }
        }
        if (open != 1) {
            break;  // a dead end, or a fork
        }
        dr = on->dr;
        dc = on->dc;
        step = advance(dr, dc);
        steps += step == Step::moved ? 1 : 0;
    }
    if (step == Step::finished) {
        return step;
    }
    console_.ran(steps);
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
        win.fog = fog;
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
