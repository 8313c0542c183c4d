#include "console/described_console.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <span>
#include <system_error>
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

std::string_view without_leading_blanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// Where text can end a line of at most room characters: the end of its last
// word before a blank within the room; nothing when no word fits.
std::optional<std::size_t> line_break(std::string_view text, std::size_t room) {
    std::optional<std::size_t> found;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size() && shown <= room; ++at) {
        if (text[at] == ' ' && at > 0 && text[at - 1] != ' ') {
            found = at;
        }
        shown += is_utf8_continuation(static_cast<unsigned char>(text[at])) ? 0 : 1;
    }
    if (shown <= room) {
        return std::nullopt;  // all of it fits
    }
    return found;
}

// The rules as this console tells them: each line short, so that it takes
// a second or two to hear and fits a braille display.
constexpr std::array<std::string_view, 12> rules{
    "Game Rules",
    "This mode tells the maze in lines.",
    "Walk from S to F.",
    "Step: arrow keys, or w s a d.",
    "Run: Shift+arrow, or upper-case W S A D.",
    "A run stops at a fork, dead end, S or F.",
    "A step says the new cell and ways on.",
    "Wall or Edge: the step went nowhere.",
    "L: where you are, the ways and F.",
    "I: moves, time, shortest way, seed.",
    "R: rules. ?: keys. V: save. P: quit.",
    "O: asks whether to go on.",
};

// The keys of this mode, as ? lists them.
constexpr std::array<std::string_view, 6> keys_told{
    "Step: arrow keys, or w s a d.",       "Run: Shift+arrow, or W S A D.", "L: where you are, the ways and F.",
    "I: moves, time, shortest way, seed.", "R: rules. V: save. P: quit.",   "O: asks whether to go on. ?: keys.",
};

// How long lines take to hear at a fast screen reader's rate.
std::chrono::milliseconds time_to_hear(std::span<const std::string_view> lines) {
    constexpr int words_a_minute = 300;
    std::size_t words = 0;
    for (const std::string_view line : lines) {
        for (std::size_t at = 0; at < line.size(); ++at) {
            words += line[at] != ' ' && (at == 0 || line[at - 1] == ' ') ? 1 : 0;
        }
    }
    return std::chrono::milliseconds(static_cast<long long>(words) * 60'000 / words_a_minute);
}

std::string count_of(long long count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "1 minute 5 seconds" for "1:05".
std::optional<std::string> time_words(std::string_view clock) {
    const std::size_t colon = clock.find(':');
    long long minutes = 0;
    long long seconds = 0;
    const auto read = [](std::string_view digits, long long& number) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    if (colon == std::string_view::npos || !read(clock.substr(0, colon), minutes) ||
        !read(clock.substr(colon + 1), seconds)) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (minutes >= 60) {
        parts.push_back(count_of(minutes / 60, "hour"));
    }
    if (minutes % 60 != 0) {
        parts.push_back(count_of(minutes % 60, "minute"));
    }
    if (seconds != 0 || parts.empty()) {
        parts.push_back(count_of(seconds, "second"));
    }
    std::string words;
    for (const std::string& part : parts) {
        words += (words.empty() ? "" : " ") + part;
    }
    return words;
}

// The status told: the moves, the time in words and the shortest way, as
// many to a line as fit; the seed (or that the game was resumed) on a line
// of its own.
std::vector<std::string> status_lines(const std::vector<std::string>& fields) {
    std::vector<std::string> phrases;
    std::optional<std::string> last;
    for (const std::string& field : fields) {
        const std::string_view text = field;
        if (text.empty()) {
            continue;
        }
        if (text.starts_with("Time ")) {
            const auto words = time_words(text.substr(5));
            phrases.push_back(words ? "time " + *words : field);
        } else if (text.starts_with("Shortest ")) {
            if (text.substr(9) != "-") {
                phrases.push_back("shortest way " + std::string(text.substr(9)));
            }
        } else if (text.starts_with("Seed ")) {
            last = field + ".";
        } else if (text == "resumed") {
            last = "Resumed game.";
        } else {
            phrases.push_back(field);
        }
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::string& phrase : phrases) {
        if (!line.empty() && count_characters(line) + 2 + count_characters(phrase) + 1 > line_width) {
            lines.push_back(line + ".");
            line.clear();
        }
        if (line.empty()) {
            phrase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(phrase[0])));
            line = phrase;
        } else {
            line += ", " + phrase;
        }
    }
    if (!line.empty()) {
        lines.push_back(line + ".");
    }
    if (last) {
        lines.push_back(*last);
    }
    return lines;
}

std::string steps_words(int steps) {
    return count_of(steps, "step") + ".";
}

}  // namespace

DescribedConsole::DescribedConsole(Tty& tty, bool utf8) : tty_(tty), utf8_(utf8) {
    place_last_line();
}

void DescribedConsole::place_last_line() {
    const bool open = column_ > 0;
    if (last_line_after_open_ != open) {
        last_line_after_open_ = open;
        tty_.set_parting_line(open ? "\n" + std::string(last_line) : std::string(last_line));
    }
}

DescribedConsole::~DescribedConsole() {
    end_open_line();
}

void DescribedConsole::send(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    ++sends_;
    after_blank_ = bytes.back() == ' ';
    for (const char byte : bytes) {
        if (byte == '\n') {
            column_ = 0;
        } else if (!is_utf8_continuation(static_cast<unsigned char>(byte))) {
            ++column_;
        }
    }
    if (const std::error_code error = tty_.write_all(bytes); error && !write_error_) {
        write_error_ = error;
    }
    place_last_line();
}

void DescribedConsole::flush() {
    std::string_view rest = line_;
    if (column_ == 0) {
        // The start of a line is its key fact: no blanks before it.
        rest = without_leading_blanks(rest);
    }
    // No line longer than a braille display's: broken after a word, the
    // blanks at the break dropped. A word longer than a line is sent whole.
    while (column_ + count_characters(rest) > line_width) {
        const std::size_t room = line_width > column_ ? line_width - column_ : 0;
        if (const auto end = line_break(rest, room)) {
            send(rest.substr(0, *end));
            send("\n");
            rest = without_leading_blanks(rest.substr(*end));
        } else if (column_ > 0 && (rest.starts_with(' ') || after_blank_)) {
            send("\n");  // what was sent ends a word: the rest goes on the next line
            rest = without_leading_blanks(rest);
        } else {
            const std::size_t word = std::min(rest.find(' '), rest.size());
            send(rest.substr(0, word));
            rest = rest.substr(word);
            if (rest.empty()) {
                break;
            }
        }
    }
    send(rest);
    line_.clear();
}

void DescribedConsole::end_line() {
    flush();
    if (column_ > 0) {
        send("\n");
    }
}

void DescribedConsole::end_open_line() {
    end_line();
}

void DescribedConsole::say(std::string_view text) {
    end_open_line();
    for (const std::string& line : fit_lines(text)) {
        send(line + "\n");
    }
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
    tell_place_after_rules();
    const Board now = board_from_rows(rows);
    const Spot at = player_on(now);
    if (walked_.rows() != now.rows() || walked_.columns() != now.columns()) {
        walked_ = Walked(now.rows(), now.columns());  // a board of another size: none of it walked
    }
    const std::optional<int> run = std::exchange(run_steps_, std::nullopt);
    if (!board_) {
        say(look_words(now, at, walked_));
    } else if (const Spot was = player_on(*board_); at != was) {
        if (rules_heard_at_ && running_time() < *rules_heard_at_) {
            moved_in_rules_ = true;
        }
        tell_move(now, was, at, run);
    } else if (wrote_since_board_) {
        // The same board again (after the continue prompt, say): only that
        // play goes on; the ways are a key away.
        say("Back to the maze.");
    }
    walked_[at.row][at.column] = true;
    board_ = now;
    wrote_since_board_ = false;
}

void DescribedConsole::tell_move(const Board& now, Spot was, Spot at, std::optional<int> run) {
    // The cells walked on the way there: one for a step; a run's, all but
    // its last stood on in passing.
    std::vector<Spot> cells;
    if (run) {
        cells = way_between(now, was, at);
    } else if (way_of(at.row - was.row, at.column - was.column)) {
        cells = {at};
    }
    if (cells.empty()) {
        say(look_words(now, at, walked_));  // a jump: where the player is now
        return;
    }
    for (std::size_t cell = 0; cell + 1 < cells.size(); ++cell) {
        walked_[cells[cell].row][cells[cell].column] = true;
    }
    const Spot from = cells.size() > 1 ? cells[cells.size() - 2] : was;
    const std::string words = step_words(now, at, *way_of(at.row - from.row, at.column - from.column), walked_);
    say(run ? steps_words(*run) + " " + words : words);
}

void DescribedConsole::step_refused(int rows, int columns) {
    const auto way = way_of(rows, columns);
    if (!way || !board_) {
        return;
    }
    const Spot at = player_on(*board_);
    if (bump_ && *bump_ == Bump{at, *way, sends_}) {
        return;  // the same key against the same wall, with nothing said since
    }
    say(refused_words(*board_, at, *way));
    bump_ = Bump{at, *way, sends_};
}

bool DescribedConsole::tell_rules() {
    end_open_line();
    for (const std::string_view line : rules) {
        say(line);
    }
    rules_heard_at_ = running_time() + time_to_hear(rules);
    moved_in_rules_ = false;
    wrote_since_board_ = true;
    return true;
}

void DescribedConsole::tell_place_after_rules() {
    if (!rules_heard_at_ || running_time() < *rules_heard_at_) {
        return;
    }
    rules_heard_at_.reset();
    if (std::exchange(moved_in_rules_, false) && board_) {
        say(look_words(*board_, player_on(*board_), walked_));
    }
}

bool DescribedConsole::tell_win() {
    const std::optional<int> run = std::exchange(run_steps_, std::nullopt);
    say((run ? steps_words(*run) + " " : std::string()) + "You reached F. You win!");
    return true;
}

bool DescribedConsole::ask_to_continue() {
    end_open_line();
    write("Continue? y or n");
    return true;
}

void DescribedConsole::continue_passed() {
    say("Not y or n: back to the maze.");
    wrote_since_board_ = false;  // a drawing of the same board says nothing more
}

bool DescribedConsole::tell_count_down(int seconds) {
    const bool goes_on = count_ && count_->seconds == seconds + 1 && count_->sends == sends_;
    say(goes_on ? std::to_string(seconds) + "." : "Quitting in " + std::to_string(seconds) + ".");
    count_ = Count{seconds, sends_};
    return true;
}

std::optional<int> DescribedConsole::next_key() {
    return keys_.next([this] { return tty_.read_byte(); }, [this] { return tty_.input_within(escape_time); });
}

std::optional<int> DescribedConsole::read_key() {
    flush();
    tell_place_after_rules();
    const auto key = next_key();
    if (key != last_key_) {
        bump_.reset();  // another key speaks again
    }
    last_key_ = key;
    if (key == key_look && board_) {
        say(look_words(*board_, player_on(*board_), walked_));
    } else if (key == key_info && !status_.empty()) {
        for (const std::string& line : status_lines(status_)) {
            say(line);
        }
    } else if (key == key_keys) {
        for (const std::string_view line : keys_told) {
            say(line);
        }
    }
    return key;
}

bool DescribedConsole::key_within(std::chrono::milliseconds timeout) {
    if (keys_.has_key()) {
        return true;
    }
    flush();
    // The game looks at its clock each tick while it waits: soon enough to
    // say where the player is once the rules have been heard.
    tell_place_after_rules();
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
