// The slider under real input on a foreground dialog: the hover poll finds the
// thumb, a held button drags it, a release outside the window lets the mouse
// go, and wheel notches step and wrap.
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"
#include "real_input.h"

#include <gtest/gtest.h>

namespace {

using realinput::MoveCursor;
using realinput::Mouse;

class SliderInput : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(dialog.Create(191));
        dialog.SetWindowPos(nullptr, 100, 100, 300, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
        slider = new D2DUISlider(&spy, &dialog);
        slider->id = 4;
        slider->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
        slider->wrap = 1;
        slider->SetRect(RectF(20.0f, 40.0f, 240.0f, 70.0f));  // track 30 to 230
        slider->SetPos(5, 0);
        dialog.AddControl(slider);
        // The display may be shared with other programs: ask a few times.
        for (int i = 0; i < 5 && GetForegroundWindow() != dialog.m_hWnd; ++i) {
            SetForegroundWindow(dialog.m_hWnd);
            AfxPumpFor(100);
        }
        foreground = GetForegroundWindow() == dialog.m_hWnd;
    }
    void TearDown() override {
        if (GetCapture() == dialog.m_hWnd) ReleaseCapture();
        dialog.DestroyWindow();
    }
    int Reports() const {
        int n = 0;
        for (const auto& c : spy.calls) n += c.rfind("slider 4 ", 0) == 0;
        return n;
    }

    ControlSpy spy;
    D2DUIDialog dialog{191, 0, CLR(34, 32, 47), &spy, nullptr};
    D2DUISlider* slider = nullptr;
    bool foreground = false;
};

TEST_F(SliderInput, DragFollowsThePointerAndAReleaseOutsideLetsTheMouseGo) {
    ASSERT_TRUE(foreground) << "the test dialog could not take the foreground";
    const RectF thumb = slider->GetThumbRect();
    MoveCursor(dialog.m_hWnd, static_cast<int>((thumb.left + thumb.right) / 2), 55,
               [&] { return slider->thumbHovered == 1; });
    EXPECT_EQ(slider->thumbHovered, 1);
    Mouse(MOUSEEVENTF_LEFTDOWN, 0, [&] { return slider->dragging == 1; });
    EXPECT_EQ(slider->dragging, 1);
    EXPECT_EQ(GetCapture(), dialog.m_hWnd);

    // 30 + 200 x 0.25 = 80: value 2.5, truncated.
    MoveCursor(dialog.m_hWnd, 80, 60, [&] { return slider->value == 2; });
    EXPECT_EQ(slider->value, 2);
    EXPECT_GE(Reports(), 1) << "every step of a drag is reported";

    // Out of the window to the right: the drag goes on, stops at the end, and the release lets the mouse go.
    MoveCursor(dialog.m_hWnd, 400, 60, [&] { return slider->value == 10; });
    EXPECT_EQ(slider->value, 10);
    EXPECT_EQ(slider->dragging, 1);
    const int before = Reports();
    Mouse(MOUSEEVENTF_LEFTUP, 0, [&] { return slider->dragging == 0; });
    EXPECT_EQ(slider->dragging, 0);
    EXPECT_NE(GetCapture(), dialog.m_hWnd) << "the capture must not outlive the drag";
    EXPECT_EQ(Reports(), before) << "a release outside the control is no click";

    // Another window under the pointer still gets its messages: a press on the dialog's own empty area is no
    // drag and takes no capture.
    MoveCursor(dialog.m_hWnd, 270, 100);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(slider->dragging, 0);
    Mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(slider->value, 10);
}

TEST_F(SliderInput, ReleaseOnTheControlReportsOnceMoreAndWheelNotchesWrap) {
    ASSERT_TRUE(foreground) << "the test dialog could not take the foreground";
    const RectF thumb = slider->GetThumbRect();
    const int y = 55;
    MoveCursor(dialog.m_hWnd, static_cast<int>((thumb.left + thumb.right) / 2), y,
               [&] { return slider->thumbHovered == 1; });
    Mouse(MOUSEEVENTF_LEFTDOWN, 0, [&] { return slider->dragging == 1; });
    MoveCursor(dialog.m_hWnd, 190, y, [&] { return slider->value == 8; });  // 30 + 200 x 0.8
    EXPECT_EQ(slider->value, 8);
    spy.calls.clear();
    Mouse(MOUSEEVENTF_LEFTUP, 0, [&] { return !spy.calls.empty(); });
    EXPECT_EQ(spy.calls, std::vector<std::string>{"slider 4 8"}) << "the release on the control reports the value";

    // A press on the track beside the thumb does not move it.
    MoveCursor(dialog.m_hWnd, 40, y);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(slider->value, 8);

    struct Notch {
        int delta;
        int expected;
    };
    slider->SetPos(9, 0);
    const Notch notches[] = {{WHEEL_DELTA, 10}, {WHEEL_DELTA, 0}, {-WHEEL_DELTA, 10}, {-WHEEL_DELTA, 9}};
    for (const Notch& n : notches) {
        Mouse(MOUSEEVENTF_WHEEL, n.delta);
        EXPECT_EQ(slider->value, n.expected) << "delta " << n.delta;
    }
    slider->enabled = 0;
    Mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    EXPECT_EQ(slider->value, 9) << "a disabled slider ignores the wheel";
}

}  // namespace
