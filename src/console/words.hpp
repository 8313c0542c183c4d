#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace maze {

// Overwrites the characters of text before it is dropped, so that a secret
// does not linger in freed memory.
void wipe(std::string& text);

// Reads bytes up to a line end and returns the line without it; a last line
// without a line end counts; nothing once the input has ended.
std::optional<std::string> read_line(const std::function<std::optional<unsigned char>()>& next_byte);

// Splits typed lines into words. Blank lines are skipped, and words after the
// first on a line wait for the next reads.
class WordReader {
public:
    using LineSource = std::function<std::optional<std::string>()>;

    WordReader() = default;
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;
    ~WordReader();

    bool has_pending() const { return !pending_.empty(); }
    // The next word, reading lines from source as needed; nothing once the
    // source has no more lines.
    std::optional<std::string> next(const LineSource& source);

private:
    std::deque<std::string> pending_;
};

}  // namespace maze
