/*
 * Turns command-line arguments into an Options value or a message saying what is wrong with them,
 * and builds the help text. parse_options reads the arguments once from left to right, returning
 * at the first problem, and checks which options exclude each other after the loop. It leaves
 * values to seed_value, size_value and palette_named, and user text repeated in a message goes
 * through quoted first. chosen_palette and cannot_draw work on environment values handed in as C
 * strings, where null means unset. usage measures the windows it names with BoardView, so its
 * figures follow the board size it is given. Nothing here prints or keeps state between calls.
 */
#include "play/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "console/board/board_view.hpp"
#include "maze/maze.hpp"
#include "text/utf8.hpp"

namespace maze {

namespace {

// Text from the command line as a message may show it: between quotes,
// with control characters (C0, DEL, C1), bytes that are not UTF-8 and the
// backslash written as escapes ("\x1b", "\u009b", "\xff", "\\"), so that
// no argument echoed to the terminal can act on it (retitle the window, say).
std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Two hex digits, high half first: 0x1b gives '1' then 'b'. Masking with 0xF keeps both
    // indexes inside the sixteen digits.
    const auto escape = [](std::string_view prefix, unsigned value) {
        return std::string(prefix) + hex[(value >> 4) & 0xF] + hex[value & 0xF];
    };
    std::string shown = "'";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        // The loop has no step of its own: it relies on decode_utf8 to move at past what it read,
        // also when decoding fails. The bytes from from up to at are then the ones this pass has
        // to show.
        const std::optional<char32_t> ch = decode_utf8(text, at);
        if (!ch) {
            for (std::size_t byte = from; byte < at; ++byte) {
                shown += escape("\\x", static_cast<unsigned char>(text[byte]));
            }
        } else if (*ch < 0x20 || *ch == 0x7F) {
            shown += escape("\\x", *ch);
        } else if (*ch >= 0x80 && *ch < 0xA0) {
            shown += escape("\\u00", *ch);
        } else if (*ch == '\\') {
            // Doubled so that a typed backslash can be told from an escape: the four typed
            // characters \x1b show as \\x1b, a real escape byte as \x1b.
            shown += "\\\\";
        } else {
            // Copies the original bytes instead of encoding ch again, so printable text outside
            // ASCII shows as it was typed.
            shown += text.substr(from, at - from);
        }
    }
    return shown + "'";
}

// A whole number from 0 to 4294967295, digits only.
std::optional<std::uint32_t> seed_value(std::string_view text) {
    // Wider than the result, so that 4294967296 is still read in full and then refused by the
    // range test. A number too big even for 64 bits comes back as an error from from_chars.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use, so "12x" would pass as 12
    // without the test on end. An unsigned value takes no minus sign, so "-1" is an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// A number of up to four decimal digits, digits only; nothing otherwise.
std::optional<int> small_number(std::string_view text) {
    // The digit test keeps out "-5", which from_chars would accept for an int. Four digits reach
    // 9999 at most, so the conversion below can't overflow and its result needs no check. Leading
    // zeros are allowed: "0025" is 25.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Written in the form size_value reads, without spaces, so a size shown in its message can be
// typed back as it stands.
std::string size_text(BoardSize size) {
    return std::to_string(size.rows) + "x" + std::to_string(size.columns);
}

}  // namespace

// Tries the names first, then ROWSxCOLS. The string alternative is a complete message, which
// parse_options passes on unchanged.
std::variant<BoardSize, std::string> size_value(std::string_view text) {
    for (const NamedSize& named : named_sizes) {
        if (text == named.name) {
            return named.size;
        }
    }
    // Splits at the first 'x'. In "25x50x2" the columns text is "50x2", which small_number
    // refuses; "x50" fails on its empty rows. Without an 'x' neither number exists and the message
    // below follows.
    const std::size_t x = text.find('x');
    const auto rows = x == std::string_view::npos ? std::nullopt : small_number(text.substr(0, x));
    const auto columns = x == std::string_view::npos ? std::nullopt : small_number(text.substr(x + 1));
    if (!rows || !columns) {
        std::string names;
        for (const NamedSize& named : named_sizes) {
            names += std::string(named.name) + " (" + size_text(named.size) + "), ";
        }
        // Drops the ", " after the last name. This needs at least one entry in named_sizes: on an
        // empty string the subtraction would wrap round to a huge length.
        names.resize(names.size() - 2);
        return "--size takes " + names + " or ROWSxCOLS, not " + quoted(text);
    }
    const BoardSize size{*rows, *columns};
    // Text that parses but gives a size that carvable refuses gets the limits in its message,
    // instead of the list of names above.
    if (!carvable(size)) {
        return "--size takes ROWSxCOLS with rows from " + std::to_string(fewest_rows) + " to " +
               std::to_string(most_rows) + " and odd, columns from " + std::to_string(fewest_columns) + " to " +
               std::to_string(most_columns) + " and even, not " + quoted(text);
    }
    return size;
}

// Expects the arguments without the program's name, since the first one is judged like the rest
// and a plain word is refused.
std::variant<Options, std::string> parse_options(std::span<const std::string_view> arguments) {
    // The flags table points into this object and the loop sets its members through those
    // pointers, so options has to stay in place until the loop is done.
    Options options;
    // Options that take no value, by their names.
    const std::array<std::pair<std::string_view, bool*>, 7> flags{{{"--help", &options.help},
                                                                   {"--version", &options.version},
                                                                   {"--results", &options.results},
                                                                   {"--daily", &options.daily},
                                                                   {"--resume", &options.resume},
                                                                   {"--describe", &options.describe},
                                                                   {"--fog", &options.fog}}};
    // Each option may be given once: a second value would silently win over
    // the first.
    std::vector<std::string_view> given;
    // Asks and records in one call, so it should be called once per option met. The views it keeps
    // point into the arguments or at literals, which outlast the call.
    const auto given_again = [&given](std::string_view name) {
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            return true;
        }
        given.push_back(name);
        return false;
    };
    // Takes the name unquoted: both callers pass one that has already matched a known option.
    const auto twice = [](std::string_view name) { return std::string(name) + " may be given only once"; };
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--") {
            // Nothing takes positional arguments, so anything after "--" is an error, even if it
            // looks like an option. The first such argument is the one named.
            if (at + 1 < arguments.size()) {
                return "unexpected argument " + quoted(arguments[at + 1]);
            }
            break;
        }
        // Made one name before the lookup, so that "-h --help" counts as the same option given
        // twice. Flags are compared whole: "--help=1" matches none and ends up as an unknown
        // option.
        const std::string_view flag_name = argument == "-h" ? "--help" : argument;
        if (const auto flag = std::find_if(flags.begin(), flags.end(),
                                           [flag_name](const auto& named) { return named.first == flag_name; });
            flag != flags.end()) {
            if (given_again(flag->first)) {
                return twice(flag->first);
            }
            *flag->second = true;
            continue;
        }
        // An option with a value, given after '=' or as the next argument.
        std::string_view name = argument;
        // Tells a missing value from an empty one: "--seed" leaves this unset and looks to the
        // next argument, while "--seed=" holds an empty text that seed_value refuses.
        std::optional<std::string_view> value;
        if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Checked before any value is taken, so an unknown option doesn't swallow the argument
        // after it.
        if (name != "--seed" && name != "--palette" && name != "--size") {
            // A lone "-" is reported as an unexpected argument, not as an option, and so is
            // "seed=5", which lacks the dashes.
            if (argument.starts_with("-") && argument != "-") {
                return "unknown option " + quoted(argument);
            }
            return "unexpected argument " + quoted(argument);
        }
        // Comes before the value is looked for: "--seed 1 --seed" is reported as a repeat, not as
        // a missing number.
        if (given_again(name)) {
            return twice(name);
        }
        if (!value) {
            if (at + 1 == arguments.size()) {
                return quoted(name) + (name == "--seed"   ? " needs a number"
                                       : name == "--size" ? " needs a size"
                                                          : " needs a palette");
            }
            // Moves at on so that the loop doesn't read the value again as an argument. Whatever
            // comes next is taken, dashes or not: "--seed --fog" fails with '--fog' as a bad
            // number.
            value = arguments[++at];
        }
        if (name == "--seed") {
            options.seed = seed_value(*value);
            if (!options.seed) {
                return "--seed takes a whole number from 0 to 4294967295, not " + quoted(*value);
            }
        } else if (name == "--size") {
            auto size = size_value(*value);
            // size_value has already worded the message. It is moved out of the local variant,
            // which is not used again.
            if (auto* problem = std::get_if<std::string>(&size)) {
                return std::move(*problem);
            }
            options.size = std::get<BoardSize>(size);
        } else {
            options.palette = palette_named(*value);
            if (!options.palette) {
                return "--palette takes classic, safe or mono, not " + quoted(*value);
            }
        }
    }
    // The combinations are tested once all arguments are read, so the order they were given in
    // doesn't matter. A clash is reported even when --help is among them.
    if (options.daily && options.seed) {
        return "--daily and --seed each choose the maze; give one of them";
    }
    // --palette, --describe and --fog are left out of this test, as they don't choose a maze, and
    // so may go with --resume.
    if (options.resume && (options.daily || options.seed || options.size)) {
        return "--resume continues the saved maze at its own size; it takes no --seed, --daily or --size";
    }
    if (options.results && (options.resume || options.daily || options.seed || options.size)) {
        return "--results only shows the results; it takes no --seed, --daily, --size or --resume";
    }
    return options;
}

Palette chosen_palette(const Options& options, const char* no_color) {
    if (options.palette) {
        return *options.palette;
    }
    // Any text that isn't empty counts, even "0". An empty NO_COLOR is treated like an unset one
    // and leads to classic.
    if (no_color != nullptr && *no_color != '\0') {
        return Palette::mono;
    }
    return Palette::classic;
}

bool cannot_draw(const char* term) {
    // The null test has to come first, as a string_view can't be made from a null pointer. The
    // whole value must match: "dumb-x" is not taken as dumb.
    return term != nullptr && std::string_view(term) == "dumb";
}

namespace {

// Text broken between words into lines of at most width columns, each
// ended. A size ("100 x 26") is never broken.
std::string wrapped(std::string_view text, std::size_t width) {
    // lines holds the finished lines and line the one being filled. Lengths are counted in bytes,
    // which equal columns as long as the text is ASCII.
    std::string lines;
    std::string line;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find(' ', from);
        to = to == std::string_view::npos ? text.size() : to;
        // " x " joins the two numbers of a size into one word.
        while (text.substr(to).starts_with(" x ")) {
            // For "100 x 26 shows", to is first 3; the search goes on from 6, where "26" begins,
            // and stops at 8, so the word is "100 x 26". Punctuation stuck to the second number
            // goes along with it.
            to = std::min(text.find(' ', to + 3), text.size());
        }
        const std::string_view word = text.substr(from, to - from);
        // The 1 is the space before the word: at width 76, a line of 70 takes a word of 5 but not
        // one of 6. An empty line takes any word, so one longer than width stands on its own line,
        // unbroken.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
        // After the last word this is one past the text's end, which ends the loop.
        from = to + 1;
    }
    // The line still being filled hasn't been added by the loop. Empty text gives a single line
    // end.
    return lines + line + "\n";
}

}  // namespace

std::string usage(Platform platform, BoardSize size) {
    // The least windows of each placement, in colour and with the mono
    // board's edge, for a maze of this size.
    const auto least = [size](Palette palette, Placement placement) {
        const WindowSize window = BoardView(Look{palette, true, true}, size).least_window(placement);
        return std::to_string(window.columns) + " x " + std::to_string(window.rows);
    };
    const auto windows = [&least](Palette palette) {
        // The paragraph on windows below picks these by position, for instance 2 for the whole
        // maze alone and 5 for the compact maze alone, so a change of order here has to be made
        // there too.
        return std::array<std::string, 6>{
            least(palette, {Layout::whole, false, StatusPlace::under}),
            least(palette, {Layout::whole, false, StatusPlace::right}),
            least(palette, {Layout::whole, false, StatusPlace::none}),
            least(palette, {Layout::compact, true, StatusPlace::under}),
            least(palette, {Layout::compact, true, StatusPlace::right}),
            least(palette, {Layout::compact, false, StatusPlace::none}),
        };
    };
    const auto colour = windows(Palette::classic);
    const auto mono = windows(Palette::mono);
    std::string text = R"(Usage: maze [--seed N | --daily | --resume] [--size SIZE]
            [--palette classic|safe|mono] [--describe] [--fog] [--]
       maze --results | --help | --version

)";
    text += "Walk from S (top left) to F (bottom right) through a random " + std::to_string(size.rows) + " x " +
            std::to_string(size.columns) + " maze.\n";
    // The sizes and limits in this text are written by hand, while size_value builds its messages
    // from named_sizes and the limit constants. A change to those has to be repeated here, as does
    // one to Game::fog_sight, given below as two cells.
    text += R"(
Options:
  -h, --help         show this help and exit
      --version      show the name and version and exit
      --results      show the best result of each maze won and exit
      --seed N       carve the maze from N (0 to 4294967295) instead of the
                     current second: the same N gives the same maze anywhere
      --daily        play the maze of the day: the one --seed YYYYMMDD gives
                     for today's date in UTC, at the size --size gives
      --size SIZE    the maze's rows and columns: small (13 x 26), standard
                     (25 x 50, the default), large (37 x 74), huge (49 x 98),
                     or ROWSxCOLS with rows from 5 to 99 and odd, columns
                     from 10 to 198 and even (25x50 is standard)
      --resume       continue the game saved in Record.txt here, at the size
                     it was saved at, once its password is given
      --palette NAME classic (red walls, green paths), safe (blue walls,
                     yellow paths, for colour-blind players) or mono (no
                     colour: solid walls, blank paths); NO_COLOR set and not
                     empty means mono unless --palette says otherwise
      --describe     tell the game in plain lines instead of drawing it, for
                     a screen reader, a braille display or a terminal that
                     cannot draw (with TERM=dumb this is how the game plays)
      --fog          play in fog: only what lies within two cells of where
                     you have been shows, and S and F; wins in fog are kept
                     apart from the others
  --                 the end of the options; nothing may follow it

Keys:
  w s a d, arrows    walk up, down, left, right
  W S A D,           run: on along the corridor, round its bends, to the
    Shift+arrows     next fork, dead end, S or F (Caps Lock makes w s a d
                     run too)
  r                  show the rules
  o                  ask whether to continue (y draws the maze again, n quits)
  v                  save a record (Ctrl-D at a prompt cancels the save)
  t                  show or hide the trail of cells walked
  p                  quit
  l                  with --describe: say where you are (row and column
                     from S), the open ways and where F lies
  i                  with --describe: say the moves, the time, the shortest
                     way and the seed
  ?                  with --describe: list the keys

Each win is kept in the results file ($XDG_STATE_HOME/maze/results, by
default ~/.local/state/maze/results; on Windows %LOCALAPPDATA%\maze\results),
each maze's best by its seed and size.

)";
    // Wrapped at run time because the window sizes put in vary in length with the board, so fixed
    // line breaks wouldn't hold.
    text += wrapped(
        "The largest maze that fits the window is drawn, the status and then the legend giving way "
        "first. A window of " +
            colour[0] + " (or " + colour[1] +
            ") shows the whole maze and the status (the moves, the time played, the shortest way "
            "and the seed), " +
            colour[2] + " the maze alone; one of " + colour[3] + " (or " + colour[4] +
            ") shows it compactly, two maze rows to a text row, with a legend and the status, " + colour[5] +
            " the compact maze alone. In mono the maze has an edge round it: " + mono[0] + " (or " + mono[1] + "), " +
            mono[2] + ", " + mono[3] + " (or " + mono[4] + ") and " + mono[5] +
            ". A smaller window shows the compact maze cut around the player. Where the locale is "
            "not UTF-8, only ASCII is drawn.",
        76);
    // Broken by hand and kept out of wrapped, which splits at spaces only and would count a line
    // end as part of a word.
    text += R"(
With --describe (or TERM=dumb) nothing is drawn: the game writes short
lines, of at most 40 characters, that a screen reader or a braille display
follows. A step says what the new cell is and its ways on, never the key
you pressed: "Right." (a corridor going on right), "Fork: down, walked
left.", "Dead end.", "S."; "Walked before." comes last. A step into a wall
or off the maze says "Wall." or "Edge.", once however long the key is held.
A run says its steps first: "7 steps. Fork: up, right."
The rules, the prompts, the save dialogue and the win come as lines too;
passwords are still not shown.

Saving writes Record.txt in the current directory: the name, a salted
Argon2id digest of the password (never the password) and the board, after
its size unless it is standard.

)";
    // The platform is a parameter, not a preprocessor test, so either ending can be produced in
    // the same build.
    text += platform == Platform::windows ? "See README.md for more.\n" : "See man maze for more.\n";
    return text;
}

}  // namespace maze
