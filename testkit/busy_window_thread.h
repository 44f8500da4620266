#pragma once
// A window thread kept as busy as a loaded machine keeps the main window's while frames come: a pane painted again
// for every frame whose paint takes longer than a frame lasts (the image view of a playing recording on a slow
// machine), above the other panes in the paint order as the image view is, and the frames' notices, posted at 30
// a second from another thread as the camera posts them. For the tests of the panes' turns.
#include <windows.h>

#include "common/owned.h"
#include "mfc/wnd.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace busy_thread {

struct BusyPane : CWnd {
    // Made above its siblings: the system hands it its paints before theirs.
    BOOL Make(CWnd* parent, const CRect& r) {
        if (!CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, r, parent, 1)) return FALSE;
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return TRUE;
    }
    void OnPaint() override {
        lastPaint = GetTickCount();
        CPaintDC dc(m_hWnd);
        Sleep(45);
    }
    DWORD LastPaintTick() const { return lastPaint; }
    DWORD lastPaint = 0;
};

// Where the frames' notices are taken, on the thread that runs the windows.
struct FrameNotices : CWnd {
    static constexpr UINT kNotice = WM_APP + 1;
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != kNotice) return false;
        onFrame();
        result = 0;
        return true;
    }
    std::function<void()> onFrame;
};

// Posts `frames` notices and runs this thread's messages (paints included) until every one was taken, or limitMs
// passed; onFrame runs for each on this thread. A notice is posted only once the last was taken, so that a loaded
// machine that stalls this thread gets no burst of notices, which would pass in fewer paints' time than the frames
// they show. The notices taken.
inline int RunFrames(int frames, const std::function<void()>& onFrame, DWORD limitMs = 60000) {
    FrameNotices notices;
    if (!notices.CreateEx(0, nullptr, L"notices", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0)) return 0;
    int taken = 0;
    halvex::HandleOwner takenEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    notices.onFrame = [&] {
        ++taken;
        onFrame();
        SetEvent(takenEvent.get());
    };
    std::atomic<bool> running{true};
    std::thread camera([&] {
        ULONGLONG due = GetTickCount64();
        for (int i = 0; i < frames && running; ++i) {
            const ULONGLONG now = GetTickCount64();
            if (due > now) Sleep(DWORD(due - now));
            PostMessageW(notices.m_hWnd, FrameNotices::kNotice, 0, 0);
            WaitForSingleObject(takenEvent.get(), 10000);
            // A frame's time after the last was due, or at once when this thread took it later still, as frames
            // keep coming while a thread falls behind: the thread never finds its queue empty for long.
            due = std::max(due + 33, GetTickCount64());
        }
    });
    const ULONGLONG end = GetTickCount64() + limitMs;
    for (ULONGLONG now = GetTickCount64(); taken < frames && now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (taken < frames && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    running = false;
    camera.join();
    notices.DestroyWindow();
    return taken;
}

// How many times a window was painted (each paint it took: one that left it waiting does not count), and what
// `look` read at each.
class PaintsOf {
public:
    explicit PaintsOf(HWND window, std::function<void()> look = {}) : window_(window), look_(std::move(look)) {
        current_ = this;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintsOf::Proc)));
    }
    ~PaintsOf() {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        current_ = nullptr;
    }
    PaintsOf(const PaintsOf&) = delete;
    PaintsOf& operator=(const PaintsOf&) = delete;
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        PaintsOf* self = current_;
        const LRESULT result = CallWindowProcW(self->original_, window, message, wParam, lParam);
        if (message == WM_PAINT && !GetUpdateRect(window, nullptr, FALSE)) {
            ++self->count_;
            if (self->look_) self->look_();
        }
        return result;
    }
    static inline PaintsOf* current_ = nullptr;
    HWND window_;
    std::function<void()> look_;
    WNDPROC original_ = nullptr;
    int count_ = 0;
};

}  // namespace busy_thread
