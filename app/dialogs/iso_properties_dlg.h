#pragma once
// The isotherm properties dialog: edits a copy of one of the camera's four
// isotherms (on/off, colour or palette, opacity, grey-level or temperature
// ends, open towards either end of the scale) and hands it to the camera only
// on OK or Apply, after checking that its lower end lies below its upper end.
#include "app/records/camera_records.h"
#include "app/dialogs/dialog_common.h"
#include "app/dialogs/dialog_rules.h"

class ThermalCamera;

class ISOPropertiesDlg : public SettingsDialog,
                         public ID2DUIDialogHandler,
                         public ID2DUIEventHandler,
                         public IMyEditHandler {
public:
    enum : int {
        kGrid = 15004,
        kEnabled = 1003,
        kColourOrPalette = 1004,
        kColour = 1005,
        kPalette = 1006,
        kAlpha = 1008,
        kTrackMode = 1010,
        kOpenUp = 1011,
        kOpenDown = 1012,
        kUpperLabel = 1013,
        kLowerLabel = 1014,
        kUpper = 1015,
        kLower = 1016,
        kEditor = 1017,
        kOK = 1018,
        kApply = 1019,
        kCancel = 1020,
    };

    // isotherm is one of the camera's four (0..3); the camera's record changes only on OK or Apply.
    ISOPropertiesDlg(ThermalCamera* camera, int isotherm, CWnd* parent);
    ~ISOPropertiesDlg() override;

    BOOL OnInitDialog() override;

    // ID2DUIEventHandler
    void onBtnClk(int id) override { OnButton(id); }
    void onCheckBtnClk(int id, int state) override { OnCheck(id, state); }
    void onRadioBtnSel(int id, int index) override { OnRadio(id, index); }
    void onComboSel(int id, int index) override { OnCombo(id, index); }
    void onSliderPos(int id, int value) override { OnSlider(id, value); }
    // IMyEditHandler
    void OnMyEditKillFocus(int) override { OnEditKillFocus(); }
    int OnMyEditKeyDown(int, UINT key, UINT) override { return OnEditKey(key); }

    void OnButton(int id);
    void OnCheck(int id, int state);
    void OnRadio(int id, int index);
    void OnCombo(int id, int index);
    void OnSlider(int id, int value);
    void OnEditKillFocus() { ApplyEdit(); }
    int OnEditKey(UINT key);
    void SwitchTrackMode(int mode);
    void ApplyEdit();
    // Opens the editor over value button 1015 (target 1) or 1016 (target 2).
    void ShowEditAt(int target);

    const IsothermRecord& Copy() const { return copy_; }
    int EditTarget() const { return editTarget_; }
    InPlaceEditor& Editor() { return editor_; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void BuildPage();
    void ApplyEnableRules();
    void ShowEnds();
    TrackRange Range() const;
    int TempFormat() const;
    bool Commit();

    ThermalCamera* camera_;
    int target_;
    IsothermRecord copy_;
    CountedPtr<IISOPaletteComboHandler> painter_;
    InPlaceEditor editor_;
    int editTarget_ = 0;
};
