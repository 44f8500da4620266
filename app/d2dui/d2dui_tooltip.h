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
#include <memory>

class D2DUITooltipDlg;
class D2DUITooltipWorker;

struct TooltipEntry {
    CString title;
    CString body;
    POINT anchor{0, 0};
    CWnd* focusWindow = nullptr;
    // The focus window's handle, taken when it asked: the show message carries it, never the object, which
    // may be gone by the time the message is handled.
    HWND focusHandle = nullptr;
    int placement = 0;
    int dismissed = 0;
};

class D2DUITooltip {
public:
    static D2DUITooltip& GetInstance();
    virtual ~D2DUITooltip();

    // The owner receives the show messages; the first call makes the tooltip window (owned by the owner) and
    // starts the delay worker. Every call loads the texts of all tooltip numbers from the language module.
    void Init(CWnd* owner);
    // "title@#body" of that text id into the entry; any other text leaves the entry as it was.
    static void LoadText(TooltipEntry& entry, UINT textId);
    // The owner's handler of the show message (number, focus window handle): shows the tooltip of that
    // number; the keyboard focus stays where it was. Returns 0.
    LRESULT OnShowMessage(WPARAM number, LPARAM focusWindow);
    // The tooltip window went with its owner.
    void ForgetWindow(const D2DUITooltipDlg* window);
    D2DUITooltipDlg* Window() const { return window_; }
    CWnd* Owner() const { return owner_; }

    // Nothing when the number is pending already, was dismissed and nothing else asked since, or is no tooltip.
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

    // UI thread only.
    CWnd* owner_ = nullptr;
    D2DUITooltipDlg* window_ = nullptr;
    std::unique_ptr<D2DUITooltipWorker> worker_;
    HWND workerOwner_ = nullptr;
    HWND workerWindow_ = nullptr;

    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    int pending_ = -1;
    int dismissed_ = -1;
    std::map<int, TooltipEntry> entries_;
    halvex::HandleOwner request_;
    halvex::HandleOwner cancel_;
    halvex::HandleOwner hide_;
};
