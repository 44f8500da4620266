// The main window's focus with a child window of another thread on top of its children, as a docked chart is, while
// that thread does not answer: the window takes the focus and gives it back without waiting for that thread.
#include "app/shell/own_thread_focus.h"

#include "app/foundation/thread_input.h"
#include "common/owned.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

OwnThreadFocus* g_focus = nullptr;

// The system's dialog, but for the two messages the main window handles itself.
INT_PTR CALLBACK FocusDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATE) {
        g_focus->OnActivate(window, LOWORD(wParam) != WA_INACTIVE);
        return TRUE;
    }
    if (message == WM_SETFOCUS) {
        g_focus->OnSetFocus(window);
        return TRUE;
    }
    return FALSE;
}

// An empty dialog template: its controls are made by hand.
struct EmptyTemplate {
    DLGTEMPLATE head{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 200, 100};
    WORD menu = 0, windowClass = 0, title = 0;
};

// A child window of the dialog made by a thread of its own, put on top of the dialog's children, and that thread
// then holds (waits, serving no message) until it is let go or kHoldMs has passed.
class HeldChild {
public:
    static constexpr DWORD kHoldMs = 5000;

    explicit HeldChild(HWND parent, DWORD style = 0) : parent_(parent), style_(style) {
        made_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        passed_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &HeldChild::Run, this, 0, nullptr);
        // The child's creation tells the parent: this thread answers while it waits.
        while (MsgWaitForMultipleObjects(1, &made_, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }
    ~HeldChild() {
        SetEvent(release_);
        // The thread ends once its window is gone with the dialog's destruction; it reads nothing of this object
        // once it has passed its hold.
        WaitForSingleObject(passed_, 10000);
        CloseHandle(thread_);
        CloseHandle(made_);
        CloseHandle(release_);
        CloseHandle(passed_);
    }
    HWND Window() const { return window_; }
    // False once the thread served messages again.
    bool StillHeld() const { return !awake_; }

private:
    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<HeldChild*>(param);
        self->window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | self->style_, 0, 0, 50, 50,
                                        self->parent_, nullptr, nullptr, nullptr);
        SetWindowPos(self->window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetEvent(self->made_);
        WaitForSingleObject(self->release_, kHoldMs);
        self->awake_ = true;
        const HWND window = self->window_;
        SetEvent(self->passed_);
        MSG msg;
        while (IsWindow(window) && MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0)
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return 0;
    }

    HWND parent_;
    DWORD style_;
    HANDLE made_ = nullptr, release_ = nullptr, passed_ = nullptr, thread_ = nullptr;
    HWND window_ = nullptr;
    std::atomic<bool> awake_{false};
};

class OwnThreadFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_focus = &focus;
        EmptyTemplate t;
        dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.head, nullptr, &FocusDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        own = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 60, 0, 50, 20, dialog, nullptr, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        SetActiveWindow(dialog);
    }
    void TearDown() override {
        if (other) DestroyWindow(other);
        if (dialog) DestroyWindow(dialog);
        g_focus = nullptr;
    }

    OwnThreadFocus focus;
    HWND dialog = nullptr, own = nullptr, other = nullptr;
};

// The system's dialog gives the focus that comes to it to its first control, here the held thread's window, and
// waits for that thread's answer first.
TEST_F(OwnThreadFocusTest, TheWindowKeepsTheFocusItTakesWhileAnotherThreadsChildIsHeld) {
    HeldChild held(dialog);
    ASSERT_NE(held.Window(), nullptr);
    ASSERT_EQ(GetWindow(dialog, GW_CHILD), held.Window()) << "the held thread's window is not the first child";
    SetFocus(own);
    SetFocus(dialog);
    EXPECT_TRUE(held.StillHeld()) << "the focus waited for the held thread";
    EXPECT_EQ(GetFocus(), dialog);
}

// What had the focus when the window went inactive has it again when the window is active again, as with the
// system's dialog; and with nothing saved the window keeps the focus itself.
TEST_F(OwnThreadFocusTest, TheOwnControlThatHadTheFocusGetsItBackOnActivation) {
    HeldChild held(dialog);
    SetFocus(own);
    SetActiveWindow(other);
    EXPECT_NE(GetFocus(), own);
    SetActiveWindow(dialog);
    EXPECT_EQ(GetFocus(), own);
    // Given back once: a later focus of the window's own stays with it.
    SetFocus(dialog);
    EXPECT_EQ(GetFocus(), dialog);
    EXPECT_TRUE(held.StillHeld()) << "the focus waited for the held thread";
}

// The keys the system's dialog would take for the window, with the held thread's window on top of its children: a
// character that the focus does not take (looked for as a mnemonic among all children), and Tab (moving to the next
// control). The window answers at once, and the focus moves among this thread's controls alone.
TEST_F(OwnThreadFocusTest, KeysForTheWindowNeverWaitForAnotherThreadsChild) {
    // A tab stop as a chart's window is.
    HeldChild held(dialog, WS_TABSTOP);
    ASSERT_EQ(GetWindow(dialog, GW_CHILD), held.Window()) << "the held thread's window is not the first child";
    HWND second = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 120, 0, 50, 20, dialog, nullptr,
                                  nullptr, nullptr);
    SetWindowLongPtrW(own, GWL_STYLE, GetWindowLongPtrW(own, GWL_STYLE) | WS_TABSTOP);
    const struct {
        const char* name;
        HWND focus;
        UINT message;
        WPARAM key;
        HWND focusAfter;
    } keys[] = {
        {"a letter for the window itself", dialog, WM_CHAR, 'a', dialog},
        {"a letter for the window itself, pressed", dialog, WM_KEYDOWN, 'A', dialog},
        {"Tab from the first edit box", own, WM_KEYDOWN, VK_TAB, second},
        {"Tab from the last, round past the held window", second, WM_KEYDOWN, VK_TAB, own},
        {"a letter in an edit box", own, WM_CHAR, 'b', own},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        SetFocus(key.focus);
        MSG msg{key.focus, key.message, key.key, 0};
        const bool used = OwnThreadDialogKey(dialog, &msg);
        if (!used) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        EXPECT_TRUE(held.StillHeld()) << "the key waited for the held thread";
        EXPECT_EQ(GetFocus(), key.focusAfter);
    }
    wchar_t text[8] = {};
    GetWindowTextW(own, text, 8);
    EXPECT_STREQ(text, L"b") << "the edit box takes its character";
    DestroyWindow(second);
}

}  // namespace

namespace {

// An edit box of another thread on the dialog, as a chart's is: it takes the focus, then its thread holds until it is
// let go; once let go, the thread shares its input with the dialog's again and its edit box takes the focus back, as
// a press in the chart has it do.
class FocusedEditOfAnotherThread {
public:
    explicit FocusedEditOfAnotherThread(HWND parent) : parent_(parent) {
        thread_.reset(CreateThread(nullptr, 0, &FocusedEditOfAnotherThread::Run, this, 0, nullptr));
        EXPECT_TRUE(PumpUntilSet(made_.get()));
    }
    ~FocusedEditOfAnotherThread() {
        SetEvent(release_.get());
        // Its thread ends with its window; it reads this object until then.
        if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntilSet(thread_.get()));
    }
    HWND Window() const { return window_; }
    bool StillHeld() const { return !awake_; }
    // Lets the thread go and waits until its edit box took the focus again.
    bool LetGoAndRefocus() {
        SetEvent(release_.get());
        return PumpUntilSet(focused_.get());
    }

private:
    static bool PumpUntilSet(HANDLE event) {
        // The other thread's focus changes send to this thread's windows: served while waiting.
        for (;;) {
            const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) return true;
            if (r != WAIT_OBJECT_0 + 1) return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }
    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<FocusedEditOfAnotherThread*>(param);
        self->window_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, self->parent_, nullptr,
                                        nullptr, nullptr);
        SetFocus(self->window_);
        SetEvent(self->made_.get());
        WaitForSingleObject(self->release_.get(), 5000);
        self->awake_ = true;
        ShareInputWithParent(self->window_);
        SetFocus(self->window_);
        SetEvent(self->focused_.get());
        MSG msg;
        while (IsWindow(self->window_) && MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0)
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return 0;
    }

    HWND parent_;
    halvex::HandleOwner made_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner focused_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner thread_;
    HWND window_ = nullptr;
    std::atomic<bool> awake_{false};
};

}  // namespace

// The operator gave a chart's edit box the focus, and the chart's thread then stopped answering: a press on the
// main window's own edit box takes the focus at once, where moving the focus waited for that thread. Once the chart
// answers again, its edit box takes the focus with a press and gets the keys again.
TEST_F(OwnThreadFocusTest, APressNeverWaitsForTheThreadWhoseEditBoxHasTheFocus) {
    FocusedEditOfAnotherThread chart(dialog);
    ASSERT_NE(chart.Window(), nullptr);
    ASSERT_EQ(GetFocus(), chart.Window());
    const POINT at{5, 5};
    const MSG press{own, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y), GetTickCount(), at};
    const DWORD start = GetTickCount();
    EXPECT_TRUE(PartFocusBeforePress(press));
    DispatchMessageW(&press);
    SendMessageW(own, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_LT(GetTickCount() - start, 2000u) << "the press waited for the held thread";
    EXPECT_TRUE(chart.StillHeld()) << "the press waited for the held thread";
    EXPECT_EQ(GetFocus(), own);

    ASSERT_TRUE(chart.LetGoAndRefocus());
    EXPECT_EQ(GetFocus(), chart.Window()) << "the chart's edit box took a focus of its own thread alone";
    // A thread that answers is left sharing the input.
    const MSG again{own, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y), GetTickCount(), at};
    EXPECT_FALSE(PartFocusBeforePress(again));
}
