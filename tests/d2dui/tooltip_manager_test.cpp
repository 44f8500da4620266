// The tooltip manager as the main window uses it: texts from the language
// module, its window made hidden under the owner, the worker's show message
// handled by the owner, and the window gone with its owner.
#include "app/d2dui/d2dui_tooltip.h"
#include "app/d2dui/d2dui_tooltip_window.h"
#include "app/d2dui/d2dui_tooltip_worker.h"
#include "app/foundation/my_helper.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string Narrow(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

// The main window's part: it hands every show message to the manager.
struct OwnerDialog : D2DUIDialog {
    OwnerDialog() : D2DUIDialog(191, 0, CLR(34, 32, 47), nullptr, nullptr) {}
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_TOOLTIP_SHOW) return D2DUIDialog::OnMessage(message, wParam, lParam, result);
        shown.push_back(static_cast<int>(wParam));
        shownAt = GetTickCount64();
        result = D2DUITooltip::GetInstance().OnShowMessage(wParam, lParam);
        return true;
    }
    std::vector<int> shown;
    ULONGLONG shownAt = 0;
};

struct FocusSpy : D2DUIDialog {
    FocusSpy() : D2DUIDialog(191, 0, CLR(), nullptr, nullptr) {}
    void OnSetFocus(CWnd* old) override {
        ++focused;
        D2DUIDialog::OnSetFocus(old);
    }
    int focused = 0;
};

// Counts the focus losses of one window: a focus moved away and handed back is still a loss its owner acts on
// (an edit box commits its value and closes), though the focus ends where it was.
struct FocusLosses {
    static inline int count = 0;
    static inline WNDPROC original = nullptr;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KILLFOCUS) ++count;
        return CallWindowProcW(original, window, message, wParam, lParam);
    }
    static void Watch(HWND window) {
        count = 0;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FocusLosses::Proc)));
    }
};

bool PumpUntil(DWORD limitMs, const std::function<bool()>& done) {
    const ULONGLONG began = GetTickCount64();
    while (GetTickCount64() - began < limitMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        Sleep(5);
    }
    return done();
}

TEST(TooltipManager, InitTextsWindowWorkerAndTheOwnersShowMessage) {
    UseFixedTextSizes();
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    ASSERT_TRUE(MyHelper::GetInstance().LoadLanguageModule(CString(folder) + L"\\tooltip_texts.dll"));

    D2DUITooltip& tips = D2DUITooltip::GetInstance();
    auto* owner = new OwnerDialog;
    ASSERT_TRUE(owner->Create(191));
    owner->KillTimer(D2DUIDialog::kHoverTimer);
    owner->SetWindowPos(nullptr, 200, 200, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FocusSpy focus;
    ASSERT_TRUE(focus.Create(191));
    focus.KillTimer(D2DUIDialog::kHoverTimer);

    tips.Init(owner);
    ASSERT_NE(tips.Window(), nullptr);
    const HWND tipWindow = tips.Window()->m_hWnd;
    EXPECT_FALSE(IsWindowVisible(tipWindow));
    EXPECT_EQ(GetWindow(tipWindow, GW_OWNER), owner->m_hWnd);
    RECT r;
    GetWindowRect(tipWindow, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 50);

    struct Text {
        int number;
        const char* title;
        const char* body;
    };
    const Text texts[] = {{5, "Five", "The fifth tooltip"},
                          {103, "One hundred and three", "From the second table"},
                          {6, "", ""},   // no separator
                          {7, "", ""}};  // no text
    for (const Text& t : texts) {
        TooltipEntry entry;
        ASSERT_TRUE(tips.GetEntry(t.number, entry)) << t.number;
        EXPECT_EQ(Narrow(entry.title), t.title) << t.number;
        EXPECT_EQ(Narrow(entry.body), t.body) << t.number;
    }

    // A number no control can carry is not taken.
    tips.Request({10, 10}, 500, 2, nullptr);
    EXPECT_EQ(tips.PendingNumber(), -1);
    TooltipEntry none;
    EXPECT_FALSE(tips.GetEntry(500, none));

    tips.Window()->workAreasOverride = {{0, 0, 1280, 800}};
    // An edit in another pane holds the keyboard focus: a tooltip shown meanwhile must leave it there.
    HWND pane = CreateWindowExW(0, L"STATIC", L"pane", WS_POPUP | WS_VISIBLE, 700, 100, 200, 60, nullptr, nullptr,
                                nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 5, 5, 150, 24, pane, nullptr, nullptr, nullptr);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    FocusLosses::Watch(edit);
    focus.focused = 0;
    const ULONGLONG asked = GetTickCount64();
    tips.Request({300, 400}, 5, 2, &focus);
    // The tooltip waits about a second before it shows; how much later a loaded machine shows it is no fault.
    ASSERT_TRUE(PumpUntil(10000, [&] { return !owner->shown.empty(); }));
    EXPECT_EQ(owner->shown, std::vector<int>{5});
    EXPECT_GE(owner->shownAt - asked, 900u);
    EXPECT_TRUE(IsWindowVisible(tipWindow));
    GetWindowRect(tipWindow, &r);
    EXPECT_EQ(r.left, 295);
    EXPECT_EQ(r.top, 395);
    EXPECT_EQ(Narrow(tips.Window()->titleLabel->labelText), "Five");
    EXPECT_EQ(Narrow(tips.Window()->bodyLabel->labelText), "The fifth tooltip");
    PumpUntil(200, [] { return false; });
    EXPECT_EQ(GetFocus(), edit) << "the focus stays in the other pane";
    EXPECT_EQ(FocusLosses::count, 0) << "the edit lost the focus while the tooltip showed";
    EXPECT_EQ(focus.focused, 0);

    // The next control within the grace after leaving shows at once; leaving hides it.
    tips.Cancel(5);
    Sleep(20);
    tips.Request({300, 400}, 103, 2, nullptr);
    EXPECT_TRUE(PumpUntil(500, [&] { return owner->shown.size() == 2; }));
    EXPECT_EQ(Narrow(tips.Window()->titleLabel->labelText), "One hundred and three");
    PumpUntil(200, [] { return false; });
    EXPECT_EQ(GetFocus(), edit) << "a tooltip asked for without a focus window does not focus its owner either";
    EXPECT_EQ(FocusLosses::count, 0);
    DestroyWindow(pane);
    tips.Cancel(103);
    EXPECT_TRUE(PumpUntil(500, [&] { return !IsWindowVisible(tipWindow); }));
    // A show still queued when the pointer left arrives after the hide: the tooltip stays hidden.
    tips.OnShowMessage(103, 0);
    EXPECT_FALSE(IsWindowVisible(tipWindow));

    // The window goes with its owner; a later Init makes a new one for the new owner.
    owner->DestroyWindow();
    EXPECT_FALSE(IsWindow(tipWindow));
    EXPECT_EQ(tips.Window(), nullptr);
    EXPECT_EQ(tips.OnShowMessage(5, 0), 0) << "a late show message finds no window and does nothing";
    delete owner;

    OwnerDialog second;
    ASSERT_TRUE(second.Create(191));
    second.KillTimer(D2DUIDialog::kHoverTimer);
    tips.Init(&second);
    ASSERT_NE(tips.Window(), nullptr);
    EXPECT_EQ(GetWindow(tips.Window()->m_hWnd, GW_OWNER), second.m_hWnd);
    tips.Request({300, 400}, 5, 2, nullptr);
    EXPECT_TRUE(PumpUntil(3000, [&] { return !second.shown.empty(); }));
    tips.Cancel(5);
    second.DestroyWindow();
    MyHelper::GetInstance().FreeLanguageResource();
}

}  // namespace
