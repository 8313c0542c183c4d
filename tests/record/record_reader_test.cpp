/*
 * Tests that sound save files are read back as they were written and that damaged ones are refused
 * with the exact message expected. Helpers build a board and a password digest and join them into
 * a record's text; a test damages one part and gives the text to parse_record, or writes it to a
 * scratch directory and gives the path to read_record. Results pass through outcome, so refusals
 * and acceptances are both compared as text. The Linux tests run the reader in a child process
 * while files are exchanged under it, and the last test holds the save dialogue to the reader's
 * rules for names.
 */
#include "record/record_reader.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sodium.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <cstdio>
#endif

#include "maze/maze.hpp"
#include "play/game.hpp"
#include "record/password.hpp"
#include "record/record_file.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

using testing::ScratchDir;

// What parse_record or read_record says: the error, or "accepted".
std::string outcome(const RecordOrError& result) {
    // get_if gives null when the variant holds a record, so that case falls through to "accepted".
    // No refusal expected in these tests is that word, which keeps the two apart.
    if (const auto* error = std::get_if<RecordError>(&result)) {
        return error->what;
    }
    return "accepted";
}

// Joins the rows without separators, as the board stands on its single line of a record. The cell
// at row r and column c, both from 0, lands at r * columns + c: on the standard board, offset 600
// is row 12, column 0.
std::string cells_of(const Board& board) {
    std::string cells;
    for (const auto& row : board) {
        cells.append(row.data(), row.size());
    }
    return cells;
}

// Changes its own parameter and returns it, so calls nest and one good board serves many cases.
// Row and column count from 0 here, while the reader's messages count from 1: with(good, 0, 7,
// 'O') is refused at row 1, column 8.
Board with(Board board, int row, int column, char code) {
    board[row][column] = code;
    return board;
}

// A way along the top row and down the right column; the rest is walls.
Board corner_way(BoardSize size = standard_size) {
    // Walls everywhere first, so that the way opened below is the only one and a single wall on it
    // cuts the finish off.
    Board board(size, WALL);
    std::ranges::fill(board[0], OPEN);
    // Each row is a view of the board's cells, so writing through this copy of the view changes
    // the board itself.
    for (auto row : board) {
        row[size.columns - 1] = OPEN;
    }
    // S and F go in last, because the two steps above have just opened both corners.
    board[0][0] = START;
    board[size.rows - 1][size.columns - 1] = FINISH;
    return board;
}

// The only way from (0, 1) to F passes over S: down the left column and
// along the bottom row.
Board way_over_the_start() {
    Board board;
    for (auto row : board) {
        std::ranges::fill(row, WALL);
        row[0] = OPEN;
    }
    std::ranges::fill(board[MAZE_SIZE2 - 1], OPEN);
    board[0][0] = START;
    // The player's other neighbours on the board, (0, 2) and (1, 1), stay walls. A search that
    // took S for a wall would find no way out at all.
    board[0][1] = PLAYER;
    board[MAZE_SIZE2 - 1][MAZE_SIZE - 1] = FINISH;
    return board;
}

Board generated_maze(BoardSize size = standard_size) {
    // The seed is a constant, so a given size gives the same maze on each call and a failure can
    // be repeated.
    SeededRandom random([] { return std::int64_t{1765800000}; });
    Maze maze(size);
    maze.generate(random);
    return maze.arr;
}

// A digest that is quick to make; libsodium takes its cost as any other.
const std::string& quick_digest() {
    // A static local is set up once, on the first call, so the cases share one digest and can
    // compare with it. EXPECT is used because ASSERT needs a function that returns void; if
    // hashing fails, the test is already marked as failed and value_or supplies an empty string.
    static const std::string digest = [] {
        EXPECT_TRUE(init_password_hashing());
        return password_digest("pw", least_cost()).value_or("");
    }();
    return digest;
}

// The digest the game makes, at the interactive cost.
const std::string& game_digest() {
    static const std::string digest = [] {
        EXPECT_TRUE(init_password_hashing());
        return password_digest("pw").value_or("");
    }();
    return digest;
}

// Makes a valid digest of another Argon2 variant, so that its refusal shows the reader checking
// the variant and not just the general shape. The 2 is the length of the password.
std::string argon2i_digest() {
    std::string digest(crypto_pwhash_STRBYTES, '\0');
    EXPECT_EQ(crypto_pwhash_argon2i_str(digest.data(), "pw", 2, crypto_pwhash_argon2i_OPSLIMIT_MIN,
                                        crypto_pwhash_argon2i_MEMLIMIT_MIN),
              0);
    // The library ends its text with a NUL inside a larger buffer. The rest has to go, or the NULs
    // would become part of the record's second line.
    digest.resize(digest.find('\0'));
    return digest;
}

// quick_digest with its first "from" replaced by "to".
std::string edited_digest(const std::string& from, const std::string& to) {
    // "from" has to occur in the digest: otherwise find gives npos and replace throws
    // std::out_of_range. Patterns such as "t=1," cannot match inside the salt or the hash, whose
    // Base64 text has neither an equals sign nor a comma.
    std::string digest = quick_digest();
    digest.replace(digest.find(from), from.size(), to);
    return digest;
}

// Puts the line end after each of the three lines, the last included. Nothing is checked or
// escaped, so a case can place a NUL, a CR or an empty line where it wants one.
std::string record(const std::string& name, const std::string& digest, const std::string& cells,
                   const std::string& end = "\n") {
    return name + end + digest + end + cells + end;
}

// Varies only the board and the line ends. The name and the digest are sound, so a refusal has to
// come from one of the other two.
std::string record(const Board& board, const std::string& end = "\n") {
    return record("bob", quick_digest(), cells_of(board), end);
}

// The cases compare whole messages, which also fixes the order of the reader's checks. A CR inside
// the name, for instance, is reported as a line end without its LF and not as a control character,
// so line ends are judged before the name.
TEST(ParseRecord, DamagedRecordsAreRefusedWithWhatIsWrong) {
    const Board good = corner_way();
    const std::string cells = cells_of(good);
    const std::string crlf = "\r\n";
    const std::string text = record(good);
    const std::string text_crlf = record(good, crlf);
    const std::string digest = quick_digest();
    std::string longer_cells = cells;
    // Offset 600 is the start of row 12, counted from 0. The added character is a legal cell code,
    // so only the count, 1251, can be what is refused; erasing one instead gives 1249.
    longer_cells.insert(600, "*");
    std::string shorter_cells = cells;
    shorter_cells.erase(600, 1);
    // Closes the right column just below the top corner. The top row stays open, so a player at
    // row 0, column 20 can still move but never reaches F.
    const Board blocked = with(good, 1, MAZE_SIZE - 1, WALL);
    // Walls all round the player; F is diagonally next to it.
    const Board diagonal_only =
        with(with(good, MAZE_SIZE2 - 2, MAZE_SIZE - 1, WALL), MAZE_SIZE2 - 2, MAZE_SIZE - 2, PLAYER);
    // The cases put the count in front of this: "has 1 line" in the singular, "has 2 lines" in the
    // plural. Empty text has a message of its own, "is empty", and not a count of 0.
    const std::string not_three =
        ", not 3 (the name, the password digest and the board) or 4 (the board's size before it)";
    const std::string not_size = "line 3 is not the board's size (\"size ROWSxCOLS\")";
    const std::string not_utf8 = "line 1: the name is not UTF-8 text";
    const std::string control = "line 1: the name has a control character";
    const std::string not_digest = "line 2 is not an Argon2id password digest";
    const Board large = corner_way({37, 74});
    const std::string large_cells = cells_of(large);
    // A record with a line for the size before its board's.
    const auto sized = [&digest](const std::string& size_line, const std::string& board_cells) {
        return "bob\n" + digest + "\n" + size_line + "\n" + board_cells + "\n";
    };
    const auto carves = [](const std::string& size) {
        return "line 3: the size " + size +
               " is none the game carves (rows from 5 to 99 and odd, columns from 10 to 198 and even)";
    };

    // text is the whole record, byte for byte, and message the complete refusal; what only labels
    // the case when it fails.
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // Some inputs are shaped so that one particular check has to refuse them. The UTF-8 block is
    // three bytes in place of three cells, which keeps the count at 1250 so that the cell check is
    // reached. A NUL needs std::string with a length, as a plain literal would end there. Memory
    // is in KiB, so 1048577 is one over 1 GiB; 4294967295 is the largest 32-bit number. A moved S
    // or F is reported as missing from its corner, not as a second one.
    const std::vector<Case> cases{
        // Lines and their ends.
        {"nothing", "", "is empty"},
        {"one line", "bob\n", "has 1 line" + not_three},
        {"two lines", "bob\n" + digest + "\n", "has 2 lines" + not_three},
        {"a line feed alone", "\n", "has 1 line" + not_three},
        // A fourth line makes the third the board's size.
        {"an empty fourth line", text + "\n", not_size},
        {"an empty fourth line after CR LF", text_crlf + crlf, not_size},
        {"a fourth line without an end", text + "x", "line 4 does not end in LF or CR LF"},
        {"a blank line between name and digest", "bob\n\n" + digest + "\n" + cells + "\n", not_digest},
        {"five lines", text + "\n\n", "has 5 lines" + not_three},
        {"no line end after the board", text.substr(0, text.size() - 1), "line 3 does not end in LF or CR LF"},
        {"no CR LF after the board", text_crlf.substr(0, text_crlf.size() - 2), "line 3 does not end in LF or CR LF"},
        {"CR alone after the board", text_crlf.substr(0, text_crlf.size() - 1),
         "has a CR without LF after it; lines end in LF or CR LF"},
        {"CR alone ending every line", record(good, "\r"), "has a CR without LF after it; lines end in LF or CR LF"},
        {"CR alone inside the name", record("bo\rb", digest, cells),
         "has a CR without LF after it; lines end in LF or CR LF"},
        {"CR CR LF", record(good, "\r\r\n"), "has a CR without LF after it; lines end in LF or CR LF"},
        {"LF, LF, then CR LF", "bob\n" + digest + "\n" + cells + crlf, "mixes LF and CR LF line ends"},
        {"CR LF, then LF, LF", "bob" + crlf + digest + "\n" + cells + "\n", "mixes LF and CR LF line ends"},
        // The name.
        {"an empty name", record("", digest, cells), "line 1: the name is empty"},
        {"a name of two words", record("bob smith", digest, cells),
         "line 1: the name has a space; it must be one word"},
        {"a name after a space", record(" bob", digest, cells), "line 1: the name has a space; it must be one word"},
        {"a tab in the name", record("bob\tsmith", digest, cells), control},
        {"a BEL in the name", record("bob\a", digest, cells), control},
        {"an ESC in the name", record("\x1b]0;hi\a", digest, cells), control},
        {"a NUL in the name", record(std::string("bo\0b", 4), digest, cells), control},
        {"DEL in the name", record("bob\x7f", digest, cells), control},
        {"a C1 control in the name", record("bob\xc2\x9b", digest, cells), control},
        {"a byte that is not UTF-8", record("bob\xff", digest, cells), not_utf8},
        {"Latin-1 rather than UTF-8", record("Jos\xe9", digest, cells), not_utf8},
        {"an overlong form", record("bob\xc0\xaf", digest, cells), not_utf8},
        {"a surrogate", record("bob\xed\xa0\x80", digest, cells), not_utf8},
        {"a character cut short", record("bob\xe2\x82", digest, cells), not_utf8},
        {"a name of 257 bytes", record(std::string(257, 'a'), digest, cells),
         "line 1: the name is longer than 256 bytes"},
        // The digest: never shown.
        {"an empty digest", record("bob", "", cells), not_digest},
        {"a bcrypt digest", record("bob", "$2b$10$abcdefghijklmnopqrstuuABCDEFGHIJKLMNOPQRSTUVWXYZ01234", cells),
         not_digest},
        {"an Argon2i digest", record("bob", argon2i_digest(), cells), not_digest},
        {"the prefix alone", record("bob", "$argon2id$", cells), not_digest},
        {"garbage after the prefix", record("bob", "$argon2id$garbage", cells), not_digest},
        {"the prefix in capitals", record("bob", edited_digest("$argon2id$", "$ARGON2ID$"), cells), not_digest},
        {"cut after the salt", record("bob", digest.substr(0, digest.rfind('$') + 1), cells), not_digest},
        // 41 of the hash's 43 characters: a length no Base64 text has, whatever
        // the salt (a cut to 34 would decode whole when its last bits are zero).
        {"cut inside the hash", record("bob", digest.substr(0, digest.size() - 2), cells), not_digest},
        {"a version libsodium does not know", record("bob", edited_digest("v=19", "v=16"), cells), not_digest},
        {"no time cost", record("bob", edited_digest("t=1", "t=0"), cells), not_digest},
        {"less memory than Argon2 allows", record("bob", edited_digest("m=8,", "m=1,"), cells), not_digest},
        // Checking the password must not hold the game for ever: the dearest
        // preset of the library (1 GiB, 4 passes) is the most a record asks.
        {"more memory than the dearest preset", record("bob", edited_digest("m=8,", "m=1048577,"), cells),
         "line 2 is a password digest too costly to check"},
        {"more passes than the dearest preset", record("bob", edited_digest("t=1,", "t=5,"), cells),
         "line 2 is a password digest too costly to check"},
        {"billions of passes", record("bob", edited_digest("t=1,", "t=4294967295,"), cells),
         "line 2 is a password digest too costly to check"},
        {"a salt too short", record("bob", edited_digest(digest.substr(digest.find("p=1$") + 4, 22), "c2FsdA"), cells),
         not_digest},
        {"a hash too long for libsodium",
         record("bob", digest.substr(0, digest.rfind('$') + 1) + std::string(120, 'A'), cells), not_digest},
        {"a NUL and more after a whole digest", record("bob", digest + std::string("\0x", 2), cells), not_digest},
        {"a space and more after a whole digest", record("bob", digest + " x", cells), not_digest},
        // The board.
        {"an empty board", record("bob", digest, ""), "line 3: the board has 0 cells, not 1250 (25 rows of 50)"},
        {"a cell too few", record("bob", digest, shorter_cells),
         "line 3: the board has 1249 cells, not 1250 (25 rows of 50)"},
        {"a cell too many", record("bob", digest, longer_cells),
         "line 3: the board has 1251 cells, not 1250 (25 rows of 50)"},
        {"the board twice", record("bob", digest, cells + cells),
         "line 3: the board has 2500 cells, not 1250 (25 rows of 50)"},
        {"the letter O for the player", record(with(good, 0, 7, 'O')),
         "line 3: the cell at row 1, column 8 is none of * + S F 0"},
        {"a lower-case start", record(with(good, 0, 0, 's')),
         "line 3: the cell at row 1, column 1 is none of * + S F 0"},
        {"a space", record(with(good, 3, 0, ' ')), "line 3: the cell at row 4, column 1 is none of * + S F 0"},
        {"a NUL in the last row", record(with(good, 24, 10, '\0')),
         "line 3: the cell at row 25, column 11 is none of * + S F 0"},
        {"a UTF-8 block", record("bob", digest, "\xe2\x96\x88" + cells.substr(3)),
         "line 3: the cell at row 1, column 1 is none of * + S F 0"},
        {"no start", record(with(good, 0, 0, OPEN)), "line 3: the start S is not at row 1, column 1"},
        {"the start moved", record(with(with(good, 0, 0, OPEN), 0, 1, START)),
         "line 3: the start S is not at row 1, column 1"},
        {"the player on the start's cell", record(with(good, 0, 0, PLAYER)),
         "line 3: the start S is not at row 1, column 1"},
        {"a second start", record(with(good, 0, 30, START)), "line 3: a second start S at row 1, column 31"},
        {"no finish", record(with(good, 24, 49, OPEN)), "line 3: the finish F is not at row 25, column 50"},
        {"the finish moved", record(with(with(good, 24, 49, OPEN), 23, 49, FINISH)),
         "line 3: the finish F is not at row 25, column 50"},
        {"a second finish", record(with(good, 12, 49, FINISH)), "line 3: a second finish F at row 13, column 50"},
        {"two players", record(with(with(good, 0, 20, PLAYER), 5, 49, PLAYER)),
         "line 3: a second player 0 at row 6, column 50"},
        {"the finish walled off from the start", record(blocked),
         "line 3: the finish cannot be reached from the player at row 1, column 1"},
        {"the finish walled off from the player", record(with(blocked, 0, 20, PLAYER)),
         "line 3: the finish cannot be reached from the player at row 1, column 21"},
        {"the player inside walls", record(with(good, 12, 20, PLAYER)),
         "line 3: the finish cannot be reached from the player at row 13, column 21"},
        {"the finish only diagonally next to the player", record(diagonal_only),
         "line 3: the finish cannot be reached from the player at row 24, column 49"},
        // The size of a board other than the standard one, on line 3.
        {"a size of even rows", sized("size 24x50", cells), carves("24x50")},
        {"a size of odd columns", sized("size 25x51", cells), carves("25x51")},
        {"a size too small", sized("size 3x50", cells), carves("3x50")},
        {"a size too large", sized("size 101x50", cells), carves("101x50")},
        {"a size far too large", sized("size 999x998", cells), carves("999x998")},
        {"the standard size", sized("size 25x50", cells),
         "line 3: the standard size 25x50 is never written; its record has three lines"},
        {"a size in capitals", sized("SIZE 37x74", large_cells), not_size},
        {"a size with a leading zero", sized("size 037x74", large_cells), not_size},
        {"a size with blanks", sized("size 37 x 74", large_cells), not_size},
        {"a size without its word", sized("37x74", large_cells), not_size},
        {"a size with a blank after it", sized("size 37x74 ", large_cells), not_size},
        {"a size with an X", sized("size 37X74", large_cells), not_size},
        {"a size of four digits", sized("size 0037x74", large_cells), not_size},
        {"a size and the standard board", sized("size 37x74", cells),
         "line 4: the board has 1250 cells, not 2738 (37 rows of 74)"},
        {"the board above its size", "bob\n" + digest + "\n" + large_cells + "\nsize 37x74\n", not_size},
        {"the finish of a large board moved",
         sized("size 37x74", cells_of(with(with(large, 36, 73, OPEN), 36, 72, FINISH))),
         "line 4: the finish F is not at row 37, column 74"},
        {"a second start on a large board", sized("size 37x74", cells_of(with(large, 36, 0, START))),
         "line 4: a second start S at row 37, column 1"},
        {"a large board's finish walled off", sized("size 37x74", cells_of(with(large, 1, 73, WALL))),
         "line 4: the finish cannot be reached from the player at row 1, column 1"},
        {"a cell of a large board that is no code", sized("size 37x74", cells_of(with(large, 20, 70, '#'))),
         "line 4: the cell at row 21, column 71 is none of * + S F 0"},
    };
    // EXPECT lets the loop go on after a failure, so one run shows each failing case under its
    // label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(parse_record(c.text)), c.message);
    }
}

// The counterpart of the refusals: records at the edges of what is allowed. The fields are checked
// one by one, since an accepted record could still give the wrong player position.
TEST(ParseRecord, SoundRecordsGiveTheirNameDigestBoardAndPlayer) {
    const Board corner = corner_way();
    const Board maze = generated_maze();
    // The generated maze's case puts the player on this cell. Were it a wall, the player would
    // stand where the maze has no way, and the finish might be out of reach.
    ASSERT_EQ(maze[12][25], OPEN) << "generation leaves cells of even row and odd column open";
    // row and column count from 0. on_start is true where the board has no 0: the player is then
    // at row 0, column 0, on the start.
    struct Case {
        const char* what;
        std::string name;
        std::string digest;
        Board board;
        std::string end;
        int row;
        int column;
        bool on_start;
    };
    // Lines are told apart by position and not by content, so a digest makes a valid name. The
    // digest with m=1048576 and t=4 sits exactly on the limits that 1048577 and 5 break in the
    // test above. It is only parsed, never checked against a password: its hash was made at
    // another cost.
    const std::vector<Case> cases{
        {"LF, the player on the start", "bob", quick_digest(), corner, "\n", 0, 0, true},
        {"CR LF, the player on the start", "bob", quick_digest(), corner, "\r\n", 0, 0, true},
        {"the player mid-board", "bob", quick_digest(), with(corner, 12, 49, PLAYER), "\n", 12, 49, false},
        {"the player beside the finish", "bob", quick_digest(), with(corner, 23, 49, PLAYER), "\r\n", 23, 49, false},
        {"the way to the finish over the start", "bob", quick_digest(), way_over_the_start(), "\n", 0, 1, false},
        {"a generated maze", "bob", quick_digest(), with(maze, 12, 25, PLAYER), "\n", 12, 25, false},
        {"the game's own digest", "bob", game_digest(), corner, "\n", 0, 0, true},
        {"a digest at the dearest preset", "bob", edited_digest("m=8,t=1,", "m=1048576,t=4,"), corner, "\n", 0, 0,
         true},
        {"a name of 256 bytes", std::string(256, 'a'), quick_digest(), corner, "\n", 0, 0, true},
        {"a name of 128 two-byte characters",
         [] {
             // 128 characters of two bytes each make 256 bytes, the longest name allowed. The
             // limit counts bytes, not characters.
             std::string name;
             for (int i = 0; i < 128; ++i) {
                 name += "\xc3\xa9";
             }
             return name;
         }(),
         quick_digest(), corner, "\n", 0, 0, true},
        {"a name that looks like a digest", quick_digest(), quick_digest(), corner, "\n", 0, 0, true},
        // The dialogue takes U+FEFF in a name, so a byte order mark is the
        // name's first character and stays.
        {"a byte order mark",
         "\xef\xbb\xbf"
         "bob",
         quick_digest(), corner, "\r\n", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordOrError result = parse_record(record(c.name, c.digest, cells_of(c.board), c.end));
        // Has to be an ASSERT: std::get on a refused result would throw std::bad_variant_access
        // before the remaining cases could run.
        ASSERT_EQ(outcome(result), "accepted");
        const Record& read = std::get<Record>(result);
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.digest, c.digest);
        // The player's cell is compared too, so the board that was read keeps its 0 besides giving
        // the position in row and column.
        EXPECT_EQ(cells_of(read.board), cells_of(c.board));
        EXPECT_EQ(read.row, c.row);
        EXPECT_EQ(read.column, c.column);
        EXPECT_EQ(read.on_start, c.on_start);
    }
}

// A board of any other size is written with its size on the line before
// its board's, and reads back at that size; the standard board's record is
// the three lines it has always been. Either dimension differing makes a
// board other than the standard one.
TEST(ParseRecord, ABoardOfAnySizeReadsBackAtItsSize) {
    struct Case {
        BoardSize size;
        const char* size_line;  // line 3, or nothing for the standard board
    };
    // 5x10 and 99x198 are the smallest and the largest size the reader takes. 5x198 joins the
    // fewest rows to the most columns, so rows and columns taken for each other would show.
    const std::vector<Case> cases{
        {{25, 50}, nullptr},      {{13, 26}, "size 13x26"}, {{37, 74}, "size 37x74"},
        {{49, 98}, "size 49x98"}, {{5, 10}, "size 5x10"},   {{99, 198}, "size 99x198"},
        {{37, 50}, "size 37x50"}, {{25, 60}, "size 25x60"}, {{5, 198}, "size 5x198"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));
        Board board = generated_maze(c.size);
        // Halves the rows and rounds down to an even number: 25 gives 12, while 99 gives 49 and
        // then 48. In a generated maze even rows are open at odd columns, so the player at column
        // 1 does not replace a wall.
        board[c.size.rows / 2 - (c.size.rows / 2) % 2][1] = PLAYER;  // a lattice cell, open
        // record_text ends its lines in LF, so the CR LF pass takes the text apart and joins it
        // again with the other line end.
        for (const std::string end : {"\n", "\r\n"}) {
            std::string text = record_text("bob", quick_digest(), board);
            std::vector<std::string> lines;
            // Relies on a line feed after the last line: to + 1 then equals the text's size and
            // ends the loop. Without one, find would give npos, and npos + 1 wraps round to 0.
            for (std::size_t from = 0; from < text.size();) {
                const std::size_t to = text.find('\n', from);
                lines.push_back(text.substr(from, to - from));
                from = to + 1;
            }
            // Stops the test on a wrong count, since the checks below index into lines and need
            // its entries to exist.
            ASSERT_EQ(lines.size(), c.size_line ? 4U : 3U);
            if (c.size_line) {
                EXPECT_EQ(lines[2], c.size_line);
            }
            EXPECT_EQ(lines.back(), cells_of(board));
            if (end == "\r\n") {
                text.clear();
                for (const std::string& line : lines) {
                    text += line + end;
                }
            }
            // Both passes have to give the same record, with no trace of the line ends in the
            // board or the position.
            const RecordOrError result = parse_record(text);
            ASSERT_EQ(outcome(result), "accepted");
            const Record& read = std::get<Record>(result);
            EXPECT_EQ(read.board, board);
            EXPECT_EQ(read.board.size(), c.size);
            EXPECT_EQ(read.row, c.size.rows / 2 - (c.size.rows / 2) % 2);
            EXPECT_EQ(read.column, 1);
        }
    }
}

// A reader that knows only the standard record takes three lines, the third
// of 1,250 cells. A record of another size has four lines, and its first
// three, read as such a record, end in a third line of the wrong length: it
// is refused either way, never read as a standard board.
TEST(ParseRecord, ARecordOfAnotherSizeIsRefusedByAReaderOfTheStandardOnly) {
    for (const BoardSize size : {BoardSize{37, 74}, BoardSize{5, 10}, BoardSize{99, 198}, BoardSize{37, 50}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::string text = record_text("bob", quick_digest(), generated_maze(size));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
        // Cuts just after the line feed that ends the size line. The search is sure to land there,
        // as neither "bob" nor the digest contains a space.
        const std::string first_three = text.substr(0, text.find('\n', text.find("size ")) + 1);
        // Still has its line feed, hence the size() - 1 below: "size 37x74" is taken for a board
        // of 10 cells, "size 5x10" for one of 9.
        const std::string size_line = first_three.substr(first_three.find("size "));
        EXPECT_EQ(outcome(parse_record(first_three)),
                  "line 3: the board has " + std::to_string(size_line.size() - 1) + " cells, not 1250 (25 rows of 50)");
    }
}

// What the game writes, through its own file replacement (CR LF on
// Windows), reads back as it was, digest included.
TEST(ReadRecord, TheGamesOwnRecordReadsBack) {
    const ScratchDir dir;
    // Row 20 is even and column 33 odd, an open cell of the generated maze, so placing the player
    // leaves the walls as they were.
    const Board board = with(generated_maze(), 20, 33, PLAYER);
    const std::string name = "J\xc3\xb6rg";
    const std::optional<std::string> digest = password_digest("secret");
    ASSERT_TRUE(digest);
    // replace_file gives back something that tests true on failure, hence ASSERT_FALSE. Going on
    // without the file would only report a second, misleading error.
    ASSERT_FALSE(replace_file(dir / "Record.txt", record_text(name, *digest, board)));

    const RecordOrError result = read_record(dir / "Record.txt");
    ASSERT_EQ(outcome(result), "accepted");
    const Record& read = std::get<Record>(result);
    EXPECT_EQ(read.name, name);
    // Checks the password against the digest that was read, which shows that it came through the
    // file still usable and not merely similar in form.
    EXPECT_EQ(check_digest(read.digest, "secret").verdict, DigestCheck::Verdict::matches);
    EXPECT_EQ(cells_of(read.board), cells_of(board));
    EXPECT_EQ(read.row, 20);
    EXPECT_EQ(read.column, 33);
    EXPECT_FALSE(read.on_start);
}

TEST(ReadRecord, FilesThatCannotBeARecord) {
    const ScratchDir dir;
    std::filesystem::create_directory(dir / "folder");
    // Binary mode keeps Windows from turning LF into CR LF, so the sizes are exact to the byte.
    // Each stream here is a temporary closed at the end of its statement, so the file is complete
    // before it is read.
    std::ofstream(dir / "large", std::ios::binary) << std::string(record_size_limit + 1, '*');
    std::ofstream(dir / "at the limit", std::ios::binary) << std::string(record_size_limit, '*');
    std::ofstream(dir / "good", std::ios::binary) << record(corner_way());
    // A sound record with 65536 line feeds after it. A reader that stopped at the limit and parsed
    // what it had would complain about the number of lines; the message about size shows that
    // nothing was parsed.
    std::ofstream(dir / "good and large", std::ios::binary)
        << record(corner_way()) + std::string(record_size_limit, '\n');
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string message;
    };
    // The file exactly at the limit passes the size check and is refused by the parser, which
    // counts 65536 characters without a line end as one line. The vector is not const because
    // cases that only some systems can make are added below.
    std::vector<Case> cases{
        {"no file", dir / "Record.txt", "no such file"},
        {"a directory", dir / "folder", "is a directory"},
        {"one byte over the limit", dir / "large", "is larger than 65536 bytes: too large for a record"},
        {"a sound record followed by too much", dir / "good and large",
         "is larger than 65536 bytes: too large for a record"},
        {"at the limit, read and parsed", dir / "at the limit",
         "has 1 line, not 3 (the name, the password digest and the board) or 4 (the board's size before it)"},
        {"a sound record", dir / "good", "accepted"},
    };
#ifndef _WIN32
    // The target is relative to the link's own directory, so the link leads back to itself and
    // following it fails with the system's own error text.
    std::filesystem::create_symlink("loop", dir / "loop");
    cases.push_back({"a symbolic link to itself", dir / "loop", "cannot be read: Too many levels of symbolic links"});
    // Nothing ever writes to this fifo, so a reader that waited for data would hang the test here.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    cases.push_back({"a named pipe, which is never opened", dir / "pipe", "is not a regular file"});
    // /dev/zero has no end and no useful size, so it has to be refused for what it is and not for
    // how much it holds.
    cases.push_back({"a device", "/dev/zero", "is not a regular file"});
#endif
#ifdef __linux__
    // A regular file whose reading fails from its first byte.
    cases.push_back({"a read that fails", "/proc/self/mem", "cannot be read: Input/output error"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(read_record(c.path)), c.message);
    }
}

#ifndef _WIN32
TEST(ReadRecord, AFileWithoutReadPermission) {
    const ScratchDir dir;
    const std::filesystem::path path = dir / "Record.txt";
    std::ofstream(path, std::ios::binary) << record(corner_way());
    // Taken away only after the record is written, since writing needs the file open. Root reads
    // files whatever their permissions say, which the call to access finds out; the refusal
    // expected below could not happen then.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (::access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "permissions do not stop this user reading (root)";
    }
    EXPECT_EQ(outcome(read_record(path)), "cannot be read: Permission denied");
}
#endif

#ifdef __linux__
// Exchanges the files at two names in one step, so that neither name is
// ever missing; false where the file system cannot.
bool exchange(const std::filesystem::path& one, const std::filesystem::path& other) {
    return ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

// What read runs into, said in a child that a read waiting on a fifo cannot
// hold up: its text, or how the child ended.
std::string said_in_a_child(const std::function<std::string()>& read, unsigned alarm_seconds = 5) {
    int pipe_ends[2];
    // No case expects this text, so the caller's comparison fails and shows the reason.
    if (::pipe(pipe_ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    // The alarm is set inside the child because fork does not pass a pending one on; SIGALRM then
    // ends the child if the reader blocks. _exit leaves without running the test program's exit
    // handlers or flushing the output buffers copied from the parent.
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::alarm(alarm_seconds);
        const std::string said = read();
        const bool written = ::write(pipe_ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    // The parent's own write end has to be closed before this loop. read reports the end of a pipe
    // only once no process holds its write end, so the parent would otherwise wait for itself.
    std::string said;
    char buffer[256];
    // 0 is the end of the child's text. A call interrupted by a signal gives -1 with EINTR and is
    // tried again; another error ends the loop.
    for (ssize_t got = 0; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            said.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipe_ends[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    // The child is waited for only after the pipe is drained, so it cannot be stuck writing
    // meanwhile. If a signal ended it, that is reported in place of its text.
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGALRM ? "waited on the fifo until the alarm" : "killed by a signal";
    }
    // A child that left through _Exit(2) has written nothing, so the caller compares an empty
    // string and fails.
    return said;
}

// The reader is made to meet the race at its worst: the file at the name is
// exchanged with the other one at the very moment it is opened, and back
// just after, before anything else looks at the name. What was opened
// decides, never what the name holds before or after: a reader that waited
// on the fifo (a blocking open), read it (no look at what was opened) or
// looked at the name instead of the open file says something else.
TEST(ReadRecord, JudgesWhatItOpenedWhenTheFileIsSwappedAsItIsOpened) {
    struct Case {
        const char* what;
        bool record_at_the_name;  // else the fifo is there until the open swaps them
        std::string said;
    };
    // Each case expects the answer for the file that is at the name during the open, the opposite
    // of what stands there before and after. In the first, the name shows a record while the fifo
    // is what gets opened. In the second, a reader that looked at the name would refuse a fifo it
    // never opened.
    const std::vector<Case> cases{
        {"a fifo swapped in for the record as it is opened", true, "is not a regular file"},
        {"the record swapped in for a fifo as it is opened", false, "accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        const std::filesystem::path path = dir / "Record.txt";
        const std::filesystem::path other = dir / "other";
        const std::filesystem::path& record_at = c.record_at_the_name ? path : other;
        std::ofstream(record_at, std::ios::binary) << record(corner_way());
        ASSERT_EQ(::mkfifo((c.record_at_the_name ? other : path).c_str(), 0600), 0);
        // A trial that also restores: the first exchange shows that the file system can do it, the
        // second puts both files back where the case needs them.
        if (!exchange(path, other) || !exchange(path, other)) {
            GTEST_SKIP() << dir.path() << ": names cannot be exchanged here";
        }
        const std::string said = said_in_a_child([&] {
            // Counted in the child, whose memory the parent does not see, so a wrong count has to
            // travel back in the returned text.
            int opens = 0;
            ReadCalls calls;
            // Takes the place of the reader's open call but passes its flags on unchanged, so
            // whether the open can block is still the reader's doing.
            calls.open = [&](const char* name, int flags) {
                ++opens;
                // Returning -1 tells the reader that the open failed, so a race that was not set
                // up cannot pass for one that was.
                if (name != path || !exchange(path, other)) {
                    return -1;
                }
                const int fd = ::open(name, flags);
                // The exchange below may change errno, so the open's own value is kept and put
                // back before returning, where the reader expects to find it.
                const int open_error = errno;
                if (!exchange(path, other)) {
                    // With the files left swapped, what the reader does next would prove nothing,
                    // so the child ends at once without a text.
                    std::_Exit(2);
                }
                errno = open_error;
                return fd;
            };
            const std::string outcome_said = outcome(read_record(path, calls));
            // One open is the only right count. 0 means that the reader decided from the name
            // alone, 2 that it opened the name again, when it may already hold the other file.
            return opens == 1 ? outcome_said : std::to_string(opens) + " opens";
        });
        EXPECT_EQ(said, c.said);
        // Swapped back: the name holds what it held before.
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(S_ISREG(status.st_mode), c.record_at_the_name);
    }
}

// The same race left to the system: a record and a fifo without a writer
// trade places as fast as they can while a child reads the record again and
// again, each read giving the record or refusing the fifo. The child goes on
// until the race has been seen to happen, whatever else the machine is
// doing: each outcome many times, and many opens during which the name
// changed files (looked at just before and just after the open).
TEST(ReadRecord, NeverWaitsOnAFifoSwappedInWhileItIsOpened) {
    constexpr int each_seen = 50;
    const ScratchDir dir;
    const std::filesystem::path path = dir / "Record.txt";
    const std::filesystem::path fifo = dir / "fifo";
    std::ofstream(path, std::ios::binary) << record(corner_way());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    if (!exchange(path, fifo) || !exchange(path, fifo)) {
        GTEST_SKIP() << dir.path() << ": names cannot be exchanged here";
    }

    // The swapper runs until an exchange fails or the SIGKILL below reaches it. Once it is
    // running, nothing may return from the test before that kill, or it would be left behind.
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        while (exchange(path, fifo)) {
        }
        ::_exit(1);
    }
    // Has to come before the kill: fork gives -1 on failure, and kill with -1 would signal every
    // process this user is allowed to signal.
    ASSERT_GT(swapper, 0);
    // The alarm of 40 seconds lies beyond the loop's own limit of 30, so a slow race is reported
    // with its counts and only a blocked read is left to the alarm.
    const std::string said = said_in_a_child(
        [&] {
            int accepted = 0;
            int refused = 0;
            int overlapped = 0;
            ReadCalls calls;
            // Both files lie in one directory, so a different inode number means that the name
            // changed files around the open. An even number of swaps brings the same inode back
            // and goes uncounted, so overlapped is a lower bound.
            calls.open = [&](const char* name, int flags) {
                struct stat before {};
                struct stat after {};
                const bool looked = ::stat(name, &before) == 0;
                const int fd = ::open(name, flags);
                const int open_error = errno;
                if (looked && ::stat(name, &after) == 0 && before.st_ino != after.st_ino) {
                    ++overlapped;
                }
                errno = open_error;
                return fd;
            };
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Records and fifos can both be met without a swap ever falling inside an open, which
            // is why the overlaps have to reach the same count of their own.
            while (accepted < each_seen || refused < each_seen || overlapped < each_seen) {
                if (std::chrono::steady_clock::now() > give_up) {
                    return "in 30 s, only " + std::to_string(accepted) + " records, " + std::to_string(refused) +
                           " fifos and " + std::to_string(overlapped) + " swaps during an open";
                }
                const std::string outcome_said = outcome(read_record(path, calls));
                if (outcome_said == "accepted") {
                    ++accepted;
                } else if (outcome_said == "is not a regular file") {
                    ++refused;
                } else {
                    // A third outcome ends the loop at once and becomes the text the parent
                    // compares, so the failure shows what the reader said.
                    return outcome_said;
                }
            }
            // Spelt as std::string because the lambda's return type is deduced and its returns
            // have to agree.
            return std::string("the race happened");
        },
        40);
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    // Compared only after the swapper is killed and reaped, so it is no longer renaming files in
    // the directory when the test ends.
    EXPECT_EQ(said, "the race happened");
}
#endif

// acceptable_name must take exactly the names the save dialogue stores as
// typed: each name is checked by it, saved through the dialogue (input that
// is not a terminal, so every byte is text) and read in a record.
TEST(AcceptableName, TakesExactlyWhatTheSaveDialogueStores) {
    std::string two_byte_256;
    for (int i = 0; i < 128; ++i) {
        two_byte_256 += "\xc3\xa9";
    }
    struct Case {
        const char* what;
        std::string name;
        bool accepted;
    };
    // Several cases stand in pairs on either side of a limit: 256 and 257 bytes, '~' and DEL,
    // U+009F and U+00A0, U+10FFFF and U+110000. Some literals are split in two because a hex
    // escape takes in the hex digits that follow it: a b straight after \xa0 would belong to the
    // escape.
    const std::vector<Case> cases{
        {"a word", "bob", true},
        {"one character", "b", true},
        {"empty", "", false},
        {"256 bytes", std::string(256, 'a'), true},
        {"257 bytes", std::string(257, 'a'), false},
        {"256 bytes of two-byte characters", two_byte_256, true},
        {"257 bytes ending in a two-byte character", std::string(255, 'a') + "\xc3\xa9", false},
        {"two words", "bob smith", false},
        {"a space before", " bob", false},
        {"a space after", "bob ", false},
        {"a tab inside", "bob\tsmith", false},
        {"a vertical tab", "bob\v", false},
        {"a form feed", "\fbob", false},
        {"NUL", std::string("bo\0b", 4), false},
        {"ESC", "bo\x1b[31mb", false},
        {"US (0x1F)", "bob\x1f", false},
        {"DEL", "bob\x7f", false},
        {"'~', the last before DEL", "bob~", true},
        {"U+0080, the first C1 control", "bob\xc2\x80", false},
        {"U+009F, the last C1 control", "bob\xc2\x9f", false},
        {"U+00A0, no-break space",
         "bo\xc2\xa0"
         "b",
         true},
        {"U+3000, ideographic space",
         "bo\xe3\x80\x80"
         "b",
         true},
        {"U+FEFF, a byte order mark",
         "\xef\xbb\xbf"
         "bob",
         true},
        {"a lone continuation byte", "bob\x80", false},
        {"0xFF", "bob\xff", false},
        {"an overlong '/'", "bob\xe0\x80\xaf", false},
        {"U+07FF overlong in 3 bytes", "bob\xe0\x9f\xbf", false},
        {"U+FFFF overlong in 4 bytes", "bob\xf0\x8f\xbf\xbf", false},
        {"U+D800, a surrogate", "bob\xed\xa0\x80", false},
        {"U+10FFFF, the last of Unicode", "bob\xf4\x8f\xbf\xbf", true},
        {"U+110000, beyond Unicode", "bob\xf4\x90\x80\x80", false},
        {"an emoji", "bob\xf0\x9f\x90\x88", true},
        {"a character cut short", "bob\xf0\x9f\x90", false},
        {"a name like a digest", "$argon2id$v=19", true},
    };
    ASSERT_TRUE(init_password_hashing());
    const ScratchDir dir;
    const std::string cells = cells_of(corner_way());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(acceptable_name(c.name), c.accepted);

        const std::filesystem::path path = dir / "Record.txt";
        // Without this, a refused name would find the file saved by an earlier case still in
        // place.
        std::filesystem::remove(path);
        // The key v comes first, then the name up to the line feed. A name with a line feed in it
        // therefore cannot be a case here: it would end early.
        MemoryConsole console("v" + c.name + "\n");
        console.add_keys_later("pw\n");  // each password once its prompt shows
        console.add_keys_later("pw\np");
        // With no editing keys set, a byte such as DEL arrives as part of the name and is judged
        // there, instead of changing the line being typed.
        console.set_line_keys(LineKeys::none());
        SeededRandom random([] { return std::int64_t{0}; });
        Game game(console, random);
        // Set before play starts: a known sound board, a scratch path to save to, and the least
        // hashing cost, since saving a name makes a digest.
        game.maze.arr = corner_way();
        game.recorder.file = path;
        game.recorder.cost = least_cost();
        EXPECT_EQ(game.play(), 0);
        std::ifstream saved(path, std::ios::binary);
        std::string saved_name;
        // False when there is no file or nothing in it. The empty name depends on this: saved_name
        // would be empty as well and would seem to match.
        const bool saved_any = static_cast<bool>(std::getline(saved, saved_name));
        // back() needs a character to look at, so emptiness is tested first.
        if (!saved_name.empty() && saved_name.back() == '\r') {
            saved_name.pop_back();  // CR LF on Windows
        }
        const bool stored = saved_any && saved_name == c.name;
        EXPECT_EQ(stored, c.accepted) << "the save dialogue " << (stored ? "stores" : "does not store") << " it";

        // The same rule seen from the reader's side: for these cases a record parses exactly when
        // acceptable_name takes its name, so a name the dialogue saves is not refused on loading.
        EXPECT_EQ(std::holds_alternative<Record>(parse_record(record(c.name, quick_digest(), cells))), c.accepted);
    }
}

}  // namespace
}  // namespace maze
