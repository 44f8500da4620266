// Real input on a foreground dialog: the cursor and the async key state move
// as a user's would, so the hover poll and the click path run as in use.
#include "app/d2dui/d2dui_dialog.h"
#include "d2dui_fixture.h"
#include "real_input.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

namespace {

using realinput::MoveCursor;

void Button(DWORD flag, const std::function<bool()>& seen) { realinput::Mouse(flag, 0, seen); }

TEST(RealInput, HoverPollAndClickOnAForegroundDialog) {
    UseFixedTextSizes();
    EventSpy events;
    D2DUIDialog dialog(191, 0, CLR(34, 32, 47), &events, nullptr);
    ASSERT_TRUE(dialog.Create(191));
    dialog.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    auto* button = new D2DUIButton;
    button->id = 9;
    button->SetRect(RectF(50.0f, 50.0f, 100.0f, 80.0f));
    dialog.AddControl(button);
    // The display may be shared with other programs: ask a few times.
    for (int i = 0; i < 5 && GetForegroundWindow() != dialog.m_hWnd; ++i) {
        SetForegroundWindow(dialog.m_hWnd);
        AfxPumpFor(100);
    }
    ASSERT_EQ(GetForegroundWindow(), dialog.m_hWnd);

    MoveCursor(dialog.m_hWnd, 75, 65, [&] { return button->hovered == 1; });
    EXPECT_EQ(button->hovered, 1);
    Button(MOUSEEVENTF_LEFTDOWN, [&] { return button->pressed == 1; });
    EXPECT_EQ(button->pressed, 1);
    // Held while outside: pressed drops, hover stays with the pressed control.
    MoveCursor(dialog.m_hWnd, 200, 150, [&] { return button->pressed == 0; });
    EXPECT_EQ(button->pressed, 0);
    EXPECT_EQ(button->hovered, 1);
    MoveCursor(dialog.m_hWnd, 60, 60, [&] { return button->pressed == 1; });
    EXPECT_EQ(button->pressed, 1);
    Button(MOUSEEVENTF_LEFTUP, [&] { return events.Count("btn 9") == 1; });
    EXPECT_EQ(events.Count("btn 9"), 1);

    MoveCursor(dialog.m_hWnd, 75, 65, [&] { return button->hovered == 1; });
    Button(MOUSEEVENTF_LEFTDOWN, [&] { return button->pressed == 1; });
    MoveCursor(dialog.m_hWnd, 200, 150, [&] { return button->pressed == 0; });
    Button(MOUSEEVENTF_LEFTUP, nullptr);
    EXPECT_EQ(events.Count("btn 9"), 1) << "a release outside is no click";
    dialog.DestroyWindow();
}

}  // namespace
