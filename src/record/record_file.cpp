#include "record/record_file.hpp"

namespace maze {

std::string record_text(std::string_view name, std::string_view digest, const Board& board) {
    std::string text;
    text.reserve(name.size() + digest.size() + MAZE_SIZE2 * MAZE_SIZE + 3);
    text.append(name).append("\n").append(digest).append("\n");
    for (const auto& row : board) {
        text.append(row.data(), row.size());
    }
    text.append("\n");
    return text;
}

}  // namespace maze
