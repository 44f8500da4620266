/*
 * Checks date values stored as a count of days in a double, and the spans between them. Dates are
 * built from components, from a raw double or from a time_t, then read back through getters,
 * Format or a comparison with a double. The recurring points are the rounding to whole seconds,
 * the sign rule for days before the base date, and the invalid status that impossible dates carry
 * on into spans. No test shares state with another, so they can run in any order.
 */
#include "mfc/ole_datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(COleDateTime, ValidityOfComponents) {
    struct Case {
        int y, m, d, h, mi, s;
        bool valid;
    };
    // The rows sit on the edges: 29 February exists in 2000 and 2024 but not in 1900 or 2023, the
    // accepted years run from 100 to 9999, and a second of 60 or an hour of 24 is refused rather
    // than carried over.
    const Case cases[] = {
        {2024, 2, 29, 8, 30, 0, true}, {2024, 2, 30, 0, 0, 0, false},    {2023, 2, 29, 0, 0, 0, false},
        {2000, 2, 29, 0, 0, 0, true},  {1900, 2, 29, 0, 0, 0, false},    {100, 1, 1, 0, 0, 0, true},
        {99, 12, 31, 0, 0, 0, false},  {9999, 12, 31, 23, 59, 59, true}, {10000, 1, 1, 0, 0, 0, false},
        {2024, 13, 1, 0, 0, 0, false}, {2024, 0, 1, 0, 0, 0, false},     {2024, 1, 0, 0, 0, 0, false},
        {2024, 1, 1, 24, 0, 0, false}, {2024, 1, 1, 0, 60, 0, false},    {2024, 1, 1, 0, 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        COleDateTime date(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(date.GetStatus() == COleDateTime::valid, c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(date.GetYear(), c.y);
        EXPECT_EQ(date.GetMonth(), c.m);
        EXPECT_EQ(date.GetDay(), c.d);
        EXPECT_EQ(date.GetHour(), c.h);
        EXPECT_EQ(date.GetMinute(), c.mi);
        EXPECT_EQ(date.GetSecond(), c.s);
    }
}

TEST(COleDateTime, DayNumbersAroundTheBaseDate) {
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so
    // 06:00 on that day is 0.25 and 1 January 1900 is 2.0.
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 30, 6, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(COleDateTime(1900, 1, 1, 0, 0, 0), 2.0);
    // Before the base date the fraction still counts forward from midnight.
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    COleDateTime back(-1.25);
    EXPECT_EQ(back.GetDay(), 29);
    EXPECT_EQ(back.GetHour(), 6);
    EXPECT_DOUBLE_EQ(COleDateTime(2024, 1, 1, 0, 0, 0), 45292.0);
    COleDateTime time;
    // SetTime answers 0 for success and leaves the date at the base day, which Format then shows.
    EXPECT_EQ(time.SetTime(7, 15, 0), 0);
    EXPECT_EQ(time.Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-30 07:15:00"));
}

TEST(COleDateTime, ComponentsRoundToTheNearestSecond) {
    // 0.4 s before midnight rounds up to 1 January 2024, 00:00:00. 0.6 s before midnight rounds to
    // 23:59:59 on 31 December.
    double justBefore = 45292.0 - 0.4 / 86400.0;
    EXPECT_EQ(COleDateTime(justBefore).GetDay(), 1);
    EXPECT_EQ(COleDateTime(justBefore).GetHour(), 0);
    double earlier = 45292.0 - 0.6 / 86400.0;
    EXPECT_EQ(COleDateTime(earlier).GetDay(), 31);
    EXPECT_EQ(COleDateTime(earlier).GetSecond(), 59);
}

TEST(COleDateTime, DayOfWeekAndFormat) {
    COleDateTime date(2024, 5, 1, 7, 5, 9);  // a Wednesday
    // Days are numbered from Sunday as 1, so Wednesday is 4 and the base date, a Saturday, is 7.
    EXPECT_EQ(date.GetDayOfWeek(), 4);
    EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).GetDayOfWeek(), 7);
    struct Case {
        const wchar_t* pattern;
        const wchar_t* expected;
    };
    // The # flag drops leading zeros. %j is the day of the year: 31 + 29 + 31 + 30 + 1 = 122 in a
    // leap year.
    const Case cases[] = {
        {L"%Y%m%d", L"20240501"},
        {L"%Y-%m-%d %H:%M:%S", L"2024-05-01 07:05:09"},
        {L"%Y,%m,%d,%H,%M,%S", L"2024,05,01,07,05,09"},
        {L"%d-%m-%Y", L"01-05-2024"},
        {L"%#d.%#m %y %j", L"1.5 24 122"},
        {L"%a %A %b %B %I%p %%", L"Wed Wednesday May May 07AM %"},
        {L"no codes", L"no codes"},
    };
    for (const Case& c : cases) EXPECT_EQ(date.Format(c.pattern), CString(c.expected)) << c.pattern;
    EXPECT_EQ(COleDateTime(2024, 2, 30, 0, 0, 0).Format(L"%Y"), CString());
}

TEST(COleDateTimeSpan, WholeDaysRoundToTheSecondThenTruncate) {
    const double second = 1.0 / 86400.0;
    struct Case {
        double span;
        long long days;
    };
    // A day less 0.4 s rounds to 86400 s and counts as one day; less 0.6 s it is 86399 s and
    // counts as none. Truncation goes toward zero, so -2.5 gives -2.
    const Case cases[] = {
        {0.0, 0},           {1.0 - 0.4 * second, 1},   {1.0 - 0.6 * second, 0},  {7.9, 7},
        {-0.4 * second, 0}, {-1.0 + 0.4 * second, -1}, {-1.0 + 0.6 * second, 0}, {-2.5, -2},
    };
    for (const Case& c : cases) {
        COleDateTimeSpan span(c.span);
        EXPECT_EQ(span.GetDays(), c.days) << c.span;
        EXPECT_EQ(span.GetTotalDays(), static_cast<double>(c.days)) << c.span;
    }
    COleDateTimeSpan parts(1, 2, 3, 4);
    EXPECT_EQ(parts.GetHours(), 2);
    EXPECT_EQ(parts.GetMinutes(), 3);
    EXPECT_EQ(parts.GetSeconds(), 4);
}

TEST(COleDateTimeSpan, DifferenceOfDates) {
    COleDateTime today(2024, 5, 10, 0, 0, 0);
    EXPECT_EQ((today - COleDateTime(2024, 5, 2, 0, 0, 0)).GetDays(), 8);
    EXPECT_EQ((today - COleDateTime(2024, 5, 11, 0, 0, 0)).GetDays(), -1);
    // Noon on 29 December 1899 is stored as -1.5 but lies half a day before the base date. The
    // distance to 2.0 is therefore 2.5 days, or 60 hours; subtracting the raw values would give
    // 84.
    EXPECT_EQ((COleDateTime(1900, 1, 1, 0, 0, 0) - COleDateTime(1899, 12, 29, 12, 0, 0)).GetTotalHours(), 60.0);
    COleDateTime later = COleDateTime(1899, 12, 29, 12, 0, 0) + COleDateTimeSpan(0, 18, 0, 0);
    EXPECT_EQ(later.Format(L"%Y-%m-%d %H"), CString(L"1899-12-30 06"));
    // One invalid operand is enough to make the whole difference invalid.
    COleDateTimeSpan bad = COleDateTime(2024, 2, 30, 0, 0, 0) - today;
    EXPECT_EQ(bad.GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_TRUE(COleDateTime(2024, 1, 1, 0, 0, 0) < today);
}

TEST(COleDateTime, FromTime64IsLocalTime) {
    __time64_t now = _time64(nullptr);
    struct tm local {};
    // The expected values come from the C runtime's own conversion of the same instant, so the
    // test holds in whatever time zone it runs.
    ASSERT_EQ(_localtime64_s(&local, &now), 0);
    COleDateTime date(now);
    EXPECT_EQ(date.GetYear(), local.tm_year + 1900);
    EXPECT_EQ(date.GetHour(), local.tm_hour);
    EXPECT_EQ(date.GetMinute(), local.tm_min);
}

}  // namespace
