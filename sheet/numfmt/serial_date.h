#pragma once
// Excel date serials and calendar dates.
//
// 1900 system: serial 1 is 1900-01-01 and serial 60 the day Excel believes was
// 1900-02-29 (kept from Lotus 1-2-3), so from serial 61 (1900-03-01) on, serial n is
// n days after 1899-12-30; serial 0 shows as the day before 1900-01-01, "1900-01-00".
// 1904 system: serial 0 is 1904-01-01.

namespace tandorel::sheet::numfmt {

struct CivilDate {
    int year = 1900;
    int month = 1;
    int day = 0;
    int weekday = 0;  // 0 = Sunday, as Excel counts (Excel's 1900-01-01 is a Sunday)
};

// `days` is the whole-day part of a serial, 0 or more.
CivilDate dateFromSerial(long long days, bool date1904);
// The serial of a calendar date (for tests and entry); the inverse of dateFromSerial.
long long serialFromDate(int year, int month, int day, bool date1904);

}  // namespace tandorel::sheet::numfmt
