// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/dialogs/environment_dlg.h"
#include "app/dialogs/dialog_rules.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "mfc/pickers.h"

#include <objbase.h>

namespace {

// Ties a number field's button to its edit target and to the setting behind it. The member pointer
// lets one loop show, find or store all the fields, whichever environment object is in use.
struct ValueField {
    int id;
    int target;
    std::atomic<int> EnvironmentMan::*field;
};
// The targets must match the cases in ClampEnvironmentValue, or a typed value passes without
// limits. Target 0 must stay unused, since editTarget_ uses it to mean that no edit is open.
const ValueField kValueFields[] = {
    {EnvironmentDlg::kLogDays, 1, &EnvironmentMan::LOG_LIMIT_DAY},
    {EnvironmentDlg::kOutputInterval, 2, &EnvironmentMan::OUTPUT_INTERVAL},
    {EnvironmentDlg::kRefreshInterval, 3, &EnvironmentMan::REFRESH_INTERVAL},
    {EnvironmentDlg::kAlarmThreshold, 5, &EnvironmentMan::ALM_THRESHOLD},
    {EnvironmentDlg::kAlarmDelay, 6, &EnvironmentMan::ALM_DELAY},
    {EnvironmentDlg::kAlarmInterval, 7, &EnvironmentMan::ALM_INTERVAL},
};

// Like ValueField, but for settings picked from a list or switched on and off, which need no edit
// target.
struct ChoiceField {
    int id;
    std::atomic<int> EnvironmentMan::*field;
};
// These settings store the selected position, so the order of the items in CreateControls gives
// the numbers their meaning. Celsius comes first there because TEMP_FORMAT 0 is Celsius;
// reordering a list would change what saved settings mean.
const ChoiceField kCombos[] = {
    {EnvironmentDlg::kTempFormat, &EnvironmentMan::TEMP_FORMAT},
    {EnvironmentDlg::kTimestampFormat, &EnvironmentMan::TIMESTAMP_FORMAT},
    {EnvironmentDlg::kRawFileSize, &EnvironmentMan::RAW_REC_FILE_SIZE},
    {EnvironmentDlg::kLanguage, &EnvironmentMan::LANGUAGE},
    {EnvironmentDlg::kTimestampLoc, &EnvironmentMan::IMG_TIMESTAMP_LOC},
    {EnvironmentDlg::kImageSize, &EnvironmentMan::IMG_SIZE},
};
const ChoiceField kChecks[] = {
    {EnvironmentDlg::kIncTimestamp, &EnvironmentMan::IMG_INC_TIMESTAMP},
    {EnvironmentDlg::kIncColorbar, &EnvironmentMan::IMG_INC_COLORBAR},
    {EnvironmentDlg::kIncIndicator, &EnvironmentMan::IMG_INC_INDICATOR},
    {EnvironmentDlg::kIncROI, &EnvironmentMan::IMG_INC_ROI},
};

const ValueField* FieldOfTarget(int target) {
    for (const ValueField& f : kValueFields)
        if (f.target == target) return &f;
    return nullptr;
}

}  // namespace

EnvironmentDlg::EnvironmentDlg(CWnd* parent)
    : SettingsDialog(this, parent),
      worker_(CString()),
      stopEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      pickEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    // The thread starts in the body, when the member initializers are done, because the first
    // thing it does is wait on both events.
    worker_.Run(this, &EnvironmentDlg::FolderPickerThreadProc);
}

EnvironmentDlg::~EnvironmentDlg() {
    DebugTrace(L"[ %s ] start", L"EnvironmentDlg::~EnvironmentDlg");
    if (editor_.edit.GetSafeHwnd()) editor_.edit.DestroyWindow();
    // The worker uses this object's events, lock and strings, so the destructor must not finish
    // before the thread has left its loop. The stop event is set first, otherwise the wait would
    // have no end.
    if (worker_.IsRunning()) {
        SetEvent(stopEvent_.get());
        WaitThreadPumpingMessages(&worker_);
    }
    DebugTrace(L"[ %s ] end", L"EnvironmentDlg::~EnvironmentDlg");
}

// The order matters: the fonts must be known before CreateControls uses them, and the size comes
// last because it lays out the panels made there.
BOOL EnvironmentDlg::OnInitDialog() {
    OpenSettingsFrame(262, 20106);
    overlay = this;
    labelFont_ = FontSlotName(2);
    valueFont_ = FontSlotName(3);
    editor_.Create(*this, kEditor, this);
    editor_.SetWholeNumbers(true);
    CreateControls();
    FitSettingsDialog(700, 800);
    return TRUE;
}

D2DUIButton* EnvironmentDlg::MakeFolderButton() {
    auto* pick = new D2DUIButton;
    pick->id = kPickFolder;
    pick->iconVisible = 1;
    pick->textVisible = 0;
    pick->placementKind = 1;
    pick->iconPngId = 311;
    pick->iconBitmap = Picture(311);
    pick->rounded = 1;
    pick->cornerRadius = {10, 10};
    pick->hoverColor = CLR(54, 52, 77);
    pick->pressedColor = CLR(24, 22, 37);
    pick->tooltipId = 132;
    pick->insets = RectF(3.0f, 3.0f, 3.0f, 3.0f);
    // The row code only places what a made cell returns, so the button is added to the dialog
    // here.
    AddControl(pick);
    return pick;
}

// This label also holds the chosen folder until it is applied: a pick changes its text and
// ApplySettings reads it back.
D2DUILabel* EnvironmentDlg::MakeOutputPathLabel() {
    D2DUILabel* path = AddDialogLabel(*this, kOutputPath, DialogEnvironment().GetOutputPath(), 13.0f, valueFont_);
    path->borderVisible = 1;
    path->borderColor = kFrameColour;
    path->rounded = 1;
    path->cornerRadius = {10, 10};
    return path;
}

// Panels come first because the rows are added to them, and ShowSettings comes last because it
// fills the controls by id.
void EnvironmentDlg::CreateControls() {
    const RectF sides(10.0f, 0.0f, 10.0f, 0.0f);
    auto label = [&](int id, UINT textId) { return LabelCell(-1, id, ResText(textId)); };
    // Two settings side by side, each a caption and its control; the row makes them right to left, the order
    // the dialog has always drawn them in.
    auto pair = [&](int grid, DialogCell caption1, DialogCell control1, DialogCell caption2, DialogCell control2) {
        // The first caption gets a fixed width and the second keeps the -1 of the label helper, so
        // it shares the remaining width with the two controls. Cell 2 is the 30 wide gap and is
        // missing from the make order as it has no control.
        caption1.width = 150;
        return DialogRow{grid, 30, {caption1, control1, EmptyCell(30), caption2, control2}, 5, sides, {4, 3, 1, 0}};
    };
    // Fills the second half of a row with a single setting, so its control lines up with those of
    // the paired rows.
    const DialogCell none = EmptyCell(-1);

    AddGroupPanel(*this, kGeneralPanel, 20082, 278);
    AddGroupPanel(*this, kImagePanel, 20083, 264);
    AddGroupPanel(*this, kAlarmPanel, 20084, 261);
    AddPanel(kButtonPanel, 0, CLR(), 0, 0, 0, 0)->rowSpacing = 0;
    // The first row keeps off the group's frame; six rows need a closer gap to fit the general group.
    GetPanel(kGeneralPanel)->rowSpacing = 8;

    CString celsius, fahrenheit;
    celsius.Format(L"%s (\u00B0C)", ResText(20100).GetString());
    fahrenheit.Format(L"%s (\u00B0F)", ResText(20101).GetString());
    // A row with just a grid and a height makes no controls and only takes up space, like the
    // three that are 2 high. Rows are added from top to bottom within their panel, so their order
    // here is their order on screen.
    AddDialogRows(
        {*this, this, labelFont_, valueFont_},
        {
            {kGeneralPanel, 2},
            {kImagePanel, 2},
            {kAlarmPanel, 2},
            pair(kGeneralPanel, label(1000, 20085), FieldCell(-1, kLogDays, 126), label(1002, 20087),
                 ComboCell(-1, kTempFormat, 127, {celsius, fahrenheit})),
            pair(kGeneralPanel, label(1004, 20090), FieldCell(-1, kOutputInterval, 128), label(1006, 20088),
                 FieldCell(-1, kRefreshInterval, 129)),
            pair(kGeneralPanel, label(1008, 20089),
                 ComboCell(-1, kTimestampFormat, 130, {L"YYYY-MM-DD", L"DD-MM-YYYY", L"MM-DD-YYYY"}),
                 label(1010, 20096), ComboCell(-1, kRawFileSize, 131, {L"600MB", L"1GB", L"2GB", L"3GB", L"4GB"})),
            {kGeneralPanel,
             30,
             {LabelCell(150, 1012, ResText(20243)), MadeCell(40, [this] { return MakeFolderButton(); }),
              MadeCell(-1, [this] { return MakeOutputPathLabel(); })},
             5,
             sides,
             {1, 2, 0}},
            pair(kGeneralPanel, label(1015, 20086), ComboCell(-1, kLanguage, 133, {L"Kor", L"Eng"}), none, none),
            {kGeneralPanel,
             30,
             {MadeCell(-1,
                       [this] {
                           // Made by hand because a label cell has no member for a text colour.
                           D2DUILabel* note = AddDialogLabel(*this, kNote, ResText(20107), 15.0f, labelFont_);
                           note->textColor = CLR(199, 99, 92);
                           return note;
                       })},
             5,
             sides},

            pair(kImagePanel, label(1018, 20102), SwitchCell(-1, kIncTimestamp, 134), label(kTimestampLabel, 20091),
                 ComboCell(-1, kTimestampLoc, 135, {ResText(20104), ResText(20105)})),
            pair(kImagePanel, label(1022, 20092),
                 ComboCell(-1, kImageSize, 136, {ResText(20103), L"480*360", L"640*480", L"1024*768"}),
                 label(1024, 20093), SwitchCell(-1, kIncColorbar, 137)),
            pair(kImagePanel, label(1026, 20094), SwitchCell(-1, kIncIndicator, 138), label(1028, 20095),
                 SwitchCell(-1, kIncROI, 139)),

            pair(kAlarmPanel, label(1030, 20097), FieldCell(-1, kAlarmThreshold, 140), label(1032, 20098),
                 FieldCell(-1, kAlarmDelay, 141)),
            pair(kAlarmPanel, label(1034, 20099), FieldCell(-1, kAlarmInterval, 142), none, none),

            {kButtonPanel, -1},
            {kButtonPanel,
             40,
             {none, CommandCell(100, kOK, 20043, 201), CommandCell(100, kApply, 20045, 201),
              CommandCell(100, kCancel, 20044, 200)},
             10,
             sides},
        });
    ShowSettings();
}

// Fills the controls from the environment. From then on the controls hold the pending values, and
// the environment changes only in ApplySettings.
void EnvironmentDlg::ShowSettings() {
    EnvironmentMan& env = DialogEnvironment();
    for (const ValueField& f : kValueFields) {
        CString s;
        // The explicit load is needed because an atomic object cannot be passed through the
        // variable arguments of Format.
        s.Format(L"%d", (env.*f.field).load());
        SetFieldText(*this, f.id, s);
    }
    for (const ChoiceField& c : kCombos)
        if (auto* combo = dynamic_cast<D2DUICombo*>(FindControl(c.id))) combo->SetCurSel((env.*c.field).load());
    for (const ChoiceField& c : kChecks)
        if (auto* check = dynamic_cast<D2DUICheckButton*>(FindControl(c.id)))
            check->SetCheck((env.*c.field).load() ? 1 : 0, nullptr);
    // Runs the click handler once by hand, so the timestamp's position starts enabled or disabled
    // to match the box just set.
    onCheckBtnClk(kIncTimestamp, CheckState(kIncTimestamp));
}

int EnvironmentDlg::CurrentSelection(int id) {
    auto* combo = dynamic_cast<D2DUICombo*>(FindControl(id));
    // A missing combo reads as 0, the same as its first item.
    return combo && combo->dropDown ? combo->dropDown->selection : 0;
}

int EnvironmentDlg::CheckState(int id) {
    auto* check = dynamic_cast<D2DUICheckButton*>(FindControl(id));
    return check && check->checked ? 1 : 0;
}

// Handles the clicks of the drawn buttons. Cases that leave by break end in a redraw, while those
// that close the dialog return before it.
void EnvironmentDlg::onBtnClk(int id) {
    switch (id) {
        case kLogDays:
        case kOutputInterval:
        case kRefreshInterval:
        case kAlarmThreshold:
        case kAlarmDelay:
        case kAlarmInterval: {
            auto* field = dynamic_cast<D2DUIButton*>(FindControl(id));
            if (!field) break;
            // The target is noted before the editor opens, because CommitInPlaceEdit finds the
            // field to update through it and ignores a commit while it is 0.
            for (const ValueField& f : kValueFields)
                if (f.id == id) editTarget_ = f.target;
            editor_.ShowOver(*field, field->text);
            break;
        }
        case kPickFolder:
            // A second click while a picker is open is dropped, so the strings the worker reads
            // are not changed under it.
            if (pickerOpen_) break;
            pickerOpen_ = true;
            // The start folder and the owner window are stored before the event is set, since the
            // worker reads them as soon as it wakes. The start is the environment's path, so a
            // folder picked but not yet applied does not count.
            pickerStart_ = DialogEnvironment().GetOutputPath();
            pickerOwner_ = GetSafeHwnd();
            // Closing the dialog would wait for the worker until the picker is closed: nothing ends it meanwhile.
            EnableControls(*this, {kPickFolder, kOK, kApply, kCancel}, false);
            SetEvent(pickEvent_.get());
            break;
        case kOK:
            ApplySettings();
            EndDialog(IDOK);
            return;
        case kApply: ApplySettings(); break;
        case kCancel:
        // The caption's close button takes the same way as Cancel and so also meets the check in
        // OnCancel for an open picker.
        case kCloseButtonId: OnCancel(); return;
        default: break;
    }
    Invalidate(FALSE);
}

void EnvironmentDlg::onCheckBtnClk(int id, int state) {
    // Only the timestamp box has dependents: its position caption and list are usable while it is
    // on.
    if (id == kIncTimestamp) EnableControls(*this, {kTimestampLabel, kTimestampLoc}, state != 0);
    Invalidate(FALSE);
}

// Moves the editor's text into its field, limited to the target's range. With the alarm threshold
// open, 6000 typed becomes "5000" in the field; the environment still keeps its old value.
void EnvironmentDlg::CommitInPlaceEdit() {
    const int target = editTarget_;
    if (target == 0) return;
    // Cleared before the editor is hidden, so a commit that arrives again, for instance from the
    // lost focus, returns at the check above instead of running twice.
    editTarget_ = 0;
    const int value = ClampEnvironmentValue(target, ParseIntText(editor_.Text()));
    if (const ValueField* f = FieldOfTarget(target)) {
        CString s;
        s.Format(L"%d", value);
        SetFieldText(*this, f->id, s);
    }
    editor_.Hide();
    Invalidate(FALSE);
}

int EnvironmentDlg::OnEditKey(UINT key) {
    return editor_.OnKey(*this, key, editTarget_, [this] { CommitInPlaceEdit(); });
}

// Copies the controls into the environment and then saves it. The save stands last so that it
// includes each value set above.
void EnvironmentDlg::ApplySettings() {
    EnvironmentMan& env = DialogEnvironment();
    // No clamp is needed for edited fields, as CommitInPlaceEdit has already limited their text;
    // untouched ones still hold the number ShowSettings wrote.
    for (const ValueField& f : kValueFields) (env.*f.field) = ParseIntText(FieldText(*this, f.id));
    for (const ChoiceField& c : kCombos) (env.*c.field) = CurrentSelection(c.id);
    for (const ChoiceField& c : kChecks) (env.*c.field) = CheckState(c.id);
    if (auto* path = dynamic_cast<D2DUILabel*>(FindControl(kOutputPath))) env.SetOutputPath(path->labelText);
    DialogSettings().SaveEnvironment();
}

// The worker's loop: it sleeps until a pick is asked for, shows the picker, reports the outcome by
// message and sleeps again until the stop event ends it. It does not touch the dialog's controls.
int EnvironmentDlg::FolderPickerThreadProc(void*) {
    // The system's folder picker is a COM object of this thread's own apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The stop event stands first because the wait reports the lowest signalled index, so a stop
    // wins when both are set.
    const HANDLE events[] = {stopEvent_.get(), pickEvent_.get()};
    for (;;) {
        const DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0) {
            // Uninitializing must pair with a successful start; after a failed one there is
            // nothing to release on this thread.
            if (SUCCEEDED(com)) CoUninitialize();
            return 1;
        }
        if (r != WAIT_OBJECT_0 + 1) continue;
        CString chosen;
        // This blocks until the user closes the picker, and a stop event set meanwhile is seen
        // only at the next wait.
        const bool ok = AfxGetPickerService()->PickFolder(pickerStart_, pickerOwner_, chosen);
        // Only a successful pick replaces picked_, but the message is posted for a cancelled one
        // too, because its handler unlocks the buttons. The lock covers just the copy, so the
        // dialog's thread does not wait on it while the picker is open.
        if (ok) {
            std::lock_guard<std::mutex> guard(pickedLock_);
            picked_ = chosen;
        }
        // The label is the dialog's: its own thread sets it.
        ::PostMessageW(pickerOwner_, kFolderPickedMessage, ok ? 1 : 0, 0);
    }
}

// Receives the worker's message on the dialog's own thread. wParam is 1 when a folder was chosen
// and 0 when not; the buttons come back in both cases.
bool EnvironmentDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != kFolderPickedMessage) return D2DUIDialog::OnMessage(message, wParam, lParam, result);
    pickerOpen_ = false;
    EnableControls(*this, {kPickFolder, kOK, kApply, kCancel}, true);
    if (wParam) {
        CString chosen;
        {
            std::lock_guard<std::mutex> guard(pickedLock_);
            // Copied out under the lock, so the label is updated without holding it.
            chosen = picked_;
        }
        if (auto* path = dynamic_cast<D2DUILabel*>(FindControl(kOutputPath))) {
            // labelText is the member ApplySettings reads, so it must be set along with text or
            // the old path would be saved.
            path->labelText = chosen;
            path->text = chosen;
            path->SetRect(path->rect);
        }
    }
    Invalidate(FALSE);
    result = 0;
    return true;
}

void EnvironmentDlg::OnCancel() {
    // Disabled buttons do not stop the Escape key, which also leads here in an MFC dialog, so the
    // open picker is checked again.
    if (pickerOpen_) return;
    D2DUIDialog::OnCancel();
}

// The panels are as wide as the client area, but their heights are fixed for the 800 high window
// of OnInitDialog: the buttons end at 790. Gaps of 60 part the three groups. The rectangles are
// set before the base call, so its own layout works with the new ones.
void EnvironmentDlg::OnSize(UINT type, int cx, int cy) {
    SetPanelRect(kGeneralPanel, RectF(0.0f, 90.0f, float(cx), 350.0f));
    SetPanelRect(kImagePanel, RectF(0.0f, 410.0f, float(cx), 560.0f));
    SetPanelRect(kAlarmPanel, RectF(0.0f, 620.0f, float(cx), 730.0f));
    SetPanelRect(kButtonPanel, RectF(0.0f, 750.0f, float(cx), 790.0f));
    D2DUIDialog::OnSize(type, cx, cy);
}
