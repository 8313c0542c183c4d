#include "record/record_reader.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <sodium.h>

#include "maze/maze.hpp"
#include "record/record_file.hpp"
#include "text/utf8.hpp"

namespace maze {

namespace {

constexpr std::string_view argon2id_prefix = "$argon2id$";

RecordError fault(std::string what) {
    return RecordError{std::move(what)};
}

// A cell as the messages name it, counting from 1.
std::string at(int row, int column) {
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

// Why name is not one the save dialogue stores; nullptr when it is.
const char* name_fault(std::string_view name) {
    static_assert(record_name_limit == 256, "the message below names the limit");
    if (name.empty()) {
        return "the name is empty";
    }
    if (name.find(' ') != std::string_view::npos) {
        return "the name has a space; it must be one word";
    }
    if (name.size() > record_name_limit) {
        return "the name is longer than 256 bytes";
    }
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> code = decode_utf8(name, at);
        if (!code) {
            return "the name is not UTF-8 text";
        }
        // C0 (which holds the other blanks), DEL and C1.
        if (*code < 0x20 || (*code >= 0x7F && *code <= 0x9F)) {
            return "the name has a control character";
        }
    }
    return nullptr;
}

// Whether digest is an Argon2id string whose parameters libsodium takes. The
// digest goes to libsodium as a C string, so it must hold no NUL: a digest
// is printable ASCII without blanks.
bool argon2id_digest(const std::string& digest) {
    if (digest.compare(0, argon2id_prefix.size(), argon2id_prefix) != 0) {
        return false;
    }
    for (const char c : digest) {
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    if (sodium_init() < 0) {  // after the first call, this only says it is ready
        return false;
    }
    // -1 for a string it cannot decode; 0 or 1 whether or not its cost is the
    // interactive one.
    return crypto_pwhash_argon2id_str_needs_rehash(digest.c_str(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != -1;
}

// Whether checking a password against digest (an Argon2id string) costs no
// more than the library's dearest preset: a record edited to ask for
// terabytes or billions of passes would otherwise hold the game for ever.
bool affordable_digest(std::string_view digest) {
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": the numbers after "m=" and "t=".
    const auto number_after = [digest](std::string_view key) -> std::optional<unsigned long long> {
        const std::size_t at = digest.find(key);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        unsigned long long value = 0;
        const char* first = digest.data() + at + key.size();
        const auto [end, error] = std::from_chars(first, digest.data() + digest.size(), value);
        if (error != std::errc{} || end == first) {
            return std::nullopt;
        }
        return value;
    };
    const auto kib = number_after("$m=");
    const auto passes = number_after(",t=");
    return kib && passes && *kib <= crypto_pwhash_argon2id_MEMLIMIT_SENSITIVE / 1024 &&
           *passes <= crypto_pwhash_argon2id_OPSLIMIT_SENSITIVE;
}

bool is_code(char c) {
    return c == WALL || c == OPEN || c == START || c == FINISH || c == PLAYER;
}

// Whether F can be reached from (row, column) walking as the game does:
// one cell up, down, left or right at a time onto any cell but a wall.
bool finish_reachable(const Board& board, int row, int column) {
    Grid<bool> seen(board.size(), false);
    std::vector<std::pair<int, int>> queue{{row, column}};
    seen[row][column] = true;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const auto [r, c] = queue[next];
        if (board[r][c] == FINISH) {
            return true;
        }
        constexpr std::array<std::pair<int, int>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
        for (const auto& [dr, dc] : steps) {
            const int tr = r + dr;
            const int tc = c + dc;
            if (board.contains(tr, tc) && !seen[tr][tc] && board[tr][tc] != WALL) {
                seen[tr][tc] = true;
                queue.emplace_back(tr, tc);
            }
        }
    }
    return false;
}

// The size a record's size line, line 3, gives ("size 37x74"), or why it
// gives none.
std::variant<BoardSize, std::string> size_line(std::string_view line) {
    const auto number = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 3 || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        int value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    };
    if (!line.starts_with(record_size_word)) {
        return std::string("line 3 is not the board's size (\"size ROWSxCOLS\")");
    }
    line.remove_prefix(record_size_word.size());
    const std::size_t x = line.find('x');
    const auto rows = x == std::string_view::npos ? std::nullopt : number(line.substr(0, x));
    const auto columns = x == std::string_view::npos ? std::nullopt : number(line.substr(x + 1));
    if (!rows || !columns) {
        return std::string("line 3 is not the board's size (\"size ROWSxCOLS\")");
    }
    const BoardSize size{*rows, *columns};
    if (!carvable(size)) {
        return "line 3: the size " + std::to_string(size.rows) + "x" + std::to_string(size.columns) +
               " is none the game carves (rows from " + std::to_string(fewest_rows) + " to " +
               std::to_string(most_rows) + " and odd, columns from " + std::to_string(fewest_columns) + " to " +
               std::to_string(most_columns) + " and even)";
    }
    if (size == standard_size) {
        return std::string("line 3: the standard size 25x50 is never written; its record has three lines");
    }
    return size;
}

// Fills record's board of this size and its player from the board's line,
// line number `line`.
std::optional<RecordError> read_board(std::string_view cells, BoardSize size, int line, Record& record) {
    const std::string where = "line " + std::to_string(line) + ": ";
    const std::size_t cell_count = static_cast<std::size_t>(size.rows) * static_cast<std::size_t>(size.columns);
    if (cells.size() != cell_count) {
        return fault(where + "the board has " + std::to_string(cells.size()) + " cells, not " +
                     std::to_string(cell_count) + " (" + std::to_string(size.rows) + " rows of " +
                     std::to_string(size.columns) + ")");
    }
    record.board = Board(size);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = static_cast<int>(i) / size.columns;
        const int column = static_cast<int>(i) % size.columns;
        if (!is_code(cells[i])) {
            return fault(where + "the cell at " + at(row, column) + " is none of * + S F 0");
        }
        record.board[row][column] = cells[i];
    }
    const Board& board = record.board;
    const int last_row = size.rows - 1;
    const int last_column = size.columns - 1;
    if (board[0][0] != START) {
        return fault(where + "the start S is not at " + at(0, 0));
    }
    if (board[last_row][last_column] != FINISH) {
        return fault(where + "the finish F is not at " + at(last_row, last_column));
    }
    record.on_start = true;
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            const bool corner = (row == 0 && column == 0) || (row == last_row && column == last_column);
            switch (board[row][column]) {
                case START:
                    if (!corner) {
                        return fault(where + "a second start S at " + at(row, column));
                    }
                    break;
                case FINISH:
                    if (!corner) {
                        return fault(where + "a second finish F at " + at(row, column));
                    }
                    break;
                case PLAYER:
                    if (!record.on_start) {
                        return fault(where + "a second player 0 at " + at(row, column));
                    }
                    record.on_start = false;
                    record.row = row;
                    record.column = column;
                    break;
                default:
                    break;
            }
        }
    }
    if (!finish_reachable(board, record.row, record.column)) {
        return fault(where + "the finish cannot be reached from the player at " + at(record.row, record.column));
    }
    return std::nullopt;
}

// The system's reason as one line.
std::string one_line(std::string reason) {
    for (char& c : reason) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    while (!reason.empty() && reason.back() == ' ') {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

bool acceptable_name(std::string_view name) {
    return name_fault(name) == nullptr;
}

RecordOrError parse_record(std::string_view text) {
    if (text.empty()) {
        return fault("is empty");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return fault("has a CR without LF after it; lines end in LF or CR LF");
        }
    }
    // The lines without their ends; a last line without an end counts too.
    std::vector<std::string_view> lines;
    bool lf = false;
    bool cr_lf = false;
    bool last_ended = true;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            last_ended = false;
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            cr_lf = true;
        } else {
            lf = true;
        }
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() != 3 && lines.size() != 4) {
        return fault("has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                     ", not 3 (the name, the password digest and the board) or 4 (the board's size before it)");
    }
    if (!last_ended) {
        return fault("line " + std::to_string(lines.size()) + " does not end in LF or CR LF");
    }
    if (lf && cr_lf) {
        return fault("mixes LF and CR LF line ends");
    }

    Record record;
    record.name = lines[0];
    if (const char* why = name_fault(record.name)) {
        return fault(std::string("line 1: ") + why);
    }
    record.digest = lines[1];
    if (!argon2id_digest(record.digest)) {
        return fault("line 2 is not an Argon2id password digest");
    }
    if (!affordable_digest(record.digest)) {
        return fault("line 2 is a password digest too costly to check");
    }
    BoardSize size = standard_size;
    if (lines.size() == 4) {
        auto given = size_line(lines[2]);
        if (const auto* why = std::get_if<std::string>(&given)) {
            return fault(*why);
        }
        size = std::get<BoardSize>(given);
    }
    if (std::optional<RecordError> why = read_board(lines.back(), size, static_cast<int>(lines.size()), record)) {
        return std::move(*why);
    }
    return record;
}

namespace {

// What read_record says of the file's text as read.
RecordOrError record_read(const FileText& read) {
    if (read.missing) {
        return fault("no such file");
    }
    if (read.folder) {
        return fault("is a directory");
    }
    if (read.not_regular) {
        return fault("is not a regular file");  // a device or pipe might never end
    }
    if (!read.error.empty()) {
        return fault("cannot be read: " + one_line(read.error));
    }
    // One byte more than a record may have tells a file that is too large.
    if (read.text.size() > record_size_limit) {
        return fault("is larger than " + std::to_string(record_size_limit) + " bytes: too large for a record");
    }
    return parse_record(read.text);
}

}  // namespace

RecordOrError read_record(const std::filesystem::path& path) {
    // Looked at once opened, so that a fifo put in the record's place at any
    // moment is refused rather than waited on.
    return record_read(read_file_text(path, record_size_limit));
}

#ifndef _WIN32
RecordOrError read_record(const std::filesystem::path& path, const ReadCalls& calls) {
    return record_read(read_file_text(path, record_size_limit, calls));
}
#endif

}  // namespace maze
