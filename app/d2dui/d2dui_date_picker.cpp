/*
 * Shows a calendar popup under a date field and reports the day the user picks. A click on the
 * field opens the popup with the field's value; the popup then keeps the selected date apart from
 * the date and view being browsed. A press is worked out on a CalendarState copied from the
 * members, copied back when the view has to change, and followed by a rebuild of the grid. The
 * controls are made once in OnInitDialog, and Rebuild fills, places and enables them again for
 * each view. A finished pick goes to the owner through onDateSel, after which the popup hides.
 */
#include "app/d2dui/d2dui_date_picker.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

namespace {

const CLR kGrey(100, 100, 100);
const CLR kWhite(255, 255, 255);
// Sunday first.
const UINT kWeekdayTextIds[7] = {20209, 20203, 20204, 20205, 20206, 20207, 20208};
// The seven labels take the ids 200 to 206, Sunday to Saturday.
constexpr int kWeekdayLabelId = 200;

CalDate Today() { return ToCalDate(COleDateTime::GetCurrentTime(), CalDate{2000, 1, 1}); }

}  // namespace

D2DUIDatePickerDlg::D2DUIDatePickerDlg(ID2DUIEventHandler* field, CWnd* placementParent)
    : D2DUIPickerPopup(field, placementParent) {}

// Makes the title, arrows, weekday labels and cells once, each added to the dialog and kept in a
// member, so later views reuse them. The dates set here are starting values: Open replaces the
// selected and viewed ones.
BOOL D2DUIDatePickerDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    InitPopup();
    today = selectedDate = viewDate = COleDateTime::GetCurrentTime();
    D2DManager& d2d = D2DManager::GetInstance();

    titleButton = new D2DUIButton;
    titleButton->id = kCalendarTitleId;
    titleButton->fontFace = d2d.GetFontSlotName(2);
    titleButton->fontSize = 15.0f;
    titleButton->textColor = titleButton->textHoverColor = titleButton->textPressedColor = CLR(118, 194, 175);
    titleButton->textDisabledColor = CLR(118, 194, 175);
    titleButton->insets = RectF();
    titleButton->rounded = 1;
    titleButton->cornerRadius = {10, 10};
    // Stands only until the Rebuild at the end of this method puts the view's own title here.
    titleButton->text = viewDate.Format(L"%Y-%m");
    AddControl(titleButton);

    const std::pair<int, UINT> arrows[2] = {{kCalendarPrevId, 328}, {kCalendarNextId, 327}};
    for (auto [id, png] : arrows) {
        auto* b = new D2DUIButton;
        b->id = id;
        b->textVisible = 0;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(png);
        b->iconBitmap = Picture(png);
        b->placementKind = 1;
        b->rounded = 1;
        b->cornerRadius = {20, 20};
        (id == kCalendarPrevId ? prevButton : nextButton) = b;
        AddControl(b);
    }

    for (int i = 0; i < 7; ++i) {
        auto* label = new D2DUILabel;
        label->id = kWeekdayLabelId + i;
        label->labelText = MyHelper::GetInstance().GetResString(kWeekdayTextIds[i]);
        label->fontFace = d2d.GetFontSlotName(0);
        label->fontSize = 13.0f;
        label->textAlign = 1;
        // Sunday (i = 0) and Saturday (i = 6) get colours of their own, the five days between them
        // are white.
        label->textColor = i == 0 ? CLR(199, 99, 92) : i == 6 ? CLR(62, 123, 188) : kWhite;
        weekdayLabels[i] = label;
        AddControl(label);
    }

    for (int c = 0; c < kCalendarColumns; ++c)
        for (int r = 0; r < kCalendarRows; ++r) {
            auto* cell = new D2DUIButton;
            cell->id = CalendarCellId(c, r);
            cell->rounded = 1;
            cell->cornerRadius = {10, 10};
            cell->fontSize = 13.0f;
            cell->textHoverColor = CLR(88, 164, 145);
            cell->borderColor = cell->borderHoverColor = CLR(88, 164, 145);
            cell->borderWidth = 3.0f;
            cell->idleColor = CLR(199, 99, 92);
            // The slot comes from the id, not from the loop order, so Rebuild and the press
            // handling find the same cell by its id alone.
            cells[CalendarCellIndex(cell->id)] = cell;
            AddControl(cell);
        }
    // Has to come last: Rebuild uses the arrows, labels and cells without testing them for null.
    Rebuild();
    return TRUE;
}

CalendarState D2DUIDatePickerDlg::State() const {
    CalendarState s;
    s.viewMode = viewMode;
    s.viewDate = ToCalDate(viewDate, Today());
    return s;
}

// Takes back only what is being browsed; the selected date stays, so paging through months doesn't
// change the choice.
void D2DUIDatePickerDlg::Apply(const CalendarState& s) {
    viewMode = s.viewMode;
    viewDate = ToOleDate(s.viewDate);
}

// Lays the whole panel out anew from the current view, dates and client size. Before the title
// button exists it does nothing. Whoever changes viewMode, viewDate or selectedDate must call it
// for the change to show.
void D2DUIDatePickerDlg::Rebuild() {
    if (!titleButton) return;
    // Every cell starts disabled with no hover or press left over from the last view; those the
    // new view doesn't use stay that way.
    for (D2DUIButton* cell : cells) {
        cell->enabled = 0;
        cell->hovered = cell->pressed = 0;
    }
    D2DUIGridPanel* panel = GetPanel(kPanel);
    panel->ClearRows();
    // Read again at each rebuild, so a popup kept open or reused past midnight marks the right
    // day.
    today = COleDateTime::GetCurrentTime();
    const CalDate todayDate = ToCalDate(today, Today());
    const CalendarState state = State();
    const CalDate selected = ToCalDate(selectedDate, CalDate{0, 0, 0});
    const CalendarView view = BuildCalendarView(state.viewMode, state.viewDate, todayDate, selected);
    D2DManager& d2d = D2DManager::GetInstance();

    AddRow(kPanel, 40, 0, CLR(), 0, 0, 0, 0);
    AddCell(kPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
    AddCell(kPanel, 0, 40, 0, CLR(), 0, 0, 0, 0);
    AddCell(kPanel, 0, 40, 0, CLR(), 0, 0, 0, 0);
    titleButton->text = view.title;
    AttachToCell(kPanel, 0, 0, titleButton, nullptr);
    AttachToCell(kPanel, 0, 1, prevButton, nullptr);
    AttachToCell(kPanel, 0, 2, nextButton, nullptr);

    // Row 0 holds the title and arrows. In the day view the weekday names take row 1 and the cells
    // start at row 2; in the other views the cells start at row 1.
    int row = 1;
    for (D2DUILabel* label : weekdayLabels) label->visible = state.viewMode == kDayView;
    if (state.viewMode == kDayView) {
        AddRow(kPanel, -1, 0, CLR(), 0, 0, 0, 0);
        for (int i = 0; i < 7; ++i) {
            AddCell(kPanel, row, -1, 0, CLR(), 0, 0, 0, 0);
            AttachToCell(kPanel, row, i, weekdayLabels[i], nullptr);
        }
        ++row;
    }
    for (const CalendarCell& c : view.cells) {
        D2DUIButton* cell = cells[CalendarCellIndex(c.id)];
        cell->visible = c.placed;
        cell->text = c.caption;
        cell->fontFace = d2d.GetFontSlotName(c.fontSlot);
        cell->textColor = c.grey ? kGrey : kWhite;
        cell->idleFill = c.idleFill;
        cell->borderVisible = c.border;
        // An unplaced cell keeps no rectangle, so no pointer finds it where it was in another view.
        if (!c.placed) cell->SetRect(RectF());
    }
    for (int r = 0; r < view.rows; ++r, ++row) {
        AddRow(kPanel, -1, 0, CLR(), 0, 0, 0, 0);
        for (int c = 0; c < view.columns; ++c) {
            AddCell(kPanel, row, -1, 0, CLR(), 0, 0, 0, 0);
            // The id is built from column first, then row, while the panel is addressed by row,
            // then column.
            AttachToCell(kPanel, row, c, cells[CalendarCellIndex(CalendarCellId(c, r))], nullptr);
        }
    }
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kPanel, ToRectF(client));
    Recalc();
    // Cells are enabled only once Recalc has laid them out; one that is placed but inert is shown
    // and takes no press.
    for (const CalendarCell& c : view.cells) cells[CalendarCellIndex(c.id)]->enabled = c.placed && !c.inert;
    Invalidate(FALSE);
}

// Each opening starts in the day view at the given value, whatever was browsed last time. The
// popup is sized before Rebuild, which reads the client rectangle for its layout.
void D2DUIDatePickerDlg::Open(const CRect& fieldRect, const COleDateTime& value) {
    ShowBelow(ToRectF(fieldRect), kWidth, kHeight);
    selectedDate = viewDate = value;
    viewMode = kDayView;
    Rebuild();
}

// The title and arrows always change the view. For another id, PressCalendarCell returning true
// means a date was picked; false with a changed view mode means the press led to another view.
// False with the same mode changes nothing here, and the copied state is dropped.
void D2DUIDatePickerDlg::onBtnClk(int id) {
    DebugTrace(L"[ %s ] start(%d)", L"D2DUIDatePickerDlg::onBtnClk", id);
    CalendarState state = State();
    CalDate picked;
    if (id == kCalendarTitleId || id == kCalendarPrevId || id == kCalendarNextId) {
        PressCalendarButton(state, id);
        Apply(state);
        Rebuild();
    } else if (PressCalendarCell(state, id, picked)) {
        selectedDate = ToOleDate(picked);
        // The owner is handed the address of this popup's member, which the next pick or Open
        // overwrites, so a handler that keeps the date has to copy it.
        if (owner) owner->onDateSel(&selectedDate);
        ShowWindow(SW_HIDE);
    } else if (state.viewMode != viewMode) {
        Apply(state);
        Rebuild();
    }
    DebugTrace(L"[ %s ] END(%d)", L"D2DUIDatePickerDlg::onBtnClk", id);
}

// One message is one step, whatever its size: a delta of 120 or 240 presses the previous arrow
// once, -120 the next one.
BOOL D2DUIDatePickerDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
    onBtnClk(delta > 0 ? kCalendarPrevId : kCalendarNextId);
    return D2DUIDialog::OnMouseWheel(flags, delta, point);
}

void D2DUIDatePickerDlg::OnClose() {
    DebugTrace(L"[ %s ] start", L"D2DUIDatePickerDlg::OnClose");
    D2DUIDialog::OnClose();
    DebugTrace(L"[ %s ] end", L"D2DUIDatePickerDlg::OnClose");
}

void D2DUIDatePickerDlg::OnDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUIDatePickerDlg::OnDestroy");
    D2DUIDialog::OnDestroy();
    DebugTrace(L"[ %s ] end", L"D2DUIDatePickerDlg::OnDestroy");
}

// Both traces run ahead of the base call, since the object may be gone when that returns.
void D2DUIDatePickerDlg::PostNcDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUIDatePickerDlg::PostNcDestroy");
    DebugTrace(L"[ %s ] end", L"D2DUIDatePickerDlg::PostNcDestroy");
    D2DUIDialog::PostNcDestroy();  // deletes this popup when it destroys itself
}

D2DUIDatePicker::D2DUIDatePicker(CWnd* host)
    : D2DUIPickerFieldOf(host, L"%Y-%m-%d %H:%M:%S", COleDateTime::GetCurrentTime()) {}

// Sets only the style and the first text; the popup is left to the first click.
bool D2DUIDatePicker::Create() {
    StylePickerField(*this);
    text = FormatPickerValue(value, format);
    return true;
}

void D2DUIDatePicker::SetDateFormat(const CString& newFormat) {
    format = newFormat;
    ShowPickerValue(*this, value, format, hostWindow);
}

// The popup is obtained at the click, and without a window for it the click does nothing. The
// field's float edges are cut to whole pixels, so a left edge of 10.8 is passed as 10.
void D2DUIDatePicker::OnClick(ID2DUIEventHandler*, D2DUIPoint) {
    if (!EnsurePopup() || !popup->GetSafeHwnd()) return;
    popup->Open(CRect(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
                      static_cast<int>(rect.bottom)),
                value);
}
