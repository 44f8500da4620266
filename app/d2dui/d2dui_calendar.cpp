/*
 * Computes the dates behind the picker's cells and buttons. Dates are turned into a running day
 * number and back, so stepping over month ends and leap days is plain addition; weekday and cell
 * dates rest on that pair. The step and choice functions return a new date, limited to the
 * calendar's years and, where the day is kept, to the length of the month.
 */
#include "app/d2dui/d2dui_calendar.h"

#include <cwchar>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last. Thus 1970-01-01 belongs to year
    // 1969: era 4, year 369 of the era, day 306 of the year, which gives 584388 + 135080 - 719468
    // = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalDate CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For day 0, doe is 135080 and (135080 - 92 +
    // 3 - 0) / 365 gives 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400) + (m <= 2);
    return {y, m, d};
}

int ClampYear(int year) {
    if (year < kCalendarFirstYear) return kCalendarFirstYear;
    if (year > kCalendarLastYear) return kCalendarLastYear;
    return year;
}

CalDate Make(int year, int month, int day) {
    const int last = DaysInMonth(year, month);
    return {year, month, day > last ? last : day};
}

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also keeps the table index in range.
    if (month < 1 || month > 12) return 31;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DayOfWeek(const CalDate& d) {
    // 1970-01-01 was a Thursday.
    const long long days = DaysFromCivil(d.year, d.month, d.day);
    // The first remainder is negative before 1970, and adding 7 lifts it: day -1 gives (-1 + 7 +
    // 4) % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

CalDate AddDays(const CalDate& d, int days) { return CivilFromDays(DaysFromCivil(d.year, d.month, d.day) + days); }

CalDate FirstDayCell(int year, int month) {
    const CalDate first{year, month, 1};
    return AddDays(first, -DayOfWeek(first));
}

CalDate DayCellDate(int year, int month, int cellId) {
    // For March 2024 the grid starts on 25 February; cell 12 is column 1, row 2, so 15 days later:
    // Monday 11 March.
    const int c = cellId / 10, r = cellId % 10;
    return AddDays(FirstDayCell(year, month), r * 7 + c);
}

int DecadeFirstYear(int year) {
    // Either way the first year is a multiple of 4: 2024 gives 2020, while 2015 gives 2010 and so
    // 2008.
    const int b = year / 10 * 10;
    return b % 20 == 0 ? b : b - 2;
}

CalDate StepMonth(const CalDate& d, int direction) {
    int year = d.year, month = d.month + (direction < 0 ? -1 : 1);
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // At the ends the old month is kept rather than the wrapped one: back from January 1900 stays
    // at January 1900, not December.
    if (year < kCalendarFirstYear || year > kCalendarLastYear) return {ClampYear(year), d.month, 1};
    return {year, month, 1};
}

CalDate StepYear(const CalDate& d, int direction) {
    return Make(ClampYear(d.year + (direction < 0 ? -1 : 1)), d.month, d.day);
}

CalDate StepDecade(const CalDate& d, int direction) {
    // The last digit of the year is dropped: forward from 2024 leads to 2030, back from 1905 to
    // 1890, which is clamped to 1900.
    const int b = d.year / 10 * 10;
    return Make(ClampYear(b + (direction < 0 ? -10 : 10)), d.month, d.day);
}

CalDate WithMonth(const CalDate& d, int month) {
    if (month < 1 || month > 12) return d;
    return Make(d.year, month, d.day);
}

CalDate WithYear(const CalDate& d, int year) { return Make(ClampYear(year), d.month, d.day); }

bool ParseHourMinute(const CString& text, int& hour, int& minute) {
    const wchar_t* s = text;
    // wcstol stops at the first character that is no digit, so "7:05:30" gives 7 and 5 and the
    // seconds are ignored. Both outputs are written even when the result is false.
    hour = static_cast<int>(wcstol(s, nullptr, 10));
    const wchar_t* colon = wcschr(s, L':');
    minute = colon ? static_cast<int>(wcstol(colon + 1, nullptr, 10)) : 0;
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}
