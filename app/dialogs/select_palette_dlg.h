#pragma once
// The palette selection dialog: the 13 palettes as large gradient buttons; a
// click applies the palette to the camera at once, stores GENERAL / PALETTE
// for a live camera and closes the dialog.
#include "app/dialogs/dialog_common.h"
#include "app/dialogs/dialog_rules.h"

class ThermalCamera;

class SelectPaletteDlg : public D2DUIDialog, public ID2DUIButtonHandler, public ID2DUIEventHandler {
public:
    static constexpr int kPanel = 12000;

    SelectPaletteDlg(ThermalCamera* camera, CWnd* parent);
    ~SelectPaletteDlg() override;

    BOOL OnInitDialog() override;
    // ID2DUIButtonHandler: the painter of the palette buttons.
    void DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override {
        DrawPaletteButton(control, target, brush);
    }
    void DrawPaletteButton(ID2DUIControlBase* control, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    void onBtnClk(int id) override { OnPaletteSelected(id); }
    void OnPaletteSelected(int id);

protected:
    void OnDeviceLost() override;

private:
    void CreateControls();
    void AddPaletteButton(int i);
    void CreatePaletteBrush(int i, ID2D1RenderTarget* target);

    ThermalCamera* camera_;
    ComPtr<ID2D1LinearGradientBrush> brushes_[kPaletteCount];
};
