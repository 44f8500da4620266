// The tooltip on a display with no window manager (a bare X server, a kiosk session): it never takes the
// activation, so its hides never wait for a manager that is not there.
#include "app/d2dui/d2dui_tooltip_window.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct MainWindow : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"main", WS_POPUP, CRect(100, 100, 700, 500), nullptr, 0); }
};

void ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(TooltipOnABareDisplay, ShownAndHiddenTenTimesWithoutEverBeingActive) {
    UseFixedTextSizes();
    // The program's window, active, as when the pointer rests on a button while the program starts.
    MainWindow main;
    ASSERT_TRUE(main.Make());
    main.ShowWindow(SW_SHOW);
    SetForegroundWindow(main.m_hWnd);
    ServeMessages();
    // Made as the tooltip service makes it.
    auto* tip = new D2DUITooltipDlg(&main);
    ASSERT_TRUE(tip->Create(191, &main));
    tip->UpdateWindow();
    tip->SetWindowPos(nullptr, 0, 0, 100, 50, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    tip->measure = [](const CString&, const CString&) { return SIZE{160, 60}; };
    ServeMessages();
    const HWND window = tip->m_hWnd;
    int activeAt = -1, foregroundAt = -1, focusAt = -1;
    auto look = [&](int step) {
        if (GetActiveWindow() == window && activeAt < 0) activeAt = step;
        if (GetForegroundWindow() == window && foregroundAt < 0) foregroundAt = step;
        if (GetFocus() == window && focusAt < 0) focusAt = step;
    };
    look(0);
    ULONGLONG slowestHide = 0;
    for (int i = 1; i <= 10; ++i) {
        tip->PlaceAndShow(POINT{200 + 10 * i, 300}, 2, L"Connect", L"Connects to the camera picked in the list");
        ServeMessages();
        EXPECT_TRUE(IsWindowVisible(window));
        look(i);
        const ULONGLONG before = GetTickCount64();
        // As the tooltip's worker hides it (there from another thread, which the window's thread then runs).
        tip->ShowWindow(SW_HIDE);
        slowestHide = std::max(slowestHide, GetTickCount64() - before);
        ServeMessages();
        EXPECT_FALSE(IsWindowVisible(window));
        look(i);
    }
    EXPECT_EQ(activeAt, -1) << "the tooltip was the active window (0: once made, n: at the n-th show)";
    EXPECT_EQ(foregroundAt, -1) << "the tooltip was the foreground window";
    EXPECT_EQ(focusAt, -1) << "the tooltip had the keyboard focus";
    // A hide that waits for a window manager takes 2 s; one that does not, a few milliseconds.
    EXPECT_LT(slowestHide, 500u);
    tip->CloseByOwner();
    main.DestroyWindow();
}

}  // namespace
