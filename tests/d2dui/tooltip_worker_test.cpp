// The tooltip delay: the rule as a table, then the real worker posting to a message-only owner.
#include "app/d2dui/d2dui_tooltip_worker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TooltipDelayRule, FirstWaitsThenAtOnceUntilTheGraceRunsOut) {
    TooltipDelay s;
    TooltipStep step = AdvanceTooltip(s, TooltipEvent::Request);
    EXPECT_EQ(step.nextTimeout, 1000u);
    EXPECT_FALSE(step.show);
    step = AdvanceTooltip(s, TooltipEvent::Timeout);
    EXPECT_TRUE(step.show);
    EXPECT_EQ(step.nextTimeout, INFINITE);
    // Leaving the control, then another one within the grace: at once.
    step = AdvanceTooltip(s, TooltipEvent::Cancel);
    EXPECT_TRUE(step.hide);
    EXPECT_EQ(step.nextTimeout, 100u);
    step = AdvanceTooltip(s, TooltipEvent::Request);
    EXPECT_TRUE(step.show);
    // Leaving for longer than the grace: the delay applies again.
    AdvanceTooltip(s, TooltipEvent::Cancel);
    step = AdvanceTooltip(s, TooltipEvent::Timeout);
    EXPECT_FALSE(step.show);
    EXPECT_EQ(AdvanceTooltip(s, TooltipEvent::Request).nextTimeout, 1000u);
    // A click hides and ends the showing mode.
    AdvanceTooltip(s, TooltipEvent::Timeout);
    step = AdvanceTooltip(s, TooltipEvent::Hide);
    EXPECT_TRUE(step.hide);
    EXPECT_EQ(s.showing, 0);
}

struct Owner {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~Owner() { DestroyWindow(hwnd); }
    // The number of the first show message within the time, or -1.
    int WaitShow(DWORD limitMs, DWORD* elapsed = nullptr) {
        const ULONGLONG began = GetTickCount64();
        while (GetTickCount64() - began < limitMs) {
            MSG msg;
            if (PeekMessageW(&msg, hwnd, WM_TOOLTIP_SHOW, WM_TOOLTIP_SHOW, PM_REMOVE)) {
                if (elapsed) *elapsed = static_cast<DWORD>(GetTickCount64() - began);
                return static_cast<int>(msg.wParam);
            }
            Sleep(5);
        }
        return -1;
    }
};

TEST(TooltipWorker, DelayThenAtOnceThenDismissed) {
    Owner owner;
    D2DUITooltip& tips = D2DUITooltip::GetInstance();
    D2DUITooltipWorker worker(tips, owner.hwnd, nullptr);
    DWORD elapsed = 0;
    tips.Request({10, 10}, 5, 2, nullptr);
    EXPECT_EQ(owner.WaitShow(3000, &elapsed), 5);
    EXPECT_GE(elapsed, 900u);
    EXPECT_LE(elapsed, 1600u);

    tips.Cancel(5);
    Sleep(20);
    tips.Request({10, 10}, 6, 2, nullptr);
    EXPECT_EQ(owner.WaitShow(500, &elapsed), 6);
    EXPECT_LE(elapsed, 300u);

    tips.Dismiss(6);
    tips.Request({10, 10}, 6, 2, nullptr);  // the dismissed one stays hidden
    EXPECT_EQ(owner.WaitShow(1300), -1);
    tips.Request({10, 10}, 8, 2, nullptr);
    EXPECT_EQ(owner.WaitShow(3000), 8);
    tips.Cancel(8);
}

}  // namespace
