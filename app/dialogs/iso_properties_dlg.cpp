/*
 * Runs the isotherm page on a private record, copy_, that the constructor fills from the camera.
 * Control events change copy_.config, and ShowEnds and ApplyEnableRules bring the page back in
 * line with it. Typed ends take a detour: ShowEditAt opens the shared edit box and notes the end
 * in editTarget_, and ApplyEdit stores the result. Commit is the one place that writes to the
 * camera, and it does so only once the ends pass the order check.
 */
#include "app/dialogs/iso_properties_dlg.h"

// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/d2dui/d2dui_message_box.h"
#include "app/dialogs/dialog_rules.h"
#include "app/foundation/text_format.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"

// The record is reset before the camera is asked, so a null camera or an isotherm outside 0 to
// kIsothermCount - 1 still leaves defined values to show. Commit tests the same conditions and
// then writes nothing.
ISOPropertiesDlg::ISOPropertiesDlg(ThermalCamera* camera, int isotherm, CWnd* parent)
    : SettingsDialog(this, parent),
      camera_(camera),
      target_(isotherm),
      painter_(new IISOPaletteComboHandler(camera, kPalette)) {
    ResetIsotherm(copy_, 0);
    if (camera_ && target_ >= 0 && target_ < kIsothermCount) copy_ = camera_->IsothermCopy(target_);
}

ISOPropertiesDlg::~ISOPropertiesDlg() {
    DebugTrace(L"[ %s ] start", L"ISOPropertiesDlg::~ISOPropertiesDlg");
    DebugTrace(L"[ %s ] end", L"ISOPropertiesDlg::~ISOPropertiesDlg");
}

int ISOPropertiesDlg::TempFormat() const { return DialogEnvironment().TEMP_FORMAT.load(); }

// Takes a fresh camera snapshot at each call, so limits follow the current image. Without a camera
// the result keeps the defaults of TrackRange.
TrackRange ISOPropertiesDlg::Range() const {
    TrackRange r;
    if (!camera_) return r;
    const ImageSnapshot im = camera_->ImageCopy();
    r.low = im.agc.low;
    r.high = im.agc.high;
    r.cameraMin = im.range.min;
    r.cameraMax = im.range.max;
    return r;
}

BOOL ISOPropertiesDlg::OnInitDialog() {
    OpenSettingsFrame(215, 20023);
    overlay = this;
    editor_.Create(*this, kEditor, this);
    BuildPage();
    FitSettingsDialog(350, 470);
    return TRUE;
}

void ISOPropertiesDlg::BuildPage() {
    const CString label = FontSlotName(2), value = FontSlotName(3);
    const CString unit = DialogEnvironment().GetTempUnit();
    D2DUIGridPanel* panel = AddPanel(kGrid, 0, CLR(), 0, 0, 0, 0);
    panel->rowSpacing = 10;

    CString name;
    name.Format(L"ISOTherm %d", static_cast<int>(copy_.index));
    AddGridRow(*this, kGrid, 30,
               {{-1, AddDialogLabel(*this, 1000, ResText(20025), 15.0f, label)},
                {-1, AddDialogLabel(*this, 1001, name, 15.0f, value)}});

    D2DUICheckButton* enabled = AddSwitch(*this, kEnabled, 13.0f, value, 92);
    AddGridRow(*this, kGrid, 30, {{-1, AddDialogLabel(*this, 1002, ResText(20029), 15.0f, label)}, {-1, enabled}});

    D2DUIRadioButton* radio = AddColourOrPaletteRadio(*this, kColourOrPalette, value, 93);
    AddGridRow(*this, kGrid, 30, {{-1, radio}, {-1, AddColourButton(*this, kColour, 95)}});

    D2DUICombo* palette = AddDialogCombo(*this, this, kPalette, 15.0f, value, 96, painter_.get());
    for (int i = 0; i < kPaletteCount; ++i) palette->dropDown->AddItem(GetPaletteName(i));
    AddGridRow(*this, kGrid, 30, {{-1, palette}});

    D2DUISlider* slider = AddAlphaSlider(*this, this, kAlpha, value, 97);
    AddGridRow(*this, kGrid, 30, {{-1, AddDialogLabel(*this, 1007, ResText(20033), 15.0f, label)}, {-1, slider}});

    D2DUICombo* track = AddTrackModeCombo(*this, this, kTrackMode, value, 98);
    AddGridRow(*this, kGrid, 30, {{-1, AddDialogLabel(*this, 1009, ResText(20034), 15.0f, label)}, {-1, track}});

    AddGridRow(*this, kGrid, 30,
               {{110, AddOpenEndCheck(*this, kOpenUp, 20027, value, 99)},
                {-1, AddDialogLabel(*this, kUpperLabel, FormatText(ResText(20005), {unit}), 13.0f, label)},
                {90, AddValueField(*this, kUpper, 15.0f, value, 101)}});
    AddGridRow(*this, kGrid, 30,
               {{110, AddOpenEndCheck(*this, kOpenDown, 20028, value, 100)},
                {-1, AddDialogLabel(*this, kLowerLabel, FormatText(ResText(20004), {unit}), 13.0f, label)},
                {90, AddValueField(*this, kLower, 15.0f, value, 102)}});
    AddGridRow(*this, kGrid, 10, {});
    AddGridRow(*this, kGrid, 40,
               {{-1, nullptr},
                {100, AddCommandButton(*this, kOK, 20043, 201, 15.0f, label)},
                {100, AddCommandButton(*this, kApply, 20045, 201, 15.0f, label)},
                {100, AddCommandButton(*this, kCancel, 20044, 200, 15.0f, label)}});

    // Initial values from the copy.
    const EngineIsothermConfigV2& c = copy_.config;
    enabled->SetCheck(c.enabled ? 1 : 0, nullptr);
    radio->SetCurSel(c.usePalette ? 1 : 0, nullptr);
    if (auto* colour = dynamic_cast<D2DUIColorButton*>(FindControl(kColour))) colour->SetColor(int(c.color));
    // The comparison is unsigned, so an index from kPaletteCount upwards shows entry 0 instead of
    // selecting a row the list lacks.
    palette->SetCurSel(c.paletteIndex < uint32_t(kPaletteCount) ? int(c.paletteIndex) : 0);
    slider->SetPos(AlphaToPercent(c.alpha), 0);
    slider->text.Format(L"%d", slider->value);
    track->SetCurSel(c.trackByColor ? 1 : 0);
    // One field holds the open end: isoType 1 is open upwards, 2 is open downwards and 0 has two
    // limits. Both boxes can therefore not start out checked.
    if (auto* up = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenUp))) up->SetCheck(c.isoType == 1, nullptr);
    if (auto* down = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenDown))) down->SetCheck(c.isoType == 2, nullptr);
    ShowEnds();
    ApplyEnableRules();
}

// Rewrites both fields and both labels, since trackByColor decides how the numbers and their
// captions read. Call it after code changes the ends or the mode; ApplyEdit updates just the one
// field it stored.
void ISOPropertiesDlg::ShowEnds() {
    const EngineIsothermConfigV2& c = copy_.config;
    ShowIsoEndFields(*this, kUpper, kLower, static_cast<int>(c.trackByColor), EndsOf(c), TempFormat());
    ShowIsoEndLabels(*this, kUpperLabel, kLowerLabel, static_cast<int>(c.trackByColor),
                     DialogEnvironment().GetTempUnit());
}

// Works in two passes: the first sets the whole group by the on/off switch, the second narrows it.
// With the isotherm on, usePalette 0 and isoType 1, colour and lower end stay usable while palette
// and upper end are disabled.
void ISOPropertiesDlg::ApplyEnableRules() {
    const EngineIsothermConfigV2& c = copy_.config;
    const bool on = c.enabled != 0;
    EnableControls(*this,
                   {kColourOrPalette, kColour, kPalette, 1007, kAlpha, 1009, kTrackMode, kOpenUp, kOpenDown,
                    kUpperLabel, kLowerLabel, kUpper, kLower},
                   on);
    // Stopping here matters: the second pass would enable some controls again on an isotherm that
    // is off.
    if (!on) return;
    EnableControls(*this, {kColour}, c.usePalette == 0);
    EnableControls(*this, {kPalette}, c.usePalette == 1);
    EnableControls(*this, {kUpper}, c.isoType != 1);
    EnableControls(*this, {kLower}, c.isoType != 2);
}

void ISOPropertiesDlg::OnButton(int id) {
    switch (id) {
        case kColour:
            if (auto* colour = dynamic_cast<D2DUIColorButton*>(FindControl(kColour)))
                copy_.config.color = uint32_t(colour->color.r | (colour->color.g << 8) | (colour->color.b << 16));
            break;
        case kUpper: ShowEditAt(1); break;
        case kLower: ShowEditAt(2); break;
        default:
            if (OnCommandButton(id, kOK, kApply, kCancel, [this] { return Commit(); })) return;
            break;
    }
    Invalidate(FALSE);
}

// False means the ends are out of order: the user sees a message and the camera is untouched. With
// no camera or no valid target there is nothing to write, which counts as success.
bool ISOPropertiesDlg::Commit() {
    if (!IsoEndsOrdered(copy_.config.trackByColor, EndsOf(copy_.config))) {
        D2DUIMessageBox::Show(ResText(30001), 16, kDialogBackground);
        return false;
    }
    if (!camera_ || target_ < 0 || target_ >= kIsothermCount) return true;
    // A frame reads the record whole: never half old, half new.
    camera_->EditIsotherm(target_, [&](IsothermRecord& isotherm) { isotherm = copy_; });
    // Comes after the edit so that the camera applies the new record, not the one it replaced.
    camera_->ApplyIsotherm(static_cast<int>(copy_.index), 1);
    return true;
}

void ISOPropertiesDlg::OnCheck(int id, int state) {
    EngineIsothermConfigV2& c = copy_.config;
    auto* up = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenUp));
    auto* down = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenDown));
    if (id == kEnabled) {
        c.enabled = state ? 1 : 0;
    } else if (id == kOpenUp || id == kOpenDown) {
        const int type = id == kOpenUp ? 1 : 2;
        if (state) {
            const TrackRange now = Range();
            const float range[] = {now.cameraMin, now.cameraMax};
            // Without a camera the range would hold only defaults, so null is passed in its place.
            OpenBandEnd(c, type, camera_ ? range : nullptr);
            D2DUICheckButton* other = type == 1 ? down : up;
            // Done after OpenBandEnd, so that if clearing the other box calls back into OnCheck,
            // the band has already been changed for the new end.
            if (other && other->checked) other->SetCheck(0, this);
            ShowEnds();
        } else if (c.isoType == uint32_t(type)) {
            c.isoType = 0;
        }
    }
    ApplyEnableRules();
    Invalidate(FALSE);
}

void ISOPropertiesDlg::OnRadio(int id, int index) {
    if (id != kColourOrPalette) return;
    if (copy_.config.enabled) copy_.config.usePalette = index == 1 ? 1 : 0;
    ApplyEnableRules();
    Invalidate(FALSE);
}

void ISOPropertiesDlg::OnCombo(int id, int index) {
    if (id == kPalette && index >= 0 && index < kPaletteCount) copy_.config.paletteIndex = uint32_t(index);
    // Choosing the mode already in force is ignored; otherwise ends already in that mode would
    // pass through SwitchBandTrackMode again.
    if (id == kTrackMode && (index == 0 || index == 1) && uint32_t(index) != copy_.config.trackByColor)
        SwitchTrackMode(index);
    Invalidate(FALSE);
}

void ISOPropertiesDlg::OnSlider(int id, int value) {
    if (id != kAlpha) return;
    if (auto* slider = dynamic_cast<D2DUISlider*>(FindControl(kAlpha))) slider->text.Format(L"%d", value);
    // The slider counts in percent and the record in fractions, so 35 is stored as 0.35.
    copy_.config.alpha = value / 100.0f;
    Invalidate(FALSE);
}

void ISOPropertiesDlg::SwitchTrackMode(int mode) {
    SwitchBandTrackMode(copy_.config, mode, Range());
    ShowEnds();
}

// Target 1 is the upper end and 2 the lower. A disabled field, such as that of an open end, does
// not open. With trackByColor set the box takes digits only, otherwise decimals too.
void ISOPropertiesDlg::ShowEditAt(int target) {
    auto* field = dynamic_cast<D2DUIButton*>(FindControl(target == 1 ? kUpper : kLower));
    if (!field || !field->enabled) return;
    editor_.SetWholeNumbers(copy_.config.trackByColor != 0);
    editTarget_ = target;
    editor_.ShowOver(*field, field->text);
}

// Reached by Return and by loss of focus, so one edit may arrive twice; the second call finds
// target 0 and leaves.
void ISOPropertiesDlg::ApplyEdit() {
    const int target = editTarget_;
    if (target == 0) return;
    // Cleared first: hiding the box moves the focus, which would accept again.
    editTarget_ = 0;
    EngineIsothermConfigV2& c = copy_.config;
    const TypedEnd typed =
        AcceptIsoEnd(editor_.Text(), c.trackByColor, TempFormat(), Range().cameraMin, Range().cameraMax);
    StoreTypedEnd(c, target == 1, typed);
    // Shows the text AcceptIsoEnd returned rather than the raw typing. The order of the two ends
    // is not tested here but in Commit, so the user can change them one after the other.
    SetFieldText(*this, target == 1 ? kUpper : kLower, typed.shown);
    editor_.Hide();
    Invalidate(FALSE);
}

int ISOPropertiesDlg::OnEditKey(UINT key) {
    // editTarget_ goes by reference because Escape must zero it here, which makes the ApplyEdit
    // that follows the focus loss do nothing.
    return editor_.OnKey(*this, key, editTarget_, [this] { ApplyEdit(); });
}

void ISOPropertiesDlg::OnSize(UINT type, int cx, int cy) {
    // The grid gets its bounds before the base class handles the size. At 350 by 470 its right
    // edge is 340 and its bottom 460.
    SetPanelRect(kGrid, RectF(10.0f, float(captionHeight), float(cx - 10), float(cy - 10)));
    D2DUIDialog::OnSize(type, cx, cy);
}
