// libFuzzer target: the record reader on arbitrary bytes. Whatever it
// accepts is checked afresh against every rule of a record, by code of its
// own here, and must format back to the same text; whatever it refuses gets
// one line of plain text. The name check is also compared with its own on
// every input. A broken rule aborts with a message, which the fuzzer reports
// with the input.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sodium.h>

#include "record/password.hpp"
#include "record/record_file.hpp"
#include "record/record_reader.hpp"

namespace {

using namespace maze;

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

#define MUST(condition)         \
    do {                        \
        if (!(condition)) {     \
            broken(#condition); \
        }                       \
    } while (false)

bool within(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Well-formed UTF-8 by the table of byte sequences in the Unicode standard
// (3.9, table 3-7), without C0 controls, space, DEL or C1 controls, of 1 to
// 256 bytes: what the save dialogue stores.
bool name_ok(std::string_view name) {
    if (name.empty() || name.size() > 256) {
        return false;
    }
    std::size_t at = 0;
    const auto byte = [&](std::size_t i) {
        return at + i < name.size() ? static_cast<unsigned char>(name[at + i]) : 0;
    };
    while (at < name.size()) {
        const unsigned char b0 = byte(0);
        std::size_t length = 0;
        if (b0 <= 0x7F) {
            if (b0 <= 0x20 || b0 == 0x7F) {
                return false;
            }
            length = 1;
        } else if (within(b0, 0xC2, 0xDF) && within(byte(1), 0x80, 0xBF)) {
            if (b0 == 0xC2 && byte(1) <= 0x9F) {
                return false;  // C1
            }
            length = 2;
        } else if ((b0 == 0xE0 && within(byte(1), 0xA0, 0xBF)) ||
                   (within(b0, 0xE1, 0xEC) && within(byte(1), 0x80, 0xBF)) ||
                   (b0 == 0xED && within(byte(1), 0x80, 0x9F)) ||
                   (within(b0, 0xEE, 0xEF) && within(byte(1), 0x80, 0xBF))) {
            if (!within(byte(2), 0x80, 0xBF)) {
                return false;
            }
            length = 3;
        } else if ((b0 == 0xF0 && within(byte(1), 0x90, 0xBF)) ||
                   (within(b0, 0xF1, 0xF3) && within(byte(1), 0x80, 0xBF)) ||
                   (b0 == 0xF4 && within(byte(1), 0x80, 0x8F))) {
            if (!within(byte(2), 0x80, 0xBF) || !within(byte(3), 0x80, 0xBF)) {
                return false;
            }
            length = 4;
        } else {
            return false;
        }
        at += length;
    }
    return true;
}

bool digest_ok(const std::string& digest) {
    if (digest.rfind("$argon2id$", 0) != 0 || digest.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    for (const char c : digest) {
        if (!within(static_cast<unsigned char>(c), 0x21, 0x7E)) {
            return false;
        }
    }
    return crypto_pwhash_argon2id_str_needs_rehash(digest.c_str(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != -1;
}

// Whether F is reachable from (row, column) by steps up, down, left and
// right onto cells that are not walls: a depth-first flood.
bool reaches_finish(const Board& board, int row, int column) {
    std::vector<std::vector<bool>> visited(static_cast<std::size_t>(board.rows()),
                                           std::vector<bool>(static_cast<std::size_t>(board.columns())));
    std::vector<std::array<int, 2>> stack{{row, column}};
    while (!stack.empty()) {
        const auto [r, c] = stack.back();
        stack.pop_back();
        if (r < 0 || r >= board.rows() || c < 0 || c >= board.columns() || visited[r][c] || board[r][c] == WALL) {
            continue;
        }
        if (board[r][c] == FINISH) {
            return true;
        }
        visited[r][c] = true;
        stack.push_back({r + 1, c});
        stack.push_back({r - 1, c});
        stack.push_back({r, c + 1});
        stack.push_back({r, c - 1});
    }
    return false;
}

void check_accepted(std::string_view text, const Record& record) {
    // Line ends: all LF or all CR LF, the last line ended too, and no other CR.
    MUST(!text.empty() && text.back() == '\n');
    const bool crlf = text.size() >= 2 && text[text.size() - 2] == '\r';
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            MUST(crlf == (i > 0 && text[i - 1] == '\r'));
        }
        if (text[i] == '\r') {
            MUST(crlf && i + 1 < text.size() && text[i + 1] == '\n');
        } else {
            plain += text[i];
        }
    }
    std::vector<std::string> lines{""};
    for (const char c : plain) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    // Three lines, or four with the board's size third.
    MUST((lines.size() == 4 || lines.size() == 5) && lines.back().empty());

    MUST(record.name == lines[0]);
    MUST(name_ok(record.name));
    MUST(record.digest == lines[1]);
    MUST(digest_ok(record.digest));

    int rows = MAZE_SIZE2;
    int columns = MAZE_SIZE;
    if (lines.size() == 5) {
        // "size ROWSxCOLS": numbers without a leading zero, rows odd from 5
        // to 99, columns even from 10 to 198, not the standard 25x50.
        const std::string& size = lines[2];
        MUST(size.rfind("size ", 0) == 0);
        const std::size_t x = size.find('x');
        MUST(x != std::string::npos);
        const std::string row_digits = size.substr(5, x - 5);
        const std::string column_digits = size.substr(x + 1);
        for (const std::string* digits : {&row_digits, &column_digits}) {
            MUST(!digits->empty() && digits->size() <= 3 && digits->front() != '0');
            for (const char c : *digits) {
                MUST(within(static_cast<unsigned char>(c), '0', '9'));
            }
        }
        rows = std::stoi(row_digits);
        columns = std::stoi(column_digits);
        MUST(rows >= 5 && rows <= 99 && rows % 2 == 1 && columns >= 10 && columns <= 198 && columns % 2 == 0);
        MUST(!(rows == MAZE_SIZE2 && columns == MAZE_SIZE));
    }
    MUST(record.board.rows() == rows && record.board.columns() == columns);

    const std::string& cells = lines[lines.size() - 2];
    MUST(cells.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    int players = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const char code = cells[i];
        MUST(std::string_view("*+SF0").find(code) != std::string_view::npos);
        MUST((code == START) == (i == 0));
        MUST((code == FINISH) == (i == cells.size() - 1));
        if (code == PLAYER) {
            ++players;
            MUST(!record.on_start);
            MUST(record.row == static_cast<int>(i) / columns && record.column == static_cast<int>(i) % columns);
        }
    }
    MUST(players <= 1);
    MUST(record.on_start == (players == 0));
    if (record.on_start) {
        MUST(record.row == 0 && record.column == 0);
    }
    MUST(reaches_finish(record.board, record.row, record.column));

    // Formatted back as the game writes it, the record is the text read.
    MUST(record_text(record.name, record.digest, record.board) == plain);
}

// One line of plain ASCII, never a '$' (no digest shown).
void check_refused(const RecordError& error) {
    MUST(!error.what.empty());
    for (const char c : error.what) {
        MUST(within(static_cast<unsigned char>(c), 0x20, 0x7E) && c != '$');
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!init_password_hashing()) {
        broken("the hashing library starts");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MUST(acceptable_name(text) == name_ok(text));
    const RecordOrError result = parse_record(text);
    if (const auto* record = std::get_if<Record>(&result)) {
        check_accepted(text, *record);
    } else {
        check_refused(std::get<RecordError>(result));
    }
    return 0;
}
