// The editable combo: typing in its edit window and leaving with Enter or Escape. The edit keeps the
// keyboard focus while the test runs, so it runs alone with the real-input tests.
#include "app/d2dui/d2dui_combo.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"
#include "real_input.h"

#include <gtest/gtest.h>

namespace {

// The editable style: keys reach the edit's handler through the message loop's walk, whose host swallows
// Enter and Escape so that no line break lands in the text.
class EditableComboTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(parent.Create(191));
        parent.KillTimer(D2DUIDialog::kHoverTimer);
        parent.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        combo.id = 32;
        combo.SetRect(RectF(10, 10, 210, 40));
        ASSERT_TRUE(combo.Create());
        ASSERT_NE(combo.editWindow, nullptr);
        combo.dropDown->KillTimer(D2DUIDialog::kHoverTimer);
        for (const wchar_t* t : {L"10", L"20", L"30"}) combo.dropDown->AddItem(t);
        combo.SetCurSel(1);
        spy.calls.clear();
    }
    void PumpWithWalk() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxPreTranslateMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void TypeAndPress(const wchar_t* typed, UINT key) {
        combo.OnClick(nullptr, {});
        ASSERT_TRUE(combo.editWindow->IsWindowVisible());
        combo.editWindow->SetWindowText(typed);
        PostMessageW(combo.editWindow->m_hWnd, WM_KEYDOWN, key, 0);
        PumpWithWalk();
    }
    ControlSpy spy;
    D2DUIDialog parent{191, 0, CLR(), nullptr, nullptr};
    D2DUICombo combo{&spy, 2, 3, nullptr, &parent};
};

TEST_F(EditableComboTest, EnterTakesTheTypedTextAndEscapeRestores) {
    TypeAndPress(L"42", VK_RETURN);
    EXPECT_EQ(combo.GetText(), CString(L"42"));
    EXPECT_EQ(combo.text, CString(L"42"));
    EXPECT_FALSE(combo.editWindow->IsWindowVisible());
    EXPECT_FALSE(IsWindowVisible(combo.dropDown->m_hWnd));
    EXPECT_TRUE(spy.calls.empty()) << "a typed value is read back, not notified";

    TypeAndPress(L"99", VK_ESCAPE);
    EXPECT_EQ(combo.GetText(), CString(L"42"));
    EXPECT_FALSE(combo.editWindow->IsWindowVisible());
}

// A press inside the open list that chooses nothing (its margin, a row left before the release) leaves the typed
// text being edited: Escape then closes the list and restores the text, Enter closes it taking what was typed, as
// both do while typing.
TEST_F(EditableComboTest, APressInTheListThatChoosesNothingLeavesTheEditInCharge) {
    const struct {
        const char* name;
        WORD key;
        const wchar_t* text;
    } closings[] = {{"Escape", VK_ESCAPE, L"20"}, {"Enter", VK_RETURN, L"77"}};
    SetForegroundWindow(parent.m_hWnd);
    realinput::PumpUntil([&] { return GetForegroundWindow() == parent.m_hWnd; });
    for (const auto& c : closings) {
        SCOPED_TRACE(c.name);
        combo.OnClick(nullptr, {});
        HWND list = combo.dropDown->m_hWnd;
        ASSERT_TRUE(IsWindowVisible(list));
        combo.editWindow->SetWindowText(L"77");
        realinput::MoveCursor(list, 4, 4);
        realinput::Mouse(MOUSEEVENTF_LEFTDOWN);
        realinput::Mouse(MOUSEEVENTF_LEFTUP);
        EXPECT_TRUE(IsWindowVisible(list));
        realinput::Key(c.key, [&] { return !IsWindowVisible(list); });
        EXPECT_FALSE(IsWindowVisible(list));
        EXPECT_FALSE(combo.editWindow->IsWindowVisible());
        EXPECT_EQ(combo.text, CString(c.text));
        EXPECT_TRUE(spy.calls.empty()) << "nothing was chosen";
    }
}

}  // namespace
