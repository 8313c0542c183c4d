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

FileText read_text(const std::filesystem::path& path, std::size_t limit) {
    FileText read;
    // O_NONBLOCK: a fifo in the file's place must not hold the game up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        read.missing = errno == ENOENT;
        read.error = read.missing ? "" : message(errno);
        return read;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        read.error = message(errno);
    } else if (S_ISDIR(status.st_mode)) {
        read.error = message(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        read.error = "not a regular file";
    }
    char buffer[65536];
    while (read.error.empty() && read.text.size() <= limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            read.error = message(errno);
        } else if (got == 0) {
            break;
        } else {
            read.text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    if (read.text.size() > limit + 1) {
        read.text.resize(limit + 1);
    }
    ::close(fd);
    return read;
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        error_ = message(errno);
        return;
    }
    handle_ = fd;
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
