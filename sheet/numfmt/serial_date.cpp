/*
 * Converts between Excel day serials and calendar dates in the 1900 and 1904 systems, on top of
 * two helpers that map proleptic Gregorian dates to and from a count of days since 1970-01-01. The
 * two epoch constants are computed once, at namespace-scope initialization, from daysFromCivil. In
 * the 1900 system, dateFromSerial and serialFromDate shift serials below 60 by one day to make
 * room for the phantom 1900-02-29.
 */
#include "sheet/numfmt/serial_date.h"

namespace tandorel::sheet::numfmt {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, counted in 400-year eras
// (146097 days each) of years starting on 1 March, so the leap day ends a year.
long long daysFromCivil(long long y, int m, int d) {
    // Counts January and February as months 11 and 12 of the previous year, so each year runs
    // March to February.
    y -= m <= 2 ? 1 : 0;
    // Floors toward minus infinity for negative years: y = -1 gives -400 / 400 = -1, not 0.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yearOfEra = y - era * 400;
    // Day of the year counted from 1 March. April gives month index 1, so (153 + 2) / 5 = 31.
    long long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Tracing 1970-01-01: y becomes 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080,
    // and 4 * 146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    // Removes the leap days already passed within the era so that a plain division by 365 gives
    // the year of the era.
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Placing the epoch two days before 1900-01-01 makes epoch + 61 equal 1900-03-01, because real
// 1900 has no 29 February.
const long long kEpoch1900 = daysFromCivil(1899, 12, 30);
const long long kEpoch1904 = daysFromCivil(1904, 1, 1);

}  // namespace

CivilDate dateFromSerial(long long days, bool date1904) {
    CivilDate out;
    if (date1904) {
        civilFromDays(kEpoch1904 + days, out.year, out.month, out.day);
        out.weekday = static_cast<int>((days + 5) % 7);  // 1904-01-01 was a Friday
        return out;
    }
    // The weekday is computed before the special cases, so serials 0 and 60 get one too: serial 0
    // gives 6, a Saturday.
    out.weekday = static_cast<int>((days + 6) % 7);  // serial 1 counts as a Sunday
    // Returns the struct defaults, year 1900, month 1, day 0.
    if (days == 0) return out;                       // 1900-01-00
    // No real date matches serial 60, so the default year 1900 is returned with month 2, day 29.
    if (days == 60) {
        out.month = 2;
        out.day = 29;
        return out;
    }
    // Serials before the phantom day get one extra day: serial 1 maps to epoch + 2, which is
    // 1900-01-01.
    civilFromDays(kEpoch1900 + days + (days < 60 ? 1 : 0), out.year, out.month, out.day);
    return out;
}

long long serialFromDate(int year, int month, int day, bool date1904) {
    long long z = daysFromCivil(year, month, day);
    if (date1904) return z - kEpoch1904;
    long long serial = z - kEpoch1900;
    // Reverses the shift: 1900-01-01 gives 2 and becomes 1, and 1900-02-28 gives 60 and becomes
    // 59, while 1900-03-01 stays 61. This branch never returns 60.
    return serial <= 60 ? serial - 1 : serial;
}

}  // namespace tandorel::sheet::numfmt
