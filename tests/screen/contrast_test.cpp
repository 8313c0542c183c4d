#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/board/board_view.hpp"
#include "maze/board.hpp"
#include "screen/look.hpp"
#include "support/contrast.hpp"
#include "support/fake_tty.hpp"
#include "support/vterm_screen.hpp"

namespace maze {
namespace {

using testing::LinearRgb;
using testing::Vision;

// Figures known from elsewhere: the extremes, and what the board's colours
// measured before the markers got their own (rounded to two places).
TEST(ColourScience, GivesKnownContrastRatios) {
    struct Case {
        const char* name;
        std::uint32_t one;
        std::uint32_t other;
        Vision vision;
        double ratio;
    };
    const std::array<Case, 6> cases{{
        {"white on black", 0xffffff, 0x000000, Vision::normal, 21.0},
        {"a colour on itself", 0x00cd00, 0x00cd00, Vision::tritanopia, 1.0},
        {"xterm's white on bright yellow: the compact player on the safe path", 0xe5e5e5, 0xffff00, Vision::normal,
         1.17},
        {"xterm's white on green: the compact player on the classic path", 0xe5e5e5, 0x00cd00, Vision::normal, 1.71},
        {"cyan on green: the compact start on the classic path", 0x00cdcd, 0x00cd00, Vision::normal, 1.09},
        {"magenta by blue under protanopia: the compact finish by the safe wall", 0xcd00cd, 0x0000ee,
         Vision::protanopia, 1.08},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinearRgb one = testing::simulate(testing::linear_rgb(c.one), c.vision);
        const LinearRgb other = testing::simulate(testing::linear_rgb(c.other), c.vision);
        EXPECT_NEAR(testing::contrast_ratio(one, other), c.ratio, 0.005);
        EXPECT_NEAR(testing::contrast_ratio(other, one), c.ratio, 0.005) << "the order does not count";
    }
}

TEST(ColourScience, SimulationKeepsGreysAndLabKeepsItsReferencePoints) {
    // Each simulation's rows sum to one: greys, the terminal's white included,
    // look the same with any vision.
    for (const std::uint32_t grey : {0x7f7f7fU, 0xe5e5e5U, 0xffffffU}) {
        const LinearRgb colour = testing::linear_rgb(grey);
        for (const Vision vision : testing::visions) {
            SCOPED_TRACE(testing::vision_name(vision));
            const LinearRgb seen = testing::simulate(colour, vision);
            EXPECT_NEAR(seen.r, colour.r, 1e-5);
            EXPECT_NEAR(seen.g, colour.g, 1e-5);
            EXPECT_NEAR(seen.b, colour.b, 1e-5);
        }
    }
    // CIELAB's white, and sRGB's red as published.
    const testing::Lab white = testing::cielab(testing::linear_rgb(0xffffff));
    EXPECT_NEAR(white.l, 100.0, 0.01);
    EXPECT_NEAR(white.a, 0.0, 0.01);
    EXPECT_NEAR(white.b, 0.0, 0.01);
    const testing::Lab red = testing::cielab(testing::linear_rgb(0xff0000));
    EXPECT_NEAR(red.l, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
    EXPECT_NEAR(testing::delta_e(testing::linear_rgb(0xffffff), testing::linear_rgb(0x000000)), 100.0, 0.01);
}

// What the window shows of one board cell: the colour of its area and, for
// a marker of the whole board, the colours its letter is written in.
struct Seen {
    testing::TermColor area;
    char32_t letter = U' ';
    testing::TermColor letter_fg;
    testing::TermColor letter_bg;
};

constexpr std::string_view every_code = "S+*0F.";

// One row holding every cell code, drawn in a look and a layout, as libvterm
// shows it.
std::map<char, Seen> seen_cells(const Look& look, Layout layout) {
    const std::array<std::string_view, 1> rows{every_code};
    const testing::TermSnapshot screen = testing::board_as_shown(look, {100, 30}, rows, layout);
    const bool compact = layout == Layout::compact;
    const int edge = BoardView(look).has_edge() ? 1 : 0;  // the board starts inside it
    std::map<char, Seen> seen;
    for (std::size_t i = 0; i < every_code.size(); ++i) {
        const int column = static_cast<int>(i);
        Seen cell;
        if (compact) {
            // A lower half block on the upper cell's colour: with one board
            // row, the cell is the background.
            cell.area = screen.at(edge, edge + column).bg;
        } else {
            // Two columns, each on the colour the cell shows: a block in that
            // colour on itself, a letter and a blank on the marker's colour.
            const testing::TermCell& first = screen.at(edge, edge + 2 * column);
            const testing::TermCell& second = screen.at(edge, edge + 2 * column + 1);
            cell.area = second.bg;
            cell.letter = first.ch;
            cell.letter_fg = first.fg;
            cell.letter_bg = first.bg;
        }
        seen[every_code[i]] = cell;
    }
    return seen;
}

// xterm's colour for what a cell shows; a colour the table has not is
// failed and taken as black.
LinearRgb xterm_colour(const testing::TermColor& colour) {
    if (colour.kind != testing::TermColor::Kind::indexed || colour.value >= testing::xterm_palette.size()) {
        ADD_FAILURE() << "not one of xterm's sixteen colours: " << testing::describe(colour);
        return {};
    }
    return testing::linear_rgb(testing::xterm_palette[colour.value]);
}

std::string figure(double ratio) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%.2f", ratio);
    return text.data();
}

// The board's colours as people see them, in every palette with colours and
// both layouts, for normal vision and the three dichromacies:
// - the player against the path at least 3:1 (WCAG 2.1 non-text contrast);
// - the start and the finish each at least 3:1 against the wall or the path
//   (against both cannot be had with the palettes' walls and paths: no
//   colour but black is 3:1 from both red and green, none from both blue and
//   bright yellow);
// - each marker at least 40 apart in CIELAB from the wall, the path and,
//   where they have no letters (the compact board), the other markers, so
//   that they differ at a glance in hue or lightness (before, the finish by
//   the safe wall under protanopia was 34 apart); the classic whole board
//   keeps the letters green on black, told apart by their letters;
// - in the whole board, each marker's letter at least 4.5:1 on its cell;
// - the trail, the cells walked, at least 3:1 from the player, so that the
//   player at its head is found first, 3:1 from the wall and 1.5:1 from the
//   path: in colour it is told by its colour alone, in both layouts.
// The figures are printed as a table.
TEST(BoardContrast, MarkersStandOutForEveryVision) {
    constexpr double least_contrast = 3.0;
    constexpr double least_letter_contrast = 4.5;
    constexpr double least_difference = 40.0;
    constexpr double least_trail_contrast = 3.0;
    constexpr double least_trail_to_path = 1.5;
    struct Case {
        const char* name;
        Look look;
        Layout layout;
    };
    const std::array<Case, 4> cases{{
        {"classic | whole", {Palette::classic, true, false}, Layout::whole},
        {"classic | compact", {Palette::classic, true, true}, Layout::compact},
        {"safe | whole", {Palette::safe, true, false}, Layout::whole},
        {"safe | compact", {Palette::safe, true, true}, Layout::compact},
    }};
    std::string table =
        "| palette | layout | vision | you/path | S/path | S/wall | F/path | F/wall | S/F | S/you | F/you | least "
        "ΔE | you/trail | trail/wall | trail/path |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        const std::map<char, Seen> seen = seen_cells(c.look, c.layout);
        const bool letters = seen.at(START).letter != U' ';
        for (const Vision vision : testing::visions) {
            SCOPED_TRACE(std::string(c.name) + " | " + testing::vision_name(vision));
            const auto as_seen = [vision](const testing::TermColor& colour) {
                return testing::simulate(xterm_colour(colour), vision);
            };
            std::map<char, LinearRgb> area;
            for (const auto& [code, cell] : seen) {
                area[code] = as_seen(cell.area);
            }
            const auto ratio = [&area](char one, char other) {
                return testing::contrast_ratio(area[one], area[other]);
            };

            EXPECT_GE(ratio(PLAYER, OPEN), least_contrast) << "the player against the path";
            for (const char marker : {START, FINISH}) {
                EXPECT_GE(std::max(ratio(marker, OPEN), ratio(marker, WALL)), least_contrast)
                    << marker << " against the path " << ratio(marker, OPEN) << ":1, against the wall "
                    << ratio(marker, WALL) << ":1";
            }
            double least_delta_e = 1000;
            const std::array<std::pair<char, char>, 9> apart{{{START, OPEN},
                                                              {START, WALL},
                                                              {FINISH, OPEN},
                                                              {FINISH, WALL},
                                                              {PLAYER, OPEN},
                                                              {PLAYER, WALL},
                                                              {START, FINISH},
                                                              {START, PLAYER},
                                                              {FINISH, PLAYER}}};
            for (const auto& [one, other] : apart) {
                if (letters && one != OPEN && one != WALL && other != OPEN && other != WALL) {
                    continue;  // two markers, told apart by their letters
                }
                const double difference = testing::delta_e(area[one], area[other]);
                least_delta_e = std::min(least_delta_e, difference);
                EXPECT_GE(difference, least_difference)
                    << one << " and " << other << " in CIELAB (contrast " << ratio(one, other) << ":1)";
            }
            EXPECT_GE(ratio(PLAYER, TRAIL), least_trail_contrast) << "the player against the trail";
            EXPECT_GE(ratio(TRAIL, WALL), least_trail_contrast) << "the trail against the wall";
            EXPECT_GE(ratio(TRAIL, OPEN), least_trail_to_path) << "the trail against the path";
            for (const char marker : {START, FINISH, PLAYER}) {
                const Seen& cell = seen.at(marker);
                if (cell.letter == U' ') {
                    continue;  // compact: no letters
                }
                EXPECT_EQ(cell.letter, static_cast<char32_t>(marker));
                EXPECT_GE(testing::contrast_ratio(as_seen(cell.letter_fg), as_seen(cell.letter_bg)),
                          least_letter_contrast)
                    << marker << "'s letter on its cell";
            }
            table += "| " + std::string(c.name) + " | " + testing::vision_name(vision) + " | " +
                     figure(ratio(PLAYER, OPEN)) + " | " + figure(ratio(START, OPEN)) + " | " +
                     figure(ratio(START, WALL)) + " | " + figure(ratio(FINISH, OPEN)) + " | " +
                     figure(ratio(FINISH, WALL)) + " | " + figure(ratio(START, FINISH)) + " | " +
                     figure(ratio(START, PLAYER)) + " | " + figure(ratio(FINISH, PLAYER)) + " | " +
                     figure(least_delta_e) + " | " + figure(ratio(PLAYER, TRAIL)) + " | " + figure(ratio(TRAIL, WALL)) +
                     " | " + figure(ratio(TRAIL, OPEN)) + " |\n";
        }
    }
    std::cout << table;
}

// Fog is the terminal's own background, whatever colour its theme gives it:
// with a dark theme's black and a light theme's white alike, it differs at a
// glance from the wall and the path (at least 40 apart in CIELAB, as the
// markers are), in every palette with colours, both layouts and for every
// vision but one: under tritanopia the safe palette's bright yellow path is
// only 13 apart from a light theme's white (the README says so), which no
// colour of the terminal's own background can mend. The figures are printed
// as a table.
TEST(BoardContrast, FogStandsApartFromWallsAndPathsInDarkAndLightThemes) {
    constexpr double least_difference = 40.0;
    struct Case {
        const char* name;
        Look look;
        WindowSize window;
    };
    const std::array<Case, 4> cases{{
        {"classic | whole", {Palette::classic, true, false}, {100, 30}},
        {"classic | compact", {Palette::classic, true, true}, {60, 20}},
        {"safe | whole", {Palette::safe, true, false}, {100, 30}},
        {"safe | compact", {Palette::safe, true, true}, {60, 20}},
    }};
    const std::array<std::pair<const char*, std::uint32_t>, 2> themes{{{"dark", 0x000000}, {"light", 0xffffff}}};
    std::string table =
        "| palette | layout | theme | vision | ΔE fog/wall | ΔE fog/path |\n|---|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        const std::array<std::string_view, 1> rows{"*+ "};
        // The compact cases' window is one where a standard board is drawn
        // compact; these few cells are drawn so there too.
        const bool compact = c.window.columns < 100;
        const testing::TermSnapshot screen = compact ? testing::board_as_shown(c.look, c.window, rows, Layout::compact)
                                                     : testing::board_as_shown(c.look, c.window, rows);
        const auto area = [&](int cell) { return screen.at(0, compact ? cell : 2 * cell + 1).bg; };
        EXPECT_EQ(area(2), testing::TermColor{}) << c.name << ": fog is the terminal's own background";
        for (const auto& [theme, background] : themes) {
            for (const Vision vision : testing::visions) {
                SCOPED_TRACE(std::string(c.name) + " | " + theme + " | " + testing::vision_name(vision));
                const LinearRgb fog = testing::simulate(testing::linear_rgb(background), vision);
                const LinearRgb wall = testing::simulate(xterm_colour(area(0)), vision);
                const LinearRgb path = testing::simulate(xterm_colour(area(1)), vision);
                EXPECT_GE(testing::delta_e(fog, wall), least_difference) << "fog and wall";
                const bool known_short =
                    c.look.palette == Palette::safe && background == 0xffffff && vision == Vision::tritanopia;
                if (!known_short) {
                    EXPECT_GE(testing::delta_e(fog, path), least_difference) << "fog and path";
                }
                table += "| " + std::string(c.name) + " | " + theme + " | " + testing::vision_name(vision) + " | " +
                         figure(testing::delta_e(fog, wall)) + " | " + figure(testing::delta_e(fog, path)) + " |\n";
            }
        }
    }
    std::cout << table;
}

// Mono has no colour to judge: every cell, markers included, is in the
// terminal's own colours, so the player's letter stands against the path
// (a blank) as the terminal's own text does against its background, whatever
// colours its user chose. The markers are told by their letters.
TEST(BoardContrast, MonoLeavesEveryCellInTheTerminalsOwnColours) {
    const std::map<char, Seen> seen = seen_cells({Palette::mono, true, true}, Layout::whole);
    const testing::TermColor own;
    for (const auto& [code, cell] : seen) {
        SCOPED_TRACE(code);
        EXPECT_EQ(cell.area, own);
        EXPECT_EQ(cell.letter_fg, own);
        EXPECT_EQ(cell.letter_bg, own);
    }
    for (const char marker : {START, FINISH, PLAYER}) {
        EXPECT_EQ(seen.at(marker).letter, static_cast<char32_t>(marker));
    }
}

}  // namespace
}  // namespace maze
