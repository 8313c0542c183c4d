#include "record/record_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace maze {

namespace {

// The characters mkostemp puts in place of "XXXXXX"; our own names use them too.
constexpr std::string_view name_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t suffix_size = 6;
// A hidden file written to this long ago by no locking process is a leftover.
constexpr std::time_t stale_seconds = 60;

std::error_code last_error() {
    return {errno, std::generic_category()};
}

// The calls with the system's own in place of those left empty.
FileCalls with_system_calls(FileCalls calls) {
    if (!calls.write) {
        calls.write = [](int fd, const void* data, std::size_t size) -> long { return ::write(fd, data, size); };
    }
    if (!calls.fsync) {
        calls.fsync = ::fsync;
    }
    if (!calls.linkat) {
        calls.linkat = ::linkat;
    }
    if (!calls.rename) {
        calls.rename = ::rename;
    }
    return calls;
}

// Writes all of text to fd, retrying short and interrupted writes.
bool write_fully(const FileCalls& calls, int fd, std::string_view text) {
    while (!text.empty()) {
        const long written = calls.write(fd, text.data(), text.size());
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

// Writes text to fd and flushes it to disk.
std::error_code write_and_sync(const FileCalls& calls, int fd, std::string_view text) {
    if (!write_fully(calls, fd, text) || calls.fsync(fd) != 0) {
        return last_error();
    }
    return {};
}

// Marks fd's file as in use by a running save until it is closed. A file
// system without locks still keeps the file safe for a minute, and its
// leftovers are then never removed.
void lock(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Makes a finished rename durable; failing here loses nothing already
// written, so errors are ignored.
void sync_directory(const FileCalls& calls, const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        calls.fsync(fd);
        ::close(fd);
    }
}

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + suffix_size && name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size()).find_first_not_of(name_characters) == std::string_view::npos;
}

// Removes the hidden files named prefix + six characters in directory that
// saves killed before the end left behind. Every check errs on keeping the
// file: a locked file belongs to a running save, and a recent one may be
// another game's file just created and not yet locked. Nothing here makes a
// save fail.
void remove_leftovers(const std::filesystem::path& directory, std::string_view prefix) {
    DIR* const listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    const int directory_fd = ::dirfd(listing);
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* const entry = ::readdir(listing)) {
        if (!is_temporary_name(entry->d_name, prefix)) {
            continue;
        }
        // Looked at before opening, so that no fifo or device is opened.
        struct stat named {};
        if (::fstatat(directory_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_mtim.tv_sec + stale_seconds >= now.tv_sec) {
            continue;
        }
        const int fd = ::openat(directory_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(directory_fd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// Six characters like mkostemp's; linkat tells when a name is taken.
std::string random_suffix() {
    unsigned char bytes[suffix_size];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only early in boot; the time still varies enough between tries.
        std::timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto mixed = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 32);
        for (unsigned char& byte : bytes) {
            mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes) {
        suffix += name_characters[byte % name_characters.size()];
    }
    return suffix;
}

// Renames the written and locked temporary file over path, or removes it if
// that or anything before (error) failed. Closing fd releases the lock.
std::error_code finish(const FileCalls& calls, int fd, const std::string& temporary, const std::filesystem::path& path,
                       const std::filesystem::path& directory, std::error_code error) {
    if (!error && calls.rename(temporary.c_str(), path.c_str()) != 0) {
        error = last_error();
    }
    if (error) {
        ::unlink(temporary.c_str());
    }
    // After a successful fsync close has nothing left to report, and after a
    // failure its error would add nothing.
    ::close(fd);
    if (!error) {
        sync_directory(calls, directory);
    }
    return error;
}

// Writes text to a file without a name and gives it the hidden name only once
// it is complete. Returns no error code when the kernel or file system cannot
// do this, for the caller to make a named file instead.
std::optional<std::error_code> replace_through_unnamed(const FileCalls& calls, const std::filesystem::path& path,
                                                       const std::filesystem::path& directory,
                                                       const std::string& prefix, std::string_view text) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Kernels without O_TMPFILE see only its O_DIRECTORY bit (EISDIR).
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return std::nullopt;
        }
        return last_error();
    }
    lock(fd);
    if (const std::error_code error = write_and_sync(calls, fd, text)) {
        ::close(fd);
        return error;
    }
    // linkat with AT_EMPTY_PATH would need a privilege; the /proc link does not.
    const std::string fd_link = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0;; ++tries) {
        const std::string temporary = (directory / (prefix + random_suffix())).string();
        if (calls.linkat(AT_FDCWD, fd_link.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return finish(calls, fd, temporary, path, directory, {});
        }
        if (errno == EEXIST && tries < 100) {
            continue;
        }
        const std::error_code error = last_error();
        ::close(fd);
        // Without /proc there is no link to follow.
        if (error == std::errc::no_such_file_or_directory) {
            return std::nullopt;
        }
        return error;
    }
}

// Creates the temporary file under its hidden name before writing to it.
std::error_code replace_through_named(const FileCalls& calls, const std::filesystem::path& path,
                                      const std::filesystem::path& directory, const std::string& prefix,
                                      std::string_view text) {
    std::string temporary = (directory / (prefix + "XXXXXX")).string();
    // mkostemp creates the file with mode 0600.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return last_error();
    }
    lock(fd);
    return finish(calls, fd, temporary, path, directory, write_and_sync(calls, fd, text));
}

}  // namespace

FileText read_file_text(const std::filesystem::path& path, std::size_t limit) {
    return read_file_text(path, limit, ReadCalls{});
}

FileText read_file_text(const std::filesystem::path& path, std::size_t limit, const ReadCalls& calls) {
    FileText read;
    // O_NONBLOCK: opening a fifo without a writer returns at once, where a
    // blocking open would wait for one for ever. It changes nothing in reading
    // a regular file, so it is left on.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = calls.open ? calls.open(path.c_str(), flags) : ::open(path.c_str(), flags);
    if (fd < 0) {
        read.missing = errno == ENOENT;
        read.error = read.missing ? "" : std::strerror(errno);
        return read;
    }
    // What was opened, not what the name showed a moment before.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        read.error = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        read.folder = true;
        read.error = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        read.not_regular = true;
        read.error = "not a regular file";
    }
    char buffer[65536];
    while (read.error.empty() && read.text.size() <= limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            read.error = std::strerror(errno);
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

std::error_code replace_file(const std::filesystem::path& path, std::string_view text) {
    return replace_file(path, text, TemporaryFile::unnamed_where_possible);
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view text, TemporaryFile temporary) {
    return replace_file(path, text, temporary, FileCalls{});
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view text, TemporaryFile temporary,
                             const FileCalls& given_calls) {
    const FileCalls calls = with_system_calls(given_calls);
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    const std::string prefix = "." + path.filename().string() + ".";
    remove_leftovers(directory, prefix);
    if (temporary == TemporaryFile::unnamed_where_possible) {
        if (const std::optional<std::error_code> error =
                replace_through_unnamed(calls, path, directory, prefix, text)) {
            return *error;
        }
    }
    return replace_through_named(calls, path, directory, prefix, text);
}

}  // namespace maze
