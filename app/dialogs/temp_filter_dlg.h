#pragma once
// The temperature filter dialog: the camera's 3x3 raw-frame filter, the box
// blur with its strength (0 off, up to 15) and the sharpening filter. OK and
// Apply set the camera's fields and, for a live camera, GENERAL's keys.
#include "app/dialogs/dialog_common.h"

class ThermalCamera;

class TempFilterDlg : public SettingsDialog, public ID2DUIDialogHandler, public ID2DUIEventHandler {
public:
    enum : int {
        kPanel = 100,
        kFilter3x3 = 1001,
        kBoxBlur = 1003,
        kSharpening = 1005,
        kOK = 1006,
        kApply = 1007,
        kCancel = 1008,
    };

    TempFilterDlg(ThermalCamera* camera, CWnd* parent);
    ~TempFilterDlg() override;

    BOOL OnInitDialog() override;
    void onBtnClk(int id) override;
    void onSliderPos(int id, int value) override { OnSliderChange(id, value); }
    void OnSliderChange(int id, int value);
    void SaveSettings();

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void CreateControls();
    void ApplyToCamera();

    ThermalCamera* camera_;
    CString labelFont_;
    CString valueFont_;
};
