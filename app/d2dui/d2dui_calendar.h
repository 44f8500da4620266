#pragma once
// The date picker's calendar arithmetic, apart from any window: which date
// each cell shows in the day, month and decade views and where the previous
// and next buttons go. Years stay within the calendar's 1900 to 3000.
#include "mfc/cstring.h"

struct CalDate {
    int year = 1900;
    int month = 1;
    int day = 1;
    bool operator==(const CalDate&) const = default;
};

constexpr int kCalendarFirstYear = 1900;
constexpr int kCalendarLastYear = 3000;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// 0 Sunday to 6 Saturday.
int DayOfWeek(const CalDate& date);
CalDate AddDays(const CalDate& date, int days);

// The day view starts on the Sunday on or before the first of the month.
CalDate FirstDayCell(int year, int month);
// Cell id c x 10 + r: column c (0 Sunday), row r.
CalDate DayCellDate(int year, int month, int cellId);
// The decade view's first year: the decade itself when it is a multiple of 20, else two years earlier.
int DecadeFirstYear(int year);

// Previous (-1) or next (+1) in each view. Months land on day 1; years and decades keep month and day,
// clamped to the month's length (29 February in a common year becomes the 28th).
CalDate StepMonth(const CalDate& date, int direction);
CalDate StepYear(const CalDate& date, int direction);
CalDate StepDecade(const CalDate& date, int direction);
// A month cell chosen in the month view; the filler cells past 12 change nothing.
CalDate WithMonth(const CalDate& date, int month);
CalDate WithYear(const CalDate& date, int year);

// "hh:mm[:ss]" as the time field shows it; a missing or non-numeric part counts as 0. False when the
// hour or minute is outside a day.
bool ParseHourMinute(const CString& text, int& hour, int& minute);
