#pragma once

// What of the results file differs per platform: results_posix.cpp
// and results_windows.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace maze::results_platform {

// Makes folder and whichever of its parents are missing, each new one
// readable by its owner only (mode 0700; on Windows the parent's
// permissions). Folders already there are left as they are. Returns the
// system's message on failure.
std::optional<std::string> make_private_folders(const std::filesystem::path& folder);

// Whether the file at path, a regular file reached without a symbolic link,
// belongs to the user the game runs as. Always on Windows, where a file's
// permissions are its folder's.
bool owned_by_this_user(const std::filesystem::path& path);

// An exclusive lock on a lock file of its own (made when missing), held
// until this is destroyed: flock on POSIX, LockFileEx on Windows. Waits up
// to `wait` for another holder to let go.
class FileLock {
public:
    FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return locked_; }
    bool timed_out() const { return timed_out_; }
    // Why the lock file could not be opened or locked; empty when locked or
    // timed out.
    const std::string& error() const { return error_; }

private:
    std::intptr_t handle_ = -1;
    bool locked_ = false;
    bool timed_out_ = false;
    std::string error_;
};

}  // namespace maze::results_platform
