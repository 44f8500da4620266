#pragma once
// The narrow bar of icon buttons beside the image: six ROI tools, four view toggles, the frame-rate combo and
// the alarm-function toggle. Every click goes to the main window's handler; the main window drives the bar
// back through CreateItems, SetEnable, EnableROITools and SetItemState.
//
// Hover highlight and tooltips follow the pointer even while it rests (no mouse message then): a worker polls
// the pointer every 50 ms and posts what it saw to the bar, whose own thread runs the hover tests and paints.
// The controls are touched by the UI thread alone.
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/foundation/thread_ex.h"
#include "app/panels/quick_toolbar_items.h"
#include "app/panels/panel_texts.h"
#include "mfc/controls.h"

#include <atomic>

// Posted by the hover worker to the bar: lParam a QuickToolbarPointer*, which the bar deletes.
constexpr UINT WM_TOOLBAR_POINTER = WM_USER + 31;

struct QuickToolbarPointer {
    POINT client{0, 0};
    int leftButton = 0;
    // The bar's count of handled mouse messages when the worker read the pointer: a pointer read before a mouse
    // message the bar has handled since is older than what the bar knows, and is dropped.
    unsigned mouseMessages = 0;
};

class QuickToolbar : public CStatic, public D2DUICore, public D2DUIGrid {
public:
    explicit QuickToolbar(ID2DUIEventHandler* owner);
    ~QuickToolbar() override;

    // Targets, layout, the twelve controls, the frame-rate items, the hover worker. Once the window exists.
    void CreateItems();
    void SetEnable(int enable);
    void EnableROITools(int enable);
    // Tools only change their picture; the toggles with notify also tell the owner, as a click would.
    void SetItemState(int id, int checked, int notify);
    // The checked state of a button, -1 for an id that is none.
    int GetItemState(int id);
    // Selects a frame-rate item without telling the owner (creation, disconnect).
    void SelectFrameRate(int index);
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    std::vector<D2DUIControlList::Entry> Controls() const { return controls_.Snapshot(); }
    int IsHoverRunning() const { return hoverThread_.IsRunning(); }
    unsigned MouseMessageCount() const { return mouseMessages_.load(); }

    int HoverThreadProc(void* param);
    // One hover pass for a pointer in client coordinates (what the worker's message runs).
    void HoverAt(POINT client, int leftButton);

    ID2DUIEventHandler* owner;
    D2DUICheckButton* tools[kQuickToolbarTools] = {};
    D2DUICheckButton* toggles[4] = {};
    D2DUICombo* frameRate = nullptr;
    D2DUICheckButton* alarmFunction = nullptr;
    int pressedControl = -1;
    int shownTooltip = -1;
    int tracking = 0;
    CLR backgroundColor{34, 32, 47};
    TextLookup texts = LanguageTexts();
    // The hover worker's period in milliseconds.
    DWORD hoverPeriod = 50;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The second press of a quick pair arrives as a double-click: to the buttons it is one more press.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnCaptureChanged(CWnd* window) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnDestroy() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDeviceLost() override { brush_.reset(); }

private:
    D2DUICheckButton* MakeButton(const QuickToolbarItem& item);
    D2DUICombo* MakeFrameRateCombo(const QuickToolbarItem& item);
    void AddBarPanel();
    void CancelShownTooltip();
    void StopHoverThread();

    D2DUIControlList controls_;
    ComPtr<ID2D1SolidColorBrush> brush_;
    halvex::HandleOwner stop_;
    CThreadEx<QuickToolbar> hoverThread_;
    // One pointer message at a time: a busy UI thread does not pile them up.
    std::atomic<int> pointerPosted_{0};
    // The mouse messages the bar has handled. On a loaded machine the worker can be held between its read of the
    // pointer and its post: its pointer then comes after the operator's move and press, and would take the
    // control's hover (and with it the press) back to where the pointer was before.
    std::atomic<unsigned> mouseMessages_{0};
    // The window the worker reports to, set before it starts.
    std::atomic<HWND> hoverWindow_{nullptr};
};
