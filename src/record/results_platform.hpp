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

// What reading a file gave.
struct FileText {
    bool missing = false;  // no file of that name
    std::string text;      // at most limit + 1 bytes of it
    std::string error;     // why it could not be read, in the system's words; empty on success
};

// Reads the file at path, at most limit + 1 bytes, without ever waiting on a
// fifo or device put in its place.
FileText read_text(const std::filesystem::path& path, std::size_t limit);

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
