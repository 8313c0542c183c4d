#include "terminal/tty_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "terminal/ansi.hpp"

namespace maze {

namespace {

// What must be put back at the end. Kept outside the object because the
// console's control handler, which runs on a thread of its own, needs it;
// there is only one console per process.
struct Restore {
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    bool have_in_mode = false;
    DWORD in_mode = 0;
    bool have_out_mode = false;
    DWORD out_mode = 0;
    UINT input_code_page = 0;
    UINT output_code_page = 0;
    bool title_saved = false;
    std::atomic<bool> cursor_colored{false};  // the cursor's colour was set: the console's own goes back
    bool plain = false;                       // plain output: nothing of the game's own is written back
    std::wstring title;
    std::atomic<bool> alternate{false};  // the console shows its alternate screen
    std::atomic<bool> pending{false};
    std::string parting_line;  // said once the console is put back; set before parting
    std::atomic<bool> parting{false};
};
Restore restore_state;

std::wstring to_utf16(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

// Writes all of bytes: to a console as UTF-16, which every console takes
// whole; to a file or pipe as they are.
bool write_fully(HANDLE out, bool console, std::string_view bytes) {
    if (console) {
        const std::wstring wide = to_utf16(bytes);
        const wchar_t* data = wide.data();
        DWORD left = static_cast<DWORD>(wide.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(out, data, left, &written, nullptr) || written == 0) {
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Puts the console back as it was found, the cursor shown in its own colour
// and the alternate screen left, discarding keys typed and not read (they
// would otherwise reach the shell). Runs once, whoever calls it first.
void restore_console() {
    if (!restore_state.pending.exchange(false)) {
        return;
    }
    if (!restore_state.plain) {
        // While still understood.
        write_fully(restore_state.out, restore_state.have_out_mode,
                    restore_state.alternate ? ansi::end_of_output_leaving_alternate : ansi::end_of_output);
    }
    restore_state.alternate = false;
    if (restore_state.cursor_colored.exchange(false) && !restore_state.plain) {
        write_fully(restore_state.out, restore_state.have_out_mode, ansi::reset_cursor_color);
    }
    if (restore_state.have_out_mode) {
        // That showed the cursor; should the write have fallen short (the
        // window closing, say), the console is told directly as well.
        CONSOLE_CURSOR_INFO cursor{};
        if (GetConsoleCursorInfo(restore_state.out, &cursor) && !cursor.bVisible) {
            cursor.bVisible = TRUE;
            SetConsoleCursorInfo(restore_state.out, &cursor);
        }
        SetConsoleMode(restore_state.out, restore_state.out_mode);
        SetConsoleOutputCP(restore_state.output_code_page);
    }
    if (restore_state.have_in_mode) {
        FlushConsoleInputBuffer(restore_state.in);
        SetConsoleMode(restore_state.in, restore_state.in_mode);
        SetConsoleCP(restore_state.input_code_page);
    }
    if (restore_state.title_saved) {
        SetConsoleTitleW(restore_state.title.c_str());
        restore_state.title_saved = false;
    }
    if (restore_state.parting.exchange(false)) {
        write_fully(restore_state.out, restore_state.have_out_mode, restore_state.parting_line);
    }
}

// Ctrl-C, Ctrl-Break, closing the window, logging off and shutting down end
// the game: the console is put back first, then the default handler ends the
// process.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            restore_console();
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

WindowsTty::WindowsTty(Output output) : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (restore_state.pending) {
        throw std::logic_error("only one console at a time");
    }
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    in_console_ = GetConsoleMode(in_, &in_mode) != 0;
    out_console_ = GetConsoleMode(out_, &out_mode) != 0;
    // The window's size comes from the console also when the output goes
    // elsewhere (a pipe), as the drawing is still meant for that window.
    window_ = out_console_ ? out_
                           : CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    restore_state.in = in_;
    restore_state.out = out_;
    restore_state.in_mode = in_mode;
    restore_state.out_mode = out_mode;
    restore_state.input_code_page = GetConsoleCP();
    restore_state.output_code_page = GetConsoleOutputCP();
    restore_state.title_saved = false;
    restore_state.cursor_colored = false;
    restore_state.alternate = false;
    restore_state.plain = output == Output::plain;
    restore_state.parting = false;
    if (out_console_) {
        // DISABLE_NEWLINE_AUTO_RETURN also makes the cursor wait at the last
        // column as terminals do; a console without it still works.
        const DWORD wanted = out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
        if (!SetConsoleMode(out_, wanted | DISABLE_NEWLINE_AUTO_RETURN) && !SetConsoleMode(out_, wanted)) {
            throw NoVirtualTerminal(
                "this console cannot show the game: it has no virtual-terminal mode (Windows 10 version 1809 or "
                "later, or Windows Terminal, is needed)");
        }
        SetConsoleOutputCP(CP_UTF8);
    }
    restore_state.have_out_mode = out_console_;
    restore_state.have_in_mode = in_console_;
    restore_state.pending = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    if (in_console_) {
        // Key presses one by one, without echo; Ctrl-C still ends the game,
        // and size changes are reported.
        const DWORD raw = (in_mode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT) &
                          ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                              ENABLE_VIRTUAL_TERMINAL_INPUT);
        raw_in_mode_ = raw;
        echo_off_ = SetConsoleMode(in_, raw) != 0;
    }
}

bool WindowsTty::hide_typing() {
    if (!in_console_) {
        return true;
    }
    // Another program sharing the console may have turned echo or line
    // input on again since.
    DWORD mode = 0;
    if (GetConsoleMode(in_, &mode) && (mode & static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) == 0) {
        return echo_off_ = true;
    }
    echo_off_ = SetConsoleMode(in_, static_cast<DWORD>(raw_in_mode_)) != 0 && GetConsoleMode(in_, &mode) &&
                (mode & static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) == 0;
    return echo_off_;
}

void WindowsTty::set_parting_line(std::string_view line) {
    restore_state.parting = false;
    restore_state.parting_line = std::string(line) + "\r\n";  // as a text-mode printf would end it
    restore_state.parting = true;
}

WindowsTty::~WindowsTty() {
    restore_console();
    SetConsoleCtrlHandler(on_console_event, FALSE);
    if (window_ != out_ && window_ != INVALID_HANDLE_VALUE) {
        CloseHandle(window_);
    }
}

std::error_code WindowsTty::write_all(std::string_view bytes) {
    if (!write_fully(out_, out_console_, bytes)) {
        return {static_cast<int>(GetLastError()), std::system_category()};
    }
    return {};
}

bool WindowsTty::take_events() {
    bool resized = false;
    std::array<INPUT_RECORD, 64> records{};
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(in_, &waiting) && waiting > 0) {
        DWORD got = 0;
        if (!ReadConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &got) || got == 0) {
            input_ended_ = true;
            break;
        }
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == KEY_EVENT) {
                const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
                std::string bytes;
                translator_.translate({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                                       static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                                      bytes);
                pending_.insert(pending_.end(), bytes.begin(), bytes.end());
            } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                resized = true;
            }
        }
    }
    if (resized) {
        notify(Event::resized);
    }
    return resized;
}

WindowsTty::Woken WindowsTty::wait_until(const std::optional<std::chrono::steady_clock::time_point>& deadline,
                                         bool for_keys) {
    for (;;) {
        if (for_keys && (!pending_.empty() || input_ended_ || !in_console_)) {
            return Woken::ready;  // input that is no console: the read tells
        }
        DWORD timeout = INFINITE;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            timeout = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        if (!in_console_ || input_ended_) {
            Sleep(timeout);
            return Woken::timed_out;
        }
        switch (WaitForSingleObject(in_, timeout)) {
            case WAIT_OBJECT_0:
                if (take_events()) {
                    return Woken::resized;
                }
                break;
            case WAIT_TIMEOUT:
                if (timeout == 0) {
                    return Woken::timed_out;
                }
                break;
            default:
                input_ended_ = true;
                break;
        }
    }
}

std::optional<unsigned char> WindowsTty::read_byte() {
    for (;;) {
        if (!pending_.empty()) {
            const unsigned char byte = pending_.front();
            pending_.pop_front();
            return byte;
        }
        if (input_ended_) {
            return std::nullopt;
        }
        if (!in_console_) {
            unsigned char byte = 0;
            DWORD got = 0;
            if (ReadFile(in_, &byte, 1, &got, nullptr) && got == 1) {
                return byte;
            }
            input_ended_ = true;  // end of the file or pipe, or a failure
            continue;
        }
        wait_until(std::nullopt, true);
    }
}

bool WindowsTty::input_within(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        switch (wait_until(deadline, true)) {
            case Woken::ready:
                return true;
            case Woken::timed_out:
                return false;
            case Woken::resized:
                break;
        }
    }
}

bool WindowsTty::wait_for_input_or_resize() {
    return wait_until(std::nullopt, true) != Woken::resized;
}

void WindowsTty::sleep(std::chrono::milliseconds duration) {
    // Keys pressed meanwhile are kept for later; size changes are heard.
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (wait_until(deadline, false) != Woken::timed_out) {
    }
}

std::optional<WindowSize> WindowsTty::window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (window_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(window_, &info)) {
        return std::nullopt;
    }
    return WindowSize{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

LineKeys WindowsTty::line_keys() const {
    if (!in_console_) {
        return LineKeys::none();
    }
    return {0x08, 0x15, 0x17, 0x04};  // Backspace, Ctrl-U, Ctrl-W, Ctrl-D
}

void WindowsTty::discard_input() {
    if (!in_console_) {
        return;
    }
    // The console's waiting events are taken first, so that a size change
    // among them is still heard; only the keys go.
    take_events();
    pending_.clear();
}

void WindowsTty::enter_alternate_screen() {
    // Marked before it is written: Ctrl-C in the middle of the write still
    // leaves it.
    restore_state.alternate = true;
    write_all(ansi::enter_alternate_screen);
}

void WindowsTty::set_title(std::string_view title) {
    if (restore_state.plain) {
        return;
    }
    if (!out_console_) {
        return;
    }
    if (!restore_state.title_saved) {
        std::array<wchar_t, 1024> found{};
        const DWORD length = GetConsoleTitleW(found.data(), static_cast<DWORD>(found.size()));
        restore_state.title.assign(found.data(), length);
        restore_state.title_saved = true;
    }
    SetConsoleTitleW(to_utf16(title).c_str());
}

void WindowsTty::set_cursor_color(std::string_view color) {
    if (restore_state.plain) {
        return;
    }
    // Marked before it is written: Ctrl-C in the middle of the write still
    // puts the console's own colour back.
    restore_state.cursor_colored = true;
    write_all(std::string(ansi::set_cursor_color_start) + std::string(color) + std::string(ansi::set_cursor_color_end));
}

}  // namespace maze
