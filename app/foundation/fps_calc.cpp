#include "app/foundation/fps_calc.h"

#include <chrono>

namespace {
int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

FPSCalc::FPSCalc(Clock clock) : clock_(clock ? clock : &SteadyNow) {
    m_last = clock_();
    m_lastTick = m_last;
}

float FPSCalc::GetRate() const {
    const float rate = m_rate.load();
    if (rate <= 0.0f) return 0.0f;
    const int64_t silentMs = (clock_() - m_lastTick.load()) / 1000000;
    const double intervalMs = 1000.0 / double(rate);
    const double limit = intervalMs * 2.5 > double(kStoppedMs) ? intervalMs * 2.5 : double(kStoppedMs);
    return double(silentMs) >= limit ? 0.0f : rate;
}

void FPSCalc::Tick() {
    ++m_count;
    int64_t now = clock_();
    m_lastTick = now;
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
