#include "console/described_console.hpp"

#include <algorithm>
#include <utility>

namespace maze {

namespace {

// Text that is safe on any terminal: no control character (an escape
// sequence could start with one), and, where the terminal does not take
// UTF-8, nothing outside ASCII.
std::string plain_text(std::string_view text, bool utf8) {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
            c = '?';
        }
    }
    return out;
}

}  // namespace

DescribedConsole::DescribedConsole(Tty& tty, bool utf8) : tty_(tty), utf8_(utf8) {}

DescribedConsole::~DescribedConsole() {
    end_open_line();
}

void DescribedConsole::send(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (const std::error_code error = tty_.write_all(bytes); error && !write_error_) {
        write_error_ = error;
    }
}

void DescribedConsole::flush() {
    if (!line_open_) {
        // The start of a line is its key fact: no blanks before it.
        line_.erase(0, std::min(line_.find_first_not_of(' '), line_.size()));
    }
    if (line_.empty()) {
        return;
    }
    send(line_);
    line_.clear();
    line_open_ = true;
}

void DescribedConsole::end_line() {
    flush();
    if (line_open_) {
        send("\n");
        line_open_ = false;
    }
}

void DescribedConsole::end_open_line() {
    if (line_open_ || !line_.empty()) {
        end_line();
    }
}

void DescribedConsole::say(std::string_view line) {
    end_open_line();
    send(std::string(line) + "\n");
}

void DescribedConsole::clear() {
    // A new page is a new line; nothing is erased.
    end_open_line();
}

void DescribedConsole::write(std::string_view text) {
    line_ += plain_text(text, utf8_);
    wrote_since_board_ = true;
}

void DescribedConsole::draw_board(std::span<const std::string_view> rows) {
    end_open_line();
    const Board now = board_from_rows(rows);
    const Spot at = player_on(now);
    if (!board_) {
        say(where_words(now, at));
        say(look_words(now, at));
    } else {
        const Spot was = player_on(*board_);
        if (at == was) {
            // The same board again (after the continue prompt, say): only
            // that play goes on; the ways are a key away.
            if (wrote_since_board_) {
                say("Back to the maze.");
            }
        } else if (const auto way = way_of(at.row - was.row, at.column - was.column)) {
            say(step_words(now, at, *way, walked_[at.row][at.column]));
        } else {
            say(where_words(now, at));
            say(look_words(now, at));
        }
    }
    walked_[at.row][at.column] = true;
    board_ = now;
    wrote_since_board_ = false;
}

void DescribedConsole::step_refused(int rows, int columns) {
    if (const auto way = way_of(rows, columns); way && board_) {
        say(refused_words(player_on(*board_), *way));
    }
}

void DescribedConsole::add_rules() {
    say("7. Each step says where you can go from there.");
    say("8. Press L to hear the open ways and where F is.");
    say("9. Press I to hear the moves, the time and the shortest way.");
}

bool DescribedConsole::tell_win() {
    say("You reached F. You win!");
    return true;
}

std::optional<int> DescribedConsole::next_key() {
    return keys_.next([this] { return tty_.read_byte(); }, [this] { return tty_.input_within(escape_time); });
}

std::optional<int> DescribedConsole::read_key() {
    flush();
    const auto key = next_key();
    if (key == key_look && board_) {
        say(look_words(*board_, player_on(*board_)));
    } else if (key == key_info && !status_.empty()) {
        std::string info;
        for (const std::string& field : status_) {
            info += (info.empty() ? "" : ", ") + field;
        }
        say(info + ".");
    }
    return key;
}

bool DescribedConsole::key_within(std::chrono::milliseconds timeout) {
    if (keys_.has_key()) {
        return true;
    }
    flush();
    return tty_.input_within(timeout);
}

TypedLine DescribedConsole::type_line(Echo echo) {
    // A shown word is echoed as it is typed, plain: what is added goes on
    // the line; after any other edit the line as it now stands starts a
    // line of its own, since nothing already sent can be taken back.
    std::string echoed;
    const auto on_edit = [this, echo, &echoed](std::string_view text) {
        if (echo == Echo::hidden) {
            return;
        }
        if (text.starts_with(echoed)) {
            send(plain_text(text.substr(echoed.size()), utf8_));
        } else {
            send("\n" + plain_text(text, utf8_));
        }
        echoed = text;
        line_open_ = true;
    };
    TypedLine line = maze::type_line([this] { return tty_.read_byte(); }, tty_.line_keys(), on_edit,
                                     [this] { return tty_.input_within(escape_time); });
    if (echo == Echo::shown && line.end != TypedLine::End::input_ended) {
        end_line();  // Enter, or the entry given up
    }
    return line;
}

Entry DescribedConsole::read_word(Echo echo, std::size_t most_bytes) {
    if (echo == Echo::hidden && !tty_.hide_typing()) {
        return {EntryEnd::cannot_hide, {}};
    }
    flush();  // the prompt
    return read_entry([this, echo] { return type_line(echo); }, most_bytes);
}

void DescribedConsole::discard_typed() {
    keys_ = KeyReader{};
    tty_.discard_input();
}

void DescribedConsole::pause(std::chrono::milliseconds duration) {
    flush();
    tty_.sleep(duration);
}

bool DescribedConsole::wait_for_key_or_resize() {
    flush();
    const bool key = keys_.has_key() || tty_.wait_for_input_or_resize();
    if (key) {
        next_key();  // the key only answers the wait
    }
    return key;
}

}  // namespace maze
