#include "play/game.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/board/board_view.hpp"
#include "maze/shortest_way.hpp"
#include "play/resume.hpp"

namespace maze {

using std::chrono::milliseconds;

namespace {

constexpr int key_rules = 'r';
constexpr int key_quit = 'p';
constexpr int key_continue = 'o';
constexpr int key_save = 'v';
constexpr int key_no = 'n';
constexpr int key_yes = 'y';
constexpr int key_trail = 't';

constexpr int end_game = 1;     // go_over: end the program
constexpr int resume_game = 2;  // go_over: draw the board again and go on

// The move keys step; in upper case (Shift, Caps Lock, or Shift with an
// arrow) they run.
struct MoveKey {
    int key;
    int dr;
    int dc;
    bool runs;
};
constexpr std::array<MoveKey, 8> move_keys{{{'d', 0, 1, false},
                                            {'s', 1, 0, false},
                                            {'a', 0, -1, false},
                                            {'w', -1, 0, false},
                                            {'D', 0, 1, true},
                                            {'S', 1, 0, true},
                                            {'A', 0, -1, true},
                                            {'W', -1, 0, true}}};

}  // namespace

Game::Game(Console& console, Random& random, BoardSize size)
    : maze(size), console_(console), random_(random), walked_(size) {}

BoardSize Game::board_size() const {
    return saved ? saved->board.size() : maze.arr.size();
}

int Game::run() {
    check_window();
    if (!start_up()) {
        return 1;
    }
    return play();
}

namespace {

// Phrases set in lines of at most columns, as many to a line as fit; a
// phrase longer than a line is broken between its words.
std::vector<std::string> fit_phrases(const std::vector<std::string>& phrases, int columns) {
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> lines{""};
    const auto add = [&lines, width](std::string_view piece) {
        std::string& line = lines.back();
        if (line.empty()) {
            line = piece;
        } else if (line.size() + 1 + piece.size() <= width) {
            line += ' ';
            line += piece;
        } else {
            lines.emplace_back(piece);
        }
    };
    for (const std::string& phrase : phrases) {
        if (phrase.size() <= width) {
            add(phrase);
            continue;
        }
        for (std::size_t from = 0; from < phrase.size();) {
            const std::size_t to = std::min(phrase.find(' ', from), phrase.size());
            add(std::string_view(phrase).substr(from, to - from));
            from = to + 1;
        }
    }
    return lines;
}

}  // namespace

void write_lines(Console& console, std::span<const std::string> lines, std::optional<WindowSize> window,
                 bool end_last) {
    int rows_left = window ? window->rows : -1;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (window) {
            const int rows = rows_taken(lines[line], window->columns);
            if (rows > rows_left && line > 0) {
                return;
            }
            rows_left -= rows;
        }
        console.write(lines[line]);
        // A line end on the window's last row would scroll its first away.
        if ((line + 1 < lines.size() || end_last) && rows_left != 0) {
            console.end_line();
        }
    }
}

namespace {

std::string size_text(WindowSize size) {
    return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

}  // namespace

void Game::check_window() {
    for (;;) {
        const auto size = console_.window_size();
        if (!size || console_.board_fits(*size, board_size())) {
            return;
        }
        // The least window with a board: the compact one's where the console
        // has it.
        const BoardView view = console_.board_view(board_size());
        const WindowSize least = view.least_fitting();
        const WindowSize best = view.least_window({Layout::whole, false, StatusPlace::under});
        const std::vector<std::string> lines =
            fit_phrases({"The window is " + size_text(*size) + ":", "too small for the maze.",
                         "Please enlarge it to at least " + size_text(least),
                         "(" + size_text(best) + " for the whole maze and its status)", "or press a key to go on."},
                        size->columns);
        console_.clear();
        write_lines(console_, lines, size, false);
        // The key only answers the note: the console takes it.
        if (console_.wait_for_key_or_resize()) {
            return;
        }
    }
}

bool Game::start_up() {
    rule();
    console_.pause(milliseconds(3000));
    console_.clear();
    console_.set_up_window();
    if (saved) {
        if (!welcome_back(console_, *saved)) {
            return false;
        }
        maze.arr = saved->board;
        walked_ = Grid<bool>(maze.arr.size());
        x = saved->row;
        y = saved->column;
        score.seed.reset();  // a record does not hold it
        score.resumed = true;
        score.shortest = shortest_way(maze.arr, {x, y});
        output();
        return true;
    }
    console_.write("Generating the maze, please wait for about 1 second...");
    maze.generate(random_);
    score.seed = random_.last_seed();
    score.shortest = shortest_way(maze.arr);
    output();
    return true;
}

int Game::play() {
    // Measured from where play begins: the start, or a saved board's player.
    score.moves = 0;
    score.shortest = shortest_way(maze.arr, {x, y});
    played_.start(console_.running_time());
    while (step()) {
    }
    return 0;
}

bool Game::step() {
    return read_input() && dispatch();
}

bool Game::read_input() {
    // While the clock runs the game looks at it each tick, so that it can
    // tell time stopped from time played, and the time shown goes on while
    // the board is shown; otherwise nothing wakes the game but a key.
    while (played_.running()) {
        const auto to_tick = played_.time_to_tick(console_.running_time());
        if (console_.key_within(std::chrono::ceil<milliseconds>(to_tick))) {
            break;
        }
        if (board_on_screen_) {
            show_status();
        }
    }
    const auto key = console_.read_key();
    if (!key) {
        return false;
    }
    input = *key;
    return true;
}

bool Game::dispatch() {
    if (input == key_rules) {
        rule();
    }
    if (input == key_quit) {
        return false;
    }
    if (input == key_continue) {
        // Time at the prompt is not played.
        played_.stop(console_.running_time());
        const int aaa = go_over();  // the continue prompt's answer
        played_.start(console_.running_time());
        if (aaa == end_game) {
            return false;
        }
        if (aaa == resume_game) {
            output();
            return true;
        }
        // Neither: the key that answered the prompt goes through the rest.
    }
    if (input == key_trail) {
        trail_shown_ = !trail_shown_;
        output();
    }
    if (input == key_save) {
        played_.stop(console_.running_time());
        recorder.save(console_, maze.arr);
        played_.start(console_.running_time());
    }
    for (const MoveKey& m : move_keys) {
        if (input == m.key) {
            return (m.runs ? run(m.dr, m.dc) : move(m.dr, m.dc)) != Step::finished;
        }
    }
    return true;
}

int Game::go_over() {
    // The prompt waits at the end of its line, and the count-down takes its
    // place there: under a board that leaves no row free, they scroll it up
    // one row, not one more for a line end.
    if (!console_.ask_to_continue()) {
        console_.write("Do you want to continue? (N/Y)");
    }
    if (!read_input()) {
        return end_game;
    }
    if (input == key_no) {
        for (const int seconds : {3, 2, 1}) {
            if (!console_.tell_count_down(seconds)) {
                console_.write_over_line("     " + std::to_string(seconds));
            }
            console_.pause(milliseconds(1000));
        }
        return end_game;
    }
    if (input == key_yes) {
        return resume_game;
    }
    // What the key goes on to write (a save's prompts) starts a line of its
    // own.
    console_.end_line();
    if (std::ranges::none_of(move_keys, [this](const MoveKey& m) { return m.key == input; })) {
        console_.continue_passed();
    }
    return 0;
}

}  // namespace maze
