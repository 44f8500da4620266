#pragma once
// What the calendar popup shows and does, apart from any window: the caption,
// look and meaning of each of the 42 shared cells in the day, month and decade
// views, and where a click on a cell or a header button leads.
#include "app/d2dui/d2dui_calendar.h"
#include "mfc/ole_datetime.h"

#include <array>

constexpr int kCalendarColumns = 7;
constexpr int kCalendarRows = 6;
constexpr int kCalendarCells = kCalendarColumns * kCalendarRows;

enum CalendarViewMode { kDayView = 0, kMonthView = 1, kDecadeView = 2 };
enum CalendarButtonId { kCalendarTitleId = 101, kCalendarPrevId = 102, kCalendarNextId = 103 };

// Cell id c x 10 + r: column c (0 Sunday), row r.
inline int CalendarCellId(int column, int row) { return column * 10 + row; }
inline int CalendarCellIndex(int id) { return (id / 10) * kCalendarRows + id % 10; }

struct CalendarCell {
    int id = 0;
    // Laid out in this view; a cell that is not stays hidden and takes no input.
    int placed = 0;
    // Placed but inert (filler months, years outside the calendar).
    int inert = 0;
    CString caption;
    // 2 for the period on display, 3 (and grey text) for its neighbours.
    int fontSlot = 2;
    int grey = 0;
    int idleFill = 0;
    int border = 0;
    // The day a day cell picks, the month (1 to 12) or the year a month or decade cell opens.
    CalDate date;
    int number = 0;
};

struct CalendarView {
    CString title;
    int rows = 0;
    int columns = 0;
    std::array<CalendarCell, kCalendarCells> cells;  // by CalendarCellIndex
};

CalendarView BuildCalendarView(int viewMode, const CalDate& viewDate, const CalDate& today, const CalDate& selected);

struct CalendarState {
    int viewMode = kDayView;
    CalDate viewDate;
};

// The title grows the view, previous and next move the period; false when nothing changed.
bool PressCalendarButton(CalendarState& state, int buttonId);
// A cell of the view: true with the picked date in the day view; a month or decade cell narrows the view.
bool PressCalendarCell(CalendarState& state, int cellId, CalDate& picked);

// The calendar's dates from and to OLE dates; an invalid date reads as the fallback.
CalDate ToCalDate(const COleDateTime& date, const CalDate& fallback);
COleDateTime ToOleDate(const CalDate& date);
// The text a field shows for its value; an invalid value has a fixed text.
CString FormatPickerValue(const COleDateTime& value, const CString& format);
