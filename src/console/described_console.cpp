#include "console/described_console.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "text/utf8.hpp"

namespace maze {

namespace {

// Text that is safe on any terminal: no control character (C0, DEL or C1:
// an escape sequence could start with one) and nothing that is not UTF-8,
// each shown as one '?'; where the terminal does not take UTF-8, each
// character outside ASCII is one '?' too.
std::string plain_text(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        const std::optional<char32_t> ch = decode_utf8(text, at);
        const bool control = ch && (*ch < 0x20 || *ch == 0x7F || (*ch >= 0x80 && *ch < 0xA0));
        if (!ch || control || (!utf8 && *ch >= 0x80)) {
            out += '?';
        } else {
            out.append(text, from, at - from);
        }
    }
    return out;
}

// How much of text as it is typed can be shown: all but a character still
// being typed at its end (its first bytes so far), which is shown once it
// is whole or broken.
std::size_t whole_characters(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (!is_utf8_continuation(byte)) {
            return utf8_continuations(byte) >= static_cast<int>(back) ? text.size() - back : text.size();
        }
    }
    return text.size();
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

void DescribedConsole::write_over_line(std::string_view text) {
    // Nothing sent can be taken back: the text is a line of its own.
    end_open_line();
    write(text);
    end_line();
}

void DescribedConsole::draw_board(std::span<const std::string_view> rows) {
    end_open_line();
    const Board now = board_from_rows(rows);
    if (walked_.rows() != now.rows() || walked_.columns() != now.columns()) {
        walked_ = Walked(now.rows(), now.columns());  // a board of another size: none of it walked
    }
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
        say(refused_words(*board_, player_on(*board_), *way));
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
    // A character is sent whole, once all its bytes have come.
    std::string echoed;
    const auto show = [this, &echoed](std::string_view text) {
        if (text.starts_with(echoed)) {
            send(plain_text(text.substr(echoed.size()), utf8_));
        } else {
            send("\n" + plain_text(text, utf8_));
        }
        echoed = text;
        line_open_ = true;
    };
    const auto on_edit = [echo, &show](std::string_view text) {
        if (echo == Echo::shown) {
            show(text.substr(0, whole_characters(text)));
        }
    };
    TypedLine line = maze::type_line([this] { return tty_.read_byte(); }, tty_.line_keys(), on_edit,
                                     [this] { return tty_.input_within(escape_time); });
    if (echo == Echo::shown && line.end != TypedLine::End::input_ended) {
        if (line.end == TypedLine::End::entered && line.text.view() != echoed) {
            show(line.text.view());  // a character cut short by the line's end
        }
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

void DescribedConsole::discard_typing() {
    flush();  // the window is up to date while the typing goes on
    keys_ = KeyReader{};
    tty_.discard_typing(typing_pause);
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
