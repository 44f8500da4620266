#pragma once
// The process-wide tooltip requests: which tooltip number is pending, which
// was dismissed by a click, and where each should appear. Hosts request,
// cancel and dismiss; the tooltip window and its delay worker act on the
// state and the events.
#include "app/foundation/value_types.h"
#include "common/owned.h"
#include "mfc/cstring.h"
#include "mfc/wnd.h"

#include <map>

struct TooltipEntry {
    CString title;
    CString body;
    POINT anchor{0, 0};
    CWnd* focusWindow = nullptr;
    int placement = 0;
    int dismissed = 0;
};

class D2DUITooltip {
public:
    static D2DUITooltip& GetInstance();
    virtual ~D2DUITooltip() = default;

    // Nothing when the number is pending already or was dismissed and nothing else asked since.
    void Request(POINT anchor, int number, int placement, CWnd* focusWindow);
    // A host whose last requested number is still pending withdraws it.
    void Cancel(int hostShownNumber);
    // A click on the control whose tooltip is pending hides it until another number is requested.
    void Dismiss(int number);
    // A copy of the entry; false when the number has none.
    bool GetEntry(int number, TooltipEntry& entry) const;

    int PendingNumber() const;
    int DismissedNumber() const;
    HANDLE RequestEvent() const { return request_.get(); }
    HANDLE CancelEvent() const { return cancel_.get(); }
    HANDLE HideEvent() const { return hide_.get(); }

private:
    D2DUITooltip();

    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    int pending_ = -1;
    int dismissed_ = -1;
    std::map<int, TooltipEntry> entries_;
    halvex::HandleOwner request_;
    halvex::HandleOwner cancel_;
    halvex::HandleOwner hide_;
};
