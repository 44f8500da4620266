#pragma once
// The alarm configuration dialog: an overview of the camera's four alarms as cards, and one alarm enlarged to
// the whole dialog with its editing page. It edits the camera's AlarmSlot records directly; OK on a page
// rebuilds that alarm's slot from the page and rewrites its ALARM_<n> member of the settings document.
//
// Files: alarm_config_dlg.cpp (construction, layout, navigation, writing the slot and the settings),
// alarm_cards.cpp (the overview's cards), alarm_page_controls.cpp (the page's controls and the rows that hold
// them), alarm_page.cpp (the page: layout, filling, enable rules, in-place editing), alarm_sound_preview.cpp (the sound file worker and the preview). The computations are in
// alarm_page_model.h and alarm_card_model.h.
#include "app/camera/alarm_sound.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_date_picker.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_edit.h"
#include "app/d2dui/d2dui_effect.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_time_picker.h"
#include "app/dialogs/alarm_card_model.h"
#include "app/dialogs/alarm_page_model.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"

#include <functional>
#include <memory>
#include <vector>

class ThermalCamera;
class CameraAlarms;
struct AlarmCardControlSpec;
struct AlarmPageItem;
struct AlarmPageRow;
class DataLoader;
class EnvironmentMan;

// What the dialog works with; every member left empty means the real thing.
struct AlarmDialogServices {
    DataLoader* settings = nullptr;         // DataLoader::GetInstance()
    EnvironmentMan* environment = nullptr;  // EnvironmentMan::GetInstance()
    // The camera's alarms: the dialog writes a slot under its lock and then asks for a reset of its run-time
    // state. Without them the slots are written as they are.
    CameraAlarms* alarms = nullptr;
    AlarmTextLookup texts;                                // MyHelper::GetResString
    std::function<std::unique_ptr<IAlarmSound>()> sound;  // the preview: MakeDirectShowSound()
    std::function<COleDateTime()> now;                    // COleDateTime::GetCurrentTime
    // The delete question; answers 6 for Yes. D2DUIMessageBox::Show.
    std::function<int(const CString& text, int type, CLR title)> ask;
};

// The preview's graph events, and the sound worker's chosen path (lParam: a heap CString the dialog frees).
constexpr UINT WM_ALARM_PREVIEW_EVENT = WM_APP + 1;
constexpr UINT WM_ALARM_SOUND_FILE = WM_APP + 0x120;

// The controls of one card, by their number 1..37 (index 0 unused).
struct AlarmCardControls {
    ID2DUIControlBase* controls[kAlarmCardControls + 1] = {};
    D2DUICheckButton* Switch() const { return static_cast<D2DUICheckButton*>(controls[1]); }
    D2DUIButton* Button(int n) const { return static_cast<D2DUIButton*>(controls[n]); }
    D2DUILabel* Label(int n) const { return static_cast<D2DUILabel*>(controls[n]); }
};

class AlarmConfigDlg : public D2DUIDialog,
                       public ID2DUIDialogHandler,
                       public ID2DUIEventHandler,
                       public IMyEditHandler {
public:
    static constexpr UINT kTemplate = 193;
    static constexpr int kViewEffect = 100;
    static constexpr int kEditorId = 150;

    AlarmConfigDlg(ThermalCamera* camera, CWnd* parent, AlarmDialogServices services = {});
    ~AlarmConfigDlg() override;

    BOOL OnInitDialog() override;

    // ID2DUIDialogHandler: the frame and the cover of switched-off alarms.
    void OnDraw() override { PaintOverlay(); }
    void PaintOverlay();

    // ID2DUIEventHandler.
    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onComboSel(int id, int index) override { OnComboSelChange(id, index); }
    void onSliderPos(int id, int position) override { OnSliderChange(id, position); }
    void OnComboSelChange(int id, int index);
    void OnSliderChange(int id, int value);

    // IMyEditHandler: the in-place editor.
    void OnMyEditKillFocus(int id) override { CommitInPlaceEdit(); }
    int OnMyEditKeyDown(int id, UINT key, UINT keyData) override { return OnEditKey(key); }
    void CommitInPlaceEdit();
    int OnEditKey(UINT key);

    // Navigation and writing (alarm_config_dlg.cpp).
    void OpenAlarm(int alarm);
    void CloseAlarm(bool apply);
    void OnEffectNotify(WPARAM event, LPARAM effectId);
    void StepLayoutAnimation();
    void ApplyPageToSlot();
    void SaveAlarm();
    void RemoveAlarmSection(int alarm);

    // Cards (alarm_cards.cpp).
    void LayoutCards();
    void RefreshCard(int alarm);
    void SetAlarmEnabled(int alarm, int on);
    void DeleteAlarm(int alarm);
    bool IsCardConfigured(int alarm) const;

    // Page (alarm_page.cpp).
    void ShowDetailPage();
    AlarmPage ReadPage() const;
    AlarmPageState PageState() const;
    void BeginInPlaceEdit(D2DUIButton* field, int target);
    void CancelInPlaceEdit();

    // Sound (alarm_sound_preview.cpp).
    bool PlayAlarmSound();
    void StopAlarmSound();
    void BrowseSoundFile() { SetEvent(openEvent_.get()); }
    LRESULT OnPreviewGraphEvent();
    bool PreviewPlaying() const { return preview_ && preview_->IsPlaying(); }

    // State the tests and the gallery look at.
    ThermalCamera* camera;
    CString labelFont;
    CString valueFont;
    std::unique_ptr<MyEdit> editor;
    int editTarget = 0;
    AlarmCardControls cards[kAlarmCount];
    CEffectEx effects;
    std::vector<ID2DUIControlBase*> cardLists[kAlarmCount];
    std::vector<ID2DUIControlBase*> pageList;
    AlarmDialogGeometry geometry;
    D2DUIGridPanel* cardPanels[kAlarmCount] = {};
    int m_nDetailAlarmIdx = -1;
    int expanded = 0;

    // Page controls.
    D2DUIButton* okButton = nullptr;
    D2DUIButton* cancelButton = nullptr;
    D2DUIGroupBox* groups[5] = {};
    D2DUICheckButton* condSwitch[2] = {};
    D2DUICombo* roiCombo[2] = {};
    D2DUICombo* targetCombo[2] = {};
    D2DUICombo* typeCombo[2] = {};
    D2DUIButton* temp1Field[2] = {};
    D2DUIButton* secondField[2] = {};
    D2DUICombo* operatorCombo = nullptr;
    D2DUICheckButton* scheduleSwitch = nullptr;
    D2DUIDatePicker* dateField[2] = {};  // start, end
    D2DUITimePicker* timeField[2] = {};  // pattern start, end
    D2DUICombo* patternCombo = nullptr;
    D2DUICheckButton* weekdaySwitch[7] = {};
    D2DUICombo* fillCombo = nullptr;
    D2DUIColorButton* colorButton = nullptr;
    D2DUISlider* alphaSlider = nullptr;
    D2DUIButton* thicknessField = nullptr;
    D2DUICheckButton* digitalSwitch[2] = {};
    D2DUICheckButton* soundSwitch = nullptr;
    D2DUIButton* browseButton = nullptr;
    D2DUILabel* soundPathLabel = nullptr;
    D2DUIButton* playButton = nullptr;
    D2DUIButton* stopButton = nullptr;
    D2DUICheckButton* fileSwitch[6] = {};

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    friend class AlarmConfigDlgTestAccess;

    // Building (alarm_cards.cpp and alarm_page_controls.cpp).
    void CreateControls();
    void CreateCards();
    void CreatePage();
    D2DUICheckButton* AddSwitch(int id, const CString& text, float size, std::vector<ID2DUIControlBase*>& list);
    D2DUICombo* AddDropDown(int id, UINT iconPng, const std::vector<CString>& items);
    D2DUIButton* AddEditField(int id, const CString& text);
    D2DUILabel* AddCaptionLabel(int id, const CString& text);
    D2DUILabel* AddValueLabel(int id, const CString& text, std::vector<ID2DUIControlBase*>& list);
    D2DUILabel* AddIconLabel(int id, UINT png, const CString& text, float size, std::vector<ID2DUIControlBase*>& list);
    D2DUIButton* AddIconButton(int id, UINT png, std::vector<ID2DUIControlBase*>& list);
    D2DUIGroupBox* AddGroup(int id, UINT png, const CString& title);
    // The page's controls in creation order, each made in its look, and the rows of a group's grid.
    std::vector<AlarmPageItem> PageItems();
    ID2DUIControlBase* MakePageControl(const AlarmPageItem& item);
    void PlaceInGroup(D2DUIGroupBox* box, const std::vector<AlarmPageRow>& rows);
    void AddCardPanel(int alarm);
    ID2DUIControlBase* MakeCardControl(int alarm, const AlarmCardControlSpec& item);
    void LayoutPage();
    void FillPage();
    void ApplySwitchRule(int switchId);
    void SetEnabled(ID2DUIControlBase* control, bool on);
    ID2DUIControlBase* PageControl(int id) const;
    void SetPanelControlsState(int panelId, int state);
    void ShowList(const std::vector<ID2DUIControlBase*>& list, bool on);
    void SetFieldText(D2DUIButton* field, const CString& text);
    void SetComboSel(D2DUICombo* combo, int index);
    void OnTypeChange(int condition, int index);
    int ComboSel(const D2DUICombo* combo) const;
    CString Text(UINT id) const;
    int TempFormat() const;
    COleDateTime Now() const;
    void CommitEditedText(int target, const CString& text);

    // Sound (alarm_sound_preview.cpp).
    int SoundFileThreadProc(void* param);
    void OnSoundFileChosen(CString* path);

    AlarmDialogServices services_;
    DataLoader* settings_;
    EnvironmentMan* environment_;
    CThreadEx<AlarmConfigDlg> soundWorker_;
    halvex::HandleOwner stopEvent_;
    halvex::HandleOwner openEvent_;
    std::unique_ptr<IAlarmSound> preview_;
    bool viewAnimating_ = false;
    int fillingPage_ = 0;
    D2DUIButton* editField_ = nullptr;
};
