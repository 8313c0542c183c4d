#include "play/score.hpp"

namespace maze {

void Stopwatch::start(Duration now) {
    if (!since_) {
        since_ = now;
    }
}

void Stopwatch::stop(Duration now) {
    if (since_) {
        total_ += now - *since_;
        since_.reset();
    }
}

Stopwatch::Duration Stopwatch::elapsed(Duration now) const {
    return since_ ? total_ + (now - *since_) : total_;
}

std::string clock_text(Stopwatch::Duration played) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(played).count();
    const auto rest = seconds % 60;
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
