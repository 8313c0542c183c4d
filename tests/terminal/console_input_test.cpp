/*
 * Checks how console key events, as Windows reports them, end up as the game's key codes. Each
 * table case lists events and the keys expected from them; the events pass through a
 * ConsoleInputTranslator into one byte string, which a KeyReader then decodes. The two stages are
 * tested together, so a case fixes only the final keys and not the bytes between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/keys.hpp"
#include "terminal/console_input.hpp"

namespace maze {
namespace {

// A single key press that carries a character. The virtual key stays 0 unless a case needs it, as
// with Ctrl-D, where the character is 4 but the key is D.
ConsoleKeyEvent typed(char16_t character, std::uint16_t virtual_key = 0, std::uint32_t control_keys = 0) {
    return {true, 1, virtual_key, character, control_keys};
}

// A single press with character 0, as arrows, function keys and lone modifiers give, so only the
// virtual key and the control keys tell what it was.
ConsoleKeyEvent pressed(std::uint16_t virtual_key, std::uint32_t control_keys = 0) {
    return {true, 1, virtual_key, 0, control_keys};
}

// The keys the game reads from what the events translate to, decoded as
// terminal bytes are: all of them arrive at once, and an unfinished sequence
// ends with the input.
std::vector<int> keys_of(const std::vector<ConsoleKeyEvent>& events) {
    // One translator serves the whole list because a character may span two events: 0xD83D
    // followed by 0xDE00 must come out as one other_key, not two.
    ConsoleInputTranslator translator;
    std::string bytes;
    for (const ConsoleKeyEvent& event : events) {
        translator.translate(event, bytes);
    }
    std::size_t at = 0;
    KeyReader reader;
    std::vector<int> keys;
    const auto next_byte = [&]() -> std::optional<unsigned char> {
        if (at == bytes.size()) {
            return std::nullopt;
        }
        // Plain char may be signed, so without the cast a byte above 0x7F could turn into a
        // negative key code.
        return static_cast<unsigned char>(bytes[at++]);
    };
    // The second callable says whether more input is waiting. After a lone Esc at the end it
    // returns false, so no test has to wait for time to pass.
    while (const auto key = reader.next(next_byte, [&] { return at < bytes.size(); })) {
        keys.push_back(*key);
    }
    return keys;
}

TEST(ConsoleInput, KeyEventsBecomeTheKeysATerminalGives) {
    constexpr std::uint16_t vk_a = 0x41;
    constexpr std::uint16_t vk_d = 0x44;
    constexpr std::uint16_t vk_shift = 0x10;
    constexpr std::uint16_t vk_control = 0x11;
    constexpr std::uint16_t vk_f1 = 0x70;
    constexpr std::uint16_t vk_home = 0x24;
    struct Case {
        const char* name;
        std::vector<ConsoleKeyEvent> events;
        std::vector<int> keys;
    };
    // Events written out in braces give pressed or released, repeat count, virtual key, character
    // and control keys: {true, 3, vk_d, u'd', 0} is D held for three repeats and yields 'd' three
    // times.
    const std::vector<Case> cases{
        {"letters as their codes", {typed(u'w'), typed(u's'), typed(u'a'), typed(u'd')}, {'w', 's', 'a', 'd'}},
        {"upper case stays upper case", {typed(u'D', vk_d)}, {'D'}},
        {"arrow keys are the move keys",
         {pressed(console_keys::up), pressed(console_keys::down), pressed(console_keys::left),
          pressed(console_keys::right)},
         {'w', 's', 'a', 'd'}},
        {"Shift with an arrow runs",
         {pressed(console_keys::up, console_keys::shift), pressed(console_keys::down, console_keys::shift),
          pressed(console_keys::left, console_keys::shift), pressed(console_keys::right, console_keys::shift)},
         {'W', 'S', 'A', 'D'}},
        {"Shift with an arrow held repeats the run",
         {{true, 2, console_keys::right, 0, console_keys::shift}},
         {'D', 'D'}},
        {"Shift with Ctrl or Alt and an arrow walks, as before",
         {pressed(console_keys::up, console_keys::shift | console_keys::left_ctrl),
          pressed(console_keys::down, console_keys::shift | console_keys::right_alt)},
         {'w', 's'}},
        {"Shift with a letter types the upper-case letter", {typed(u'W', 0x57, console_keys::shift)}, {'W'}},
        {"releases send nothing", {{false, 1, vk_a, u'a', 0}, {false, 1, console_keys::up, 0, 0}}, {}},
        {"a held key repeats", {{true, 3, vk_d, u'd', 0}}, {'d', 'd', 'd'}},
        {"modifier keys alone send nothing", {pressed(vk_shift), pressed(vk_control), typed(u'p')}, {'p'}},
        {"keys that type nothing are no command", {pressed(vk_f1), pressed(vk_home)}, {other_key, other_key}},
        {"a character beyond ASCII is no command", {typed(u'\u00e9')}, {other_key}},
        {"a character in two halves is one key", {typed(u'\xd83d'), typed(u'\xde00'), typed(u'w')}, {other_key, 'w'}},
        {"half a character alone is no command", {typed(u'\xde00'), typed(u'a')}, {other_key, 'a'}},
        {"Alt with a letter is not that letter", {typed(u'w', 0x57, console_keys::left_alt)}, {other_key}},
        {"AltGr types its character", {typed(u'@', 0x51, console_keys::right_alt | console_keys::left_ctrl)}, {'@'}},
        {"Esc, Enter, Backspace and Ctrl-D as a terminal sends them",
         {typed(u'\x1b', 0x1B), typed(u'\r', 0x0D), typed(u'\b', 0x08), typed(u'\x04', vk_d, console_keys::left_ctrl)},
         {other_key, '\r', '\b', 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys_of(c.events), c.keys);
    }
}

}  // namespace
}  // namespace maze
