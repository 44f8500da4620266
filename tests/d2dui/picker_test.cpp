// The date and time fields with their real popups, driven by posted mouse messages.
#include "app/d2dui/d2dui_time_picker.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

// Converts each wide character by plain narrowing, which is enough for the digits and punctuation
// compared here but not for text outside ASCII.
std::string Narrow(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Fractions are cut off, since mouse messages carry whole pixels: (10, 10, 210, 40) gives (110,
// 25).
POINT Centre(const RectF& r) {
    return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

// The move comes first so that the window knows what lies under the pointer before the press. All
// three messages are handled by the time this returns.
void Click(HWND window, POINT p) {
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
}

// Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates, hence the conversion,
// which changes only the local copy of the point. Going through WORD keeps the sign bits of a
// negative delta within the high word, where the receiver reads it as a signed short.
void Wheel(HWND window, POINT client, short delta) {
    ClientToScreen(window, &client);
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(client.x, client.y));
    Pump();
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

class PickerTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(parent.Create(191));
        parent.KillTimer(D2DUIDialog::kHoverTimer);
        // The fixed position lets tests state popup places as numbers: a client point of the
        // parent plus 100 is its screen point.
        parent.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The popups follow posted moves; a poll of the real pointer would undo them.
    static void StopPoll(D2DUIDialog* popup) { popup->KillTimer(D2DUIDialog::kHoverTimer); }

    // As a fixture member it outlives the fields that the tests declare locally and that point to
    // it.
    D2DUIDialog parent{191, 0, CLR(), nullptr, nullptr};
};

TEST_F(PickerTest, PickingADayFillsTheFieldAndClosesTheCalendar) {
    D2DUIDatePicker field(&parent);
    field.id = 5;
    ASSERT_TRUE(field.Create());
    field.SetRect(RectF(10, 10, 210, 40));
    // The popup is made ahead of the click so that its poll is already stopped when it opens.
    StopPoll(field.EnsurePopup());
    field.value = COleDateTime(2023, 10, 5, 8, 30, 0);
    field.OnClick(nullptr, {});

    D2DUIDatePickerDlg& popup = *field.popup;
    ASSERT_TRUE(IsWindowVisible(popup.m_hWnd));
    const RECT placed = WindowRect(popup.m_hWnd);
    // Left is 100 + 10; top is the field's bottom, 100 + 40, plus a gap of 5. The calendar is 350
    // by 300.
    const RECT expected{110, 145, 460, 445};  // below the field, in screen coordinates
    EXPECT_TRUE(EqualRect(&placed, &expected))
        << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    EXPECT_EQ(popup.viewMode, kDayView);
    EXPECT_EQ(Narrow(popup.titleButton->text), "2023-10");
    // A cell's id has its column in the tens and its row in the ones. 1 October 2023 is a Sunday
    // and fills column 0, so column 4 of row 0 is the 5th.
    EXPECT_EQ(popup.cells[CalendarCellIndex(40)]->borderVisible, 1) << "the field's day is marked";

    // Column 3, row 2: the first cell (1 October) plus 17 days.
    Click(popup.m_hWnd, Centre(popup.cells[CalendarCellIndex(32)]->rect));
    // Picking a day also drops the time of day: the field held 08:30 before.
    EXPECT_EQ(Narrow(field.value.Format(L"%Y-%m-%d %H:%M:%S")), "2023-10-18 00:00:00");
    EXPECT_EQ(Narrow(field.text), "2023-10-18 00:00:00");
    EXPECT_FALSE(IsWindowVisible(popup.m_hWnd));

    // The caption is rewritten at once from the value held, with no new pick.
    field.SetDateFormat(L"%d/%m/%Y");
    EXPECT_EQ(Narrow(field.text), "18/10/2023");
}

// Notes the id of each button click and passes it on, so the calendar still behaves as usual while
// a test sees which button answered.
struct RecordingCalendar : D2DUIDatePickerDlg {
    using D2DUIDatePickerDlg::D2DUIDatePickerDlg;
    void onBtnClk(int id) override {
        ids.push_back(id);
        D2DUIDatePickerDlg::onBtnClk(id);
    }
    std::vector<int> ids;
};

TEST_F(PickerTest, CellsOfAnotherViewTakeNoClicksAndTheWheelTurnsMonths) {
    ControlSpy field;
    auto* popup = new RecordingCalendar(&field, &parent);
    ASSERT_TRUE(popup->Create(191, CWnd::GetDesktopWindow()));
    StopPoll(popup);
    popup->Open(CRect(10, 10, 210, 40), COleDateTime(2023, 10, 5, 0, 0, 0));
    // Taken while the day view is laid out, because the month view arranges the cells differently.
    const POINT dayCell = Centre(popup->cells[CalendarCellIndex(50)]->rect);  // Friday of the first week

    Click(popup->m_hWnd, Centre(popup->titleButton->rect));
    ASSERT_EQ(popup->viewMode, kMonthView);
    EXPECT_EQ(Narrow(popup->titleButton->text), "2023");
    EXPECT_EQ(popup->cells[CalendarCellIndex(50)]->enabled, 0);
    // Where the day cell was, only the month cell now there answers: April.
    Click(popup->m_hWnd, dayCell);
    // The title was the first click. Id 30 is column 3 of row 0, the fourth month; a day cell
    // still answering at this point would have reported 50.
    EXPECT_EQ(popup->ids, (std::vector<int>{kCalendarTitleId, 30}));
    EXPECT_EQ(popup->viewMode, kDayView);
    EXPECT_EQ(Narrow(popup->titleButton->text), "2023-04");
    EXPECT_TRUE(field.calls.empty()) << "changing the view picks nothing";

    // A turn towards the user shows the next month, away from the user the previous one.
    Wheel(popup->m_hWnd, POINT{100, 150}, -120);
    EXPECT_EQ(Narrow(popup->titleButton->text), "2023-05");
    Wheel(popup->m_hWnd, POINT{100, 150}, 120);
    Wheel(popup->m_hWnd, POINT{100, 150}, 120);
    // From April, one turn forward gave May and two turns back give March.
    EXPECT_EQ(Narrow(popup->titleButton->text), "2023-03");

    // Month view: a filler cell is inert.
    Click(popup->m_hWnd, Centre(popup->titleButton->rect));
    // Counted after the title click, so that only the click on the filler could change it.
    const size_t before = popup->ids.size();
    // Column 2 of row 3 lies past the twelve months, so it has nothing to show.
    Click(popup->m_hWnd, Centre(popup->cells[CalendarCellIndex(CalendarCellId(2, 3))]->rect));
    EXPECT_EQ(popup->ids.size(), before) << "a disabled filler is no button";
    EXPECT_EQ(popup->viewMode, kMonthView);

    // Alt+F4 only hides it; its owner ends it.
    SendMessageW(popup->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(popup->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(popup->m_hWnd));
    // The popup was made with new and hiding does not end it, so the test does so as its owner.
    popup->CloseByOwner();
}

// Counts the reports of a new time and forwards them, so that the field still updates its value
// and caption.
struct CountingTimeField : D2DUITimePicker {
    using D2DUITimePicker::D2DUITimePicker;
    void onTimeSel(const void* time) override {
        ++calls;
        D2DUITimePicker::onTimeSel(time);
    }
    int calls = 0;
};

TEST_F(PickerTest, TimeFieldOpensOnItsHourAndMinuteAndFollowsTheSliders) {
    CountingTimeField field(COleDateTime(2020, 1, 1, 7, 45, 10), &parent);
    EXPECT_EQ(field.popup, nullptr) << "made at the first opening";
    ASSERT_NE(field.EnsurePopup(), nullptr);
    EXPECT_EQ(field.id, D2DUITimePicker::kFieldId);
    EXPECT_EQ(Narrow(field.text), "07:45:10");
    field.SetRect(RectF(10, 50, 110, 80));
    // The same popup serves every opening in this test, so the reference stays good to the end.
    D2DUITimePickerDlg& popup = *field.popup;
    StopPoll(&popup);

    field.OnClick(nullptr, {});
    ASSERT_TRUE(IsWindowVisible(popup.m_hWnd));
    const RECT placed = WindowRect(popup.m_hWnd);
    // The field's bottom is at 100 + 80 on the screen, and the same gap of 5 puts the popup at
    // 185. It is 250 by 140.
    const RECT expected{110, 185, 360, 325};
    EXPECT_TRUE(EqualRect(&placed, &expected)) << placed.left << "," << placed.top;
    EXPECT_EQ(popup.hourSlider->value, 7);
    EXPECT_EQ(popup.minuteSlider->value, 45);
    EXPECT_EQ(field.calls, 2) << "each slider reports the time it opened on";
    // Opening alone already drops the 10 seconds, because the sliders report only an hour and a
    // minute.
    EXPECT_EQ(Narrow(field.text), "07:45:00");
    EXPECT_EQ(Narrow(popup.timeLabel->labelText), "07:45:00");
    EXPECT_EQ(Narrow(popup.hourSlider->text), "7");

    // The wheel steps and wraps: one forward, then nine back from 8 passes midnight.
    const POINT hour = Centre(popup.hourSlider->rect);
    Wheel(popup.m_hWnd, hour, 120);
    EXPECT_EQ(Narrow(field.text), "08:45:00");
    // Eight steps bring the hour from 8 to 0 and the ninth wraps it to 23; the minutes stay as
    // they were.
    for (int i = 0; i < 9; ++i) Wheel(popup.m_hWnd, hour, -120);
    EXPECT_EQ(Narrow(field.text), "23:45:00");

    // A drag of the minute thumb past the track's end stops at 59 and lets the mouse go.
    const POINT thumb = Centre(popup.minuteSlider->GetThumbRect());
    const int beyond = static_cast<int>(popup.minuteSlider->trackRect.right) + 40;
    PostMessageW(popup.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(thumb.x, thumb.y));
    PostMessageW(popup.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb.x, thumb.y));
    // Handled before the drag goes on, so that the state in the middle of it can be checked: the
    // slider is dragging and the popup holds the capture that keeps moves coming from outside its
    // window.
    Pump();
    EXPECT_EQ(popup.minuteSlider->dragging, 1);
    EXPECT_EQ(GetCapture(), popup.m_hWnd);
    PostMessageW(popup.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(beyond, thumb.y));
    PostMessageW(popup.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(beyond, thumb.y));
    Pump();
    // A drag is clamped at the end of the track, whereas the wheel wraps round.
    EXPECT_EQ(popup.minuteSlider->value, 59);
    EXPECT_EQ(popup.minuteSlider->dragging, 0);
    EXPECT_NE(GetCapture(), popup.m_hWnd);
    EXPECT_EQ(Narrow(field.text), "23:59:00");

    // A caption that is no time opens on midnight; seconds never count.
    struct Case {
        const wchar_t* caption;
        int hour, minute;
    };
    const Case cases[] = {{L"ab:cd", 0, 0}, {L"7", 7, 0}, {L"12:05:59", 12, 5}};
    for (const Case& c : cases) {
        // Set directly, without touching the value, which shows that the popup opens on what the
        // caption says. A missing minute counts as 0, so "7" opens on 07:00.
        field.text = c.caption;
        field.OnClick(nullptr, {});
        EXPECT_EQ(popup.hourSlider->value, c.hour) << Narrow(c.caption);
        EXPECT_EQ(popup.minuteSlider->value, c.minute) << Narrow(c.caption);
        EXPECT_EQ(field.value.GetSecond(), 0);
    }

    SendMessageW(popup.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(popup.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(popup.m_hWnd));
}

TEST_F(PickerTest, PopupsHideWhenAnotherWindowTakesTheActivation) {
    D2DUIDatePicker date(&parent);
    ASSERT_TRUE(date.Create());
    date.SetRect(RectF(10, 10, 210, 40));
    D2DUITimePicker time(COleDateTime(2020, 1, 1, 9, 0, 0), &parent);
    time.SetRect(RectF(220, 10, 320, 40));
    // Both kinds of field go through the same steps, each with its own popup shown and then
    // deactivated.
    for (D2DUIButton* field : {static_cast<D2DUIButton*>(&date), static_cast<D2DUIButton*>(&time)}) {
        D2DUIDialog* popup = field == &date ? static_cast<D2DUIDialog*>(date.EnsurePopup()) : time.EnsurePopup();
        StopPoll(popup);
        field->OnClick(nullptr, {});
        // Lets the messages of the opening settle first, so that the later hiding can only come
        // from the loss of activation.
        Pump();
        ASSERT_TRUE(IsWindowVisible(popup->m_hWnd));
        HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50,
                                     nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(other);
        // Works within the thread even when the system refuses the foreground change above.
        SetActiveWindow(other);
        Pump();
        EXPECT_FALSE(IsWindowVisible(popup->m_hWnd)) << (field == &date ? "calendar" : "time popup");
        EXPECT_TRUE(IsWindow(popup->m_hWnd));
        DestroyWindow(other);
    }
    EXPECT_EQ(Narrow(time.text), "09:00:00") << "the time popup's value stays with its field";
}

TEST_F(PickerTest, FieldDrawsItsCaptionAndBorderWithoutItsIcon) {
    WicTarget t(120, 40);
    D2DUIDatePicker field(&parent);
    ASSERT_TRUE(field.Create());
    // Set before SetRect, so that the layout would leave room for an icon if it heeded the flag;
    // the text area must still span the full 120.
    field.iconVisible = 1;  // an owner's leftover: the field never draws an icon
    field.SetRect(RectF(0, 0, 120, 40));
    EXPECT_FLOAT_EQ(field.textRect.left, 0);
    EXPECT_FLOAT_EQ(field.textRect.right, 120);
    field.hovered = 1;
    t.target->BeginDraw();
    // Opaque black first, so that the colour read back below can only come from the field's own
    // drawing.
    t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    field.Draw(t.target.get(), t.brush.get());
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    EXPECT_EQ(t.Pixel(15, 35), Rgb(54, 52, 77)) << "hover fill";
    // Drawing without the icon must leave the owner's flag as it was.
    EXPECT_EQ(field.iconVisible, 1);
}

}  // namespace
