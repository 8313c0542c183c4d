#include "console/words.hpp"

#include <string.h>
#include <cctype>

namespace maze {

void wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

std::optional<std::string> read_line(const std::function<std::optional<unsigned char>()>& next_byte) {
    std::string line;
    line.reserve(256);  // a typed secret is rarely copied by growing
    while (const auto byte = next_byte()) {
        if (*byte == '\n') {
            return line;
        }
        line += static_cast<char>(*byte);
    }
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

WordReader::~WordReader() {
    for (std::string& word : pending_) {
        wipe(word);
    }
}

std::optional<std::string> WordReader::next(const LineSource& source) {
    while (pending_.empty()) {
        std::optional<std::string> line = source();
        if (!line) {
            return std::nullopt;
        }
        std::size_t position = 0;
        while (position < line->size()) {
            const auto is_space = [&](std::size_t i) { return std::isspace(static_cast<unsigned char>((*line)[i])); };
            while (position < line->size() && is_space(position)) {
                ++position;
            }
            const std::size_t start = position;
            while (position < line->size() && !is_space(position)) {
                ++position;
            }
            if (position > start) {
                pending_.emplace_back(*line, start, position - start);
            }
        }
        wipe(*line);
    }
    std::string word = pending_.front();
    wipe(pending_.front());
    pending_.pop_front();
    return word;
}

}  // namespace maze
