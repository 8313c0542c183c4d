/*
 * Exercises replace_file on real files in scratch directories, checking both the text the record
 * ends up with and the names left beside it. Several tests repeat their checks for a temporary
 * file that is unnamed until complete and for one named from the start. Failures are brought about
 * in two ways: a forked child saves under a file size limit, or a FileCalls with its own functions
 * stands in for the system's calls. The same FileCalls hook lets one test note the order of
 * writes, flushes, links and renames. Locks that a save must respect are held by a second process,
 * which lives as long as its LockHolder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "record/record_file.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

using testing::read_file;
using testing::ScratchDir;

// Both texts are well over the 100 bytes that save_under_file_size_limit allows, so a save of
// either is cut short there. They differ in every part, so a mixture of the two would equal
// neither.
const std::string old_record = "someone\n$argon2id$old\n" + std::string(1250, '*') + "\n";
const std::string new_record = "alice\n$argon2id$new\n" + std::string(4000, '+') + "\n";

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Ten minutes is well past the minute within which a leftover still counts as fresh. The time is
// set through a symbolic link, so for a link it is the target that ages.
void make_old(const std::filesystem::path& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
}

// Sorted because a directory is listed in no set order; names starting with a dot are included,
// which is how a leftover temporary file shows up.
std::vector<std::string> names_in(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> only_the_record{"Record.txt"};

// Whether files in directory can be made without a name and linked later.
bool makes_unnamed_files(const std::filesystem::path& directory) {
    // The open itself is the probe, as support for O_TMPFILE depends on the file system holding
    // the directory. The file it makes has no name and is gone once closed.
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // An unnamed file can be given a name without special privileges by linking it through its
    // entry here, so /proc has to be mounted as well.
    return std::filesystem::exists("/proc/self/fd");
}

// Saves text to path in a child process that may write 100 bytes to a file
// at most; returns the child's wait status. By default the limit kills the
// child with SIGXFSZ; with the signal ignored the write fails with EFBIG and
// the child exits with replace_file's error code.
int save_under_file_size_limit(const std::filesystem::path& path, const std::string& text, TemporaryFile temporary,
                               bool ignore_sigxfsz) {
    // The size limit and the signal's handling belong to a process, so a child takes them on and
    // the test's own process keeps writing freely.
    const pid_t child = ::fork();
    if (child == 0) {
        // A write that crosses the limit is shortened to fit, and the next one fails. Of
        // new_record's 4021 bytes, 100 are taken before the signal or EFBIG comes.
        const rlimit limit{100, 100};
        ::signal(SIGXFSZ, ignore_sigxfsz ? SIG_IGN : SIG_DFL);
        // The child leaves through _exit on each path, so it runs none of the test program's exit
        // handlers and does not flush its copied output buffers a second time.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(255);
        }
        ::_exit(replace_file(path, text, temporary).value());
    }
    int status = -1;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
}

// Another process holding an flock on a file, as a game in the middle of a
// save does, until this is destroyed.
class LockHolder {
public:
    // Two pipes keep the processes in step: the child reports on ready that it has the lock, then
    // waits on release until the parent closes its end. Each side closes the ends it does not use,
    // since a read sees the end of a pipe only when no writer is left.
    explicit LockHolder(const std::filesystem::path& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // The byte is sent only once the lock is held. If the open or the lock fails, the
            // child exits without sending it and the parent's read returns 0.
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "l", 1) != 1) {
                ::_exit(1);
            }
            // Nothing is ever written to release: the read returns 0 when the parent closes its
            // end, and the lock goes as the child exits.
            char end;
            ::_exit(static_cast<int>(::read(release[0], &end, 1)));
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer;
        // Blocks until the child has the lock or has given up, so once the constructor is done the
        // answer is settled.
        locked_ = child_ > 0 && ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
    }
    // The pipe is closed before the wait, as the child exits only on seeing it closed; the other
    // way round both would wait for ever.
    ~LockHolder() {
        ::close(release_);
        if (child_ > 0) {
            ::waitpid(child_, nullptr, 0);
        }
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return locked_; }

private:
    // Stays -1 if no child was made. The destructor checks for that, because waitpid with -1 would
    // wait for any child of the process.
    pid_t child_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

struct WayOfSaving {
    const char* name;
    TemporaryFile temporary;
};
const std::vector<WayOfSaving> ways_of_saving{
    {"unnamed until complete", TemporaryFile::unnamed_where_possible},
    {"named from the start", TemporaryFile::named},
};

TEST(ReplaceFile, WritesTheWholeTextReadableByItsOwnerOnly) {
    // An empty string stands for no file before. The 9000 bytes are more than new_record's 4021,
    // so a record overwritten in place without being cut would show its old tail.
    const std::vector<std::string> befores{"", std::string(9000, 'o')};
    for (const WayOfSaving& way : ways_of_saving) {
        for (const std::string& before : befores) {
            SCOPED_TRACE(std::string(way.name) + (before.empty() ? ", no file before" : ", over a longer file"));
            ScratchDir dir;
            const std::filesystem::path record = dir / "Record.txt";
            if (!before.empty()) {
                write_file(record, before);
                // Opened up to everyone first, so that 0600 afterwards cannot have been there
                // already.
                std::filesystem::permissions(record, std::filesystem::perms::all);
            }
            ASSERT_FALSE(replace_file(record, new_record, way.temporary));
            EXPECT_EQ(read_file(record), new_record);
            struct stat status {};
            ASSERT_EQ(::stat(record.c_str(), &status), 0);
            // The mask drops the file type and keeps the permission bits along with set-user-ID,
            // set-group-ID and sticky.
            EXPECT_EQ(status.st_mode & 07777, 0600U);
            EXPECT_EQ(names_in(dir.path()), only_the_record);
        }
    }
}

// The steps of a save to record through calls that note them as they go:
// writes to the new file, flushes of it or of the record's directory, links
// and renames of it. What a step touches is told by the file it ends up on,
// as a closed file's descriptor may be handed out again; a step repeated
// straight away, as a write taking several calls, is noted once.
std::vector<std::string> steps_of_saving(const std::filesystem::path& record, TemporaryFile temporary) {
    std::vector<std::string> steps;
    // Device and inode together identify a file whatever its name or descriptor, so the file can
    // be followed from its first write through the link and the rename.
    std::optional<std::pair<dev_t, ino_t>> new_file;  // the file written to
    const auto file_of = [](int fd) -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            return std::nullopt;
        }
        return std::pair{status.st_dev, status.st_ino};
    };
    const auto file_named = [](const std::filesystem::path& name) -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat status {};
        if (::stat(name.c_str(), &status) != 0) {
            return std::nullopt;
        }
        return std::pair{status.st_dev, status.st_ino};
    };
    const auto note = [&steps](const char* step) {
        // Noting a step may allocate or call stat, either of which can change errno, so it is put
        // back before replace_file looks at it.
        const int error = errno;  // the caller reads the call's own
        if (steps.empty() || steps.back() != step) {
            steps.emplace_back(step);
        }
        errno = error;
    };

    FileCalls calls;
    calls.write = [&](int fd, const void* data, std::size_t size) -> long {
        new_file = file_of(fd);
        const long result = ::write(fd, data, size);
        note("write");
        return result;
    };
    calls.fsync = [&](int fd) {
        const auto file = file_of(fd);
        const int result = ::fsync(fd);
        // The check that file holds a value matters: two empty optionals compare equal, so a
        // failed fstat before any write would otherwise pass for the new file.
        note(file && file == new_file                           ? "flush the new file"
             : file && file == file_named(record.parent_path()) ? "flush the directory"
                                                                : "flush something else");
        return result;
    };
    calls.linkat = [&](int from_directory, const char* from, int to_directory, const char* to, int flags) {
        const int result = ::linkat(from_directory, from, to_directory, to, flags);
        // Looked up after the call, because the name leads to the new file only once the link is
        // made.
        note(new_file && file_named(to) == new_file ? "link the new file" : "link something else");
        return result;
    };
    calls.rename = [&](const char* from, const char* to) {
        // Looked up before the call, because a successful rename takes the old name away.
        const bool moves_the_new_file = new_file && file_named(from) == new_file;
        const int result = ::rename(from, to);
        note(moves_the_new_file && std::filesystem::path(to) == record ? "rename the new file over the record"
                                                                       : "rename something else");
        return result;
    };
    EXPECT_FALSE(replace_file(record, new_record, temporary, calls));
    return steps;
}

// The new text is on disk before its name replaces the record, and the
// directory holding that name is flushed after it.
TEST(ReplaceFile, FlushesTheNewFileBeforeTheRenameAndTheDirectoryAfter) {
    ScratchDir dir;
    const std::vector<std::string> named{"write", "flush the new file", "rename the new file over the record",
                                         "flush the directory"};
    // The link is a step of its own because linkat does not replace an existing name: the file
    // first gets a temporary name, which is then renamed over the record.
    std::vector<std::string> unnamed{"write", "flush the new file", "link the new file",
                                     "rename the new file over the record", "flush the directory"};
    // Where unnamed files cannot be made, unnamed_where_possible is expected to take the same
    // steps as named.
    if (!makes_unnamed_files(dir.path())) {
        std::cout << dir.path() << " makes no unnamed files: the save names its file from the start\n";
        unnamed = named;
    }
    for (const WayOfSaving& way : ways_of_saving) {
        SCOPED_TRACE(way.name);
        const std::filesystem::path record = dir / "Record.txt";
        write_file(record, old_record);
        EXPECT_EQ(steps_of_saving(record, way.temporary), way.temporary == TemporaryFile::named ? named : unnamed);
        EXPECT_EQ(read_file(record), new_record);
        EXPECT_EQ(names_in(dir.path()), only_the_record);
    }
}

TEST(ReplaceFile, FailuresReturnTheErrorAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        std::string record;  // relative to the scratch directory
        int error;
    };
    // In the first case there is no directory to make the new file in. In the second the file can
    // be made, but a rename cannot put it over a directory, so the temporary file has to be
    // cleared away.
    const std::vector<Case> cases{
        {"a missing directory", "missing/Record.txt", ENOENT},
        {"a directory in the way", "Record.txt", EISDIR},
    };
    for (const WayOfSaving& way : ways_of_saving) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            ScratchDir dir;
            std::filesystem::create_directory(dir / "Record.txt");
            // With something inside, the directory would show if a failed save had emptied or
            // replaced it.
            write_file(dir / "Record.txt" / "inside", old_record);

            EXPECT_EQ(replace_file(dir / c.record, new_record, way.temporary).value(), c.error);
            EXPECT_EQ(names_in(dir.path()), only_the_record);
            EXPECT_EQ(names_in(dir / "Record.txt"), std::vector<std::string>{"inside"});
            EXPECT_EQ(read_file(dir / "Record.txt" / "inside"), old_record);
        }
    }
}

TEST(ReplaceFile, ASaveCutShortKeepsTheOldRecordAndLeavesNoOtherFile) {
    struct Case {
        const char* name;
        TemporaryFile temporary;
        bool ignore_sigxfsz;  // else the file size limit kills the save
    };
    // A kill during a save named from the start is not among these, since it does leave a file
    // behind; the next test covers it.
    const std::vector<Case> cases{
        {"killed while writing", TemporaryFile::unnamed_where_possible, false},
        {"a failing write", TemporaryFile::unnamed_where_possible, true},
        {"a failing write to a file named from the start", TemporaryFile::named, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::filesystem::path record = dir / "Record.txt";
        // Without unnamed files the killed save would have a named file to leave, and the check of
        // the names below would fail. The cases with a failing write run anywhere.
        if (!c.ignore_sigxfsz && !makes_unnamed_files(dir.path())) {
            std::cout << "skipped " << c.name << ": " << dir.path() << " makes no unnamed files\n";
            continue;
        }
        write_file(record, old_record);

        const int status = save_under_file_size_limit(record, new_record, c.temporary, c.ignore_sigxfsz);
        // With the signal ignored, the child lives to return the error as its exit status, which
        // holds values up to 255 and so has room for EFBIG.
        if (c.ignore_sigxfsz) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), EFBIG);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_EQ(read_file(record), old_record);
        EXPECT_EQ(names_in(dir.path()), only_the_record);
    }
}

TEST(ReplaceFile, TheNextSaveRemovesWhatAKilledSaveNamedFromTheStartLeft) {
    ScratchDir dir;
    const std::filesystem::path record = dir / "Record.txt";
    write_file(record, old_record);

    const int status = save_under_file_size_limit(record, new_record, TemporaryFile::named, false);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read_file(record), old_record);
    const std::vector<std::string> names = names_in(dir.path());
    // The dot sorts before the R, so the leftover comes first and the record second.
    ASSERT_EQ(names.size(), 2U);
    EXPECT_EQ(names[1], "Record.txt");
    EXPECT_EQ(names[0].rfind(".Record.txt.", 0), 0U) << names[0];

    // A leftover this fresh would be kept, as it might belong to a save still under way, so it is
    // aged before the next save.
    make_old(dir / names[0]);
    ASSERT_FALSE(replace_file(record, new_record, TemporaryFile::named));
    EXPECT_EQ(read_file(record), new_record);
    EXPECT_EQ(names_in(dir.path()), only_the_record);
}

TEST(ReplaceFile, RemovesOnlyStaleUnlockedLeftoversOfSavesToTheSameFile) {
    enum class Kind { file, directory, symlink, fifo };
    struct Case {
        const char* name;
        std::string file_name;
        Kind kind;
        bool old;
        bool locked;
        bool removed;
    };
    // The first case is the one to be removed; each of the others departs from it in a single
    // respect that must save the entry. For example, a1B2c3 has the six characters mkostemp fills
    // in, while bak1234 has seven.
    const std::vector<Case> cases{
        {"a stale leftover", ".Record.txt.a1B2c3", Kind::file, true, false, true},
        {"a leftover locked by a running game", ".Record.txt.a1B2c3", Kind::file, true, true, false},
        {"a leftover written within the minute", ".Record.txt.a1B2c3", Kind::file, false, false, false},
        {"a longer name", ".Record.txt.bak1234", Kind::file, true, false, false},
        {"a name without the dot", "Record.txt.a1B2c3", Kind::file, true, false, false},
        {"a name with a character mkostemp does not use", ".Record.txt.a1-2c3", Kind::file, true, false, false},
        {"a leftover of another file", ".Other.txt.a1B2c3", Kind::file, true, false, false},
        {"a directory", ".Record.txt.a1B2c3", Kind::directory, true, false, false},
        {"a symbolic link to a stale file", ".Record.txt.a1B2c3", Kind::symlink, true, false, false},
        {"a fifo", ".Record.txt.a1B2c3", Kind::fifo, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::filesystem::path record = dir / "Record.txt";
        const std::filesystem::path entry = dir / c.file_name;
        write_file(record, old_record);
        switch (c.kind) {
            case Kind::file:
                write_file(entry, "half a rec");
                break;
            case Kind::directory:
                std::filesystem::create_directory(entry);
                break;
            case Kind::symlink:
                write_file(dir / "elsewhere", "half a rec");
                // A relative target is resolved from the link's own directory, so this leads to
                // the file just written in the scratch directory.
                std::filesystem::create_symlink("elsewhere", entry);
                break;
            case Kind::fifo:
                // Opening a fifo for reading normally blocks until a writer comes, so a save that
                // did so here would hang the test.
                ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
                break;
        }
        if (c.old) {
            make_old(entry);
        }
        // Declared outside the if so that the lock lasts through the save and the checks below; it
        // is let go before the scratch directory is removed.
        std::optional<LockHolder> holder;
        if (c.locked) {
            holder.emplace(entry);
            ASSERT_TRUE(holder->locked());
        }

        ASSERT_FALSE(replace_file(record, new_record));
        EXPECT_EQ(read_file(record), new_record);
        // symlink_status looks at the entry itself, so a link counts as present whether or not its
        // target is.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(entry)), !c.removed);
    }
}

// A new file the disk could not take for sure is never put in the old
// record's place: the save fails with the disk's error and leaves the old
// record as it was.
TEST(ReplaceFile, AFailedFlushOfTheNewFileKeepsTheOldRecord) {
    for (const WayOfSaving& way : ways_of_saving) {
        SCOPED_TRACE(way.name);
        ScratchDir dir;
        const std::filesystem::path record = dir / "Record.txt";
        write_file(record, old_record);
        FileCalls calls;
        // Only fsync is replaced; the other calls keep their defaults, so the new file really is
        // written before its flush fails.
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        EXPECT_EQ(replace_file(record, new_record, way.temporary, calls),
                  std::error_code(EIO, std::generic_category()));
        EXPECT_EQ(read_file(record), old_record);
        // The new file must be gone as well, whether or not it had a name when the flush failed.
        EXPECT_EQ(names_in(dir.path()), only_the_record);
    }
}

}  // namespace
}  // namespace maze
