#pragma once

#include <chrono>
#include <cstdint>

namespace maze {

// The seed of the maze of the day: the UTC date written as the number
// YYYYMMDD (2025-03-14 gives 20250314). So everyone gets the same maze on the
// same day, whatever the machine or its time zone, and any day's maze can be
// played again with --seed YYYYMMDD. A plain number rather than a hash: it is
// told in one sentence, checked by eye and needs no code to reproduce, and
// the generator mixes its seed anyway. Seeds from the clock, seconds since
// 1970, passed 99991231 in 1973, so a daily maze is never a random game's
// (until the clock's low 32 bits wrap round in 2106).
//
// Throws std::out_of_range for a day that does not exist or a year outside
// 1 to 9999.
std::uint32_t daily_seed(int year, unsigned month, unsigned day);
std::uint32_t daily_seed(std::chrono::year_month_day date);

// The UTC date at the moment `now`: days are counted from the Unix epoch,
// rounding down, so no time zone or local clock setting counts.
std::chrono::year_month_day utc_date(std::chrono::system_clock::time_point now);

// Today's UTC date by the system clock.
std::chrono::year_month_day utc_today();

}  // namespace maze
