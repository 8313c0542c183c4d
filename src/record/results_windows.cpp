#include <windows.h>

#include <thread>

#include "record/results_platform.hpp"

namespace maze::results_platform {

namespace {

// A Windows error code in the system's own words, as UTF-8.
std::string message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    }
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();  // the system ends its messages with ".\r\n"; ours add their own
    }
    return out.empty() ? "error " + std::to_string(code) : out;
}

bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::optional<std::string> make_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& name : folder) {
        made /= name;
        // The root name ("C:") alone is no folder to make; with the root
        // directory after it, it is.
        if (!made.has_relative_path() || is_folder(made)) {
            continue;
        }
        // The new folder takes the permissions its parent passes on.
        if (!CreateDirectoryW(made.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS || !is_folder(made)) {
                return message(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
            }
        }
    }
    return std::nullopt;
}

bool owned_by_this_user(const std::filesystem::path&) {
    return true;
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction in its
    // place is opened itself, neither followed nor made a file at its target,
    // and then refused.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = message(GetLastError());
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        error_ = message(GetLastError());
        return;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error_ = "a symbolic link, not followed";
        return;
    }
    if (GetFileType(file) != FILE_TYPE_DISK || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error_ = "not a regular file";
        return;
    }
    // Polled rather than blocking, so that the wait has an end.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED where{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
            locked_ = true;
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            error_ = message(error);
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
    if (handle_ != -1) {
        // Closing the handle lets go of the lock too.
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

}  // namespace maze::results_platform
