/*
 * Turns Tick calls into a rate by counting them over a window of at least a second and dividing by
 * its true length. GetRate checks for silence itself, since a stopped source sends no Tick that
 * could clear the rate.
 */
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

bool FPSCalc::ReadsStopped(float rate, int64_t silentMs) {
    if (rate <= 0.0f) return false;
    const double intervalMs = 1000.0 / double(rate);
    // At 25 per second, 2.5 intervals are 100 ms, so the 1500 ms floor applies; at 1 per second
    // the limit is 2500 ms.
    const double limit = intervalMs * 2.5 > double(kStoppedMs) ? intervalMs * 2.5 : double(kStoppedMs);
    return double(silentMs) >= limit;
}

float FPSCalc::GetRate() const {
    const float rate = m_rate.load();
    if (rate <= 0.0f) return 0.0f;
    return ReadsStopped(rate, (clock_() - m_lastTick.load()) / 1000000) ? 0.0f : rate;
}

void FPSCalc::Tick() {
    const int64_t now = clock_();
    const int64_t before = m_lastTick.exchange(now);
    // A window that spanned the silence would show, for a second, a rate the source never had.
    if (ReadsStopped(m_rate.load(), (now - before) / 1000000)) {
        // This tick opens the new window and is not counted: 5 more ticks within 250 ms give 20
        // per second.
        m_rate = 0.0f;
        m_count = 0;
        m_last = now;
        firstWindow_ = true;
        return;
    }
    ++m_count;
    const int64_t elapsedMs = (now - m_last) / 1000000;
    if (elapsedMs < 1000) {
        if (firstWindow_ && elapsedMs >= kFirstRateMs)
            m_rate = static_cast<float>(m_count) * 1000.0f / static_cast<float>(elapsedMs);
        return;
    }
    m_rate = static_cast<float>(m_count) * 1000.0f / static_cast<float>(elapsedMs);
    m_count = 0;
    m_last = now;
    firstWindow_ = false;
}

void SetEditSelection(HWND edit, int n) {
    SendMessageW(edit, EM_SETSEL, 0, n);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}
