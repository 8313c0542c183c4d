#include "record/record_file.hpp"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace maze {

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

// Writes all of text to fd, retrying short and interrupted writes.
bool write_fully(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a finished rename durable; failing here loses nothing already
// written, so errors are ignored.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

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

std::error_code replace_file(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    std::string hidden_name = ".";
    hidden_name += path.filename().string();
    hidden_name += ".XXXXXX";
    std::string temporary = (directory / hidden_name).string();
    // mkstemp creates the file with mode 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return last_error();
    }
    std::error_code error;
    if (!write_fully(fd, text) || ::fsync(fd) != 0) {
        error = last_error();
    }
    if (::close(fd) != 0 && !error) {
        error = last_error();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = last_error();
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_directory(directory);
    return {};
}

}  // namespace maze
