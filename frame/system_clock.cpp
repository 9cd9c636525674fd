/*
 * Reads the local wall-clock time through the reentrant localtime variant of each platform and
 * parses timestamp text into LocalTime, checking that the date and time are real.
 */
#include "frame/system_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tandorel::frame {

LocalTime SystemClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 0 becomes month 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<LocalTime> parseTimestamp(std::string_view text) {
    LocalTime t;
    char tail = 0;
    std::string s(text);
    // The trailing %c catches extra text: a full timestamp followed by "x" scans 7 fields and is
    // refused.
    int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                        &t.minute, &t.second, &tail);
    // A date alone scans 3 fields because the input ends. The length checks refuse short fields,
    // such as a one-digit month, that the width limits would otherwise accept.
    if (n == 3 && s.size() == 10) {
        t.hour = t.minute = t.second = 0;
    } else if (n != 6 || s.size() != 19) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // ok() refuses days past the end of the month, such as April 31, and February 29 in years that
    // are not leap years. A negative month or day casts to a huge unsigned value and fails the
    // check as well.
    year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                       day{static_cast<unsigned>(t.day)}};
    if (!ymd.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59)
        return std::nullopt;
    return t;
}

}  // namespace tandorel::frame
