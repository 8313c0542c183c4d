#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "record/results_platform.hpp"

namespace maze::results_platform {

namespace {

std::string message(int error) {
    return std::strerror(error);
}

bool is_folder(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::string> make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& name : folder) {
        made /= name;
        if (is_folder(made)) {
            continue;
        }
        if (::mkdir(made.c_str(), 0700) == 0) {
            // The mode exactly, whatever the umask took away.
            ::chmod(made.c_str(), 0700);
        } else if (errno != EEXIST || !is_folder(made)) {
            // EEXIST: another game may just have made it; anything else there is in the way.
            return message(errno == EEXIST ? ENOTDIR : errno);
        }
    }
    return std::nullopt;
}

bool owned_by_this_user(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    // O_NOFOLLOW: a symbolic link in its place, put there by whoever else
    // may write to the folder, is neither followed nor made a file at its
    // target. O_NONBLOCK: a fifo there does not hold the game up.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = errno == ELOOP ? "a symbolic link, not followed" : message(errno);
        return;
    }
    handle_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error_ = message(errno);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        error_ = "not a regular file";
        return;
    }
    // Polled rather than blocking, so that the wait has an end.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            error_ = message(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FileLock::~FileLock() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // lets go of the lock too
    }
}

}  // namespace maze::results_platform
