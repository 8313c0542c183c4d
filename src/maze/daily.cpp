#include "maze/daily.hpp"

#include <stdexcept>

namespace maze {

std::uint32_t daily_seed(int year, unsigned month, unsigned day) {
    // Checked before the calendar types take them: std::chrono::year holds
    // only -32767 to 32767, and month and day keep just a byte of theirs.
    if (year < 1 || year > 9999 || month > 12 || day > 31) {
        throw std::out_of_range("no such date for the maze of the day");
    }
    return daily_seed(
        std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}});
}

std::uint32_t daily_seed(std::chrono::year_month_day date) {
    const int year = static_cast<int>(date.year());
    if (!date.ok() || year < 1 || year > 9999) {
        throw std::out_of_range("no such date for the maze of the day");
    }
    return static_cast<std::uint32_t>(year) * 10000U + static_cast<unsigned>(date.month()) * 100U +
           static_cast<unsigned>(date.day());
}

std::chrono::year_month_day utc_date(std::chrono::system_clock::time_point now) {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)};
}

std::chrono::year_month_day utc_today() {
    return utc_date(std::chrono::system_clock::now());
}

}  // namespace maze
