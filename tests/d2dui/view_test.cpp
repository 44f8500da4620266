/*
 * Drives real windows with mouse, key and paint messages and checks what the views and their
 * controls do in return: image scaling, tooltip requests, capture, clicks, drawn pixels and slider
 * drags. Most tests share a fixture that places one button in a static view, posts mouse messages
 * through the real queue and then reads the view, the event spy or the process-wide tooltip
 * object. That tooltip object outlives each test, so a pending number has to be cancelled before
 * the next request is judged. Pixel checks need the parent shown and the paint forced before the
 * window is read.
 */
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace {

// A plain popup that stays hidden unless a test shows it. Destroying it also destroys the child
// views created under it, which is how the tests clean up.
struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"views", WS_POPUP, CRect(0, 0, 900, 700), nullptr, 0); }
};

TEST(D2DUIImageView, ScalesFollowTheImageAndClientSizes) {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    D2DUIImageView view;
    ASSERT_TRUE(view.Create(L"", WS_VISIBLE, CRect(0, 0, 768, 576), &parent));
    // Before any image: conversions hand their input back instead of dividing by zero.
    EXPECT_EQ(view.ClientToImageRect(RectF(1.0f, 2.0f, 3.0f, 4.0f)), RectF(1.0f, 2.0f, 3.0f, 4.0f));
    view.SetImageSize(16, 16, 4);  // no targets yet: no bitmap, no crash
    EXPECT_FALSE(view.image);

    view.CreateRenderTargets(&view);
    // 768 / 384 and 576 / 288 both give a scale of 2, so client 100 maps to image 50 and image
    // point (10, 20) maps to client (20, 40).
    view.SetImageSize(384, 288, 4);
    EXPECT_TRUE(view.image);
    EXPECT_EQ(view.scaleX, 2.0f);
    EXPECT_EQ(view.scaleY, 2.0f);
    EXPECT_EQ(view.ClientToImageRect(RectF(100.0f, 100.0f, 200.0f, 200.0f)), RectF(50.0f, 50.0f, 100.0f, 100.0f));
    EXPECT_EQ(view.ImageToClientRect(RectF(50.0f, 50.0f, 100.0f, 100.0f)), RectF(100.0f, 100.0f, 200.0f, 200.0f));
    D2D1_POINT_2F p = view.ImageToClientPoint(D2D1::Point2F(10, 20));
    EXPECT_EQ(p.x, 20.0f);
    EXPECT_EQ(p.y, 40.0f);
    // An empty size must not reach the division: the scales stay at 2 from the image before.
    view.SetImageSize(0, 0, 4);
    EXPECT_EQ(view.scaleX, 2.0f);
    view.ClearImage();
    EXPECT_EQ(view.imageData, nullptr);
    parent.DestroyWindow();
}

TEST(StaticTooltipRules, AnchorAndCancel) {
    int placement = -1;
    // The anchor is 5 right of the control's left edge, and 10 under its bottom (40 gives 50) or
    // 10 over its top (20 gives 10). The flag also picks placement 2 for below and 0 for above.
    POINT below = StaticTooltipAnchor(RectF(10.0f, 20.0f, 60.0f, 40.0f), 1, &placement);
    EXPECT_EQ(placement, 2);
    EXPECT_EQ(below.x, 15);
    EXPECT_EQ(below.y, 50);
    POINT above = StaticTooltipAnchor(RectF(10.0f, 20.0f, 60.0f, 40.0f), 0, &placement);
    EXPECT_EQ(placement, 0);
    EXPECT_EQ(above.y, 10);
    struct Case {
        int below, shown;
        bool cancels;
    };
    // With tooltips below, both sample numbers cancel. Above, 28 and 31 cancel while their
    // neighbours 27 and 32 do not, which pins both ends of that range.
    const Case cases[] = {{1, 5, true},   {1, 30, true},  {0, 28, true}, {0, 31, true},
                          {0, 27, false}, {0, 32, false}, {0, 5, false}};
    for (const Case& c : cases) EXPECT_EQ(StaticTooltipCancelsOnEmpty(c.below, c.shown), c.cancels) << c.shown;
}

class StaticViewTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(parent.Make());
        // Moved off the screen's origin so that client and screen coordinates differ; a tooltip
        // anchor left in client coordinates would otherwise pass unnoticed.
        parent.SetWindowPos(nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(view.Create(L"", WS_VISIBLE, CRect(0, 0, 300, 100), &parent));
        view.CreateRenderTargets(&view);
        button = new D2DUIButton;
        button->id = 4;
        button->tooltipId = 7;
        button->SetRect(RectF(10.0f, 20.0f, 60.0f, 40.0f));
        view.AddControl(button);
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Posts instead of sending, then pumps for 30 ms, so the message takes the normal queue path
    // and follow-up messages get time to run before the test looks.
    void Post(UINT message, WPARAM w, int x, int y) {
        view.PostMessage(message, w, MAKELPARAM(x, y));
        AfxPumpFor(30);
    }
    Parent parent;
    EventSpy events;
    // Declared after the spy it points to: members are destroyed in reverse order, so the view
    // goes first.
    D2DUIStaticView view{&events, nullptr};
    D2DUIButton* button = nullptr;
};

TEST_F(StaticViewTest, TooltipIsAskedForBelowOrAboveTheControl) {
    for (int below : {1, 0}) {
        SCOPED_TRACE(below);
        view.tooltipBelow = below;
        Post(WM_MOUSEMOVE, 0, 30, 30);
        ASSERT_EQ(D2DUITooltip::GetInstance().PendingNumber(), 7);
        TooltipEntry entry;
        ASSERT_TRUE(D2DUITooltip::GetInstance().GetEntry(7, entry));
        CPoint origin(0, 0);
        view.ClientToScreen(&origin);
        // The entry holds screen coordinates. Taking off the view's origin gives back the client
        // offsets worked out from the button's rectangle: 10 + 5, and 40 + 10 or 20 - 10.
        EXPECT_EQ(entry.anchor.x - origin.x, 15);
        EXPECT_EQ(entry.anchor.y - origin.y, below ? 50 : 10);
        EXPECT_EQ(entry.placement, below ? 2 : 0);
        // Moving to an empty area: below always cancels; above keeps number 7.
        Post(WM_MOUSEMOVE, 0, 200, 80);
        EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), below ? -1 : 7);
        // Leaving the view cancels in both modes. It also clears number 7 before the next round,
        // which would otherwise find it already pending.
        view.SendMessage(WM_MOUSELEAVE);
        EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), -1);
    }
}

TEST_F(StaticViewTest, PressCapturesAndReleaseClicksOnceAndFreesTheCapture) {
    Post(WM_MOUSEMOVE, 0, 30, 30);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 30, 30);
    EXPECT_EQ(GetCapture(), view.m_hWnd);
    Post(WM_LBUTTONUP, 0, 30, 30);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events.Count("btn 4"), 1);

    // A leave while captured must not strand the capture.
    Post(WM_MOUSEMOVE, 0, 30, 30);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 30, 30);
    ASSERT_EQ(GetCapture(), view.m_hWnd);
    view.SendMessage(WM_MOUSELEAVE);
    // Released at (250, 90), outside the button: the capture and the pressed id are cleared, but
    // no click is reported, so the count stays at 1.
    Post(WM_LBUTTONUP, 0, 250, 90);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(view.pressedControlId, -1);
    EXPECT_EQ(events.Count("btn 4"), 1);
}

TEST_F(StaticViewTest, PaintsGradientAndControlsIntoTheWindow) {
    parent.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    view.backgroundColor = CLR(24, 22, 37);
    // Controls are drawn by the grid cell that hosts them.
    view.AddPanel(1, 0, CLR(), 0, 0, 0, 0);
    // The panel has the button's own rectangle, so the cell that draws the button lies where the
    // second pixel is read, at (35, 22). The first pixel, (200, 80), is bare background.
    view.SetPanelRect(1, RectF(10.0f, 20.0f, 60.0f, 40.0f));
    view.AddRow(1, -1, 0, CLR(), 0, 0, 0, 0);
    view.Recalc();
    view.AttachToCell(1, 0, -1, button, nullptr);
    button->hovered = 1;
    view.Invalidate(FALSE);
    // Paints at once instead of waiting for the queue, so GetPixel reads the new frame.
    view.UpdateWindow();
    HDC dc = GetDC(view.m_hWnd);
    COLORREF background = GetPixel(dc, 200, 80), hovered = GetPixel(dc, 35, 22);
    ReleaseDC(view.m_hWnd, dc);
    EXPECT_EQ(background, RGB(24, 22, 37));
    EXPECT_EQ(hovered, RGB(54, 52, 77));
}

// The background gradient is kept from paint to paint; a colour set between paints still shows at the next one.
TEST_F(StaticViewTest, GradientShowsTheColoursSetBeforeEachPaint) {
    parent.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    view.gradientVisible = 1;
    view.gradientDirection = 1;
    // The second pair changes both colours, the third keeps the start and changes just the end. A
    // kept gradient that was compared by its start colour alone would fail on the third.
    const struct {
        CLR start, end;
    } paints[] = {{CLR(200, 0, 0), CLR(0, 0, 200)}, {CLR(0, 200, 0), CLR(200, 200, 0)}, {CLR(0, 200, 0), CLR(0, 0, 0)}};
    for (const auto& p : paints) {
        SCOPED_TRACE(testing::Message() << int(p.start.r) << "," << int(p.start.g) << " to " << int(p.end.r) << ","
                                        << int(p.end.g) << "," << int(p.end.b));
        view.gradientStartColor = p.start;
        view.gradientEndColor = p.end;
        view.Invalidate(FALSE);
        view.UpdateWindow();
        HDC dc = GetDC(view.m_hWnd);
        // One pixel in from each edge of the 300 wide view, and under the button. A channel
        // changes by at most 200 over 300 pixels, less than one step a pixel, so a tolerance of 4
        // covers the inset and rounding.
        const COLORREF left = GetPixel(dc, 1, 90), right = GetPixel(dc, 298, 90);
        ReleaseDC(view.m_hWnd, dc);
        EXPECT_NEAR(GetRValue(left), p.start.r, 4);
        EXPECT_NEAR(GetGValue(left), p.start.g, 4);
        EXPECT_NEAR(GetBValue(left), p.start.b, 4);
        EXPECT_NEAR(GetRValue(right), p.end.r, 4);
        EXPECT_NEAR(GetGValue(right), p.end.g, 4);
        EXPECT_NEAR(GetBValue(right), p.end.b, 4);
    }
}

TEST_F(StaticViewTest, EnterAndEscapeAreSwallowed) {
    MSG msg{view.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    // TRUE means the key was consumed before dispatch. A letter must come back FALSE, or typing
    // would be swallowed too.
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    msg.wParam = 'A';
    EXPECT_FALSE(AfxPreTranslateMessage(&msg));
}

// A drag whose host loses the mouse capture (a message box, Alt+Tab) ends there: no release will come, and the
// slider must not follow the pointer with the button up. Every host ends its controls' drags.
TEST(CaptureLoss, EndsASliderDragInEveryHost) {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    ControlSpy spy;
    D2DUIDialog dialog{191, 0, CLR(34, 32, 47), &spy, nullptr};
    ASSERT_TRUE(dialog.Create(191, &parent));
    D2DUIStaticView view{&spy, nullptr};
    ASSERT_TRUE(view.Create(L"", WS_VISIBLE, CRect(0, 0, 300, 100), &parent));
    HWND thief = CreateWindowExW(0, L"STATIC", L"thief", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    struct Host {
        const char* name;
        CWnd* window;
        // The two hosts are reached through CWnd here, so each row carries a lambda that casts
        // back to its own class before adding the slider.
        void (*add)(CWnd*, D2DUISlider*);
    } hosts[] = {
        {"dialog", &dialog, [](CWnd* w, D2DUISlider* s) { static_cast<D2DUIDialog*>(w)->AddControl(s); }},
        {"static view", &view, [](CWnd* w, D2DUISlider* s) { static_cast<D2DUIStaticView*>(w)->AddControl(s); }},
    };
    for (const Host& h : hosts) {
        SCOPED_TRACE(h.name);
        auto* slider = new D2DUISlider(&spy, h.window);
        slider->id = 4;
        slider->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
        slider->SetRect(RectF(20.0f, 40.0f, 240.0f, 70.0f));  // track 30 to 230, values 0 to 10
        slider->SetPos(5, 0);
        h.add(h.window, slider);
        const RectF thumb = slider->GetThumbRect();
        const int x = static_cast<int>(thumb.Center().x);
        slider->thumbHovered = 1;  // what the hover poll finds under a real pointer
        h.window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 55));
        ASSERT_EQ(slider->dragging, 1);
        ASSERT_EQ(GetCapture(), h.window->m_hWnd);
        // The pointer as the host hands it on (the dialog from its hover poll, the view from its moves).
        slider->OnMouseMove(MK_LBUTTON, {80, 55});
        ASSERT_EQ(slider->value, 2) << "the drag follows the pointer";

        // SetCapture tells the old holder of its loss before it returns, so the drag can be
        // checked without pumping.
        SetCapture(thief);
        EXPECT_EQ(slider->dragging, 0);
        spy.calls.clear();
        // At x 200 a drag still running would move the value well away from 2, so an unchanged 2
        // proves that it ended.
        slider->OnMouseMove(0, {200, 55});
        EXPECT_EQ(slider->value, 2) << "no drag after the capture went";
        EXPECT_TRUE(spy.calls.empty());
        ReleaseCapture();
    }
    DestroyWindow(thief);
    parent.DestroyWindow();
}

}  // namespace
