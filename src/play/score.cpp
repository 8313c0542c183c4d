/*
 * Adds up play time from successive clock readings and formats it with the move counts for the
 * player. Stopping and both ways of reading the time go through look, which moves last_look_
 * forward, so no stretch counts twice.
 */
#include "play/score.hpp"

#include <algorithm>

namespace maze {

void Stopwatch::start(Duration now) {
    // Starting again while running keeps last_look_, or the time since that look would be lost.
    if (!running_) {
        running_ = true;
        last_look_ = now;
    }
}

void Stopwatch::stop(Duration now) {
    if (running_) {
        look(now);
        running_ = false;
    }
}

void Stopwatch::look(Duration now) {
    const Duration gap = now - last_look_;
    last_look_ = now;
    if (gap <= longest_gap) {
        // A clock reading earlier than the last adds nothing.
        total_ += std::max(gap, Duration{});
    } else {
        // A total of 600 ms becomes 750; one on a boundary, say 500, gains a whole tick.
        total_ += tick - total_ % tick;  // stopped: up to the tick's end at most
    }
}

Stopwatch::Duration Stopwatch::elapsed(Duration now) {
    if (running_) {
        look(now);
    }
    return total_;
}

Stopwatch::Duration Stopwatch::time_to_tick(Duration now) {
    // Never zero: on a boundary this is a full tick.
    return tick - elapsed(now) % tick;
}

std::string clock_text(Stopwatch::Duration played) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(played).count();
    const auto rest = seconds % 60;
    // 65 seconds gives "1:05".
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

std::vector<std::string> status_fields(const Score& score, Stopwatch::Duration played) {
    return {"Moves " + std::to_string(score.moves), "Time " + clock_text(played),
            "Shortest " + (score.shortest ? std::to_string(*score.shortest) : std::string("-")),
            score.seed ? "Seed " + std::to_string(*score.seed) : std::string("resumed")};
}

std::string win_line(const Score& score, Stopwatch::Duration played, bool new_best) {
    std::string line = "Moves " + std::to_string(score.moves);
    if (score.shortest) {
        line += ", shortest way " + std::to_string(*score.shortest);
    }
    line += ", time " + clock_text(played);
    if (new_best) {
        line += ": new best for this maze";
    }
    return line;
}

}  // namespace maze
