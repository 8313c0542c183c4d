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
class Stopwatch {
public:
    using Duration = std::chrono::steady_clock::duration;

    void start(Duration now);
    void stop(Duration now);
    bool running() const { return since_.has_value(); }
    Duration elapsed(Duration now) const;

private:
    std::optional<Duration> since_;  // when it last started, while running
    Duration total_{};               // up to the last stop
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
