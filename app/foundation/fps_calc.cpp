#include "app/foundation/fps_calc.h"

#include <chrono>

namespace {
int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

FPSCalc::FPSCalc(Clock clock) : clock_(clock ? clock : &SteadyNow) { m_last = clock_(); }

void FPSCalc::Tick() {
    ++m_count;
    int64_t now = clock_();
    int64_t elapsedMs = (now - m_last) / 1000000;
    if (elapsedMs < 1000) return;
    m_rate = static_cast<float>(m_count) * 1000.0f / static_cast<float>(elapsedMs);
    m_count = 0;
    m_last = now;
}

void SetEditSelection(HWND edit, int n) {
    SendMessageW(edit, EM_SETSEL, 0, n);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}
