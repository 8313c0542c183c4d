/*
 * Checks how the command line and two environment values become settings, and what the help text
 * says. parse_options gives either an Options or the text of a problem, so the parsing tests first
 * settle which of the two they hold and then compare its content. chosen_palette and cannot_draw
 * take the environment values as plain pointers, null for unset, so no test has to change the real
 * environment. The help is compared with the window sizes that BoardView works out, which ties its
 * numbers to the layout code.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/board/board_view.hpp"
#include "play/options.hpp"

namespace maze {
namespace {

TEST(Options, TheCommandLineAsReadOrItsProblem) {
    const std::string resume_alone =
        "--resume continues the saved maze at its own size; it takes no --seed, --daily or --size";
    // This message takes precedence over the one for --resume: when both options are given, the
    // table expects this text.
    const std::string results_alone =
        "--results only shows the results; it takes no --seed, --daily, --size or --resume";
    // The rows below fill these fields by position, and many neighbours are bools, so a field
    // added in the middle would shift the meaning of existing rows without an error. A new field
    // belongs at the end, with a default that lets the older rows stay as they are.
    struct Case {
        std::vector<std::string_view> arguments;
        std::string problem;  // "" when the arguments are good
        bool help = false;
        bool version = false;
        // Empty means that no seed was given, which must stay distinct from a given seed of 0.
        std::optional<std::uint32_t> seed = {};
        std::optional<Palette> palette = {};
        bool results = false;
        bool daily = false;
        bool resume = false;
        bool describe = false;
        bool fog = false;
    };
    // A repeat is refused before its value is read: in "--seed 5 --seed=x" the complaint is about
    // the second --seed, not about x. Giving the same value twice is refused as well, and -h
    // counts as --help. 4294967295 is the largest value of 32 bits, and one more is an error
    // rather than wrapping round to 0. --help does not stop the reading, so an unknown option
    // after it is still reported. A plain switch with "=1" is unknown, and the message shows the
    // whole argument.
    const std::vector<Case> cases{
        {{}, ""},
        {{"-h"}, "", true},
        {{"--help"}, "", true},
        {{"--version"}, "", false, true},
        {{"--seed", "0"}, "", false, false, 0U},
        {{"--seed=4294967295"}, "", false, false, 4294967295U},
        {{"--seed", "007"}, "", false, false, 7U},
        {{"--palette", "safe", "--seed", "12"}, "", false, false, 12U, Palette::safe},
        {{"--palette=mono"}, "", false, false, {}, Palette::mono},
        // Each option once: a second value would otherwise silently win.
        {{"--palette", "classic", "--palette", "safe"}, "--palette may be given only once"},
        {{"--seed", "5", "--seed", "6"}, "--seed may be given only once"},
        {{"--seed=5", "--seed", "5"}, "--seed may be given only once"},
        {{"--seed", "5", "--seed=x"}, "--seed may be given only once"},
        {{"--palette=mono", "--seed", "1", "--palette=mono"}, "--palette may be given only once"},
        {{"-h", "--help"}, "--help may be given only once"},
        {{"-h", "-h"}, "--help may be given only once"},
        {{"--version", "--version"}, "--version may be given only once"},
        {{"--results", "--results"}, "--results may be given only once"},
        {{"--daily", "--describe", "--daily"}, "--daily may be given only once"},
        {{"--resume", "--resume"}, "--resume may be given only once"},
        {{"--describe", "--describe"}, "--describe may be given only once"},
        {{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--seed", "12x"}, "--seed takes a whole number from 0 to 4294967295, not '12x'"},
        {{"--seed="}, "--seed takes a whole number from 0 to 4294967295, not ''"},
        {{"--seed", " 5"}, "--seed takes a whole number from 0 to 4294967295, not ' 5'"},
        {{"--seed"}, "'--seed' needs a number"},
        {{"--palette"}, "'--palette' needs a palette"},
        {{"--palette", "Safe"}, "--palette takes classic, safe or mono, not 'Safe'"},
        {{"--colour"}, "unknown option '--colour'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--help=1"}, "unknown option '--help=1'"},
        {{"maze.txt"}, "unexpected argument 'maze.txt'"},
        {{"--seed", "1", "2"}, "unexpected argument '2'"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        // "--" ends the options; the game takes no operands, so nothing may follow.
        {{"--"}, ""},
        {{"--seed", "5", "--"}, "", false, false, 5U},
        {{"--help", "--"}, "", true},
        {{"--", "x"}, "unexpected argument 'x'"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--", "--"}, "unexpected argument '--'"},
        {{"--version", "--", "--seed", "1"}, "unexpected argument '--seed'"},
        // An option's value is the next argument as it stands, "--" included.
        {{"--seed", "--"}, "--seed takes a whole number from 0 to 4294967295, not '--'"},
        {{"--palette", "--"}, "--palette takes classic, safe or mono, not '--'"},
        {{"---"}, "unknown option '---'"},
        {{"--results"}, "", false, false, {}, {}, true},
        {{"--daily", "--palette", "safe"}, "", false, false, {}, Palette::safe, false, true},
        {{"--daily", "--seed", "1"}, "--daily and --seed each choose the maze; give one of them"},
        {{"--seed=1", "--daily"}, "--daily and --seed each choose the maze; give one of them"},
        {{"--daily=1"}, "unknown option '--daily=1'"},
        {{"--results", "x"}, "unexpected argument 'x'"},
        {{"--resume", "--palette=safe"}, "", false, false, {}, Palette::safe, false, false, true},
        {{"--resume", "--seed", "3"}, resume_alone},
        {{"--daily", "--resume"}, resume_alone},
        {{"--resume", "--size", "large"}, resume_alone},
        {{"--size=25x50", "--resume"}, resume_alone},
        // --results plays nothing, so nothing that chooses a game goes with it.
        {{"--results", "--seed", "4"}, results_alone},
        {{"--daily", "--results"}, results_alone},
        {{"--results", "--resume"}, results_alone},
        {{"--results", "--size", "huge"}, results_alone},
        {{"--results", "--palette", "mono"}, "", false, false, {}, Palette::mono, true},
        {{"--describe", "--seed", "4"}, "", false, false, 4U, {}, false, false, false, true},
        {{"--daily", "--describe"}, "", false, false, {}, {}, false, true, false, true},
        {{"--resume", "--describe"}, "", false, false, {}, {}, false, false, true, true},
        {{"--describe=1"}, "unknown option '--describe=1'"},
        // Fog goes with every way to choose or tell the maze.
        {{"--fog"}, "", false, false, {}, {}, false, false, false, false, true},
        {{"--daily", "--fog", "--describe", "--palette=mono"},
         "",
         false,
         false,
         {},
         Palette::mono,
         false,
         true,
         false,
         true,
         true},
        {{"--fog", "--seed", "7"}, "", false, false, 7U, {}, false, false, false, false, true},
        {{"--resume", "--fog"}, "", false, false, {}, {}, false, false, true, false, true},
        {{"--fog", "--fog"}, "--fog may be given only once"},
        {{"--fog=1"}, "unknown option '--fog=1'"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string_view argument : c.arguments) {
            line += std::string(argument) + " ";
        }
        SCOPED_TRACE(line);
        const auto parsed = parse_options(c.arguments);
        // The ASSERT comes first because std::get throws when the variant holds the other type. It
        // ends the whole test, so the cases after a failing one are not run.
        if (!c.problem.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed), c.problem);
            continue;
        }
        // The text after << is evaluated only if the assertion fails, and then the variant does
        // hold the string, so std::get finds it and the failure shows the parser's own message.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
        const Options& options = std::get<Options>(parsed);
        // All the fields of the case are compared each time, so an option that also switched on
        // another one would fail here. The size has no field in this table; the next test covers
        // it.
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.seed, c.seed);
        EXPECT_EQ(options.palette, c.palette);
        EXPECT_EQ(options.results, c.results);
        EXPECT_EQ(options.daily, c.daily);
        EXPECT_EQ(options.resume, c.resume);
        EXPECT_EQ(options.describe, c.describe);
        EXPECT_EQ(options.fog, c.fog);
    }
}

// An argument echoed in a message never reaches the terminal as a control:
// control characters, C1 controls and bytes that are not UTF-8 show as
// escapes, and so does the backslash that starts them, whatever message
// shows the argument.
// --size takes a name or ROWSxCOLS, any size the carving's lattice takes:
// rows odd from 5 to 99, columns even from 10 to 198. Whatever else it is
// given, the message says what it takes.
TEST(Options, TheSizeByNameOrRowsAndColumns) {
    // This text answers a value that has neither the form of a name nor that of two plain numbers
    // around a small x. Names are matched by case, so "Large" gets it too.
    const std::string names =
        "--size takes small (13x26), standard (25x50), large (37x74), huge (49x98) or ROWSxCOLS, not ";
    // This text answers a value of the right form whose numbers are not allowed, be they too
    // small, too large, or odd or even where they must not be.
    const std::string bounds =
        "--size takes ROWSxCOLS with rows from 5 to 99 and odd, columns from 10 to 198 and even, not ";
    struct Case {
        std::vector<std::string_view> arguments;
        std::optional<BoardSize> size;
        std::string problem;  // "" when the arguments are good
    };
    // The form is judged before the numbers. "9999x9998" is well formed and fails on the bounds,
    // while "12345x10", with five digits, already fails on the form. Leading zeros are accepted
    // and the digits are read as decimal, so "007x010" is 7 by 10, not 7 by 8. "24x50" has an even
    // number of rows and "25x51" an odd number of columns, so both are refused although they lie
    // within the limits. An empty value is still a value and gets the first message; only a
    // missing one "needs a size".
    const std::vector<Case> cases{
        {{}, std::nullopt, ""},
        {{"--size", "small"}, BoardSize{13, 26}, ""},
        {{"--size", "standard"}, BoardSize{25, 50}, ""},
        {{"--size=large"}, BoardSize{37, 74}, ""},
        {{"--size", "huge"}, BoardSize{49, 98}, ""},
        {{"--size", "25x50"}, BoardSize{25, 50}, ""},
        {{"--size", "5x10"}, BoardSize{5, 10}, ""},
        {{"--size", "99x198"}, BoardSize{99, 198}, ""},
        {{"--size", "5x198"}, BoardSize{5, 198}, ""},
        {{"--size=99x10"}, BoardSize{99, 10}, ""},
        {{"--size", "37x50"}, BoardSize{37, 50}, ""},
        {{"--size", "007x010"}, BoardSize{7, 10}, ""},
        {{"--daily", "--size", "large"}, BoardSize{37, 74}, ""},
        {{"--size", "small", "--seed", "9"}, BoardSize{13, 26}, ""},
        {{"--size", "3x50"}, {}, bounds + "'3x50'"},
        {{"--size", "5x8"}, {}, bounds + "'5x8'"},
        {{"--size", "101x50"}, {}, bounds + "'101x50'"},
        {{"--size", "99x200"}, {}, bounds + "'99x200'"},
        {{"--size", "25x51"}, {}, bounds + "'25x51'"},
        {{"--size", "24x50"}, {}, bounds + "'24x50'"},
        {{"--size", "0x0"}, {}, bounds + "'0x0'"},
        {{"--size", "9999x9998"}, {}, bounds + "'9999x9998'"},
        {{"--size", "Large"}, {}, names + "'Large'"},
        {{"--size", "big"}, {}, names + "'big'"},
        {{"--size", ""}, {}, names + "''"},
        {{"--size", "25X50"}, {}, names + "'25X50'"},
        {{"--size", "25x"}, {}, names + "'25x'"},
        {{"--size", "x50"}, {}, names + "'x50'"},
        {{"--size", "25x50x2"}, {}, names + "'25x50x2'"},
        {{"--size", "25 x 50"}, {}, names + "'25 x 50'"},
        {{"--size", "+25x50"}, {}, names + "'+25x50'"},
        {{"--size", "-5x10"}, {}, names + "'-5x10'"},
        {{"--size", "12345x10"}, {}, names + "'12345x10'"},
        {{"--size", "25x50\x1b"}, {}, names + "'25x50\\x1b'"},
        {{"--size"}, {}, "'--size' needs a size"},
        {{"--size", "small", "--size", "small"}, {}, "--size may be given only once"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string_view argument : c.arguments) {
            line += std::string(argument) + " ";
        }
        SCOPED_TRACE(line);
        const auto parsed = parse_options(c.arguments);
        if (!c.problem.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed), c.problem);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<Options>(parsed).size, c.size);
        // size stays empty unless --size was given, and board_size() is what fills in the standard
        // size, so the two are checked apart.
        EXPECT_EQ(std::get<Options>(parsed).board_size(), c.size.value_or(standard_size));
    }
}

TEST(Options, ArgumentsInMessagesAreShownEscaped) {
    struct Case {
        const char* what;
        std::string argument;
        std::string shown;  // between the quotes
    };
    const std::vector<Case> cases{
        {"a window title set (OSC ... BEL)", "--\x1b]0;owned\a", R"(--\x1b]0;owned\x07)"},
        {"a screen cleared", "-\x1b[2J", R"(-\x1b[2J)"},
        {"a line feed, a carriage return and a tab", "--a\nb\rc\td", R"(--a\x0ab\x0dc\x09d)"},
        {"DEL and U+0001", "--\x7f\x01", R"(--\x7f\x01)"},
        {"C1 controls (CSI, OSC, NEL)",
         "--\xc2\x9b"
         "2J\xc2\x9d\xc2\x85",
         R"(--\u009b2J\u009d\u0085)"},
        {"the first and the last C1 control", "--\xc2\x80\xc2\x9f", R"(--\u0080\u009f)"},
        {"bytes that are not UTF-8", "--\xff\xfe", R"(--\xff\xfe)"},
        {"a character cut short", "--\xe2\x82", R"(--\xe2\x82)"},
        {"an overlong slash", "--\xc0\xaf", R"(--\xc0\xaf)"},
        {"a backslash", R"(--a\x1b)", R"(--a\\x1b)"},
        {"printable UTF-8 stays", "--f\xc3\xa4rbe\xe2\x82\xac", "--f\xc3\xa4rbe\xe2\x82\xac"},
        {"U+00A0, the first past C1, stays", "--\xc2\xa0", "--\xc2\xa0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string quoted = "'" + c.shown + "'";
        // The same argument goes through four messages. Each one in the table starts with a dash,
        // so alone it is read as an option; after "--" it is an operand, and after --seed or
        // --palette it is taken as the value, dash and all. The views in these lists point into
        // the case's own string, which outlives them.
        const std::vector<std::pair<std::vector<std::string_view>, std::string>> messages{
            {{c.argument}, "unknown option " + quoted},
            {{"--", c.argument}, "unexpected argument " + quoted},
            {{"--seed", c.argument}, "--seed takes a whole number from 0 to 4294967295, not " + quoted},
            {{"--palette", c.argument}, "--palette takes classic, safe or mono, not " + quoted},
        };
        for (const auto& [arguments, message] : messages) {
            const auto parsed = parse_options(arguments);
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed), message);
        }
    }
}

TEST(Options, NoColorMeansMonoUnlessAPaletteIsAskedFor) {
    struct Case {
        std::optional<Palette> asked;
        const char* no_color;
        Palette chosen;
    };
    // A palette that was asked for wins over NO_COLOR, even when it is the classic one, which is
    // why "asked" must tell classic from nothing. An empty NO_COLOR counts as unset, and any other
    // text shown here, "yes" as much as "1", turns the colours off.
    const std::vector<Case> cases{
        {{}, nullptr, Palette::classic},
        {{}, "", Palette::classic},
        {{}, "1", Palette::mono},
        {Palette::safe, "1", Palette::safe},
        {Palette::classic, "yes", Palette::classic},
        {Palette::mono, nullptr, Palette::mono},
    };
    for (const Case& c : cases) {
        Options options;
        options.palette = c.asked;
        // The null check keeps an unset value from being joined to a std::string, which is
        // undefined for a null pointer.
        EXPECT_EQ(chosen_palette(options, c.no_color), c.chosen)
            << (c.no_color == nullptr ? "NO_COLOR unset" : std::string("NO_COLOR=") + c.no_color);
    }
}

TEST(Options, OnlyADumbTerminalCannotDraw) {
    struct Case {
        const char* term;
        bool cannot;
    };
    // The name must match exactly: "Dumb" and "dumb-emacs-ansi" can both draw, and so can a
    // terminal whose TERM is unset or empty.
    const std::vector<Case> cases{
        {"dumb", true},  {nullptr, false},           {"", false},      {"xterm-256color", false},
        {"Dumb", false}, {"dumb-emacs-ansi", false}, {"vt100", false}, {"linux", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cannot_draw(c.term), c.cannot) << (c.term == nullptr ? "TERM unset" : c.term);
    }
}

// The help ends by pointing to more: the manual page, or on Windows, whose
// zip holds no manual page but README.md, to that.
TEST(Options, TheHelpNamesTheOptionsTheKeysTheRecordAndWhereToReadMore) {
    struct Case {
        const char* name;
        Platform platform;
        std::string_view last_line;
        std::string_view never;  // what the other platform points to
    };
    const std::vector<Case> cases{
        {"POSIX", Platform::posix, "See man maze for more.\n", "README"},
        {"Windows", Platform::windows, "See README.md for more.\n", "man maze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string help = usage(c.platform);
        for (const char* part :
             {"--help",   "--version", "--seed",       "--palette", "--results",  "--daily",
              "--resume", "--size",    "small",        "huge",      "ROWSxCOLS",  "today's date in UTC",
              "NO_COLOR", "TERM=dumb", "--describe",   "arrows",    "Record.txt", "maze/results",
              "--fog",    "W S A D",   "Shift+arrows", "Caps Lock"}) {
            EXPECT_NE(help.find(part), std::string::npos) << part;
        }
        // The sizes it names are those a maze of the size chosen takes: each
        // layout with its status under it and beside it, and alone; in
        // colour and with the mono board's edge.
        for (const BoardSize size : {standard_size, BoardSize{49, 98}, BoardSize{13, 26}, BoardSize{5, 10}}) {
            // The same help is made for other boards, as its text quotes the chosen size and the
            // windows that go with it; 5 by 10 is the smallest that --size accepts.
            const std::string sized_help = usage(c.platform, size);
            SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
            EXPECT_NE(sized_help.find("a random " + std::to_string(size.rows) + " x " + std::to_string(size.columns) +
                                      " maze"),
                      std::string::npos);
            for (const Palette palette : {Palette::classic, Palette::mono}) {
                // The least windows come from the view itself rather than from numbers written
                // here, so a change to the layout that the help does not follow fails this test.
                const BoardView view(Look{palette, true, true}, size);
                for (const Placement placement : {
                         Placement{Layout::whole, false, StatusPlace::under},
                         Placement{Layout::whole, false, StatusPlace::right},
                         Placement{Layout::whole, false, StatusPlace::none},
                         Placement{Layout::compact, true, StatusPlace::under},
                         Placement{Layout::compact, true, StatusPlace::right},
                         Placement{Layout::compact, false, StatusPlace::none},
                     }) {
                    const WindowSize least = view.least_window(placement);
                    // Windows are written columns first, while the maze above is written rows
                    // first; swapping either would look for text the help does not hold.
                    const std::string window = std::to_string(least.columns) + " x " + std::to_string(least.rows);
                    EXPECT_NE(sized_help.find(window), std::string::npos) << window;
                }
            }
            // The text around the sizes stays in lines of at most 79 columns.
            for (std::size_t from = 0; from < sized_help.size();) {
                // The loop relies on the help ending in a line feed: each find then succeeds, and
                // from ends exactly at the size. The length compared leaves out the line feed
                // itself.
                const std::size_t end = sized_help.find('\n', from);
                EXPECT_LE(end - from, 79U) << sized_help.substr(from, end - from);
                from = end + 1;
            }
        }
        // Leaving out the size must mean the standard one, so that the plain help and the sized
        // help cannot drift apart.
        EXPECT_EQ(usage(c.platform, standard_size), help);
        EXPECT_TRUE(help.ends_with(c.last_line)) << help;
        // The whole text is searched, not just its last line, so a pointer meant for the other
        // platform is caught wherever it stands.
        EXPECT_EQ(help.find(c.never), std::string::npos) << help;
        // Plain lines of printable ASCII, whatever the terminal or pager.
        for (const char ch : help) {
            // The range from space to ~ leaves out tabs, escape bytes and everything above ASCII.
            // A byte of 0x80 or more fails whether char is signed or not: it is either negative,
            // so below the space, or above ~. The cast prints its number instead of the raw
            // character.
            EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << "character " << static_cast<int>(ch);
        }
    }
}

}  // namespace
}  // namespace maze
