#pragma once
// The temperature correction dialog: emissivity, atmosphere temperature,
// transmission and zero offset of the whole image and whether the user
// correction is in force. Edits a copy of ROI slot 0's correction block; OK
// and Apply put it into the camera and the settings (TEMP_CORRECTION).
#include "app/dialogs/dialog_common.h"
#include "app/dialogs/dialog_rules.h"

class ThermalCamera;

// The block the dialog edits: the correction values and the own-correction flag.
struct CorrectionCopy {
    EngineThermalCorrection values{0.95f, 20.0f, 1.0f, 0.0f};
    int32_t ownCorrection = 0;
};

class TempCorrDlg : public SettingsDialog,
                    public ID2DUIDialogHandler,
                    public ID2DUIEventHandler,
                    public IMyEditHandler {
public:
    enum : int {
        kSwitchPanel = 1,
        kValuePanel = 2,
        kButtonPanel = 3,
        kUserCorrection = 1001,
        kEmissivity = 1003,
        kAtmosphere = 1005,
        kTransmission = 1007,
        kZeroOffset = 1009,
        kDefaults = 1010,
        kOK = 1011,
        kApply = 1012,
        kCancel = 1013,
        kEditor = 1014,
    };

    TempCorrDlg(ThermalCamera* camera, CWnd* parent);
    ~TempCorrDlg() override;

    BOOL OnInitDialog() override;
    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void OnMyEditKillFocus(int) override { AcceptEdit(); }
    int OnMyEditKeyDown(int id, UINT key, UINT keyData) override;

    void AcceptEdit();
    void SaveSettings();

    const CorrectionCopy& Copy() const { return copy_; }
    int EditMode() const { return editMode_; }
    InPlaceEditor& Editor() { return editor_; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void CreateControls();
    void ShowValues();
    // Into the camera and the settings; never refused.
    bool Commit();
    int TempFormat() const;

    ThermalCamera* camera_;
    CorrectionCopy copy_;
    InPlaceEditor editor_;
    int editMode_ = 0;
};
