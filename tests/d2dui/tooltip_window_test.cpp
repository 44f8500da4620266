// The tooltip window: placement inside the work area and no activation taken.
#include "app/d2dui/d2dui_tooltip_window.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(TooltipWindow, PlacedInsideTheWorkAreaWithoutTakingTheActivation) {
    UseFixedTextSizes();
    HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"dialog", WS_POPUP | WS_VISIBLE, 500, 500, 80, 80, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    auto* tip = new D2DUITooltipDlg(nullptr);
    ASSERT_TRUE(tip->Create(191));
    tip->measure = [](const CString&, const CString&) { return SIZE{100, 60}; };
    tip->workAreasOverride = {{0, 0, 1280, 800}};
    struct Case {
        POINT anchor;
        int placement;
        RECT expected;
    };
    const Case cases[] = {{{1250, 100}, 2, {1160, 95, 1270, 165}},
                          {{100, 760}, 2, {95, 720, 205, 790}},
                          {{100, 20}, 0, {95, -45, 205, 25}}};
    for (const Case& c : cases) {
        SetForegroundWindow(other);
        // The program runs alone (see CMakeLists.txt): nothing else takes the foreground meanwhile.
        ASSERT_EQ(GetForegroundWindow(), other);
        tip->PlaceAndShow(c.anchor, c.placement, L"Title", L"Body");
        RECT r;
        GetWindowRect(tip->m_hWnd, &r);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_TRUE(IsWindowVisible(tip->m_hWnd));
        // Shown without taking the activation.
        EXPECT_EQ(GetForegroundWindow(), other);
    }
    EXPECT_EQ(tip->titleLabel->labelText, CString(L"Title"));
    // Alt+F4 only hides it; its owner closes it.
    SendMessageW(tip->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip->m_hWnd));
    tip->CloseByOwner();
    DestroyWindow(other);
}

}  // namespace
