#include "app/d2dui/pane_turns.h"

#include <utility>

PaneTurns::PaneTurns(Pane view, std::vector<Pane> others)
    : view_(std::move(view)), others_(std::move(others)), otherWaits_(others_.size()) {}

bool PaneTurns::Waited(const Pane& p, PaintWait& wait, DWORD now, DWORD limitMs) {
    // A hidden pane is never painted, so it never waits; and under Wine each look at an update region is two round
    // trips to the server, made for every pane at every frame's notice.
    const bool waiting = p.window && p.window->m_hWnd && ::IsWindowVisible(p.window->m_hWnd) &&
                         ::GetUpdateRect(p.window->m_hWnd, nullptr, FALSE);
    // Painted meanwhile and invalidated again: the wait counts from that paint, not from the first look.
    const bool overdue = wait.Look(waiting, now, limitMs);
    return overdue && static_cast<DWORD>(now - p.lastPaint()) > limitMs;
}

int PaneTurns::OnFrame() {
    const DWORD now = GetTickCount();
    // Every pane is looked at on every notice, so that its wait counts from when it began.
    const bool viewOverdue = Waited(view_, viewWait_, now, kViewWaitMs);
    std::vector<bool> overdue(others_.size());
    for (size_t i = 0; i < others_.size(); ++i) overdue[i] = Waited(others_[i], otherWaits_[i], now, kPaneWaitMs);
    if (static_cast<DWORD>(now - forcedEnd_) < forcedLength_) return -1;
    if (HIWORD(::GetQueueStatus(QS_INPUT))) return -1;
    const int pane = NextForcedPaint(round_, viewOverdue, others_.size(), [&overdue](size_t i) { return bool(overdue[i]); });
    if (pane < 0) return pane;
    (pane == 0 ? view_ : others_[size_t(pane - 1)]).window->UpdateWindow();
    forcedEnd_ = GetTickCount();
    forcedLength_ = forcedEnd_ - now;
    return pane;
}
