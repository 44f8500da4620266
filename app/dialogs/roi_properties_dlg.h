#pragma once
// The ROI properties dialog: one ROI's colour, its minimum and maximum
// markers, its own isotherm and its own temperature correction, edited on
// copies and handed to the camera (ThermalCamera::ApplyROI) only on OK or
// Apply. The name is shown read only; kind and geometry are not edited here.
#include "app/records/camera_records.h"
#include "app/dialogs/dialog_common.h"
#include "app/dialogs/dialog_rules.h"
#include "app/dialogs/temp_corr_dlg.h"

class ThermalCamera;

// What the dialog edits of a ROI record.
struct ROIRecordCopy {
    EngineROIConfig config{};
    int32_t index = -1;
    CString name;
    int32_t color = 0;
    ROIRect rect;
    int32_t indicator = 0;
};

class ROIPropertiesDlg : public SettingsDialog,
                         public ID2DUIDialogHandler,
                         public ID2DUIEventHandler,
                         public IMyEditHandler {
public:
    enum : int {
        kNamePanel = 15000,
        kIsoPanel = 15001,
        kCorrectionPanel = 15002,
        kButtonPanel = 15003,
        kColour = 1001,
        kIndicator = 1003,
        kIsoUse = 1005,
        kUserCorrection = 1007,
        kColourOrPalette = 1008,
        kIsoColour = 1009,
        kPalette = 1010,
        kAlpha = 1012,
        kTrackMode = 1014,
        kOpenUp = 1015,
        kOpenDown = 1016,
        kUpper = 1019,
        kLower = 1020,
        kEditor = 1021,
        kEmissivity = 1023,
        kAtmosphere = 1025,
        kTransmission = 1027,
        kZeroOffset = 1029,
        kResetCorrection = 1030,
        kOK = 1031,
        kApply = 1032,
        kCancel = 1033,
    };

    // slot is one of the camera's ROI slots (0..19); the camera's slot changes only on OK or Apply.
    ROIPropertiesDlg(ThermalCamera* camera, int slot, CWnd* parent);
    ~ROIPropertiesDlg() override;

    BOOL OnInitDialog() override;
    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onRadioBtnSel(int id, int index) override { OnRadioSelChange(id, index); }
    void onComboSel(int id, int index) override { OnComboSelChange(id, index); }
    void onSliderPos(int id, int value) override { OnSliderChange(id, value); }
    void OnMyEditKillFocus(int) override { CommitInPlaceEdit(); }
    int OnMyEditKeyDown(int, UINT key, UINT) override { return OnEditKey(key); }

    void OnRadioSelChange(int id, int index);
    void OnComboSelChange(int id, int index);
    void OnSliderChange(int id, int value);
    void CommitInPlaceEdit();
    int OnEditKey(UINT key);
    void SetTrackMode(int mode);
    void ShowInPlaceEditor(const CString& text, const D2DUIButton& field);

    const ROIRecordCopy& RecordCopy() const { return record_; }
    const CorrectionCopy& Correction() const { return correction_; }
    int EditTarget() const { return editTarget_; }
    int SlotIndex() const { return slotIndex_; }
    InPlaceEditor& Editor() { return editor_; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    bool FocusOnClick() const override { return editTarget_ != 0; }

private:
    void CreateControls();
    D2DUILabel* MakeNameLabel(int id, const CString& font);
    D2DUICombo* MakePaletteCombo(const CString& font);
    void FillControls();
    void ShowIsoEnds();
    void ShowCorrection();
    bool Commit();
    int TempFormat() const;

    ThermalCamera* camera_;
    int slotIndex_;
    CountedPtr<IPaletteComboHandler> painter_;
    int labelIdCounter_ = 0;
    InPlaceEditor editor_;
    CorrectionCopy correction_;
    ROIRecordCopy record_;
    int editTarget_ = 0;
};
