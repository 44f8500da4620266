#include "app/d2dui/d2dui_tooltip.h"

#include "app/d2dui/d2dui_tooltip_rules.h"
#include "app/d2dui/d2dui_tooltip_window.h"
#include "app/d2dui/d2dui_tooltip_worker.h"
#include "app/foundation/my_helper.h"

D2DUITooltip& D2DUITooltip::GetInstance() {
    static D2DUITooltip tooltip;
    return tooltip;
}

D2DUITooltip::D2DUITooltip()
    : request_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      cancel_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      hide_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    // Every number has its entry before any host asks, so a request never grows the map under a reader.
    for (int n = 0; n < kTooltipCount; ++n) entries_[n];
}

D2DUITooltip::~D2DUITooltip() {
    // Before the events it waits on are closed.
    worker_.reset();
}

void D2DUITooltip::Init(CWnd* owner) {
    owner_ = owner;
    if (!window_) {
        auto* window = new D2DUITooltipDlg(owner);
        if (window->Create(191, owner)) {
            window->UpdateWindow();
            window->SetWindowPos(nullptr, 0, 0, 100, 50, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
            window_ = window;
        } else {
            delete window;
        }
    }
    const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    const HWND windowHandle = window_ ? window_->GetSafeHwnd() : nullptr;
    if (!worker_ || ownerHandle != workerOwner_ || windowHandle != workerWindow_) {
        // The worker holds handles only; a new owner or window means a new worker.
        worker_.reset();
        worker_ = std::make_unique<D2DUITooltipWorker>(*this, ownerHandle, windowHandle);
        workerOwner_ = ownerHandle;
        workerWindow_ = windowHandle;
    }
    AcquireSRWLockExclusive(&lock_);
    for (int n = 0; n < kTooltipCount; ++n) LoadText(entries_[n], TooltipTextId(n));
    ReleaseSRWLockExclusive(&lock_);
}

void D2DUITooltip::LoadText(TooltipEntry& entry, UINT textId) {
    SplitTooltipText(MyHelper::GetInstance().GetResString(textId), entry.title, entry.body);
}

LRESULT D2DUITooltip::OnShowMessage(WPARAM number, LPARAM) {
    // The worker's hide overtakes a show still queued here: a tooltip withdrawn meanwhile must not come back and
    // stay up with no pointer over its control.
    if (static_cast<int>(number) != PendingNumber()) return 0;
    // Hovering a control must not end an edit elsewhere: the focus stays with whatever held it before the
    // show, and goes back there should showing the window have moved it.
    const HWND focus = ::GetFocus();
    TooltipEntry entry;
    if (window_ && GetEntry(static_cast<int>(number), entry))
        window_->PlaceAndShow(entry.anchor, entry.placement, entry.title, entry.body);
    if (focus && ::GetFocus() != focus && IsWindow(focus)) ::SetFocus(focus);
    return 0;
}

void D2DUITooltip::ForgetWindow(const D2DUITooltipDlg* window) {
    if (window && window == window_) window_ = nullptr;
}

void D2DUITooltip::Request(POINT anchor, int number, int placement, CWnd* focusWindow) {
    AcquireSRWLockExclusive(&lock_);
    bool take = number != pending_ && number != dismissed_ && entries_.count(number) != 0;
    if (take) {
        dismissed_ = -1;
        pending_ = number;
        TooltipEntry& entry = entries_[number];
        entry.anchor = anchor;
        entry.focusWindow = focusWindow;
        entry.focusHandle = focusWindow ? focusWindow->GetSafeHwnd() : nullptr;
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
