// The context menu: size and placement as tables, then a real menu driven by posted messages.
#include "app/d2dui/d2dui_popup_menu.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

// Shared by the two layout tests that measure menus: 10 on each side, so 20 comes off both the
// height and the width.
const RectF kMargins(10.0f, 10.0f, 10.0f, 10.0f);

TEST(MenuLayout, SizeFromRowsSeparatorsAndWidestText) {
    // Four entries, one of them a separator: three rows of 35, a separator of 6, three gaps of 4
    // between entries and 20 of margins make 143. A text 60 wide would need only 90, so the width
    // stays at its minimum of 150, while the 200 below gives 200 + 30 = 230.
    MenuSize s = MeasureMenu(60, kMargins, 4, 1, 35, 4);
    EXPECT_EQ(s.height, 143);
    EXPECT_EQ(s.width, 150);
    EXPECT_EQ(MeasureMenu(200, kMargins, 3, 0, 35, 4).width, 230);
}

TEST(MenuLayout, FlipsToFitTheMonitor) {
    const std::vector<RECT> screen{{0, 0, 1280, 800}};
    const MenuSize size{150, 143};
    struct Case {
        POINT at;
        RECT expected;
    };
    // A menu that would cross the bottom or right edge is turned about its anchor, not shifted: at
    // y 750 it would end at 893, past 800, so its bottom goes to 750 and its top to 607. The two
    // axes are decided separately, as the third case shows.
    const Case cases[] = {
        {{100, 750}, {100, 607, 250, 750}},    {{1200, 100}, {1050, 100, 1200, 243}},
        {{1200, 750}, {1050, 607, 1200, 750}}, {{100, 100}, {100, 100, 250, 243}},
        {{2000, 100}, {2000, 100, 2150, 243}},  // on no monitor: left where it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const RECT r = PlaceMenu(c.at, size, screen);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        menu = new D2DUIPopupMenu(&spy, CLR(34, 32, 47), nullptr);
        ASSERT_TRUE(menu->Create(191));
        // The hover poll reads the real pointer and would compete with the posted moves.
        menu->KillTimer(D2DUIDialog::kHoverTimer);
        menu->ShowWindow(SW_HIDE);
        // Fixes the screen area, so the placement checks do not depend on the monitors of the
        // machine.
        menu->monitorsOverride = {{0, 0, 1280, 800}};
        menu->AddItem(501, L"Connect", 1);
        menu->AddItem(502, L"Disabled", 0);
        menu->AddSeparator();
        menu->AddItem(503, L"Remove", 1);
    }
    // WM_CLOSE merely hides the menu, so its owner has to end it explicitly. This runs before the
    // fixture's members go, so the spy is still there for the menu to call.
    void TearDown() override { menu->CloseByOwner(); }
    // Returns as soon as the queue is empty, without waiting. Messages are dispatched directly and
    // skip MFC's pre-translation, which matters for keys.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    void Click(int x, int y) {
        HWND h = menu->m_hWnd;
        PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }
    ControlSpy spy;
    D2DUIPopupMenu* menu = nullptr;
};

TEST_F(MenuTest, ClicksReachTheOwnerOnlyForEnabledItems) {
    menu->ShowAt({100, 750});
    CRect r;
    menu->GetWindowRect(&r);
    EXPECT_EQ(r.bottom, 750);
    EXPECT_EQ(r.Height(), 143);
    Click(75, 27);                                // row 0
    Click(75, 27 + 39);                           // row 1, disabled
    // The sum walks down to the third item: top margin, two rows with their gaps, the separator of
    // 6 and its gap, then 17 to the middle of the row, y 115.
    Click(75, 10 + 2 * 35 + 2 * 4 + 6 + 4 + 17);  // after the separator
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"btn 501", "btn 503"}));
}

TEST_F(MenuTest, DeactivationAndAltF4HideWithoutNotifying) {
    menu->ShowAt({200, 200});
    ASSERT_TRUE(IsWindowVisible(menu->m_hWnd));
    HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    // The system may refuse SetForegroundWindow to a background process; activating within the
    // thread still takes the activation from the menu.
    SetActiveWindow(other);
    Pump();
    EXPECT_FALSE(IsWindowVisible(menu->m_hWnd));
    DestroyWindow(other);

    menu->ShowAt({200, 200});
    // Alt+F4 ends in WM_CLOSE by default. Sent rather than posted, it has been handled when the
    // call returns, so no pump is needed.
    SendMessageW(menu->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(menu->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(menu->m_hWnd));
    EXPECT_TRUE(spy.calls.empty());

    menu->RemoveAllItems();
    menu->AddItem(9, L"Only", 1);
    menu->ShowAt({200, 200});
    CRect r;
    menu->GetWindowRect(&r);
    // One row of 35 and 20 of margins; a single entry adds no gap.
    EXPECT_EQ(r.Height(), 55);
}

TEST_F(MenuTest, EscapeHidesWithoutNotifying) {
    menu->ShowAt({200, 200});
    ASSERT_TRUE(IsWindowVisible(menu->m_hWnd));
    // As the message loop hands the key over: the shown menu holds the keyboard focus.
    MSG key{menu->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    // Called directly because Pump never pre-translates. A true result means the key was consumed
    // and must not be dispatched as well.
    EXPECT_TRUE(AfxPreTranslateMessage(&key));
    EXPECT_FALSE(IsWindowVisible(menu->m_hWnd));
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_TRUE(IsWindow(menu->m_hWnd)) << "hidden, kept for its next use";
}

}  // namespace
