// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/dialogs/temp_corr_dlg.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/settings_writers.h"

namespace {

// Edits the temperature correction held in ROI slot 0 on a working copy. The switch and the four
// value fields change the copy; typed text passes through one shared editor, with editMode_ naming
// the field it is open on and 0 meaning none. Commit writes the copy to the camera, waits a
// limited time for the corrected picture and then saves the settings. The ids below stand in the
// order of edit modes 1 to 4, so mode less 1 is the index.
const int kValueIds[] = {TempCorrDlg::kEmissivity, TempCorrDlg::kAtmosphere, TempCorrDlg::kTransmission,
                         TempCorrDlg::kZeroOffset};

// The engine computes a frame of the largest sensor in a few tens of milliseconds; a pipeline slower than this
// leaves the corrected picture to the view's usual repaint.
constexpr DWORD kCorrectedPictureWaitMs = 200;

}  // namespace

// Values and flag come from one copy of slot 0 and so match each other. Without a camera the
// defaults stay.
TempCorrDlg::TempCorrDlg(ThermalCamera* camera, CWnd* parent) : SettingsDialog(this, parent), camera_(camera) {
    if (camera_) {
        const ROISlotCopy whole = camera_->ROICopy(0);
        copy_.values = whole.correction;
        copy_.ownCorrection = whole.ownCorrection;
    }
}

TempCorrDlg::~TempCorrDlg() {
    DebugTrace(L"[ %s ] start", L"TempCorrDlg::~TempCorrDlg");
    DebugTrace(L"[ %s ] end", L"TempCorrDlg::~TempCorrDlg");
}

int TempCorrDlg::TempFormat() const { return DialogEnvironment().TEMP_FORMAT.load(); }

// The editor takes decimals throughout, so its mode is set once here; no field in this dialog
// holds whole levels. Fitting the size follows CreateControls, which adds the panels that OnSize
// places.
BOOL TempCorrDlg::OnInitDialog() {
    OpenSettingsFrame(284, 20070);
    overlay = this;
    editor_.Create(*this, kEditor, this);
    editor_.SetWholeNumbers(false);
    CreateControls();
    FitSettingsDialog(350, 470);
    return TRUE;
}

// Adds each panel before its rows, and sets the switch and values once the fields exist. The text
// variable is reused for one caption after another, so each Format must stay directly above the
// row that shows it.
void TempCorrDlg::CreateControls() {
    const CString label = FontSlotName(2), value = FontSlotName(3);
    const int fmt = TempFormat();
    const CString unit = DialogEnvironment().GetTempUnit();

    AddPanel(kSwitchPanel, 0, CLR(), 0, 0, 0, 0)->rowSpacing = 0;
    AddGridRow(*this, kSwitchPanel, 5, {});
    D2DUICheckButton* user = AddSwitch(*this, kUserCorrection, 13.0f, value, 44);
    user->textColor = CLR(255, 255, 255);
    user->textDisabledColor = CLR(100, 100, 100);
    AddGridRow(*this, kSwitchPanel, 30, {{-1, AddDialogLabel(*this, 1000, ResText(20038), 15.0f, label)}, {-1, user}});

    AddGroupPanel(*this, kValuePanel, 20071, 215, 0.0f, 12);
    AddGridRow(*this, kValuePanel, 10, {});
    CString text;
    text.Format(L"%s (0 ~ 1)", ResText(20039).GetString());
    const RectF sides(15.0f, 0.0f, 15.0f, 0.0f);
    AddGridRow(*this, kValuePanel, 30,
               {{-1, AddDialogLabel(*this, 1002, text, 13.0f, label)},
                {-1, AddValueField(*this, kEmissivity, 13.0f, value, 45)}},
               10, sides);
    text.Format(L"%s (%s)", ResText(20040).GetString(), unit.GetString());
    AddGridRow(*this, kValuePanel, 30,
               {{-1, AddDialogLabel(*this, 1004, text, 13.0f, label)},
                {-1, AddValueField(*this, kAtmosphere, 13.0f, value, fmt == 0 ? 46 : 47)}},
               10, sides);
    text.Format(L"%s (0 ~ 1)", ResText(20041).GetString());
    AddGridRow(*this, kValuePanel, 30,
               {{-1, AddDialogLabel(*this, 1006, text, 13.0f, label)},
                {-1, AddValueField(*this, kTransmission, 13.0f, value, 48)}},
               10, sides);
    AddGridRow(*this, kValuePanel, 30,
               {{-1, AddDialogLabel(*this, 1008, ZeroOffsetLabel(ResText(20042), unit, fmt), 13.0f, label)},
                {-1, AddValueField(*this, kZeroOffset, 13.0f, value, fmt == 0 ? 49 : 50)}},
               10, sides);

    AddPanel(kButtonPanel, 0, CLR(), 0, 0, 10, 0)->rowSpacing = 0;
    AddGridRow(*this, kButtonPanel, 10, {});
    AddGridRow(*this, kButtonPanel, 40,
               {{-1, nullptr},
                {100, AddCommandButton(*this, kOK, 20043, 201, 15.0f, label)},
                {100, AddCommandButton(*this, kApply, 20045, 201, 15.0f, label)}});
    AddGridRow(*this, kButtonPanel, 11, {});
    AddGridRow(*this, kButtonPanel, 40,
               {{-1, nullptr},
                {100, AddCommandButton(*this, kDefaults, 20046, 202, 15.0f, label)},
                {100, AddCommandButton(*this, kCancel, 20044, 200, 15.0f, label)}});

    // SetCheck gets no handler here, so the next line calls the handler itself to enable or grey
    // the fields. Both need the fields and captions in place, because these are found by id.
    user->SetCheck(copy_.ownCorrection ? 1 : 0, nullptr);
    onCheckBtnClk(kUserCorrection, user->checked);
    ShowValues();
}

void TempCorrDlg::ShowValues() { ShowCorrectionFields(*this, kValueIds, copy_.values, TempFormat()); }

// Switching off greys the fields and their captions but leaves the values in the copy, so they
// return when it is switched on again.
void TempCorrDlg::onCheckBtnClk(int id, int state) {
    if (id == kUserCorrection) {
        copy_.ownCorrection = state ? 1 : 0;
        EnableControls(*this, {kEmissivity, kAtmosphere, kTransmission, kZeroOffset, 1002, 1004, 1006, 1008},
                       state != 0);
    }
    Invalidate(FALSE);
}

void TempCorrDlg::onBtnClk(int id) {
    switch (id) {
        case kEmissivity:
        case kAtmosphere:
        case kTransmission:
        case kZeroOffset: {
            auto* field = dynamic_cast<D2DUIButton*>(FindControl(id));
            // A greyed field is refused, so values cannot be edited while the correction is off.
            if (!field || !field->enabled) break;
            // Numbered from 1 so that 0 can mean no edit. Transmission is mode 3 and index 2 in
            // kValueIds, and AcceptEdit subtracts the same 1.
            editMode_ = id == kEmissivity ? 1 : id == kAtmosphere ? 2 : id == kTransmission ? 3 : 4;
            editor_.ShowOver(*field, CorrectionEditText(editMode_ - 1, copy_.values, field->text));
            break;
        }
        case kDefaults: {
            // Affects the copy alone; the camera and the stored settings change on OK or Apply.
            copy_ = CorrectionCopy();
            ShowValues();
            // As in CreateControls, the switch is cleared without a handler and the handler is
            // then called by hand, which clears the flag and greys the fields.
            if (auto* user = dynamic_cast<D2DUICheckButton*>(FindControl(kUserCorrection))) user->SetCheck(0, nullptr);
            onCheckBtnClk(kUserCorrection, 0);
            break;
        }
        default:
            // A handled command returns at once, without the repaint below.
            if (OnCommandButton(id, kOK, kApply, kCancel, [this] { return Commit(); })) return;
            break;
    }
    Invalidate(FALSE);
}

// Has no refusal: it returns true with or without a camera.
bool TempCorrDlg::Commit() {
    if (!camera_) return true;
    // A frame sees the block whole, old or new.
    camera_->EditROI(0, [&](CameraROISlot& whole) {
        whole.correction = copy_.values;
        whole.ownCorrection = copy_.ownCorrection;
    });
    // The corrected picture first: this dialog's own repaint after the click takes longer than a frame under
    // Wine, and the picture would wait behind it.
    camera_->ShowCurrentConfiguration(kCorrectedPictureWaitMs);
    // Comes after the edit because SaveSettings reads slot 0 back from the camera and not from the
    // copy.
    SaveSettings();
    return true;
}

// Stores the typed text in the value that editMode_ names.
void TempCorrDlg::AcceptEdit() {
    const int mode = editMode_;
    if (mode == 0) return;
    // Cleared before the text is stored and the editor hidden, so a second call during that work
    // finds 0 and does nothing.
    editMode_ = 0;
    AcceptCorrectionEdit(*this, kValueIds, mode - 1, editor_.Text(), TempFormat(), copy_.values);
    editor_.Hide();
    Invalidate(FALSE);
}

int TempCorrDlg::OnMyEditKeyDown(int, UINT key, UINT) {
    return editor_.OnKey(*this, key, editMode_, [this] { AcceptEdit(); });
}

// With a file open nothing is saved, so a correction tried on a recording does not replace the
// live camera's.
void TempCorrDlg::SaveSettings() {
    if (!camera_ || camera_->FileMode()) return;
    const ROISlotCopy now = camera_->ROICopy(0);
    // A temporary slot that just carries values to the writer; correction and flag are the two
    // fields filled in, and the rest keeps its defaults.
    ROISlot whole;
    whole.correction = now.correction;
    whole.ownCorrection = now.ownCorrection;
    WriteCameraSection([&](Json::Value& camera) { settings_writers::WriteTempCorrection(camera, whole); });
}

// Positions are measured from the caption. At a width of 350 the switch and value panels run from
// 10 to 340, while the button panel reaches the full 350. The base class follows once the
// rectangles are set.
void TempCorrDlg::OnSize(UINT type, int cx, int cy) {
    const float c = float(captionHeight);
    SetPanelRect(kSwitchPanel, RectF(10.0f, c + 10, float(cx - 10), c + 50));
    SetPanelRect(kValuePanel, RectF(10.0f, c + 110, float(cx - 10), c + 300));
    SetPanelRect(kButtonPanel, RectF(10.0f, c + 310, float(cx), float(cy - 10)));
    D2DUIDialog::OnSize(type, cx, cy);
}
