#pragma once
#include <cstdint>

// Frames per second, recomputed once 1000 ms or more have passed.
class FPSCalc {
public:
    // Nanoseconds of a monotonic clock; the steady clock unless a test gives one.
    using Clock = int64_t (*)();

    explicit FPSCalc(Clock clock = nullptr);
    virtual ~FPSCalc() = default;

    void Tick();
    float GetRate() const { return m_rate; }

    int64_t m_last;
    uint32_t m_count = 0;
    float m_rate = 0.0f;

private:
    Clock clock_;
};

// Selects the first n characters of an edit control and scrolls to the caret.
#include <windows.h>
void SetEditSelection(HWND edit, int n);
