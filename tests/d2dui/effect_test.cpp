// Effects on real threads, posting to a message-only window.
#include "app/d2dui/d2dui_effect.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Collector {
    HWND hwnd = nullptr;
    std::vector<std::pair<int, int>> events;  // (wParam, value at arrival)
    EffectItem* watched = nullptr;

    Collector() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Collector::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvexEffectCollector";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Collector() { DestroyWindow(hwnd); }

    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_EFFECT) {
            auto* self = reinterpret_cast<Collector*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            if (self) self->events.emplace_back(static_cast<int>(w), static_cast<int>(l));
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }

    // Pumps until an end event arrives or the time runs out.
    void PumpUntilEnd(DWORD limitMs) {
        const ULONGLONG until = GetTickCount64() + limitMs;
        while (GetTickCount64() < until) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            for (const auto& e : events)
                if (e.first == kEffectEnd) return;
            Sleep(1);
        }
    }
    std::vector<int> Kinds() const {
        std::vector<int> k;
        for (const auto& e : events) k.push_back(e.first);
        return k;
    }
};

EffectItem* MakeEffect(CEffectEx& fx, HWND target, int id, int end, unsigned duration) {
    fx.target = target;
    return fx.CreateEffect(id, end, duration);
}

TEST(Effect, StartStepsAndEndInOrder) {
    Collector c;
    CEffectEx fx;
    EffectItem* e = MakeEffect(fx, c.hwnd, 100, 10, 40);
    ASSERT_TRUE(fx.Start(100));
    // The bound only ends a wait for an end that never comes; the steps' count and order are what is checked.
    c.PumpUntilEnd(30000);
    std::vector<int> expected{kEffectStart};
    expected.insert(expected.end(), 10, kEffectStep);
    expected.push_back(kEffectEnd);
    EXPECT_EQ(c.Kinds(), expected);
    for (const auto& ev : c.events) EXPECT_EQ(ev.second, 100);
    EXPECT_EQ(e->value, 10);
    EXPECT_EQ(e->finished, 1);
    fx.CloseAll();
    EXPECT_TRUE(fx.IsEmpty());
}

TEST(Effect, RestartBeginsAgain) {
    Collector c;
    CEffectEx fx;
    EffectItem* e = MakeEffect(fx, c.hwnd, 7, 10, 200);
    fx.Start(7);
    while (e->value < 2) Sleep(1);
    fx.Start(7);
    c.PumpUntilEnd(30000);
    int starts = 0;
    for (int k : c.Kinds()) starts += k == kEffectStart;
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(c.Kinds().back(), kEffectEnd);
    EXPECT_EQ(e->value, 10);
}

TEST(Effect, NeverStartedOrNoTargetCloseCleanly) {
    Collector c;
    {
        CEffectEx fx;
        MakeEffect(fx, c.hwnd, 1, 10, 40);
        fx.CloseAll();  // returns: nothing was started, so there is nothing to wait for
    }
    {
        CEffectEx fx;
        EffectItem* e = MakeEffect(fx, nullptr, 2, 10, 20);
        fx.Start(2);
        const ULONGLONG until = GetTickCount64() + 30000;
        while (!e->finished && GetTickCount64() < until) Sleep(2);
        EXPECT_EQ(e->finished, 1);
        // The destructor stops what the owner forgot to close.
    }
    {
        CEffectEx fx;
        EffectItem* e = MakeEffect(fx, c.hwnd, 3, 0, 40);  // nothing to step: start and end at once
        fx.Start(3);
        c.PumpUntilEnd(30000);
        EXPECT_EQ(c.Kinds(), (std::vector<int>{kEffectStart, kEffectEnd}));
        EXPECT_EQ(e->value, 0);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(c.events.size(), 2u) << "the never-started and untargeted effects posted nothing";
}

// A handler that runs while CloseAll waits (it dispatches this thread's messages) and closes the effects again:
// the outer call must not walk a list the inner one emptied. The first worker's wait is held open by a stand-in
// thread until the handler has run, so the handler always runs inside the outer wait.
TEST(Effect, CloseAllReenteredFromAHandlerItDispatchesLeavesNothingBehind) {
    struct Reenter {
        CEffectEx fx;
        HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        int calls = 0;
        bool emptyAfterInner = false;
    } r;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP) {
            auto* self = reinterpret_cast<Reenter*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            ++self->calls;
            SetEvent(self->handled);
            self->fx.CloseAll();
            self->emptyAfterInner = self->fx.IsEmpty();
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HalvexEffectReenter";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&r));

    EffectItem* first = MakeEffect(r.fx, window, 1, 10, 40);
    MakeEffect(r.fx, window, 2, 10, 40);
    MakeEffect(r.fx, window, 3, 10, 40);
    HANDLE gate = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 10000) == WAIT_OBJECT_0 ? 0 : 1; },
        r.handled, 0, nullptr);
    ASSERT_NE(gate, nullptr);
    // The real worker still ends on its stop event; its handle is only no longer the one waited for.
    first->thread.reset(gate);
    PostMessageW(window, WM_APP, 0, 0);

    r.fx.CloseAll();
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.emptyAfterInner);
    EXPECT_TRUE(r.fx.IsEmpty());
    DestroyWindow(window);
    CloseHandle(r.handled);
}

}  // namespace
