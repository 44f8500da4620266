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
    const ULONGLONG began = GetTickCount64();
    ASSERT_TRUE(fx.Start(100));
    c.PumpUntilEnd(3000);
    EXPECT_LT(GetTickCount64() - began, 1000u);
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
    c.PumpUntilEnd(3000);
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
        const ULONGLONG began = GetTickCount64();
        fx.CloseAll();
        EXPECT_LT(GetTickCount64() - began, 1000u);
    }
    {
        CEffectEx fx;
        EffectItem* e = MakeEffect(fx, nullptr, 2, 10, 20);
        fx.Start(2);
        const ULONGLONG until = GetTickCount64() + 2000;
        while (!e->finished && GetTickCount64() < until) Sleep(2);
        EXPECT_EQ(e->finished, 1);
        // The destructor stops what the owner forgot to close.
    }
    {
        CEffectEx fx;
        EffectItem* e = MakeEffect(fx, c.hwnd, 3, 0, 40);  // nothing to step: start and end at once
        fx.Start(3);
        c.PumpUntilEnd(2000);
        EXPECT_EQ(c.Kinds(), (std::vector<int>{kEffectStart, kEffectEnd}));
        EXPECT_EQ(e->value, 0);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(c.events.size(), 2u) << "the never-started and untargeted effects posted nothing";
}

}  // namespace
