/*
 * Decides from plain values when panes refresh and which commands are offered; in PaneRefresh,
 * Frame refreshes or leaves one refresh owed, OwedInMs gives the wait for it and TakeOwed settles
 * it.
 */
#include "app/shell/main_rules.h"

#include "app/shell/main_commands.h"

bool RepaintDue(DWORD now, DWORD& last, DWORD intervalMs) {
    if (static_cast<DWORD>(now - last) <= intervalMs) return false;
    last = now;
    return true;
}

bool PaneRefresh::Frame(DWORD now) {
    // A refresh made now also cancels one still owed from an earlier frame.
    owed_ = !RepaintDue(now, last_, interval_);
    return !owed_;
}

DWORD PaneRefresh::OwedInMs(DWORD now) const {
    if (!owed_) return kNothingOwed;
    const DWORD elapsed = now - last_;
    // The added 1 matches the strict comparison in RepaintDue: with an interval of 100 and 30 ms
    // gone the wait is 71, which ends at 101, the first tick that counts as due.
    return elapsed > interval_ ? 0 : interval_ + 1 - elapsed;
}

bool PaneRefresh::TakeOwed(DWORD now) {
    if (!owed_ || !RepaintDue(now, last_, interval_)) return false;
    owed_ = false;
    return true;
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
