/*
 * Plays a scripted input stream and writes the console calls it gets into one string log. keys_
 * holds input bytes and, among them, negative marks; a resize mark takes its size from the front
 * of sizes_, a wait or stop mark its length from the front of waits_. Key and word reads both draw
 * on next_byte(), which deals with the marks before a byte. No real clock is read: time_ moves
 * only by scripted times and pauses.
 */
#include "support/memory_console.hpp"

#include <array>
#include <stdexcept>

#include "console/board/board_view.hpp"

namespace maze {

MemoryConsole::MemoryConsole(std::string keys) {
    add_keys(keys);
}

void MemoryConsole::add_keys(std::string_view keys) {
    for (const char key : keys) {
        // Without the cast, where char is signed, byte 0xFF would go in as -1 and be taken for
        // resize_mark.
        keys_.push_back(static_cast<unsigned char>(key));
    }
}

void MemoryConsole::add_keys_later(std::string_view keys) {
    keys_.push_back(later_mark);
    add_keys(keys);
}

void MemoryConsole::discard_typed() {
    // The decoder can hold input already taken out of keys_, so it starts afresh too.
    decoded_ = KeyReader{};
    // Resizes and time on the way still happen; only the keys go.
    std::deque<int> kept;
    while (!keys_.empty() && keys_.front() != later_mark) {
        // Dropping such a mark alone would leave its size or time to a later mark. From 'a', a
        // wait, 'b', a later mark and 'c', the wait, the later mark and 'c' remain.
        if (keys_.front() == resize_mark || keys_.front() == wait_mark || keys_.front() == stop_mark) {
            kept.push_back(keys_.front());
        }
        keys_.pop_front();
    }
    keys_.insert(keys_.begin(), kept.begin(), kept.end());
}

void MemoryConsole::clear() {
    if (forget_) {
        log_.clear();
        // These are positions in the log just emptied.
        hidden_reads_.clear();
    }
    log_ += "<clear>";
    screen_start_ = log_.size();
}

void MemoryConsole::set_up_window() {
    log_ += "<window>";
    // Makes the next set_color log its mark even when the colour is the same as before.
    color_.reset();
}

void MemoryConsole::set_color(Color color) {
    if (color_ != color) {
        log_ += color == Color::green ? "<green>" : "<red>";
        color_ = color;
    }
}

void MemoryConsole::write(std::string_view text) {
    log_ += text;
}

void write_whole_board(Console& console, std::span<const std::string_view> rows) {
    console.begin_frame();
    console.clear();
    for (const std::string_view row : rows) {
        for (const char code : row) {
            if (code == FOG) {
                console.write("  ");
            } else if (const std::optional<RoleCell> cell = role_cell(code)) {
                console.set_color(cell->role);
                const std::array<char, 2> marker{cell->marker, ' '};
                // A marker of '\0' means the cell has no letter and gets the block.
                console.write(cell->marker != '\0' ? std::string_view(marker.data(), marker.size()) : "██");
            }
        }
        console.end_line();
    }
    console.end_frame();
}

void MemoryConsole::draw_board(std::span<const std::string_view> rows) {
    drawn_rows_.assign(rows.begin(), rows.end());
    write_whole_board(*this, rows);
}

bool MemoryConsole::board_fits(WindowSize window, BoardSize board) const {
    return board_view(board).fits(window);
}

BoardView MemoryConsole::board_view(BoardSize board) const {
    return BoardView({}, board);
}

void MemoryConsole::end_line() {
    log_ += '\n';
}

void MemoryConsole::begin_frame() {
    if (in_frame_) {
        throw std::logic_error("frames do not nest");
    }
    in_frame_ = true;
}

void MemoryConsole::end_frame() {
    if (!in_frame_) {
        throw std::logic_error("frame ended without a beginning");
    }
    in_frame_ = false;
    ++frames_;
}

void MemoryConsole::add_resize(WindowSize size) {
    keys_.push_back(resize_mark);
    sizes_.push_back(size);
}

void MemoryConsole::add_wait(std::chrono::milliseconds duration) {
    keys_.push_back(wait_mark);
    waits_.push_back(duration);
}

void MemoryConsole::add_stop(std::chrono::milliseconds duration) {
    keys_.push_back(stop_mark);
    waits_.push_back(duration);
}

void MemoryConsole::pass_time() {
    if (keys_.front() == wait_mark || keys_.front() == stop_mark) {
        time_ += waits_.front();
        waits_.pop_front();
    }
    keys_.pop_front();
}

void MemoryConsole::pass_marks_but_resizes() {
    while (!keys_.empty() && keys_.front() < 0 && keys_.front() != resize_mark) {
        pass_time();
    }
}

void MemoryConsole::apply_resize() {
    keys_.pop_front();
    size_ = sizes_.front();
    sizes_.pop_front();
    log_ += "<resize " + std::to_string(size_->columns) + "x" + std::to_string(size_->rows) + ">";
}

std::optional<unsigned char> MemoryConsole::next_byte() {
    // More marks may follow a resize, so the two steps alternate until a byte is in front or the
    // input is empty.
    for (pass_marks_but_resizes(); !keys_.empty() && keys_.front() == resize_mark; pass_marks_but_resizes()) {
        apply_resize();
    }
    if (keys_.empty()) {
        return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return byte;
}

std::optional<int> MemoryConsole::read_key() {
    auto key = decoded_.next([this] { return next_byte(); });
    if (key) {
        keys_read_.push_back(*key);
    }
    return key;
}

bool MemoryConsole::key_within(std::chrono::milliseconds timeout) {
    if (decoded_.has_key()) {
        return true;
    }
    while (!keys_.empty() && keys_.front() < 0 && keys_.front() != resize_mark) {
        // A longer wait is used up in pieces: 500 ms with a timeout of 200 leaves 300, then 100,
        // returning false each time; the third call passes the rest and returns true. A stop
        // passes whole, whatever the timeout.
        if (keys_.front() == wait_mark && waits_.front() > timeout) {
            waits_.front() -= timeout;
            time_ += timeout;
            return false;
        }
        pass_time();
    }
    // A resize in front also ends up here and stays queued for the next read to apply.
    return true;
}

bool MemoryConsole::wait_for_key_or_resize() {
    pass_marks_but_resizes();
    // A key already decoded came before the resize, so it goes first.
    if (!decoded_.has_key() && !keys_.empty() && keys_.front() == resize_mark) {
        apply_resize();
        return false;
    }
    // The key is only recorded in keys_read_; the end of the input gives true as well.
    read_key();
    return true;
}

TypedLine MemoryConsole::type_line(Echo echo) {
    TypedLine line = maze::type_line([this] { return next_byte(); }, line_keys_);
    // Logged once the line is complete, so a resize met while typing stands before the text.
    if (echo == Echo::shown && line.end != TypedLine::End::input_ended) {
        log_ += line.text.view();
        log_ += '\n';
    }
    return line;
}

Entry MemoryConsole::read_word(Echo echo, std::size_t most_bytes) {
    // Refused before anything is logged or any input is taken.
    if (echo == Echo::hidden && !echo_off_) {
        return {EntryEnd::cannot_hide, {}};
    }
    log_ += echo == Echo::shown ? "<word>" : "<hidden word>";
    if (echo == Echo::hidden) {
        hidden_reads_.push_back(log_.size());
    }
    return read_entry([this, echo] { return type_line(echo); }, most_bytes);
}

void MemoryConsole::pause(std::chrono::milliseconds duration) {
    log_ += "<pause " + std::to_string(duration.count()) + ">";
    pauses_.push_back(duration);
    time_ += duration;
}

std::string MemoryConsole::screen() const {
    // Starts just past the last "<clear>"; before any clear it is the whole log.
    return log_.substr(screen_start_);
}

}  // namespace maze
