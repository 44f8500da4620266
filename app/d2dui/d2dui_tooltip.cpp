#include "app/d2dui/d2dui_tooltip.h"

D2DUITooltip& D2DUITooltip::GetInstance() {
    static D2DUITooltip tooltip;
    return tooltip;
}

D2DUITooltip::D2DUITooltip()
    : request_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      cancel_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      hide_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void D2DUITooltip::Request(POINT anchor, int number, int placement, CWnd* focusWindow) {
    AcquireSRWLockExclusive(&lock_);
    bool take = number != pending_ && number != dismissed_;
    if (take) {
        dismissed_ = -1;
        pending_ = number;
        TooltipEntry& entry = entries_[number];
        entry.anchor = anchor;
        entry.focusWindow = focusWindow;
        entry.placement = placement;
    }
    ReleaseSRWLockExclusive(&lock_);
    if (take) SetEvent(request_.get());
}

void D2DUITooltip::Cancel(int hostShownNumber) {
    AcquireSRWLockExclusive(&lock_);
    bool take = hostShownNumber != -1 && hostShownNumber == pending_;
    if (take) pending_ = -1;
    ReleaseSRWLockExclusive(&lock_);
    if (take) SetEvent(cancel_.get());
}

void D2DUITooltip::Dismiss(int number) {
    AcquireSRWLockExclusive(&lock_);
    bool take = number != -1 && number == pending_;
    if (take) {
        dismissed_ = number;
        entries_[number].dismissed = 1;
        pending_ = -1;
    }
    ReleaseSRWLockExclusive(&lock_);
    if (take) SetEvent(hide_.get());
}

bool D2DUITooltip::GetEntry(int number, TooltipEntry& entry) const {
    AcquireSRWLockShared(&lock_);
    auto it = entries_.find(number);
    bool found = it != entries_.end();
    if (found) entry = it->second;
    ReleaseSRWLockShared(&lock_);
    return found;
}

int D2DUITooltip::PendingNumber() const {
    AcquireSRWLockShared(&lock_);
    int n = pending_;
    ReleaseSRWLockShared(&lock_);
    return n;
}

int D2DUITooltip::DismissedNumber() const {
    AcquireSRWLockShared(&lock_);
    int n = dismissed_;
    ReleaseSRWLockShared(&lock_);
    return n;
}
