// Clicks as an operator makes them, through real input on foreground windows: two quick clicks on a button, a click
// on an item of a list just opened under the pointer (no hover poll and no pump runs between what brings the pointer
// there and the press), and a click on a control its own tooltip lies over.
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/d2dui/d2dui_tooltip_window.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"
#include "real_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The pointer moved to a point of a window and the left button pressed and released there `clicks` times in one
// go: the system turns the second press of a quick pair into a double-click.
void ClickAt(HWND window, int x, int y, int clicks) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    std::vector<INPUT> in(1 + 2 * size_t(clicks));
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    in[0].mi.dx = static_cast<LONG>((p.x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
    in[0].mi.dy = static_cast<LONG>((p.y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    for (int c = 0; c < clicks; ++c) {
        in[1 + 2 * c].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        in[2 + 2 * c].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    }
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

bool BringToFront(HWND window) {
    for (int i = 0; i < 10 && GetForegroundWindow() != window; ++i) {
        SetForegroundWindow(window);
        AfxPumpFor(100);
    }
    return GetForegroundWindow() == window;
}

// A button in each kind of host the toolkit has: a dialog, and a view that is a child of a plain window.
struct Host {
    const char* name;
    std::function<HWND(EventSpy&, D2DUIButton*)> make;
};

TEST(QuickClicks, EveryClickOfADoubleClickOnAButtonActs) {
    UseFixedTextSizes();
    struct Frame : CWnd {};
    std::unique_ptr<D2DUIDialog> dialog;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<D2DUIStaticView> view;
    const Host hosts[] = {
        {"dialog",
         [&](EventSpy& spy, D2DUIButton* button) {
             dialog = std::make_unique<D2DUIDialog>(191, 0, CLR(34, 32, 47), &spy, nullptr);
             if (!dialog->Create(191)) return HWND(nullptr);
             dialog->SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
             dialog->AddControl(button);
             return dialog->m_hWnd;
         }},
        {"static view",
         [&](EventSpy& spy, D2DUIButton* button) {
             frame = std::make_unique<Frame>();
             if (!frame->CreateEx(0, nullptr, L"quick clicks", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300),
                                  nullptr, 0))
                 return HWND(nullptr);
             view = std::make_unique<D2DUIStaticView>(&spy, frame.get());
             if (!view->Create(L"", WS_VISIBLE, CRect(0, 0, 300, 200), frame.get())) return HWND(nullptr);
             view->CreateRenderTargets(view.get());
             view->AddControl(button);
             return frame->m_hWnd;
         }},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        EventSpy spy;
        auto* button = new D2DUIButton;
        button->id = 9;
        button->SetRect(RectF(50.0f, 50.0f, 120.0f, 90.0f));
        HWND top = host.make(spy, button);
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(BringToFront(top));
        HWND target = view && top == frame->m_hWnd ? view->m_hWnd : top;
        ClickAt(target, 80, 70, 2);
        realinput::PumpUntil([&] { return spy.Count("btn 9") >= 2; });
        AfxPumpFor(200);
        EXPECT_EQ(spy.Count("btn 9"), 2) << "two quick clicks, two actions";

        view.reset();
        frame.reset();
        dialog.reset();
    }
}

// The pointer rests where an item will be and the list opens under it: the press is the first the list learns of
// the pointer, with no move and no hover poll before it.
void PressAndReleaseWhereThePointerIs() {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

TEST(QuickClicks, AClickOnAnItemOfAListJustOpenedPicksIt) {
    UseFixedTextSizes();
    ControlSpy spy;
    D2DUIDialog parent{191, 0, CLR(34, 32, 47), &spy, nullptr};
    ASSERT_TRUE(parent.Create(191));
    parent.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    auto* combo = new D2DUICombo(&spy, 3, 3, nullptr, &parent);
    combo->id = 31;
    combo->SetRect(RectF(10, 10, 210, 40));
    ASSERT_TRUE(combo->Create());
    for (const wchar_t* t : {L"Colour", L"Temperature", L"Level"}) combo->dropDown->AddItem(t);
    parent.AddControl(combo);
    ASSERT_TRUE(BringToFront(parent.m_hWnd));

    // Where the list opens and where its items lie in it: opened once, by a click the hover poll saw coming, and
    // closed again.
    realinput::MoveCursor(parent.m_hWnd, 100, 25, [&] { return combo->hovered != 0; });
    PressAndReleaseWhereThePointerIs();
    ASSERT_TRUE(realinput::PumpUntil([&] { return IsWindowVisible(combo->dropDown->m_hWnd) != FALSE; }));
    combo->dropDown->ShowWindow(SW_HIDE);
    ASSERT_TRUE(BringToFront(parent.m_hWnd));

    for (int item : {1, 2, 0}) {
        SCOPED_TRACE(item);
        spy.calls.clear();
        const RectF& r = combo->dropDown->items[size_t(item)]->rect;
        POINT at{int(r.left + 30), int((r.top + r.bottom) / 2)};
        ClientToScreen(combo->dropDown->m_hWnd, &at);
        SetCursorPos(at.x, at.y);
        AfxPumpFor(300);
        combo->OnClick(&spy, {});
        ASSERT_TRUE(IsWindowVisible(combo->dropDown->m_hWnd));
        PressAndReleaseWhereThePointerIs();
        realinput::PumpUntil([&] { return !spy.calls.empty(); });
        EXPECT_EQ(spy.calls, (std::vector<std::string>{"combo 31 " + std::to_string(item)}));
        EXPECT_FALSE(IsWindowVisible(combo->dropDown->m_hWnd));
        ASSERT_TRUE(BringToFront(parent.m_hWnd));
    }
    parent.DestroyWindow();
}

// A tooltip kept inside the screen may be pushed back over its own control (a combo on the bottom row of a screen
// 768 lines high): a click there is still the control's.
TEST(QuickClicks, AClickOnAControlUnderItsTooltipReachesTheControl) {
    UseFixedTextSizes();
    EventSpy spy;
    D2DUIDialog parent{191, 0, CLR(34, 32, 47), &spy, nullptr};
    ASSERT_TRUE(parent.Create(191));
    parent.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    auto* button = new D2DUIButton;
    button->id = 9;
    button->SetRect(RectF(50.0f, 50.0f, 250.0f, 90.0f));
    parent.AddControl(button);
    ASSERT_TRUE(BringToFront(parent.m_hWnd));
    auto* tip = new D2DUITooltipDlg(&parent);
    ASSERT_TRUE(tip->Create(191, &parent));
    tip->measure = [](const CString&, const CString&) { return SIZE{180, 30}; };
    POINT anchor{60, 55};
    ClientToScreen(parent.m_hWnd, &anchor);
    tip->PlaceAndShow(anchor, 2, L"Title", L"Body");
    ASSERT_TRUE(IsWindowVisible(tip->m_hWnd));
    POINT on{150, 75};
    ClientToScreen(parent.m_hWnd, &on);
    RECT tipRect;
    GetWindowRect(tip->m_hWnd, &tipRect);
    ASSERT_TRUE(PtInRect(&tipRect, on)) << "the tooltip does not lie over the button";

    realinput::MoveCursor(parent.m_hWnd, 150, 75, [&] { return button->hovered != 0; });
    PressAndReleaseWhereThePointerIs();
    realinput::PumpUntil([&] { return spy.Count("btn 9") > 0; });
    EXPECT_EQ(spy.Count("btn 9"), 1) << "the tooltip took the click";
    tip->CloseByOwner();
    parent.DestroyWindow();
}

}  // namespace
