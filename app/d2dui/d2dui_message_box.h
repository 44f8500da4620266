#pragma once
// The application's own modal message box, 550 x 250 and centred: title bar
// with the application's name and a close button, a picture by type, the
// message, and OK or Yes and No. Real mouse messages drive it: no hover
// poll, no tooltips, no resize border.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "mfc/dialog.h"

class D2DUIMessageBox : public CDialogEx, public D2DUICore, public D2DUIGrid, public ID2DUIEventHandler {
public:
    enum : int { kCloseId = 20044, kIconId = 1000, kTextId = 2000 };
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 250;

    // type: 0 plain, 4 Yes/No, 16 error, 48 warning (the MB_ values). Returns
    // the button that ended the box (1, 6 or 7), 20044 for the close button,
    // or the dialog's own result when it was closed otherwise (2 for WM_CLOSE).
    static int Show(const CString& message, int type, CLR background);

    D2DUIMessageBox(const CString& message, int type, CLR background);
    ~D2DUIMessageBox() override;

    BOOL OnInitDialog() override;
    void onBtnClk(int id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    // The picture of a message type.
    static UINT PictureOf(int type);

    int messageType;
    CString message;
    CString title;
    CLR backgroundColor;
    ComPtr<ID2D1SolidColorBrush> brush;
    int tracking = 0;
    int pressedControlId = -1;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The second press of a quick pair arrives as a double-click: to the buttons it is one more press.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnDeviceLost() override {
        brush.reset();
        backgroundGradient_.Reset();
    }

private:
    void CreateFrame();
    void LayOutPanels();

    D2DUIControlList controls_;
    KeptLinearGradient backgroundGradient_;
};
