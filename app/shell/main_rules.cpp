#include "app/shell/main_rules.h"

#include "app/shell/main_commands.h"

bool RepaintDue(DWORD now, DWORD& last, DWORD intervalMs) {
    if (static_cast<DWORD>(now - last) <= intervalMs) return false;
    last = now;
    return true;
}

bool PaneRefresh::Frame(DWORD now) {
    owed_ = !RepaintDue(now, last_, interval_);
    return !owed_;
}

DWORD PaneRefresh::OwedInMs(DWORD now) const {
    if (!owed_) return kNothingOwed;
    const DWORD elapsed = now - last_;
    return elapsed > interval_ ? 0 : interval_ + 1 - elapsed;
}

bool PaneRefresh::TakeOwed(DWORD now) {
    if (!owed_ || !RepaintDue(now, last_, interval_)) return false;
    owed_ = false;
    return true;
}

int NextForcedPaint(ForcedPaintRound& round, bool viewOverdue, size_t others,
                    const std::function<bool(size_t)>& waits) {
    auto view = [&round] {
        if (!round.going) round = ForcedPaintRound{true, 0, false};
        round.viewLast = true;
        return 0;
    };
    if (viewOverdue && !round.viewLast) return view();
    if (round.going) {
        for (size_t i = round.next; i < others; ++i) {
            if (!waits(i)) continue;
            round.next = i + 1;
            round.viewLast = false;
            return static_cast<int>(i) + 1;
        }
        round = ForcedPaintRound{};
    }
    // No other pane waits: the image view again.
    return viewOverdue ? view() : -1;
}

bool ToolbarButtonEnabled(int id, bool on, bool file) {
    const bool liveOnly = id == kCameraMessageButton || id == kRawRecordButton || id == kAlarmButton;
    return on && !(liveOnly && file);
}

int SourceButtonEnabled(int id, bool on) {
    if (id == kConnectButton) return on ? 0 : 1;
    if (id == kDisconnectButton) return on ? 1 : 0;
    return -1;
}

bool IsothermMenuHasRoom(int isothermsInUse, int isothermCount) { return isothermsInUse < isothermCount; }
