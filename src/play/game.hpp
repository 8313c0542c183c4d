#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "maze/maze.hpp"
#include "maze/random.hpp"
#include "play/save.hpp"
#include "play/score.hpp"
#include "record/record_reader.hpp"
#include "record/results.hpp"

namespace maze {

// One run of the game: start-up, the command loop and the moves, over one
// board. The game reaches the terminal only through the console.
class Game {
public:
    // A game of a fresh maze of this size (or of the saved game's, once
    // saved is set).
    Game(Console& console, Random& random, BoardSize size = standard_size);

    // The whole run: the window check, start-up, then play. Returns the exit
    // status: 1 when a saved game was not opened.
    int run();
    // When the window is too small for any board of the game's size, says
    // so (its size, the least that shows the board, and the size for the
    // whole board and its status, in lines broken between phrases) and waits
    // until it has been enlarged or a key is pressed; the console takes
    // that key.
    void check_window();
    // Rules for three seconds, window set-up, a fresh maze (or the saved
    // game, once its password is given), the first drawing. False when the
    // saved game was not opened.
    bool start_up();
    // The command loop, until the game ends. Returns the exit status.
    int play();
    // Reads one key and acts on it; false when the game ends.
    bool step();

    // Writes the rules screen.
    void rule();
    // Draws the whole board.
    void output();
    // Asks whether to continue: 1 ends the game, 2 resumes it, 0 neither.
    int go_over();

    Maze maze;
    Recorder recorder;
    Score score;
    // A saved game to continue in place of a fresh maze.
    std::optional<Record> saved;
    // Keeps a win among the player's results; nothing keeps them when empty.
    std::function<AddedResult(const Result&)> record_result;
    // What the win said under its box: its line and any problem keeping it,
    // to be said again once the terminal is given back (the screen the box
    // was drawn on may be gone by then).
    struct WinReport {
        std::string line;
        std::optional<std::string> problem;
    };
    std::optional<WinReport> win_report;
    // Played in fog: only the cells the player has seen are drawn (those
    // within fog_sight of each cell the player stood on), with S and F; the
    // rest is fog. Only the drawing changes, never the board, and the win
    // is kept as one in fog.
    bool fog = false;
    static constexpr int fog_sight = 2;
    int x = 0;      // player row
    int y = 0;      // player column
    int input = 0;  // last key read

private:
    enum class Step { blocked, moved, finished };

    // Reads one key into input; false at end of input.
    bool read_input();
    // Tests input against every command once; false ends the game.
    bool dispatch();
    // One step by (dr, dc), drawn; a wall or the grid's edge refuses it.
    Step move(int dr, int dc);
    // A run: steps by (dr, dc), then on along the corridor round its bends
    // until a fork, a dead end, S or F; drawn once, where it ended. A first
    // step that goes nowhere is refused as a step is.
    Step run(int dr, int dc);
    // A step by (dr, dc) on the board, not drawn; the win when it reaches F.
    Step advance(int dr, int dc);
    // Refuses a step by (dr, dc) that went nowhere.
    Step refuse(int dr, int dc);
    // The cells within fog_sight of the player are seen from now on.
    void look_around();
    // Shows the win screen.
    void fif();
    // Keeps the win among the results and says how it went, under the box.
    void report_win();

    // Shows the status as it stands now.
    void show_status();
    // The size of the board played: the saved game's, else the fresh maze's.
    BoardSize board_size() const;

    Console& console_;
    Random& random_;
    Stopwatch played_;
    bool board_on_screen_ = false;  // the clock is shown: the board was drawn last
    bool rules_on_screen_ = false;  // 'r' showed the rules; nothing drawn since
    bool trail_shown_ = false;      // cells walked are drawn as such ('t')
    Grid<bool> walked_;             // cells the player has left
    Grid<bool> seen_;               // in fog: cells the player has seen
};

// Draws rows of cell codes as the console shows a board.
void draw_rows(Console& console, std::span<const std::string_view> rows);

// Writes lines, each breaking between words, the last one ended if end_last.
// In a window too short for them all, they show from the first down as far
// as the window holds, the rest left out, so that the first line never
// scrolls away.
void write_lines(Console& console, std::span<const std::string> lines, std::optional<WindowSize> window, bool end_last);

}  // namespace maze
