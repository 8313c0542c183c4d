#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "maze/board.hpp"

namespace maze {

// The record's text: the name, the password digest and every cell code of
// the board row by row, each on a line of its own.
std::string record_text(std::string_view name, std::string_view digest, const Board& board);

// Replaces the file at path with text, readable by its owner only. The text
// goes to a new file in the same directory, is flushed to disk and renamed
// over path, so that path holds either the old or the whole new text. An
// empty error code on success.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text);

}  // namespace maze
