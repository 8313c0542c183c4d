/*
 * Checks the two steps that lead from a moment in time to a daily seed: utc_date turns a time
 * point into a calendar date, and daily_seed turns a date into a number. Dates are tried at the
 * ends of the accepted range, beyond it and in a run of every day over 230 years. The last test
 * changes the process's TZ variable and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "maze/daily.hpp"

namespace maze {
namespace {

using namespace std::chrono;

// The digits come from year * 10000 + month * 100 + day, so 14 March 2025 is 20250000 + 300 + 14.
// Year 1 gives 10101, as a number keeps no leading zeros.
TEST(DailySeed, IsTheDateWrittenAsYYYYMMDD) {
    struct Case {
        int year;
        unsigned month;
        unsigned day;
        std::uint32_t seed;
    };
    const std::vector<Case> cases{
        {2025, 3, 14, 20250314}, {2025, 3, 15, 20250315}, {2025, 12, 31, 20251231},
        {2026, 1, 1, 20260101},  {2024, 2, 29, 20240229}, {2000, 1, 1, 20000101},
        {1970, 1, 1, 19700101},  {1, 1, 1, 10101},        {9999, 12, 31, 99991231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(daily_seed(c.year, c.month, c.day), c.seed);
        // The overload taking a chrono date must agree with the one taking three numbers.
        EXPECT_EQ(daily_seed(year{c.year} / month{c.month} / day{c.day}), c.seed);
    }
}

TEST(DailySeed, RefusesDaysThatDoNotExist) {
    struct Case {
        const char* name;
        int year;
        unsigned month;
        unsigned day;
    };
    // The large values would turn into real dates if narrowed before being checked: 257 modulo 256
    // is 1, and 67561 modulo 65536 is 2025.
    const std::vector<Case> cases{
        {"29 February of a common year", 2025, 2, 29},
        {"29 February of a century year", 1900, 2, 29},
        {"31 April", 2025, 4, 31},
        {"day 0", 2025, 1, 0},
        {"day 32", 2025, 1, 32},
        {"month 0", 2025, 0, 1},
        {"month 13", 2025, 13, 1},
        {"a month that a byte would wrap to January", 2025, 257, 1},
        {"a day that a byte would wrap to the 1st", 2025, 1, 257},
        {"year 0", 0, 1, 1},
        {"a year before it", -1, 1, 1},
        {"year 10000", 10000, 1, 1},
        {"a year that a short would wrap to 2025", 2025 + 65536, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(daily_seed(c.year, c.month, c.day), std::out_of_range);
    }
    // Chrono builds this date without complaint and only its ok() is false, so the refusal has to
    // come from daily_seed.
    EXPECT_THROW(daily_seed(year{2025} / February / 29), std::out_of_range);
}

TEST(DailySeed, DiffersFromDayToDayForCenturies) {
    std::set<std::uint32_t> seen;
    std::uint32_t previous = 0;
    // Stepping in sys_days lets the calendar handle month ends and leap years, among them 2000,
    // which has a 29 February, and 2100, which has none.
    for (sys_days date = sys_days{1970y / January / 1}; date < sys_days{2200y / January / 1}; date += days{1}) {
        const std::uint32_t seed = daily_seed(year_month_day{date});
        // ASSERT stops at the first bad day instead of reporting up to some 84,000 of them.
        ASSERT_GT(seed, previous) << "later days give larger seeds";
        ASSERT_TRUE(seen.insert(seed).second);
        previous = seed;
    }
}

TEST(UtcDate, TurnsAtUtcMidnight) {
    struct Case {
        const char* name;
        system_clock::time_point now;
        year_month_day date;
    };
    const sys_days new_year = sys_days{2025y / January / 1};
    const sys_days epoch = sys_days{1970y / January / 1};
    // Times before the epoch count negative, so the date needs rounding down: one second before it
    // is day -1, while cutting towards zero would give day 0, 1 January 1970.
    const std::vector<Case> cases{
        {"the last second of the year", new_year - seconds{1}, 2024y / December / 31},
        {"the last millisecond of the year", new_year - milliseconds{1}, 2024y / December / 31},
        {"midnight", new_year, 2025y / January / 1},
        {"a minute past", new_year + minutes{1}, 2025y / January / 1},
        {"the last second of the day", new_year + days{1} - seconds{1}, 2025y / January / 1},
        {"the next midnight", new_year + days{1}, 2025y / January / 2},
        {"a leap day", sys_days{2024y / February / 28} + days{1} + hours{12}, 2024y / February / 29},
        {"the epoch", epoch, 1970y / January / 1},
        {"a second before the epoch", epoch - seconds{1}, 1969y / December / 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utc_date(c.now), c.date);
    }
    EXPECT_EQ(daily_seed(utc_date(new_year - seconds{1})), 20241231U);
    EXPECT_EQ(daily_seed(utc_date(new_year)), 20250101U);
}

#ifndef _WIN32
// Today by the system clock, whatever time zone the process is told it is in.
TEST(UtcDate, TodayIgnoresTheTimeZone) {
    const char* const old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; nullopt keeps an unset TZ
    // apart from an empty one.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // POSIX writes the offset with its sign reversed, so these are UTC, 14 hours ahead and 12
    // behind. At any hour at least one of the last two has a local date other than the UTC one.
    for (const char* zone : {"UTC0", "<+14>-14", "<-12>12"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // The clock is read on both sides of the call, since midnight may pass in between; today
        // must then match one of the two.
        const year_month_day before = utc_date(system_clock::now());
        const year_month_day today = utc_today();
        const year_month_day after = utc_date(system_clock::now());
        EXPECT_TRUE(today == before || today == after);
    }
    // The environment belongs to the whole process, so later tests would otherwise run in the last
    // zone set here.
    if (saved) {
        ::setenv("TZ", saved->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}
#endif

}  // namespace
}  // namespace maze
