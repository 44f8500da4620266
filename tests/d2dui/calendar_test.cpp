// The calendar's date arithmetic as tables.
#include "app/d2dui/d2dui_calendar.h"

#include <gtest/gtest.h>

namespace {

// Zero-padded text makes a failed comparison readable as a date.
std::string Text(const CalDate& d) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

// Weeks start on Sunday, which is day 0. A cell number is column * 10 + row, both from 0: 65 is
// column 6, row 5, so 5 * 7 + 6 = 41 days after the first cell, from October 1 to November 11.
TEST(Calendar, FirstCellAndCellDates) {
    EXPECT_EQ(Text(FirstDayCell(2023, 10)), "2023-10-01");  // the month starts on a Sunday
    EXPECT_EQ(Text(FirstDayCell(2022, 10)), "2022-09-25");  // on a Saturday
    EXPECT_EQ(Text(FirstDayCell(2024, 2)), "2024-01-28");
    EXPECT_EQ(Text(DayCellDate(2023, 10, 32)), "2023-10-18");  // column 3, row 2
    EXPECT_EQ(Text(DayCellDate(2023, 10, 65)), "2023-11-11");  // last cell
    EXPECT_EQ(DayOfWeek({1900, 1, 1}), 1);
    EXPECT_EQ(Text(AddDays({2024, 2, 28}, 1)), "2024-02-29");
    EXPECT_EQ(Text(AddDays({2023, 12, 31}, 1)), "2024-01-01");
}

// The first cell is the decade's first year rounded down to a multiple of four: 2019 goes to 2010,
// then 2008, while 2020 stays.
TEST(Calendar, DecadeCells) {
    const int cases[][2] = {{2010, 2008}, {2019, 2008}, {2020, 2020}, {2029, 2020},
                            {1900, 1900}, {1909, 1900}, {3000, 3000}};
    for (const auto& c : cases) EXPECT_EQ(DecadeFirstYear(c[0]), c[1]) << c[0];
}

// A month step lands on day 1, while year and decade steps keep the day, cut to the month's
// length. A decade step goes to the first year of the neighbouring decade: 2015 to 2020. Years
// stay within 1900 to 3000, and a month outside 1 to 12 leaves the date unchanged.
TEST(Calendar, NavigationStaysInRangeAndClampsTheDay) {
    struct Case {
        const char* name;
        CalDate got;
        const char* expected;
    };
    const Case cases[] = {
        {"next month over the year end", StepMonth({2023, 12, 15}, 1), "2024-01-01"},
        {"previous month over the year start", StepMonth({2024, 1, 31}, -1), "2023-12-01"},
        {"month before 1900", StepMonth({1900, 1, 5}, -1), "1900-01-01"},
        {"next year at 3000", StepYear({3000, 6, 2}, 1), "3000-06-02"},
        {"leap day into a common year", StepYear({2024, 2, 29}, 1), "2025-02-28"},
        {"previous decade at 1900", StepDecade({1905, 3, 4}, -1), "1900-03-04"},
        {"next decade", StepDecade({2015, 3, 4}, 1), "2020-03-04"},
        {"31st into a short month", WithMonth({2023, 1, 31}, 2), "2023-02-28"},
        {"filler month cell", WithMonth({2023, 1, 31}, 13), "2023-01-31"},
        {"month 0", WithMonth({2023, 5, 3}, 0), "2023-05-03"},
        {"decade cell year", WithYear({2024, 2, 29}, 2023), "2023-02-28"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.got), c.expected) << c.name;
}

// Text without digits reads as 0 and is valid, and seconds are ignored. Out-of-range numbers are
// still written to the outputs: 25:00 gives hour 25 along with false.
TEST(Calendar, TimeParsing) {
    struct Case {
        const wchar_t* text;
        int hour, minute;
        bool valid;
    };
    const Case cases[] = {{L"07:45:10", 7, 45, true}, {L"7", 7, 0, true},       {L"ab:cd", 0, 0, true},
                          {L"", 0, 0, true},          {L"25:00", 25, 0, false}, {L"12:60", 12, 60, false}};
    for (const Case& c : cases) {
        // Neither -1 is an expected result, so an output left unwritten fails the checks.
        int h = -1, m = -1;
        EXPECT_EQ(ParseHourMinute(c.text, h, m), c.valid) << "case " << (&c - cases);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(m, c.minute);
    }
}

}  // namespace
