#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "maze/board.hpp"

namespace maze {

// What reading a file gave.
struct FileText {
    bool missing = false;      // no file of that name
    bool folder = false;       // a folder in its place, not read
    bool not_regular = false;  // a fifo, device or socket in its place, not read
    std::string text;          // at most limit + 1 bytes of it
    // Why it was not read, in the system's words; empty on success.
    std::string error;
};

// Reads the file at path, at most limit + 1 bytes, following symbolic links.
// Never waits on a fifo or device found there, even one put in the file's
// place while it is opened: what is opened is looked at before anything is
// read from it.
FileText read_file_text(const std::filesystem::path& path, std::size_t limit);

#ifndef _WIN32
// The call through which read_file_text opens its file, the system's own
// when left empty. The tests pass their own to put a fifo in the file's
// place at the very moment it is opened, and back again just after.
struct ReadCalls {
    std::function<int(const char* path, int flags)> open;
};

// read_file_text(path, limit) opening the file through calls.
FileText read_file_text(const std::filesystem::path& path, std::size_t limit, const ReadCalls& calls);
#endif

// The record's text: the name, the password digest and every cell code of
// the board row by row, each on a line of its own; for a board other than
// the standard one, its size ("size 37x74") on a line before the board's.
// So a standard board's record is three lines, as it has always been, and
// one of another size has four, which a reader of the standard form alone
// refuses rather than misreads.
std::string record_text(std::string_view name, std::string_view digest, const Board& board);

// What begins the line of a record that gives its board's size.
inline constexpr std::string_view record_size_word = "size ";

// Replaces the file at path with text, readable by its owner only, so that
// path holds either the old or the whole new text. An empty error code on
// success; on failure the old file is left as it was.
//
// The text goes to a new file in the same directory that has no name until
// it is written and flushed to disk (O_TMPFILE); it is then linked under a
// hidden name ".<file name>.XXXXXX" and renamed over path. A save killed
// before the end thus leaves nothing behind. Where the file system cannot
// make unnamed files, the hidden name is created first (mkostemp) instead.
//
// The new file is flock()ed while it has its hidden name. Before it starts,
// a save removes hidden files of earlier saves to path that a kill left
// behind: those that are not locked and were last written over a minute ago,
// so that the file of a save running in another game is never touched.
//
// On Windows each line feed of text is written as CR LF, the platform's text
// line end. The new file is a hidden ".<file name>.XXXXXX" in the same
// directory, flushed (FlushFileBuffers) and moved over path with
// MoveFileExW, write-through; on failure it is deleted and the error code
// carries the system's own message.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text);

// How replace_file makes its new file.
enum class TemporaryFile {
    unnamed_where_possible,  // what replace_file(path, text) does
    named,                   // named from the start, as where unnamed files are refused
};

// replace_file choosing how the new file is made; the tests use it to reach
// the named way on any file system.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text, TemporaryFile temporary);

#ifndef _WIN32
// The calls through which replace_file makes a save durable: writing the new
// file, flushing it or the directory, linking it under its hidden name and
// renaming it over path. Each left empty is the system's own; the tests pass
// their own to watch the order of these steps.
struct FileCalls {
    std::function<long(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int from_directory, const char* from, int to_directory, const char* to, int flags)> linkat;
    std::function<int(const char* from, const char* to)> rename;
};

// replace_file(path, text, temporary) going through calls.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text, TemporaryFile temporary,
                             const FileCalls& calls);
#endif

}  // namespace maze
