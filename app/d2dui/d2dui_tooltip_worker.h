#pragma once
// The tooltip's delay: the first tooltip shows 1000 ms after its request,
// later ones at once until the pointer has rested on no tooltip control for
// 100 ms or a click hid the tooltip. A worker thread runs the rule on the
// tooltip's events and posts the show message to the owner window.
#include "app/d2dui/d2dui_tooltip.h"
#include "common/owned.h"

#include <windows.h>

constexpr UINT WM_TOOLTIP_SHOW = WM_USER + 7;
constexpr DWORD kTooltipDelayMs = 1000;
constexpr DWORD kTooltipGraceMs = 100;

enum class TooltipEvent { Request, Cancel, Hide, Timeout };

struct TooltipDelay {
    int showing = 0;
    int showAtOnce = 0;
};

struct TooltipStep {
    DWORD nextTimeout = INFINITE;
    bool hide = false;
    bool show = false;
};
TooltipStep AdvanceTooltip(TooltipDelay& state, TooltipEvent event);

class D2DUITooltipWorker {
public:
    // Posts WM_TOOLTIP_SHOW (number, focus window handle) to owner; hides tooltipWindow (may be null) without a
    // cross-thread send, so the worker never waits for the UI thread and never holds the window object.
    D2DUITooltipWorker(D2DUITooltip& tooltips, HWND owner, HWND tooltipWindow);
    // Stops and joins the thread.
    ~D2DUITooltipWorker();
    D2DUITooltipWorker(const D2DUITooltipWorker&) = delete;
    D2DUITooltipWorker& operator=(const D2DUITooltipWorker&) = delete;

private:
    static unsigned __stdcall ThreadProc(void* self);
    void Run();

    D2DUITooltip& tooltips_;
    HWND owner_;
    HWND tooltipWindow_;
    halvex::HandleOwner stop_;
    halvex::HandleOwner thread_;
};
