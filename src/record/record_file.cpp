/*
 * Builds a saved game's text in memory, leaving the writing to the caller.
 */
#include "record/record_file.hpp"

namespace maze {

std::string record_text(std::string_view name, std::string_view digest, const Board& board) {
    std::string text;
    text.reserve(name.size() + digest.size() + static_cast<std::size_t>(board.rows() * board.columns()) + 20);
    text.append(name).append("\n").append(digest).append("\n");
    if (board.size() != standard_size) {
        text.append(record_size_word)
            .append(std::to_string(board.rows()))
            .append("x")
            .append(std::to_string(board.columns()))
            .append("\n");
    }
    // Rows run together with no separator, so only the board's size tells where each ends.
    for (const auto& row : board) {
        text.append(row.data(), row.size());
    }
    // Recorder::save pops this last character to keep the record without it.
    text.append("\n");
    return text;
}

}  // namespace maze
