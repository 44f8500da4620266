#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "d2dui_fixture.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dialog whose hover poll reads a scripted pointer instead of the real one.
struct ScriptedDialog : D2DUIDialog {
    ScriptedDialog(int captionKind, ID2DUIEventHandler* events)
        : D2DUIDialog(191, captionKind, CLR(34, 32, 47), events, nullptr) {}
    bool ReadPointer(UINT& flags, CPoint& client) override {
        if (realPointer) return D2DUIDialog::ReadPointer(flags, client);
        flags = buttonDown ? MK_LBUTTON : 0;
        client = pointer;
        return true;
    }
    void MoveTo(int x, int y, bool down = false) {
        pointer = CPoint(x, y);
        buttonDown = down;
        PollHover();
    }
    bool realPointer = false;
    CPoint pointer;
    bool buttonDown = false;
};

D2DUIButton* AddButton(D2DUIDialog& d, int id, RectF r, int tooltip = -1) {
    auto* b = new D2DUIButton;
    b->id = id;
    b->text = L"Button";
    b->tooltipId = tooltip;
    b->SetRect(r);
    d.AddControl(b);
    return b;
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        // Hover polls stay out of the way: the tests poll by hand.
        dialog.captionHeight = 35;
    }
    void Make(int captionKind) {
        dialog.captionKind = captionKind;
        ASSERT_TRUE(dialog.Create(191));
        dialog.KillTimer(D2DUIDialog::kHoverTimer);
        dialog.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    void TearDown() override {
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    EventSpy events;
    ScriptedDialog dialog{0, &events};
};

RectF RectOf(D2DUIDialog& d, int id) {
    ID2DUIControlBase* c = d.FindControl(id);
    return c ? AsControlBase(c)->rect : RectF(-1.0f, -1.0f, -1.0f, -1.0f);
}

TEST_F(DialogTest, CaptionWithAllButtons) {
    Make(1);
    dialog.SetTitle(0, L"Title", L"Arial", 15.0f, 0, 0, 0, RectF());
    D2DUIGridRow* row = dialog.GetRow(kCaptionPanel, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rect, RectF(5.0f, 5.0f, 495.0f, 40.0f));
    EXPECT_EQ(RectOf(dialog, kTitleLabelId), RectF(5.0f, 5.0f, 330.0f, 40.0f));
    EXPECT_EQ(RectOf(dialog, kMinimiseButtonId), RectF(335.0f, 5.0f, 385.0f, 40.0f));
    EXPECT_EQ(RectOf(dialog, kMaximiseButtonId), RectF(390.0f, 5.0f, 440.0f, 40.0f));
    EXPECT_EQ(RectOf(dialog, kCloseButtonId), RectF(445.0f, 5.0f, 495.0f, 40.0f));
    auto* close = static_cast<D2DUIButton*>(dialog.FindControl(kCloseButtonId));
    EXPECT_NE(close->iconBitmap, nullptr);
    EXPECT_EQ(close->tooltipId, 3);
    EXPECT_EQ(dialog.GetWindowText(), CString(L"Title"));
}

COLORREF PixelOf(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

TEST_F(DialogTest, PaintsBackgroundFrameAndHoveredCaptionButton) {
    dialog.frameVisible = 1;
    dialog.frameColor = CLR(255, 0, 0);
    Make(2);
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    dialog.MoveTo(470, 20);  // over the close button
    ASSERT_EQ(AsControlBase(dialog.FindControl(kCloseButtonId))->hovered, 1);
    dialog.UpdateWindow();
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 200), RGB(34, 32, 47));
    // The one-pixel frame runs along the client edges.
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 0, 150), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 499, 150), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 299), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 450, 8), RGB(199, 99, 92)) << "close button hover colour";
}

TEST_F(DialogTest, CaptionKindsTwoAndZero) {
    Make(2);
    EXPECT_EQ(RectOf(dialog, kCloseButtonId), RectF(445.0f, 5.0f, 495.0f, 40.0f));
    EXPECT_EQ(dialog.FindControl(kMinimiseButtonId), nullptr);
    dialog.SetTitle(0, L"", L"Arial", 15.0f, 0, 0, 0, RectF());
    EXPECT_EQ(RectOf(dialog, kTitleLabelId), RectF(5.0f, 5.0f, 440.0f, 40.0f));
    dialog.DestroyWindow();

    ScriptedDialog bare(0, &events);
    ASSERT_TRUE(bare.Create(191));
    EXPECT_EQ(bare.FindControl(kCloseButtonId), nullptr);
    EXPECT_EQ(bare.GetPanel(kCaptionPanel), nullptr);
}

TEST_F(DialogTest, HoverRequestsTheTooltipAndLeavingCancelsIt) {
    Make(0);
    D2DUIButton* button = AddButton(dialog, 1, RectF(50.0f, 50.0f, 100.0f, 80.0f), 5);
    AddButton(dialog, 2, RectF(200.0f, 50.0f, 250.0f, 80.0f));
    D2DUITooltip& tooltip = D2DUITooltip::GetInstance();

    dialog.MoveTo(75, 65);
    EXPECT_EQ(button->hovered, 1);
    EXPECT_EQ(tooltip.PendingNumber(), 5);
    TooltipEntry entry;
    ASSERT_TRUE(tooltip.GetEntry(5, entry));
    CPoint anchor(50 + 5, 80 + 10);  // bottom-left corner moved by the default offset
    dialog.ClientToScreen(&anchor);
    EXPECT_EQ(entry.anchor.x, anchor.x);
    EXPECT_EQ(entry.anchor.y, anchor.y);

    // Straight onto a control without a tooltip: the old one is withdrawn as well.
    dialog.MoveTo(225, 65);
    EXPECT_EQ(button->hovered, 0);
    EXPECT_EQ(tooltip.PendingNumber(), -1);

    dialog.MoveTo(75, 65);
    EXPECT_EQ(tooltip.PendingNumber(), 5);
    dialog.MoveTo(300, 200);
    EXPECT_EQ(tooltip.PendingNumber(), -1);
}

// The poll runs twenty times a second whether the pointer moves or not: it repaints when a hover, a press or an
// option's highlight changes, never for a pointer resting on a control or moving inside it.
TEST_F(DialogTest, HoverPollRepaintsOnlyWhenALookChanges) {
    Make(0);
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    AddButton(dialog, 1, RectF(50.0f, 50.0f, 100.0f, 80.0f));
    auto* radio = new D2DUIRadioButton;
    radio->id = 2;
    for (const wchar_t* t : {L"a", L"b", L"c"}) radio->AddOption(t, nullptr, 0);
    radio->SetRect(RectF(50.0f, 120.0f, 350.0f, 150.0f));  // options at x 50-146, 152-248, 254-350
    dialog.AddControl(radio);
    struct Step {
        const char* name;
        int x, y;
        bool down;
        bool repaint;
    };
    const Step steps[] = {
        {"nowhere", 300, 250, false, false},
        {"onto the button", 75, 65, false, true},
        {"resting on it", 75, 65, false, false},
        {"moving inside it", 90, 70, false, false},
        {"pressed", 90, 70, true, true},
        {"dragged out while pressed", 200, 70, true, true},
        {"dragged back in", 80, 70, true, true},
        {"released", 80, 70, false, false},
        {"onto the first option", 60, 130, false, true},
        {"onto the second option", 200, 130, false, true},
        {"resting on the second option", 200, 130, false, false},
        {"off every control", 300, 250, false, true},
        {"resting off them", 300, 250, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dialog.UpdateWindow();
        ASSERT_FALSE(::GetUpdateRect(dialog.m_hWnd, nullptr, FALSE));
        dialog.MoveTo(step.x, step.y, step.down);
        EXPECT_EQ(::GetUpdateRect(dialog.m_hWnd, nullptr, FALSE) != FALSE, step.repaint);
    }
}

RECT UpdateRectOf(HWND h) {
    RECT r{};
    ::GetUpdateRect(h, &r, FALSE);
    return r;
}

// What the pointer does over a large window (the main window is one) repaints the controls it changes, never the
// whole window: under Wine a whole frame of the main window costs 60 to 120 ms, which a press that opens a dialog
// and the leave that the dialog's opening causes would wait for. The part a step must repaint, as the button's
// rectangle grown by a pixel; empty for none.
TEST_F(DialogTest, PointerStepsRepaintOnlyTheControlsTheyChange) {
    Make(0);
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    AddButton(dialog, 1, RectF(50.0f, 50.0f, 100.0f, 80.0f));
    AddButton(dialog, 2, RectF(200.0f, 50.0f, 250.0f, 80.0f));
    const RECT button{49, 49, 101, 81};
    const RECT none{};
    struct Step {
        const char* name;
        UINT message;  // sent to the dialog; 0: the hover poll sees the pointer there
        int x, y;
        RECT repaint;
    };
    const Step steps[] = {
        {"a move over no control", WM_MOUSEMOVE, 300, 250, none},
        {"the poll sees it reach the button", 0, 75, 65, button},
        {"a move on the button", WM_MOUSEMOVE, 76, 66, none},
        {"a press on it", WM_LBUTTONDOWN, 76, 66, button},
        {"released", WM_LBUTTONUP, 76, 66, RECT{0, 0, 500, 300}},
        {"the poll sees it rest there", 0, 76, 66, none},
        {"the pointer taken by a window over this one", WM_MOUSELEAVE, 0, 0, button},
        {"a leave with nothing under the pointer", WM_MOUSELEAVE, 0, 0, none},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dialog.UpdateWindow();
        ASSERT_FALSE(::GetUpdateRect(dialog.m_hWnd, nullptr, FALSE));
        if (step.message)
            dialog.SendMessage(step.message, step.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                               MAKELPARAM(step.x, step.y));
        else
            dialog.MoveTo(step.x, step.y);
        const RECT r = UpdateRectOf(dialog.m_hWnd);
        EXPECT_TRUE(EqualRect(&r, &step.repaint)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
}

// A click whose handling already painted the whole window anew (the main window's maximise and panel switches lay
// it out and paint it at once) leaves nothing to repaint: that paint drew the clicked button's new look and the
// hover of whatever the new layout put under the pointer (here button 1). A second whole paint came after every
// pane's and kept the window unsettled for another 40 to 70 ms; a repaint of the hover alone came as late. A click
// that painted nothing still has the whole window repainted, since it may have changed any control.
TEST_F(DialogTest, AClickThatPaintedTheWholeWindowLeavesNothingToRepaint) {
    struct Dialog : ScriptedDialog {
        using ScriptedDialog::ScriptedDialog;
        void LayOutAndPaint() {
            PaintWholeNow([this] { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
        }
    };
    struct RelayoutOnClick : EventSpy {
        Dialog* dialog = nullptr;
        void onBtnClk(int id) override {
            EventSpy::onBtnClk(id);
            if (id == 2) dialog->LayOutAndPaint();
        }
    } relayout;
    Dialog d{0, &relayout};
    relayout.dialog = &d;
    d.captionHeight = 35;
    ASSERT_TRUE(d.Create(191));
    d.KillTimer(D2DUIDialog::kHoverTimer);
    d.SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_SHOWWINDOW);
    AddButton(d, 1, RectF(50.0f, 50.0f, 100.0f, 80.0f));
    AddButton(d, 2, RectF(200.0f, 50.0f, 250.0f, 80.0f));
    const struct {
        int button, x;
        RECT repaint;
    } clicks[] = {{1, 75, RECT{0, 0, 500, 300}}, {2, 225, RECT{0, 0, 0, 0}}};
    // Where the layout leaves the pointer after the second click.
    d.pointer = CPoint(75, 65);
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.button);
        d.UpdateWindow();
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x, 65));
        d.UpdateWindow();
        d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(click.x, 65));
        EXPECT_EQ(relayout.Count("btn " + std::to_string(click.button)), 1);
        const RECT r = UpdateRectOf(d.m_hWnd);
        EXPECT_TRUE(EqualRect(&r, &click.repaint)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    }
    EXPECT_TRUE(AsControlBase(d.FindControl(1))->hovered) << "the hover did not follow the pointer";
    d.DestroyWindow();
}

// A paint of a part draws that part and leaves the rest of the window as the last paint drew it; a paint after
// the drawing target was made anew (a new size, a lost device) draws everything, whatever part it was asked for.
TEST_F(DialogTest, APaintOfAPartKeepsTheRestUnlessTheTargetIsNew) {
    Make(2);
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    dialog.UpdateWindow();
    ASSERT_EQ(PixelOf(dialog.m_hWnd, 250, 200), RGB(34, 32, 47));
    // A new background nobody repaints: only the close button's part is painted, below its top rows.
    dialog.backgroundColor = CLR(0, 128, 0);
    dialog.MoveTo(470, 20);
    dialog.UpdateWindow();
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 450, 8), RGB(199, 99, 92)) << "the part: the hovered close button";
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 200), RGB(34, 32, 47)) << "outside the part: the last frame";
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 20), RGB(34, 32, 47)) << "the part's rows, outside it";
    // A larger part beside it, in the same rows: the button's part must not go back to an older frame.
    RECT beside{0, 0, 300, 150};
    dialog.InvalidateRect(&beside, FALSE);
    dialog.UpdateWindow();
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 100), RGB(0, 128, 0)) << "the larger part";
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 450, 8), RGB(199, 99, 92)) << "the button's part, painted before";
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 200), RGB(34, 32, 47)) << "below both";

    // Larger: the target is new and holds nothing yet.
    dialog.SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    ::ValidateRect(dialog.m_hWnd, nullptr);
    RECT part{460, 10, 480, 30};
    dialog.InvalidateRect(&part, FALSE);
    dialog.UpdateWindow();
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, 200), RGB(0, 128, 0));
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 600, 400), RGB(0, 128, 0));
}

// A window made smaller or larger draws its whole frame at the new size, whatever part it was asked for.
TEST_F(DialogTest, ANewSizeDrawsTheWholeFrameWhateverPartWasAsked) {
    Make(2);
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    dialog.UpdateWindow();
    const struct {
        int width, height;
        CLR background;
    } sizes[] = {
        {400, 240, CLR(0, 128, 0)}, {480, 290, CLR(0, 0, 160)}, {200, 120, CLR(128, 0, 0)}, {700, 620, CLR(0, 96, 96)}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        dialog.backgroundColor = size.background;
        dialog.SetWindowPos(nullptr, 0, 0, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        ::ValidateRect(dialog.m_hWnd, nullptr);
        RECT part{10, 100, 20, 110};
        dialog.InvalidateRect(&part, FALSE);
        dialog.UpdateWindow();
        RECT client;
        dialog.GetClientRect(&client);
        const COLORREF background = RGB(size.background.r, size.background.g, size.background.b);
        EXPECT_EQ(PixelOf(dialog.m_hWnd, client.right / 2, client.bottom - 20), background) << "the whole frame";
        EXPECT_EQ(PixelOf(dialog.m_hWnd, client.right - 20, client.bottom / 2), background) << "up to its right";
    }
}

// Under Wine a frame is drawn in bands of rows: whatever crosses from one band into the next (a panel, a row, a part
// asked for) is drawn whole on both sides, and a part's paint leaves what lies outside it as it was.
TEST_F(DialogTest, WhatCrossesFromOneBandOfRowsIntoTheNextIsDrawnWhole) {
    Make(2);
    dialog.SetWindowPos(nullptr, 0, 0, 520, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_SHOWWINDOW);
    D2DUIGridPanel* panel = dialog.AddPanel(7, 1, CLR(0, 0, 200), 0, 0, 0, 0);
    ASSERT_TRUE(panel);
    dialog.SetPanelRect(7, RectF(20.0f, 200.0f, 120.0f, 560.0f));
    // A row of a panel of its own, filled.
    ASSERT_TRUE(dialog.AddPanel(8, 0, CLR(), 0, 0, 0, 0));
    dialog.SetPanelRect(8, RectF(200.0f, 240.0f, 300.0f, 530.0f));
    D2DUIGridRow* row = dialog.AddRow(8, -1, 1, CLR(200, 0, 0), 0, 0, 0, 0);
    ASSERT_TRUE(row);
    dialog.Recalc();
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Rows 255 and 256, 511 and 512: the last of one band and the first of the next, as the frame's bands fall.
    for (const int y : {210, 255, 256, 400, 511, 512, 550}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelOf(dialog.m_hWnd, 70, y), RGB(0, 0, 200)) << "the panel";
        if (y > 245 && y < 525) EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, y), RGB(200, 0, 0)) << "the row";
    }
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 400, 600), RGB(34, 32, 47));

    // A part across a band's edge, in a colour nobody repaints outside it.
    row->fillColor = CLR(0, 160, 0);
    panel->fillColor = CLR(160, 160, 0);
    RECT part{60, 230, 260, 290};
    dialog.InvalidateRect(&part, FALSE);
    dialog.UpdateWindow();
    for (const int y : {235, 255, 256, 285}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelOf(dialog.m_hWnd, 70, y), RGB(160, 160, 0)) << "the panel, within the part";
        if (y > 245) EXPECT_EQ(PixelOf(dialog.m_hWnd, 250, y), RGB(0, 160, 0)) << "the row, within the part";
    }
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 70, 300), RGB(0, 0, 200)) << "the panel, below the part";
    EXPECT_EQ(PixelOf(dialog.m_hWnd, 280, 270), RGB(200, 0, 0)) << "the row, right of the part";
}

// Options of its own, as a radio button has: the first at x 50 to 100, an empty one at x 100 to 150.
struct Options : D2DUIButton {
    Options() { kind = kKindRadio; }
    bool FindOptionAt(D2DUIPoint p, RectF& option, int& tooltip) override {
        if (p.x < 50 || p.x > 150) return false;
        if (p.x > 100) return false;  // found, but its rectangle is empty
        option = RectF(50.0f, 50.0f, 100.0f, 70.0f);
        tooltip = 40;
        return true;
    }
};

TEST_F(DialogTest, OptionsGiveTheirOwnTooltipAndAnchor) {
    Make(0);
    auto* options = new Options;
    options->SetRect(RectF(50.0f, 50.0f, 150.0f, 80.0f));
    dialog.AddControl(options);
    D2DUIButton* under = AddButton(dialog, 2, RectF(50.0f, 50.0f, 150.0f, 80.0f), 41);
    dialog.MoveTo(75, 60);
    EXPECT_EQ(options->tooltipId, 40);
    EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), 40);
    TooltipEntry entry;
    ASSERT_TRUE(D2DUITooltip::GetInstance().GetEntry(40, entry));
    CPoint anchor(50 + 5, 70 + 10);
    dialog.ClientToScreen(&anchor);
    EXPECT_EQ(entry.anchor.x, anchor.x);
    EXPECT_EQ(entry.anchor.y, anchor.y);
    // Over the empty option the search goes on to the next control.
    dialog.MoveTo(125, 60);
    EXPECT_EQ(under->hovered, 1);
    EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), 41);
    dialog.MoveTo(300, 250);
}

TEST_F(DialogTest, PressingAControlDismissesItsPendingTooltip) {
    Make(0);
    AddButton(dialog, 1, RectF(50.0f, 50.0f, 100.0f, 80.0f), 6);
    dialog.MoveTo(75, 65);
    ASSERT_EQ(D2DUITooltip::GetInstance().PendingNumber(), 6);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 65));
    EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), -1);
    EXPECT_EQ(D2DUITooltip::GetInstance().DismissedNumber(), 6);
    EXPECT_EQ(dialog.pressedControlId, 1);
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(75, 65));
    // Dismissed numbers are not asked for again until another one was.
    dialog.MoveTo(75, 66);
    EXPECT_EQ(D2DUITooltip::GetInstance().PendingNumber(), -1);
}

TEST_F(DialogTest, ClicksFollowPressAndReleaseInside) {
    Make(0);
    AddButton(dialog, 7, RectF(50.0f, 50.0f, 100.0f, 80.0f));
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> dragPath;  // pointer positions while held
        POINT release;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {}, {75, 65}, 1},
        {"release outside", {{200, 200}}, {200, 200}, 0},
        {"out and back in", {{200, 200}, {60, 60}}, {60, 60}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.calls.clear();
        dialog.MoveTo(75, 65);
        dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 65));
        for (auto [x, y] : c.dragPath) dialog.MoveTo(x, y, true);
        dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
        EXPECT_EQ(events.Count("btn 7"), c.clicks);
        dialog.MoveTo(300, 250);
    }
}

// A control that takes the mouse capture for its host when pressed, as a slider does.
struct Grabber : D2DUIButton {
    HWND host = nullptr;
    int OnLButtonDown(D2DUIPoint p) override {
        int r = D2DUIButton::OnLButtonDown(p);
        if (r) ::SetCapture(host);
        return r;
    }
};

TEST_F(DialogTest, CaptureIsReleasedOnButtonUpEvenAfterALeave) {
    Make(0);
    auto* grab = new Grabber;
    grab->host = dialog.m_hWnd;
    grab->id = 3;
    grab->SetRect(RectF(50.0f, 50.0f, 100.0f, 80.0f));
    dialog.AddControl(grab);
    dialog.MoveTo(75, 65);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 65));
    ASSERT_EQ(GetCapture(), dialog.m_hWnd);
    // Wine delivers the leave while the capture is held.
    dialog.SendMessage(WM_MOUSELEAVE);
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(dialog.pressedControlId, -1);
}

TEST_F(DialogTest, WheelDeltaReachesControlsSigned) {
    Make(0);
    struct Wheel : D2DUIButton {
        short delta = 0;
        int OnMouseWheel(UINT, short d, D2DUIPoint) override {
            delta = d;
            return 1;
        }
    };
    auto* wheel = new Wheel;
    dialog.AddControl(wheel);
    dialog.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(wheel->delta, -120);
}

struct Popup : ScriptedDialog {
    bool* deleted;
    explicit Popup(bool* flag) : ScriptedDialog(0, nullptr), deleted(flag) { closeDestroys = 1; }
    ~Popup() override { *deleted = true; }
};

TEST(D2DUIDialogPopup, OnlyTheOwnerDestroysASelfDeletingPopup) {
    bool deleted = false;
    auto* popup = new Popup(&deleted);
    ASSERT_TRUE(popup->Create(191));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    HWND h = popup->m_hWnd;
    // Alt+F4 or anyone else: hidden, still alive.
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    popup->CloseByOwner();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

TEST(D2DUIDialogPopup, DeletingASelfDeletingPopupWhileItsWindowLivesDeletesItOnce) {
    bool deleted = false;
    auto* popup = new Popup(&deleted);
    ASSERT_TRUE(popup->Create(191));
    HWND h = popup->m_hWnd;
    delete popup;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

struct KeyScript {
    HWND dialog = nullptr;
    bool openAfterKeys = false;
};
KeyScript g_keys;

void CALLBACK CheckThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_keys.openAfterKeys = IsWindow(g_keys.dialog) && IsWindowVisible(g_keys.dialog);
    PostMessageW(g_keys.dialog, WM_CLOSE, 0, 0);
}

void PostKeys(HWND dialog, void*) {
    g_keys.dialog = dialog;
    PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
    SetTimer(nullptr, 0, 200, &CheckThenClose);
}

TEST(D2DUIDialogModal, EnterAndEscapeDoNothingAndCloseCancels) {
    ScriptedDialog dialog(2, nullptr);
    AfxSetModalCreatedHook(&PostKeys, nullptr);
    INT_PTR result = dialog.DoModal();
    AfxSetModalCreatedHook(nullptr, nullptr);
    EXPECT_TRUE(g_keys.openAfterKeys);
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
