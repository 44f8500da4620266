#pragma once
// Runs a settings dialog modally from a test: once its window is up, a
// script drives it through its handlers (or posted input) and ends it. Any
// message box the dialog opens meanwhile is recorded and closed.
#include "camera_env.h"

#include "app/dialogs/dialog_common.h"
#include "app/foundation/environment.h"
#include "app/foundation/settings_json.h"
#include "mfc/pickers.h"

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

struct DriveLog {
    // The texts of the message boxes the dialog opened.
    std::vector<std::wstring> boxes;
};

// Runs dialog.DoModal(); the script gets the dialog once it is shown and
// must end it. Returns DoModal's result.
INT_PTR RunDialog(D2DUIDialog& dialog, const std::function<void()>& script, DriveLog* log = nullptr);

// Dispatches what is queued for about ms milliseconds (inside a script).
void Pump(DWORD ms = 50);

// A camera connected through the scripted SDK, bound to its settings key, with one processed frame.
class DialogTest : public CameraTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Connects, binds the settings key and processes a frame.
    void ConnectAndBind();
    // THERMAL_CAMERA / key of the bound camera, as the document holds it now.
    Json::Value CameraSection();
    static constexpr const wchar_t* kKey = L"00:1B:5A:10:20:30";
};

// The program's texts of one language module beside the test program, for as long as it lives.
struct LanguageTexts {
    explicit LanguageTexts(const wchar_t* module);
    ~LanguageTexts();
    bool loaded = false;
};

struct EnglishTexts : LanguageTexts {
    EnglishTexts() : LanguageTexts(L"Resource_eng.dll") {}
};

// A click on a drawn control as the dialog would deliver it (a check flips first).
void Click(D2DUIDialog& dialog, int id);
// Types text into the open in-place editor and presses a key on it (VK_RETURN, VK_ESCAPE) the way the keyboard
// would, through the message loop.
void TypeInEditor(MyEdit& edit, const wchar_t* text, UINT key);
CString TextOf(D2DUIDialog& dialog, int id);
bool EnabledOf(D2DUIDialog& dialog, int id);
int CheckedOf(D2DUIDialog& dialog, int id);
// A click through the window: the control hovered, button down and up posted at its centre, then pumped.
void PostClick(D2DUIDialog& dialog, int id);

// The ways a settings dialog is left without OK or Apply: its Cancel button's handler, a press on that button
// through the window, a press on the caption's close button.
enum class LeaveBy { CancelClicked, CancelPressed, CloseButtonPressed };
constexpr LeaveBy kEveryLeave[] = {LeaveBy::CancelClicked, LeaveBy::CancelPressed, LeaveBy::CloseButtonPressed};
void Leave(D2DUIDialog& dialog, LeaveBy way, int cancelId);

// Changes every field of an isotherm's rows (the isotherm dialog's, or the ROI dialog's own isotherm) away from a
// band tracked by colour and open upwards: temperatures, a colour picked (colourId), the palette, opacity, open
// downwards, an upper end typed.
template <class Dialog>
void ChangeEveryIsothermRow(Dialog& dialog, int colourId) {
    dialog.onComboSel(Dialog::kTrackMode, 0);
    Click(dialog, colourId);
    dialog.onRadioBtnSel(Dialog::kColourOrPalette, 1);
    dialog.onComboSel(Dialog::kPalette, 7);
    dialog.onSliderPos(Dialog::kAlpha, 30);
    Click(dialog, Dialog::kOpenDown);
    Click(dialog, Dialog::kUpper);
    TypeInEditor(dialog.Editor().edit, L"35", VK_RETURN);
}

// Answers every colour dialog with one colour for as long as it lives; no file or folder is picked.
class ColourAnswer : public IPickerService {
public:
    explicit ColourAnswer(COLORREF colour) : colour_(colour), previous_(AfxSetPickerService(this)) {}
    ~ColourAnswer() override { AfxSetPickerService(previous_); }
    ColourAnswer(const ColourAnswer&) = delete;
    ColourAnswer& operator=(const ColourAnswer&) = delete;
    bool PickFile(const FilePickRequest&, CString&) override { return false; }
    bool PickFolder(const CString&, HWND, CString&) override { return false; }
    bool PickColor(COLORREF, HWND, COLORREF& chosen) override {
        chosen = colour_;
        return true;
    }

private:
    COLORREF colour_;
    IPickerService* previous_;
};
