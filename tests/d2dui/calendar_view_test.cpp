// What each calendar view shows and where its clicks lead, as tables.
#include "app/d2dui/d2dui_calendar_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Zero padding lets dates be compared as strings, and a failed check then prints both in readable
// form. Ten characters and the terminator fit the buffer for four-digit years.
std::string Text(const CalDate& d) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

// Converts character by character, which keeps ASCII intact; the captions, titles and texts
// compared here are ASCII.
std::string Narrow(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

// Column first, then row. The lookup goes through the cell id that presses use too, so the tables
// and the click steps address cells the same way.
const CalendarCell& Cell(const CalendarView& v, int column, int row) {
    return v.cells[CalendarCellIndex(CalendarCellId(column, row))];
}

TEST(CalendarView, DayViewMarksTodayTheSelectionAndTheNeighbouringMonths) {
    // The dates are the month shown, today and the selection. The selection, 30 September, lies
    // before the grid, which starts on 1 October, so no row of the table expects a border.
    const CalendarView v = BuildCalendarView(kDayView, {2023, 10, 9}, {2023, 10, 18}, {2023, 9, 30});
    EXPECT_EQ(Narrow(v.title), "2023-10");
    EXPECT_EQ(v.rows, 6);
    EXPECT_EQ(v.columns, 7);
    struct Case {
        int column, row;
        const char* caption;
        int grey, idleFill, border;
        const char* date;
    };
    // Days run along the rows, seven to a row: column 6 of row 5 is 5 * 7 + 6 = 41 days after 1
    // October, which is 11 November.
    const Case cases[] = {
        {0, 0, "01", 0, 0, 0, "2023-10-01"},  // October 2023 begins on a Sunday
        {3, 2, "18", 0, 1, 0, "2023-10-18"},  // today
        {6, 5, "11", 1, 0, 0, "2023-11-11"},  // last cell, next month in grey
        {2, 5, "07", 1, 0, 0, "2023-11-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const CalendarCell& cell = Cell(v, c.column, c.row);
        EXPECT_EQ(cell.placed, 1);
        EXPECT_EQ(cell.inert, 0);
        EXPECT_EQ(Narrow(cell.caption), c.caption);
        EXPECT_EQ(cell.grey, c.grey);
        EXPECT_EQ(cell.fontSlot, c.grey ? 3 : 2);
        EXPECT_EQ(cell.idleFill, c.idleFill);
        EXPECT_EQ(cell.border, c.border);
        EXPECT_EQ(Text(cell.date), c.date);
    }
    // The selection in the month before shows only when that month starts the grid.
    const CalendarView sept = BuildCalendarView(kDayView, {2022, 10, 1}, {2000, 1, 1}, {2022, 9, 30});
    // 1 October 2022 is a Saturday, so the grid goes back six days to Sunday 25 September. The
    // selected 30th then falls in column 5 of the first row and is grey and bordered at once.
    EXPECT_EQ(Text(Cell(sept, 0, 0).date), "2022-09-25");
    EXPECT_EQ(Cell(sept, 5, 0).border, 1);
    EXPECT_EQ(Cell(sept, 5, 0).grey, 1);
}

TEST(CalendarView, MonthViewHasTwelveMonthsAndInertFillers) {
    const CalendarView v = BuildCalendarView(kMonthView, {2024, 5, 31}, {2024, 3, 2}, {2024, 5, 31});
    EXPECT_EQ(Narrow(v.title), "2024");
    EXPECT_EQ(v.rows, 4);
    EXPECT_EQ(v.columns, 4);
    EXPECT_EQ(Narrow(Cell(v, 0, 0).caption), "1");
    // Months fill four columns row by row: 2 * 4 + 3 + 1 = 12.
    EXPECT_EQ(Narrow(Cell(v, 3, 2).caption), "12");
    EXPECT_EQ(Cell(v, 2, 0).border, 1) << "today's month of the year shown";
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Cell(v, c, 3).inert, 1);
        EXPECT_EQ(Cell(v, c, 3).grey, 1);
    }
    // Twelve months and four fillers make 16 placed cells. Today is marked by the border here, not
    // by the fill the day view uses, so the fills must add up to zero.
    int placed = 0, idleFill = 0;
    for (const CalendarCell& cell : v.cells) {
        placed += cell.placed;
        idleFill += cell.idleFill;
    }
    EXPECT_EQ(placed, 16);
    EXPECT_EQ(idleFill, 0);
    EXPECT_EQ(Cell(v, 4, 0).placed, 0) << "the day view's columns past the fourth are hidden";
    EXPECT_EQ(Cell(v, 0, 4).placed, 0);
    // Another year: no month is today's.
    const CalendarView other = BuildCalendarView(kMonthView, {2023, 5, 1}, {2024, 3, 2}, {});
    for (const CalendarCell& cell : other.cells) EXPECT_EQ(cell.border, 0);
}

TEST(CalendarView, DecadeViewYears) {
    struct Case {
        int year;
        const char* title;
        int first;
    };
    // The first cell is the start of the decade lowered to a multiple of four: 2010 gives 2008,
    // while 2020 and 1900 stay. Sixteen years follow, so 2015 shows 2008 to 2023.
    const Case cases[] = {{2015, "2010 ~ 2019", 2008}, {2020, "2020 ~ 2029", 2020}, {1904, "1900 ~ 1909", 1900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const CalendarView v = BuildCalendarView(kDecadeView, {c.year, 1, 1}, {2023, 1, 1}, {});
        EXPECT_EQ(Narrow(v.title), c.title);
        EXPECT_EQ(Cell(v, 0, 0).number, c.first);
        EXPECT_EQ(Cell(v, 3, 3).number, c.first + 15);
        for (const CalendarCell& cell : v.cells) {
            if (!cell.placed) continue;
            const int decade = c.year / 10 * 10;
            EXPECT_EQ(cell.grey, cell.number < decade || cell.number > decade + 9) << cell.number;
            EXPECT_EQ(cell.border, cell.number == 2023) << cell.number;
        }
    }
    const CalendarView last = BuildCalendarView(kDecadeView, {3000, 1, 1}, {2023, 1, 1}, {});
    EXPECT_EQ(Cell(last, 0, 0).inert, 0);
    EXPECT_EQ(Cell(last, 1, 0).inert, 1) << "3001 is past the calendar";
}

TEST(CalendarView, ButtonsAndCellsMoveThroughTheViews) {
    // Starting on the 31st of December shows two rules in the first step: the month carries into
    // the next year, and the day becomes the 1st.
    CalendarState s{kDayView, {2023, 12, 31}};
    CalDate picked;
    struct Step {
        const char* name;
        int button;  // 0: a cell
        int cell;
        int mode;
        const char* viewDate;
    };
    const Step steps[] = {
        {"next month over the year end", kCalendarNextId, 0, kDayView, "2024-01-01"},
        {"title to months", kCalendarTitleId, 0, kMonthView, "2024-01-01"},
        {"previous year", kCalendarPrevId, 0, kMonthView, "2023-01-01"},
        {"filler month does nothing", 0, CalendarCellId(1, 3), kMonthView, "2023-01-01"},
        {"title to decades", kCalendarTitleId, 0, kDecadeView, "2023-01-01"},
        {"title in decades stays", kCalendarTitleId, 0, kDecadeView, "2023-01-01"},
        {"next decade", kCalendarNextId, 0, kDecadeView, "2030-01-01"},
        {"year cell 2029 (the decade view of 2030 starts at 2028)", 0, CalendarCellId(1, 0), kMonthView, "2029-01-01"},
        {"month cell February", 0, CalendarCellId(1, 0), kDayView, "2029-02-01"},
    };
    // One state runs through the table, so an expected date builds on the step before it; moving a
    // step changes those after it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.button)
            PressCalendarButton(s, step.button);
        else
            EXPECT_FALSE(PressCalendarCell(s, step.cell, picked));
        EXPECT_EQ(s.viewMode, step.mode);
        EXPECT_EQ(Text(s.viewDate), step.viewDate);
    }
    ASSERT_TRUE(PressCalendarCell(s, CalendarCellId(3, 2), picked));
    EXPECT_EQ(Text(picked), "2029-02-14");  // February 2029 starts on a Thursday: 2029-01-28 plus 17 days
    EXPECT_FALSE(PressCalendarCell(s, 99, picked));
    EXPECT_FALSE(PressCalendarCell(s, 7, picked)) << "row 7 does not exist";

    // A decade back from 1905 would pass the start of the calendar, and the view ends on 1900
    // instead. At the other end the step past 3000 is refused and the year stays.
    CalendarState edge{kDecadeView, {1905, 6, 1}};
    PressCalendarButton(edge, kCalendarPrevId);
    EXPECT_EQ(edge.viewDate.year, 1900);
    edge = {kMonthView, {3000, 6, 1}};
    EXPECT_FALSE(PressCalendarButton(edge, kCalendarNextId));
    EXPECT_EQ(edge.viewDate.year, 3000);
}

TEST(CalendarView, OleDatesAndFieldTexts) {
    const CalDate fallback{2001, 2, 3};
    EXPECT_EQ(Text(ToCalDate(COleDateTime(2024, 2, 29, 13, 0, 0), fallback)), "2024-02-29");
    COleDateTime invalid;
    // In MFC a default-constructed COleDateTime is a valid date, so the status has to be set by
    // hand.
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(Text(ToCalDate(invalid, fallback)), "2001-02-03");
    // A valid date, but before the calendar's first year, so the fallback replaces it as well.
    EXPECT_EQ(Text(ToCalDate(COleDateTime(1850, 1, 1, 0, 0, 0), fallback)), "2001-02-03");
    EXPECT_EQ(Narrow(FormatPickerValue(ToOleDate({2023, 10, 18}), L"%Y-%m-%d %H:%M:%S")), "2023-10-18 00:00:00");
    EXPECT_EQ(Narrow(FormatPickerValue(invalid, L"%H:%M:%S")), "Invalid DateTime");
}

}  // namespace
