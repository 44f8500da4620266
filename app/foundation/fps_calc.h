#pragma once
#include <cstdint>

#include <atomic>

// Frames per second, recomputed once 1000 ms or more have passed. A rate whose ticks stopped reads 0 once no
// tick came for kStoppedMs, or for two and a half of its own intervals when it is slower than that allows. The
// ticks that come again after that count from the first of them: until a second has passed, the rate is that of
// the ticks since then, once kFirstRateMs have passed.
class FPSCalc {
public:
    // Nanoseconds of a monotonic clock; the steady clock unless a test gives one.
    using Clock = int64_t (*)();
    static constexpr int64_t kStoppedMs = 1500;
    static constexpr int64_t kFirstRateMs = 250;

    explicit FPSCalc(Clock clock = nullptr);
    virtual ~FPSCalc() = default;

    void Tick();
    // Read on other threads than the one that ticks.
    float GetRate() const;

    int64_t m_last;
    uint32_t m_count = 0;
    std::atomic<float> m_rate{0.0f};
    std::atomic<int64_t> m_lastTick;

private:
    static bool ReadsStopped(float rate, int64_t silentMs);

    Clock clock_;
    // Since the ticks came again, no whole second has passed (the stream thread's, as Tick).
    bool firstWindow_ = false;
};

// Selects the first n characters of an edit control and scrolls to the caret.
#include <windows.h>
void SetEditSelection(HWND edit, int n);
