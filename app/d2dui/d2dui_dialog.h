#pragma once
// The base of every dialog and popup: a dialog drawn entirely with Direct2D,
// with its own caption (title, minimise, maximise, close), a 10-pixel resize
// border, mouse routing to its drawn controls, and a 50 ms hover poll that
// drives hover states and tooltip requests.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "mfc/dialog.h"

#include <cstdint>
#include <functional>
#include <vector>

// Ids of the caption.
enum : int {
    kCaptionPanel = 2000,
    kTitleLabelId = 10000,
    kMinimiseButtonId = 10002,
    kMaximiseButtonId = 10003,
    kCloseButtonId = 10004,
};

// The resize border: the hit-test code of a client point and the cursor for
// it; 0 (and no cursor) inside. Right and bottom edges are outside the client.
int HitTestBorderZone(const RECT& client, POINT point, const wchar_t** cursor);

class D2DUIDialog : public CDialogEx, public D2DUICore, public D2DUIGrid {
public:
    D2DUIDialog(UINT templateId, int captionKind, CLR background, ID2DUIEventHandler* owner, CWnd* parent);
    ~D2DUIDialog() override;

    BOOL OnInitDialog() override;
    void CreateFrame();
    D2DUIButton* AddCaptionButton(int id, UINT pngId);
    void SetTitle(UINT pngId, const CString& title, const CString& fontName, float fontSize, int bold, int hAlign,
                  int centerGroup, const RectF& insets);
    // The list takes ownership.
    void AddControl(ID2DUIControlBase* control) { controls_.Add(control); }
    void AddControl(const CountedPtr<ID2DUIControlBase>& control) { controls_.Add(control); }
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    std::vector<D2DUIControlList::Entry> Controls() const { return controls_.Snapshot(); }
    int HitTestBorder(POINT point, const wchar_t** cursor = nullptr) const;
    // The owner closes a self-destroying popup this way; any other WM_CLOSE only hides it.
    void CloseByOwner();
    // One hover poll, normally from the dialog's 50 ms timer.
    void PollHover();

    BOOL PreTranslateMessage(MSG* msg) override;

    int onBorder = 0;
    int resizable = 1;
    int captionHeight = 35;
    int closeDestroys = 0;
    CLR backgroundColor;
    int frameVisible = 0;
    CLR frameColor;
    int gradientVisible = 0;
    CLR gradientStartColor;
    CLR gradientEndColor;
    int gradientDirection = 0;
    ComPtr<ID2D1SolidColorBrush> brush;
    int noResizeBorder = 0;
    int tracking = 0;
    ID2DUIDialogHandler* overlay = nullptr;
    int captionKind;
    int pressedControlId = -1;
    ID2DUIEventHandler* owner;
    int shownTooltipId = -1;

    // The hover poll's interval and timer.
    static constexpr UINT kHoverPollMs = 50;
    static constexpr UINT_PTR kHoverTimer = 0x4855;

protected:
    // The pointer as the hover poll sees it: false when this dialog is not the
    // foreground window (the poll then does nothing). A test may fake it.
    virtual bool ReadPointer(UINT& flags, CPoint& client);
    void OnDeviceLost() override;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    // Places the panels and what they host for the client's new size, once for each size. A dialog whose panels
    // follow the size sets their rectangles here before it lays them out.
    virtual void LayOutPanels() { Recalc(); }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The second press of a quick pair arrives as a double-click: to the controls it is one more press.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnCaptureChanged(CWnd* window) override;
    void OnTimer(UINT_PTR id) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    D2DUIControlList controls_;

    // The controls' pointer looks in the order of the list, and the repaint of each control whose look is no
    // longer that.
    std::vector<uint64_t> PointerLooks() const;
    void InvalidateChanged(const std::vector<uint64_t>& before);
    void InvalidateControl(const D2DUIControlBase& control);
    // For a host that lays its whole window out anew on a click and paints it at once (a maximise, a panel
    // switched): paint draws the window with the hover where the pointer is now, and the click that led there then
    // repaints only the controls whose pointer looks change after that paint, not the whole window a second time.
    void PaintWholeNow(const std::function<void()>& paint);

private:
    // The part (client coordinates) is drawn on a target whose top-left corner is the client's origin; the rest
    // of the target keeps the last frame.
    void DrawOffscreen(ID2D1RenderTarget* t, const D2D1_RECT_F& part, D2D1_POINT_2F origin);
    // part: the paint's clip, in client coordinates.
    void DrawContent(ID2D1RenderTarget* t, const D2D1_RECT_F& part);
    void CancelShownTooltip();

    ComPtr<ID2D1GradientStopCollection> gradientStops_;
    ComPtr<ID2D1LinearGradientBrush> gradientBrush_;
    bool ownerClosing_ = false;
    unsigned wholePaints_ = 0;
    // The pointer looks the last whole paint drew.
    std::vector<uint64_t> wholeLooks_;
};

// Start and end of a linear gradient over a rectangle: 0 top to bottom, 1 left
// to right, 2 top-left to bottom-right, 3 top-right to bottom-left.
D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES GradientLine(const RectF& area, int direction);
// A two-stop gradient (gamma 2.2, clamp) over the area; null when the target cannot make it.
ComPtr<ID2D1LinearGradientBrush> MakeGradient(ID2D1RenderTarget* t, CLR start, CLR end, const RectF& area,
                                              int direction);

// A popup owned by another window deletes itself when that window is destroyed, which may happen before its
// creator lets go of it. It is closed here only while the handle taken at its creation still maps to it.
void ClosePopupIfAlive(D2DUIDialog* popup, HWND popupWindow);
