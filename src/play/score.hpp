#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace maze {

// What the game measures of one play of a maze.
struct Score {
    std::optional<std::uint32_t> seed;  // the maze, --seed gives it again; unknown for a saved board
    int moves = 0;                      // successful steps since play began
    std::optional<int> shortest;        // the fewest steps from where play began to the finish
    bool resumed = false;               // play began on a saved board
};

// The time played: it runs only while the board is in play, not during a
// dialogue, the continue prompt or a stop. Readings come from the console's
// running time, so a test's scripted clock drives it.
//
// Every reading is a look at the clock. While it runs, the game looks at
// least once a tick, waiting no longer than the rest of the tick it is in
// (time_to_tick). So a gap between two looks longer than longest_gap means
// that the game could not run for most of it: stopped (Ctrl-Z, SIGSTOP), in
// the background waiting to be let at the terminal, or the machine asleep.
// Of such a gap only the rest of the tick the last look was in counts: the
// longest the game could have been waiting. A stop thus never counts more
// than a tick, and never makes the time played shorter than it was.
class Stopwatch {
public:
    using Duration = std::chrono::steady_clock::duration;

    static constexpr Duration tick = std::chrono::milliseconds(250);
    // A tick and room for a busy machine to be late.
    static constexpr Duration longest_gap = std::chrono::seconds(1);

    void start(Duration now);
    void stop(Duration now);
    bool running() const { return running_; }
    // The time played up to now, looking at the clock.
    Duration elapsed(Duration now);
    // How long from now until the time played reaches its next tick: the
    // longest the game may wait before it looks again.
    Duration time_to_tick(Duration now);

private:
    // Counts the time since the last look.
    void look(Duration now);

    bool running_ = false;
    Duration last_look_{};  // while running
    Duration total_{};      // up to the last look
};

// A time played as minutes and seconds, "m:ss" (the minutes as many as
// there are: "75:03"); parts of a second are dropped.
std::string clock_text(Stopwatch::Duration played);

// The status shown with the board: "Moves 12", "Time 0:35", "Shortest
// 198", and "Seed 20261216" or, for a saved board, "resumed".
std::vector<std::string> status_fields(const Score& score, Stopwatch::Duration played);

// The line under the win box: the moves, the shortest way and the time, and
// whether this is the best win of the maze so far.
std::string win_line(const Score& score, Stopwatch::Duration played, bool new_best);

}  // namespace maze
