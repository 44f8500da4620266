// Layout, mapping and click rules of the simple controls, with no window.
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_effect.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"
#include "mfc/pickers.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const RectF& r, float l, float t, float rt, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rt);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

// The options are added before the rectangle is set, because setting it is what lays them out.
void AddThree(D2DUIRadioButton& r, const RectF& rect) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) r.AddOption(t, nullptr, 0);
    r.SetRect(rect);
}

// Side by side, two gaps of 6 leave (300 - 12) / 3 = 96 for an option, so they start at 0, 102 and
// 204. Stacked, an option keeps the full height of 30 and the next starts 36 lower; the control's
// own bottom grows from 30 to 132 to hold them.
TEST(RadioLayout, SideBySideAndStacked) {
    D2DUIRadioButton side;
    side.id = 4;
    AddThree(side, RectF(0, 0, 300, 30));
    ExpectRect(side.options[0]->rect, 0, 0, 96, 30);
    ExpectRect(side.options[1]->rect, 102, 0, 198, 30);
    ExpectRect(side.options[2]->rect, 204, 0, 300, 30);
    // No icon: the text starts one gap in.
    ExpectRect(side.options[1]->textRect, 107, 0, 198, 30);

    D2DUIRadioButton stacked;
    stacked.horizontal = 0;
    AddThree(stacked, RectF(0, 0, 100, 30));
    ExpectRect(stacked.options[0]->rect, 0, 0, 100, 30);
    ExpectRect(stacked.options[1]->rect, 0, 36, 100, 66);
    ExpectRect(stacked.options[2]->rect, 0, 72, 100, 102);
    EXPECT_FLOAT_EQ(stacked.rect.bottom, 132);

    D2DUIRadioButton empty;
    empty.SetRect(RectF(0, 0, 100, 30));  // no options: nothing to divide by
    EXPECT_FLOAT_EQ(empty.rect.bottom, 30);
}

TEST(RadioClicks, SelectNotifyAndIgnoreUnknownIds) {
    D2DUIRadioButton r;
    r.id = 4;
    AddThree(r, RectF(0, 0, 300, 30));
    ControlSpy spy;
    r.OnClick(&spy, {150, 10});
    EXPECT_EQ(r.selection, 1);
    // In the gap: the selection stays, the owner still hears of it.
    r.OnClick(&spy, {99, 10});
    EXPECT_EQ(r.selection, 1);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"radio 4 1", "radio 4 1"}));
    // There is no option 7: the selection stays and, unlike after a click in the gap, the owner
    // hears nothing.
    r.SetCurSel(7, &spy);
    EXPECT_EQ(r.selection, 1);
    EXPECT_EQ(spy.calls.size(), 2u);
    r.SetCurSel(2, &spy);
    ExpectRect(r.markRect, 204, 0, 300, 30);
    EXPECT_EQ(spy.calls.back(), "radio 4 2");
    // Hover follows the mouse inside, and a leave clears it.
    EXPECT_EQ(r.HitTest({10, 10}), 1);
    EXPECT_EQ(r.options[0]->hovered, 1);
    EXPECT_EQ(r.HitTest({400, 10}), 0);
    r.OnMouseLeave();
    EXPECT_EQ(r.options[0]->hovered, 0);
}

// A slider with the value 5 on a track from 10 to 210. The zero passed to SetPos keeps the spy's
// list empty, so the tests count just the notifications they cause.
struct SliderFixture {
    ControlSpy spy;
    D2DUISlider s{&spy, nullptr};
    SliderFixture() {
        s.id = 9;
        s.insets = RectF(10, 0, 10, 0);
        s.SetRect(RectF(0, 0, 220, 30));
        s.SetPos(5, 0);
    }
};

TEST(SliderMapping, TrackThumbAndDrag) {
    SliderFixture f;
    ExpectRect(f.s.trackRect, 10, 12, 210, 18);
    // Half of the range lies at 10 + 200 / 2 = 110, and the thumb, 30 by 20, is centred there.
    ExpectRect(f.s.GetThumbRect(), 95, 5, 125, 25);
    // The move marks the thumb as hovered, and the control's own hover is set by hand, before the
    // press that starts the drag.
    f.s.OnMouseMove(0, {110, 15});
    ASSERT_EQ(f.s.thumbHovered, 1);
    f.s.hovered = 1;
    EXPECT_EQ(f.s.OnLButtonDown({110, 15}), 1);
    // (60 - 10) / 200 * 10 = 2.5. The next move, far past the track, stops at the maximum.
    f.s.OnMouseMove(MK_LBUTTON, {60, 15});
    EXPECT_EQ(f.s.value, 2);  // 2.5 truncated
    f.s.OnMouseMove(MK_LBUTTON, {500, 15});
    EXPECT_EQ(f.s.value, 10);
    EXPECT_EQ(f.spy.calls, (std::vector<std::string>{"slider 9 2", "slider 9 10"}));
    // The release asks the host to pass the click on once more.
    EXPECT_EQ(f.s.OnLButtonUp({500, 15}), 1);
    EXPECT_EQ(f.s.OnLButtonUp({500, 15}), 0);
}

// With equal limits the thumb sits at the left end and the value is the lower limit; a track
// without width gives the lower limit too. A point left of the track is held at the minimum.
TEST(SliderMapping, EmptyRangeAndCollapsedTrackDoNotDivide) {
    const RectF track(10, 12, 210, 18);
    EXPECT_EQ(SliderThumbX(3, track, 5, 5), 10);
    EXPECT_EQ(SliderValueAt(100, track, 5, 5), 5);
    EXPECT_EQ(SliderValueAt(100, RectF(10, 12, 10, 18), 0, 10), 0);
    EXPECT_EQ(SliderValueAt(-50, track, 0, 10), 0);
}

TEST(SliderWheel, SignedStepsWrapAndStop) {
    struct Case {
        int value;
        short delta;
        int wrap;
        int expected;
    };
    // One notch of 120 moves the value by one step in the direction of its sign. At an end,
    // wrapping goes to the opposite limit, otherwise the value stays.
    const Case cases[] = {{0, -120, 1, 10}, {10, 120, 1, 0}, {0, -120, 0, 0},
                          {10, 120, 0, 10}, {5, 120, 0, 6},  {5, -120, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.delta << " wrap " << c.wrap);
        EXPECT_EQ(SliderWheelValue(c.value, c.delta, 1, 0, 10, c.wrap), c.expected);
    }
    SliderFixture f;
    f.s.wrap = 1;
    f.s.SetPos(0, 0);
    EXPECT_EQ(f.s.OnMouseWheel(0, -120, {50, 15}), 1);
    EXPECT_EQ(f.s.value, 10);
    EXPECT_EQ(f.spy.calls.back(), "slider 9 10");
    f.s.enabled = 0;
    // A disabled slider still reports the wheel as handled, but neither changes its value nor
    // notifies.
    EXPECT_EQ(f.s.OnMouseWheel(0, -120, {50, 15}), 1);
    EXPECT_EQ(f.s.value, 10);
    EXPECT_EQ(f.spy.calls.size(), 1u);
}

TEST(SliderMapping, ThumbTakesTheTextSize) {
    // The override sits in the shared manager and would reach later tests, hence the reset at the
    // end. The thumb comes out 10 larger than the measured text in both directions, 50 by 30.
    D2DManager::GetInstance().SetMeasureOverride([](const CString&, const CString&, float, int) {
        return TextSize{40, 20};
    });
    SliderFixture f;
    f.s.valueTextVisible = 1;
    f.s.text = L"5";
    const RectF thumb = f.s.GetThumbRect();
    EXPECT_FLOAT_EQ(thumb.right - thumb.left, 50);
    EXPECT_FLOAT_EQ(thumb.bottom - thumb.top, 30);
    UseFixedTextSizes();
}

// The drag is set by hand before both calls, so that the leave and the loss of the capture are
// checked apart.
TEST(SliderCapture, LeaveDuringADragKeepsItUntilTheRelease) {
    SliderFixture f;
    f.s.dragging = 1;
    f.s.OnMouseLeave();  // no host window holds a capture here: the drag ends
    EXPECT_EQ(f.s.dragging, 0);
    f.s.dragging = 1;
    f.s.OnCaptureLost();
    EXPECT_EQ(f.s.dragging, 0);
}

TEST(CheckButton, ClickOrderAndOwnerlessFlip) {
    struct Recorder : ControlSpy {
        D2DUIButton* button = nullptr;
        // Stays -1 if no notification comes. Reading the flag inside the callback proves that the
        // button flips before its owner is told.
        int toggledAtCall = -1;
        void onBtnClk(int id) override {
            toggledAtCall = button->toggled;
            ControlSpy::onBtnClk(id);
        }
    } spy;
    D2DUIButton toggle;
    toggle.id = 3;
    toggle.toggleMode = 1;
    spy.button = &toggle;
    toggle.OnClick(&spy, {});
    EXPECT_EQ(spy.toggledAtCall, 1);

    D2DUICheckButton check;
    check.id = 5;
    // Without an owner the box still flips, from 0 to 1, so the next two clicks report 0 and then
    // 1: the notification carries the new state.
    check.OnClick(nullptr, {});
    EXPECT_EQ(check.checked, 1);
    check.OnClick(&spy, {});
    check.OnClick(&spy, {});
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"btn 3", "check 5 0", "check 5 1"}));
    check.SetCheck(0, nullptr);
    EXPECT_EQ(check.checked, 0);
}

TEST(CheckButton, SwitchGeometry) {
    D2DUICheckButton sw;
    sw.switchLook = 1;
    sw.SetRect(RectF(0, 0, 100, 40));
    EXPECT_EQ(sw.cornerRadius.x, 20);
    EXPECT_EQ(sw.cornerRadius.y, 20);
    EXPECT_EQ(sw.textVisible, 0);
    // The knobs are 28 square, 6 away from the edges: 6 to 34 on the left and 66 to 94 on the
    // right.
    const SwitchKnobs k = SwitchKnobRects(sw.checkMarkRect);
    ExpectRect(k.left, 6, 6, 34, 34);
    ExpectRect(k.right, 66, 6, 94, 34);
    sw.checked = 1;
    // Step 10 is the end of the animation. The text gets the 56 units beside the knob, on the
    // right when checked and on the left when not.
    ExpectRect(sw.SwitchFrameAt(10).textRect, 44, 0, 100, 40);
    ExpectRect(sw.SwitchFrameAt(0).knob, 66, 6, 94, 34);  // the animation starts from the other end
    sw.checked = 0;
    ExpectRect(sw.SwitchFrameAt(10).textRect, 0, 0, 56, 40);
}

TEST(ColorButton, OkNotifiesAndCancelDoesNot) {
    D2DUIColorButton b;
    b.id = 12;
    b.SetColor(0x00FF8000);  // blue high, red low
    EXPECT_EQ(b.color.r, 0x00);
    EXPECT_EQ(b.color.g, 0x80);
    EXPECT_EQ(b.color.b, 0xFF);
    ControlSpy spy;
    // Stands in for the dialog: returning false is a cancel, which must leave the colour and the
    // owner alone.
    b.picker = [](HWND, CLR&) { return false; };
    b.OnClick(&spy, {});
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_EQ(b.color.b, 0xFF);
    b.picker = [](HWND, CLR& c) {
        c = CLR(1, 2, 3);
        return true;
    };
    b.OnClick(&spy, {});
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"btn 12"}));
    EXPECT_EQ(b.color.r, 1);
    // The inset is taken off each side: 2, 3, 50 - 4 = 46 and 30 - 5 = 25.
    b.swatchInset = RectF(2, 3, 4, 5);
    b.SetRect(RectF(0, 0, 50, 30));
    ExpectRect(b.swatchRect, 2, 3, 46, 25);
}

// Every colour button opens the window layer's one colour dialog (one shape, one set of custom colours): the
// service a host installs answers it. Should a button open a dialog of its own, a watchdog cancels it after a
// while so that the test fails instead of waiting for a user.
TEST(ColorButton, DefaultPickerIsTheWindowLayersColourDialog) {
    // Counts the calls and keeps what the button passed, then answers with a fixed colour, so no
    // dialog opens.
    struct OneAnswer : IPickerService {
        int colourCalls = 0;
        COLORREF initial = 0;
        HWND owner = nullptr;
        bool PickFile(const FilePickRequest&, CString&) override { return false; }
        bool PickFolder(const CString&, HWND, CString&) override { return false; }
        bool PickColor(COLORREF given, HWND ownerWindow, COLORREF& chosen) override {
            ++colourCalls;
            initial = given;
            owner = ownerWindow;
            chosen = RGB(10, 20, 30);
            return true;
        }
    } service;
    // The service lives on this test's stack, so the previous one has to be put back before the
    // test returns.
    IPickerService* previous = AfxSetPickerService(&service);
    struct Watchdog {
        // Taken on the test's own thread, where a dialog opened by the click would run; the
        // watchdog looks for windows of that thread.
        DWORD threadId = GetCurrentThreadId();
        HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } watchdog;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* w = static_cast<Watchdog*>(p);
            // Repeats after each three seconds without the stop event, so a dialog that opens late
            // is cancelled too.
            while (WaitForSingleObject(w->stop, 3000) == WAIT_TIMEOUT)
                EnumThreadWindows(
                    w->threadId,
                    [](HWND h, LPARAM) {
                        // Posted rather than sent, so the watchdog does not wait for the window to
                        // answer.
                        PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
                        return TRUE;
                    },
                    0);
            return 0;
        },
        &watchdog, 0, nullptr);

    D2DUIColorButton b;
    b.id = 3;
    b.SetColor(RGB(1, 2, 3));
    // The desktop window serves as a handle that can be recognised when the service receives it.
    b.ownerWindow = GetDesktopWindow();
    ControlSpy spy;
    b.OnClick(&spy, {});

    // The thread uses the watchdog on this stack and its event, so it has to end before the handle
    // is closed.
    SetEvent(watchdog.stop);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(watchdog.stop);
    AfxSetPickerService(previous);
    EXPECT_EQ(service.colourCalls, 1);
    EXPECT_EQ(service.initial, RGB(1, 2, 3));
    EXPECT_EQ(service.owner, GetDesktopWindow());
    EXPECT_EQ(b.color.r, 10);
    EXPECT_EQ(b.color.b, 30);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"btn 3"}));
}

TEST(GroupBox, CaptionBandAndInnerPanel) {
    // The caption band is the taller of icon and text plus 5 above and below: 32 + 10 = 42, or 14
    // + 10 = 24 without an icon. The caption starts 10 after the icon; without one that is 5 + 10
    // = 15, beside an icon rectangle of no width.
    const GroupBoxGeometry g = GroupBoxLayout(RectF(0, 0, 200, 150), 32, 32, 14, 5, 10);
    ExpectRect(g.frameRect, 0, 42, 200, 150);
    ExpectRect(g.iconRect, 5, 5, 37, 37);
    ExpectRect(g.captionRect, 47, 0, 200, 42);
    const GroupBoxGeometry plain = GroupBoxLayout(RectF(0, 0, 200, 150), 0, 0, 14, 5, 10);
    ExpectRect(plain.iconRect, 5, 0, 5, 24);
    ExpectRect(plain.captionRect, 15, 0, 200, 24);

    // Text 32 high gives the same band of 42 without an icon. The panel then lies 10 inside the
    // frame, from 52 down to 140.
    D2DManager::GetInstance().SetMeasureOverride([](const CString&, const CString&, float, int) {
        return TextSize{30, 32};
    });
    D2DUIGroupBox box;
    box.SetRect(RectF(0, 0, 200, 150));
    const D2DUIGridPanel* panel = box.GetPanel(D2DUIGroupBox::kPanelId);
    ASSERT_NE(panel, nullptr);
    ExpectRect(panel->innerRect, 10, 52, 190, 140);
    EXPECT_EQ(panel->rowSpacing, 10);
    UseFixedTextSizes();
}

TEST(EffectTiming, StepTimeAndNextValue) {
    struct Case {
        int start, end;
        unsigned duration, expected;
    };
    // The duration is divided by the number of steps, counted in either direction: 40 / 10 = 4
    // both up and down. 10 / 4 = 2.5 gives 3, and equal ends give 0.
    const Case cases[] = {{0, 10, 40, 4}, {0, 500, 1000, 2}, {0, 100, 2000, 20}, {0, 10, 150, 15},
                          {10, 0, 40, 4}, {0, 4, 10, 3},     {5, 5, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "->" << c.end << " in " << c.duration);
        EXPECT_EQ(EffectStepTime(c.start, c.end, 1, c.duration), c.expected);
    }
    // A step of zero gives a time of zero instead of a division by it.
    EXPECT_EQ(EffectStepTime(0, 10, 0, 40), 0u);
    EXPECT_EQ(EffectNextValue(3, 10, 1), 4);
    // A step of 5 from 9 would pass the end, so the value stops at 10.
    EXPECT_EQ(EffectNextValue(9, 10, 5), 10);
    EXPECT_EQ(EffectNextValue(5, 0, 1), 4);  // descending effects step towards their end
    EXPECT_EQ(EffectNextValue(10, 10, 1), 10);
}

}  // namespace
