/*
 * Runs the tooltip delay on a thread of its own. Run waits on the stop event and the three tooltip
 * events, turns what woke it into a TooltipEvent, and lets AdvanceTooltip decide whether to hide
 * or show and how long to wait next. The timing state lives on that thread's stack, so it needs no
 * lock.
 */
#include "app/d2dui/d2dui_tooltip_worker.h"

#include <process.h>

TooltipStep AdvanceTooltip(TooltipDelay& s, TooltipEvent event) {
    TooltipStep step;
    switch (event) {
        case TooltipEvent::Request:
            if (!s.showing) {
                step.nextTimeout = kTooltipDelayMs;
                return step;
            }
            // With showing and showAtOnce both set, the Timeout case skips its first two branches
            // and goes straight to the show. The returned step has no timeout, which also ends a
            // running grace.
            s.showAtOnce = 1;
            return AdvanceTooltip(s, TooltipEvent::Timeout);
        case TooltipEvent::Cancel:
            step.hide = true;
            // Stays set through the grace: a request within 100 ms shows at once, otherwise the
            // timeout clears it.
            s.showing = 1;
            step.nextTimeout = kTooltipGraceMs;
            return step;
        case TooltipEvent::Hide:
            step.hide = true;
            s.showing = 0;
            s.showAtOnce = 0;
            return step;
        case TooltipEvent::Timeout:
            if (!s.showing) {
                // The delay after the first request has passed.
                s.showing = 1;
            } else if (!s.showAtOnce) {
                // The grace after a cancel passed with no new request: the next tooltip waits again.
                s.showing = 0;
                return step;
            }
            step.show = true;
            s.showAtOnce = 0;
            return step;
    }
    return step;
}

D2DUITooltipWorker::D2DUITooltipWorker(D2DUITooltip& tooltips, HWND owner, HWND tooltipWindow)
    : tooltips_(tooltips),
      owner_(owner),
      tooltipWindow_(tooltipWindow),
      stop_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    thread_.reset(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &D2DUITooltipWorker::ThreadProc, this, 0, nullptr)));
}

D2DUITooltipWorker::~D2DUITooltipWorker() {
    SetEvent(stop_.get());
    // The join must come before the members are destroyed, since Run still uses them.
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

unsigned __stdcall D2DUITooltipWorker::ThreadProc(void* self) {
    static_cast<D2DUITooltipWorker*>(self)->Run();
    return 0;
}

void D2DUITooltipWorker::Run() {
    // When several events are signalled the lowest index wins, so stop comes before the others.
    HANDLE events[4] = {stop_.get(), tooltips_.RequestEvent(), tooltips_.CancelEvent(), tooltips_.HideEvent()};
    TooltipDelay state;
    DWORD timeout = INFINITE;
    for (;;) {
        const DWORD r = WaitForMultipleObjects(4, events, FALSE, timeout);
        TooltipEvent event;
        if (r == WAIT_OBJECT_0 + 1)
            event = TooltipEvent::Request;
        else if (r == WAIT_OBJECT_0 + 2)
            event = TooltipEvent::Cancel;
        else if (r == WAIT_OBJECT_0 + 3)
            event = TooltipEvent::Hide;
        else if (r == WAIT_TIMEOUT)
            event = TooltipEvent::Timeout;
        else
            break;  // stop, or a wait that cannot go on
        const TooltipStep step = AdvanceTooltip(state, event);
        if (step.hide && tooltipWindow_) ShowWindowAsync(tooltipWindow_, SW_HIDE);
        if (step.show) {
            // Read when the delay ends, so the number shown is the one pending now, not the one at
            // the request.
            const int number = tooltips_.PendingNumber();
            TooltipEntry entry;
            if (number != -1 && tooltips_.GetEntry(number, entry))
                PostMessageW(owner_, WM_TOOLTIP_SHOW, static_cast<WPARAM>(number),
                             reinterpret_cast<LPARAM>(entry.focusHandle));
        }
        // Each event replaces the wait: a second request during the first delay starts the 1000 ms
        // anew.
        timeout = step.nextTimeout;
    }
}
