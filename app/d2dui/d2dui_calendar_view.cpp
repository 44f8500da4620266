/*
 * Builds the date picker's grid for its three views and applies presses to the picker's state.
 * BuildCalendarView turns a mode and dates into a title and cells without keeping anything; the
 * title button moves from days to months to decades, and a chosen cell leads back down until a day
 * is picked. PressCalendarCell builds the same grid again to learn what the pressed cell stands
 * for, so display and presses follow the same rules. The last functions convert to and from
 * COleDateTime.
 */
#include "app/d2dui/d2dui_calendar_view.h"

namespace {

CString Number(int n, const wchar_t* format = L"%d") {
    CString s;
    s.Format(format, n);
    return s;
}

// Font slot 3 marks a cell outside the month or decade shown and also makes it grey; slot 2 is the
// normal look.
void Place(CalendarCell& cell, int fontSlot, int number) {
    cell.placed = 1;
    cell.fontSlot = fontSlot;
    cell.grey = fontSlot == 3 ? 1 : 0;
    cell.number = number;
}

}  // namespace

CalendarView BuildCalendarView(int mode, const CalDate& view, const CalDate& today, const CalDate& selected) {
    CalendarView v;
    // Every cell gets its id first, including those the 4 by 4 views leave unplaced;
    // PressCalendarCell turns those down by their placed flag.
    for (int c = 0; c < kCalendarColumns; ++c)
        for (int r = 0; r < kCalendarRows; ++r)
            v.cells[CalendarCellIndex(CalendarCellId(c, r))].id = CalendarCellId(c, r);
    if (mode == kMonthView || mode == kDecadeView) {
        v.rows = v.columns = 4;
        const int first = DecadeFirstYear(view.year);
        const int decade = view.year / 10 * 10;
        if (mode == kMonthView)
            v.title = Number(view.year);
        else
            v.title.Format(L"%d ~ %d", decade, decade + 9);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                CalendarCell& cell = v.cells[CalendarCellIndex(CalendarCellId(c, r))];
                // Numbers run along the rows, whereas the cell id holds the column in its tens:
                // row 1, column 2 is id 21 but n = 6, so July.
                const int n = r * 4 + c;
                if (mode == kMonthView) {
                    const int month = n + 1;
                    if (month <= 12) {
                        Place(cell, 2, month);
                        cell.caption = Number(month);
                        cell.border = month == today.month && today.year == view.year;
                    } else {
                        // Nothing to choose past December: a grey blank, never a month 13.
                        Place(cell, 3, 0);
                        cell.inert = 1;
                    }
                } else {
                    const int year = first + n;
                    // Sixteen years are shown for a decade of ten. For 2015 the cells run from
                    // 2008 to 2023, and those outside 2010 to 2019 are grey but can still be
                    // chosen.
                    Place(cell, year >= decade && year <= decade + 9 ? 2 : 3, year);
                    cell.caption = Number(year);
                    cell.border = year == today.year;
                    // Years beyond the calendar are shown but cannot be pressed: in the decade of
                    // 3000 only the first cell works.
                    cell.inert = year < kCalendarFirstYear || year > kCalendarLastYear;
                }
            }
        return v;
    }
    v.rows = kCalendarRows;
    v.columns = kCalendarColumns;
    v.title.Format(L"%04d-%02d", view.year, view.month);
    for (int r = 0; r < kCalendarRows; ++r)
        for (int c = 0; c < kCalendarColumns; ++c) {
            const int id = CalendarCellId(c, r);
            CalendarCell& cell = v.cells[CalendarCellIndex(id)];
            const CalDate date = DayCellDate(view.year, view.month, id);
            Place(cell, date.month == view.month ? 2 : 3, date.day);
            // The full date is kept, so pressing a grey day picks the right date in the
            // neighbouring month.
            cell.date = date;
            cell.caption = Number(date.day, L"%02d");
            cell.idleFill = date == today;
            cell.border = date == selected;
        }
    return v;
}

bool PressCalendarButton(CalendarState& s, int id) {
    // A copy to compare with at the end. The result tells whether the view changed: the title
    // pressed in the decade view, or a step stopped at the calendar's limit from day 1, gives
    // false.
    const CalendarState before = s;
    const int direction = id == kCalendarPrevId ? -1 : 1;
    switch (id) {
        case kCalendarTitleId:
            // Relies on the three modes being consecutive numbers, with the decade view highest.
            if (s.viewMode < kDecadeView) ++s.viewMode;
            break;
        case kCalendarPrevId:
        case kCalendarNextId:
            if (s.viewMode == kDayView)
                s.viewDate = StepMonth(s.viewDate, direction);
            else if (s.viewMode == kMonthView)
                s.viewDate = StepYear(s.viewDate, direction);
            else
                s.viewDate = StepDecade(s.viewDate, direction);
            break;
        default: return false;
    }
    return s.viewMode != before.viewMode || !(s.viewDate == before.viewDate);
}

// True only when a day was picked, and only then is picked written. Choosing a month or year
// returns false although it changes the state, so the caller cannot take false to mean that
// nothing needs redrawing.
bool PressCalendarCell(CalendarState& s, int id, CalDate& picked) {
    // Must come before the cell lookup, as other ids have no cell in the grid.
    if (id < 0 || id / 10 >= kCalendarColumns || id % 10 >= kCalendarRows) return false;
    // The default dates stand in for today and the selection, which affect only borders and fills,
    // not what a press does.
    const CalendarView view = BuildCalendarView(s.viewMode, s.viewDate, CalDate{}, CalDate{});
    const CalendarCell& cell = view.cells[CalendarCellIndex(id)];
    if (!cell.placed || cell.inert) return false;
    if (s.viewMode == kDayView) {
        picked = cell.date;
        return true;
    }
    if (s.viewMode == kMonthView) {
        // The day is cut to the new month's length, so from the 31st a press on month 2 leads to
        // the 28th or 29th.
        s.viewDate = WithMonth(s.viewDate, cell.number);
        s.viewMode = kDayView;
    } else {
        s.viewDate = WithYear(s.viewDate, cell.number);
        s.viewMode = kMonthView;
    }
    return false;
}

CalDate ToCalDate(const COleDateTime& date, const CalDate& fallback) {
    // A null value takes the fallback just as an invalid one does, and so does a year the calendar
    // cannot show. The time of day is dropped.
    if (date.GetStatus() != COleDateTime::valid) return fallback;
    const CalDate d{date.GetYear(), date.GetMonth(), date.GetDay()};
    if (d.year < kCalendarFirstYear || d.year > kCalendarLastYear) return fallback;
    return d;
}

COleDateTime ToOleDate(const CalDate& d) { return COleDateTime(d.year, d.month, d.day, 0, 0, 0); }

CString FormatPickerValue(const COleDateTime& value, const CString& format) {
    if (value.GetStatus() != COleDateTime::valid) return L"Invalid DateTime";
    return value.Format(format);
}
