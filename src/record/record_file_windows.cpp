/*
 * Reads a file's text up to a size limit and replaces a file's content in one step, through Win32
 * calls. Replacing turns line feeds into CR LF, writes a hidden temporary file in the target's
 * folder, flushes and closes it, clears its hidden attribute and moves it over the target, which
 * keeps its old content until that move. Reading leaves CR LF as it is, for the parser to accept.
 * Failures travel through the thread's last error value, so it must be fetched before another
 * system call overwrites it.
 */
#include <windows.h>

#include <array>
#include <string>

#include "record/record_file.hpp"

namespace maze {

namespace {

// Windows error codes, described in the system's own words.
class WindowsErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        wchar_t* text = nullptr;
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string message;
        if (length > 0) {
            // The first call only measures the UTF-8 size and the second fills the string. Passing
            // length, which leaves out the terminating null, keeps a NUL out of message.
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
            message.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr, nullptr);
        }
        LocalFree(text);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
            message.pop_back();  // the system ends its messages with ".\r\n"; ours add their own
        }
        return message.empty() ? "error " + std::to_string(code) : message;
    }
};

std::error_code last_error() {
    // An error_code keeps a pointer to its category, so the category must outlive every code
    // returned; hence the static.
    static const WindowsErrors category;
    return {static_cast<int>(GetLastError()), category};
}

// The text with each line feed written as the platform's line end.
std::string with_crlf(std::string_view text) {
    std::string out;
    // Room for one CR on each of a record's at most four lines; a longer text still works, with
    // the string growing. The text must hold bare line feeds, since CR LF would become CR CR LF.
    out.reserve(text.size() + 4);
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// A hidden name beside path that no file has yet: ".<file name>.XXXXXX".
std::wstring suffix() {
    static constexpr std::wstring_view characters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Mixing in the process id gives two processes that read the same counter value different
    // names.
    auto mixed =
        static_cast<unsigned long long>(now.QuadPart) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    std::wstring out;
    for (int i = 0; i < 6; ++i) {
        mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the high bits, because the low bits of such a generator repeat after short cycles.
        out += characters[(mixed >> 33) % characters.size()];
    }
    return out;
}

}  // namespace

FileText read_file_text(const std::filesystem::path& path, std::size_t limit) {
    FileText read;
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it can be told
    // from a file that cannot be read.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        read.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        read.error = read.missing ? "" : last_error().message();
        return read;
    }
    // What was opened, not what the name showed a moment before.
    BY_HANDLE_FILE_INFORMATION information{};
    // Each refusal here sets error, which also keeps the loop below from reading the handle.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        read.not_regular = true;
        read.error = "not a regular file";
    } else if (!GetFileInformationByHandle(file, &information)) {
        read.error = last_error().message();
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        read.folder = true;
        read.error = "Is a directory";
    }
    char buffer[65536];
    while (read.error.empty() && read.text.size() <= limit) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            read.error = last_error().message();
        } else if (got == 0) {
            break;
        } else {
            read.text.append(buffer, got);
        }
    }
    // A last chunk can overshoot, so the text is cut to one byte past the limit: with limit 10, a
    // 500-byte file yields 11 bytes, enough for the caller to see it is too large.
    if (read.text.size() > limit + 1) {
        read.text.resize(limit + 1);
    }
    CloseHandle(file);
    return read;
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    const std::string bytes = with_crlf(text);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int tries = 0; file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = (directory / (L"." + path.filename().wstring() + L"." + suffix())).wstring();
        // CREATE_NEW: never another file; the folder's permissions are inherited.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        // Only a taken name is worth another suffix, up to 101 attempts; other errors, such as a
        // missing folder, return at once.
        if (file == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || tries == 100)) {
            return last_error();
        }
    }
    std::error_code error;
    std::string_view left = bytes;
    while (!left.empty() && !error) {
        DWORD written = 0;
        if (!WriteFile(file, left.data(), static_cast<DWORD>(left.size()), &written, nullptr)) {
            error = last_error();
        } else if (written == 0) {
            // A write that succeeds without taking a byte would otherwise repeat for ever.
            error = std::make_error_code(std::errc::io_error);
        }
        left.remove_prefix(written);
    }
    if (!error && !FlushFileBuffers(file)) {
        error = last_error();
    }
    // Must come before the move: the handle was opened without sharing, so the file cannot be
    // renamed while it is open.
    CloseHandle(file);
    // The hidden attribute goes with the file; the record itself is plain.
    if (!error && !SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        error = last_error();
    }
    if (!error &&
        !MoveFileExW(temporary.c_str(), path.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = last_error();
    }
    if (error) {
        // The first error is already stored, so a failed delete cannot hide it.
        DeleteFileW(temporary.c_str());
    }
    return error;
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view text, TemporaryFile) {
    return replace_file(path, text);
}

}  // namespace maze
