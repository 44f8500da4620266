#pragma once
// The environment settings dialog: log retention, temperature unit, output
// and refresh intervals, time-stamp format, raw file size, output folder,
// language, the contents of exported images and the alarm timing. OK and
// Apply copy every control into EnvironmentMan and write ENVIRONMENT. The
// output folder is picked on a worker thread, which hands the choice back to
// the dialog's own thread by a message.
#include "app/dialogs/dialog_common.h"
#include "app/foundation/thread_ex.h"
#include "common/owned.h"

#include <mutex>

class EnvironmentDlg : public SettingsDialog,
                       public ID2DUIDialogHandler,
                       public ID2DUIEventHandler,
                       public IMyEditHandler {
public:
    enum : int {
        kGeneralPanel = 100,
        kImagePanel = 101,
        kAlarmPanel = 102,
        kButtonPanel = 103,
        kLogDays = 1001,
        kTempFormat = 1003,
        kOutputInterval = 1005,
        kRefreshInterval = 1007,
        kTimestampFormat = 1009,
        kRawFileSize = 1011,
        kPickFolder = 1013,
        kOutputPath = 1014,
        kLanguage = 1016,
        kNote = 1017,
        kIncTimestamp = 1019,
        kTimestampLabel = 1020,
        kTimestampLoc = 1021,
        kImageSize = 1023,
        kIncColorbar = 1025,
        kIncIndicator = 1027,
        kIncROI = 1029,
        kAlarmThreshold = 1031,
        kAlarmDelay = 1033,
        kAlarmInterval = 1035,
        kOK = 1036,
        kApply = 1037,
        kCancel = 1038,
        kEditor = 1039,
    };
    // Posted by the folder worker when the picker has closed (wParam 1: a folder was chosen).
    static constexpr UINT kFolderPickedMessage = WM_APP + 0x50;

    explicit EnvironmentDlg(CWnd* parent);
    ~EnvironmentDlg() override;

    BOOL OnInitDialog() override;
    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void OnMyEditKillFocus(int) override { CommitInPlaceEdit(); }
    int OnMyEditKeyDown(int id, UINT key, UINT keyData) override { return OnEditKey(key); }

    void CommitInPlaceEdit();
    int OnEditKey(UINT key);
    void ApplySettings();
    int EditTarget() const { return editTarget_; }
    InPlaceEditor& Editor() { return editor_; }
    bool PickerOpen() const { return pickerOpen_; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    bool FocusOnClick() const override { return editTarget_ != 0; }
    void OnCancel() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int FolderPickerThreadProc(void* param);
    void CreateControls();
    D2DUIButton* MakeFolderButton();
    D2DUILabel* MakeOutputPathLabel();
    // The environment's values into the controls.
    void ShowSettings();
    int CurrentSelection(int id);
    int CheckState(int id);

    int editTarget_ = 0;
    InPlaceEditor editor_;
    CString labelFont_;
    CString valueFont_;
    CThreadEx<EnvironmentDlg> worker_;
    halvex::HandleOwner stopEvent_;
    halvex::HandleOwner pickEvent_;
    // The worker's choice, taken by the dialog's thread when the message arrives.
    std::mutex pickedLock_;
    CString picked_;
    CString pickerStart_;
    HWND pickerOwner_ = nullptr;
    bool pickerOpen_ = false;
};
