#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/board/board_view.hpp"
#include "play/options.hpp"

namespace maze {
namespace {

TEST(Options, TheCommandLineAsReadOrItsProblem) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string problem;  // "" when the arguments are good
        bool help = false;
        bool version = false;
        std::optional<std::uint32_t> seed = {};
        std::optional<Palette> palette = {};
        bool results = false;
        bool daily = false;
        bool resume = false;
        bool describe = false;
    };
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
        {{"--palette", "classic", "--palette", "safe"}, "", false, false, {}, Palette::safe},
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
        {{"--resume", "--seed", "3"}, "--resume continues the saved maze; it takes no --seed or --daily"},
        {{"--daily", "--resume"}, "--resume continues the saved maze; it takes no --seed or --daily"},
        // --results plays nothing, so nothing that chooses a game goes with it.
        {{"--results", "--seed", "4"}, "--results only shows the results; it takes no --seed, --daily or --resume"},
        {{"--daily", "--results"}, "--results only shows the results; it takes no --seed, --daily or --resume"},
        {{"--results", "--resume"}, "--results only shows the results; it takes no --seed, --daily or --resume"},
        {{"--results", "--palette", "mono"}, "", false, false, {}, Palette::mono, true},
        {{"--describe", "--seed", "4"}, "", false, false, 4U, {}, false, false, false, true},
        {{"--daily", "--describe"}, "", false, false, {}, {}, false, true, false, true},
        {{"--resume", "--describe"}, "", false, false, {}, {}, false, false, true, true},
        {{"--describe=1"}, "unknown option '--describe=1'"},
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
        const Options& options = std::get<Options>(parsed);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.seed, c.seed);
        EXPECT_EQ(options.palette, c.palette);
        EXPECT_EQ(options.results, c.results);
        EXPECT_EQ(options.daily, c.daily);
        EXPECT_EQ(options.resume, c.resume);
        EXPECT_EQ(options.describe, c.describe);
    }
}

TEST(Options, NoColorMeansMonoUnlessAPaletteIsAskedFor) {
    struct Case {
        std::optional<Palette> asked;
        const char* no_color;
        Palette chosen;
    };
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
        EXPECT_EQ(chosen_palette(options, c.no_color), c.chosen)
            << (c.no_color == nullptr ? "NO_COLOR unset" : std::string("NO_COLOR=") + c.no_color);
    }
}

TEST(Options, OnlyADumbTerminalCannotDraw) {
    struct Case {
        const char* term;
        bool cannot;
    };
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
             {"--help", "--version", "--seed", "--palette", "--results", "--daily", "--resume", "today's date in UTC",
              "NO_COLOR", "TERM=dumb", "--describe", "arrows", "Record.txt", "maze/results"}) {
            EXPECT_NE(help.find(part), std::string::npos) << part;
        }
        // The sizes it names are those the game takes: each layout with its
        // status under it and beside it, and alone; in colour and with the
        // mono board's edge.
        for (const Palette palette : {Palette::classic, Palette::mono}) {
            const BoardView view(Look{palette, true, true});
            for (const Placement placement : {
                     Placement{Layout::whole, false, StatusPlace::under},
                     Placement{Layout::whole, false, StatusPlace::right},
                     Placement{Layout::whole, false, StatusPlace::none},
                     Placement{Layout::compact, true, StatusPlace::under},
                     Placement{Layout::compact, true, StatusPlace::right},
                     Placement{Layout::compact, false, StatusPlace::none},
                 }) {
                const WindowSize least = view.least_window(placement);
                const std::string size = std::to_string(least.columns) + " x " + std::to_string(least.rows);
                EXPECT_NE(help.find(size), std::string::npos) << size;
            }
        }
        EXPECT_TRUE(help.ends_with(c.last_line)) << help;
        EXPECT_EQ(help.find(c.never), std::string::npos) << help;
        // Plain lines of printable ASCII, whatever the terminal or pager.
        for (const char ch : help) {
            EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << "character " << static_cast<int>(ch);
        }
    }
}

}  // namespace
}  // namespace maze
