#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/words.hpp"

namespace maze {

// A console that plays scripted input and records what the game does, for
// tests, benchmarks and fuzzing. Nothing blocks: pauses are only recorded.
//
// The input is one stream of bytes, as from a terminal: a key read takes one
// byte, a word read takes whole lines. The log holds the text written with
// these marks for the other operations: "<clear>", "<window>", "<green>" and
// "<red>" (only where the colour changes), "<pause N>", "<word>" and
// "<hidden word>" where a word read starts; the block glyph is "██" and a
// line end "\n". A line read for a shown word is echoed into the log.
class MemoryConsole final : public Console {
public:
    explicit MemoryConsole(std::string keys = {});

    void clear() override;
    void set_up_window() override;
    void set_color(Color color) override;
    void write(std::string_view text) override;
    void block() override;
    void end_line() override;
    void begin_frame() override;
    void end_frame() override;
    std::optional<int> read_key() override;
    std::optional<std::string> read_word(Echo echo) override;
    void pause(std::chrono::milliseconds duration) override;

    void add_keys(std::string_view keys);
    // Ends the input now, as Ctrl-D or a closed pipe would.
    void end_input() { keys_.clear(); }

    const std::string& log() const { return log_; }
    // What was written since the last clear.
    std::string screen() const;
    std::optional<Color> color() const { return color_; }
    const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }
    int frames() const { return frames_; }
    std::size_t keys_left() const { return keys_.size(); }

private:
    std::optional<std::string> read_line(Echo echo);

    std::deque<int> keys_;
    WordReader words_;
    std::string log_;
    std::size_t screen_start_ = 0;
    std::optional<Color> color_;
    std::vector<std::chrono::milliseconds> pauses_;
    int frames_ = 0;
    bool in_frame_ = false;
};

}  // namespace maze
