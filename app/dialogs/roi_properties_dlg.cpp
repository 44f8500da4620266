// Winsock before windows.h.
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"

#include "app/dialogs/roi_properties_dlg.h"

#include "app/foundation/text_format.h"
#include "app/d2dui/d2dui_message_box.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"

namespace {

// Edits one ROI on working copies that the constructor takes from the camera. Clicks, selections
// and typed values change those copies, and Commit writes them back in one edit before it has the
// camera apply the slot. CreateControls builds the rows and then has FillControls load them, so
// the controls must exist before anything looks them up by id. One in-place editor serves every
// value field; editTarget_ says which field it is open on, and 0 means none. The handlers also
// keep the enabled state of dependent controls in step with the switches.
const CLR kTitleColour(34, 32, 47);
// Same order as edit targets 3 to 6, because a target less 3 is used as the index into this table.
// Transmission is target 5, so index 2. Reordering the ids alone would put a typed value under the
// wrong field.
const int kCorrectionIds[] = {ROIPropertiesDlg::kEmissivity, ROIPropertiesDlg::kAtmosphere,
                              ROIPropertiesDlg::kTransmission, ROIPropertiesDlg::kZeroOffset};

}  // namespace

// A slot outside 0 to kROISlotCount - 1 becomes -1, which the later methods test before they touch
// the camera. With 20 slots, 19 is kept and 20 becomes -1.
ROIPropertiesDlg::ROIPropertiesDlg(ThermalCamera* camera, int slot, CWnd* parent)
    : SettingsDialog(this, parent),
      camera_(camera),
      slotIndex_(slot >= 0 && slot < kROISlotCount ? slot : -1),
      painter_(new IPaletteComboHandler(camera, kPalette)) {
    // Without a camera or a valid slot the copies keep their defaults; the dialog can still be
    // built, and Commit then has nothing to write.
    if (!camera_ || slotIndex_ < 0) return;
    // Correction and record are both taken from this single copy, so they describe the ROI at one
    // moment.
    const ROISlotCopy now = camera_->ROICopy(slotIndex_);
    correction_.values = now.correction;
    correction_.ownCorrection = now.ownCorrection;
    record_.config = now.record.config;
    // Index, name and rectangle are read here but not written back by Commit.
    record_.index = now.record.index;
    record_.name = now.record.name;
    record_.color = now.record.color;
    record_.rect = now.record.rect;
    record_.indicator = now.record.flag;
}

ROIPropertiesDlg::~ROIPropertiesDlg() {
    DebugTrace(L"[ %s ] start", L"ROIPropertiesDlg::~ROIPropertiesDlg");
    // The edit window exists only after OnInitDialog has run, so a dialog that was built and never
    // opened has no handle to destroy.
    if (editor_.edit.GetSafeHwnd()) editor_.edit.DestroyWindow();
    painter_.Release();
    DebugTrace(L"[ %s ] end", L"ROIPropertiesDlg::~ROIPropertiesDlg");
}

// Read again at every call, so fields are filled and typed text is parsed with the format in force
// at that moment. CreateControls tests it for 0 when it chooses between the two variants of the
// atmosphere and zero offset fields.
int ROIPropertiesDlg::TempFormat() const { return DialogEnvironment().TEMP_FORMAT.load(); }

// FitSettingsDialog comes last, when CreateControls has already added the panels that OnSize
// places and filled the controls with the ROI's values.
BOOL ROIPropertiesDlg::OnInitDialog() {
    OpenSettingsFrame(215, 20013);
    editor_.Create(*this, kEditor, this);
    CreateControls();
    FitSettingsDialog(500, 820);
    return TRUE;
}

// The name is a framed label and not a value field, so a click on it opens no editor. It shows the
// name as copied by the constructor.
D2DUILabel* ROIPropertiesDlg::MakeNameLabel(int id, const CString& font) {
    D2DUILabel* name = AddDialogLabel(*this, id, record_.name, 15.0f, font);
    name->borderVisible = 1;
    name->borderColor = kFrameColour;
    name->rounded = 1;
    name->cornerRadius = {10, 10};
    return name;
}

// Items are added in palette order, so an item's index is the palette's index. FillControls and
// OnComboSelChange pass the number through unchanged and depend on this.
D2DUICombo* ROIPropertiesDlg::MakePaletteCombo(const CString& font) {
    D2DUICombo* palette = AddDialogCombo(*this, this, kPalette, 15.0f, font, 110, painter_.get());
    palette->dropDownWidth = 200.0f;
    for (int i = 0; i < kPaletteCount; ++i) palette->dropDown->AddItem(GetPaletteName(i));
    return palette;
}

// The correction values are a few digits long: fields of this width leave their labels room for one line, such as
// the atmosphere's name with its unit.
constexpr int kCorrectionField = 72;

// Panels first, then the table of rows that refer to them by id, then the values. The row lambdas
// capture locals by reference, so they must have run before this method returns.
void ROIPropertiesDlg::CreateControls() {
    overlay = this;
    const DialogRowContext x{*this, this, FontSlotName(2), FontSlotName(3)};
    const CString& value = x.valueFont;
    const int fmt = TempFormat();
    const CString unit = DialogEnvironment().GetTempUnit();
    const RectF sides(15.0f, 0.0f, 15.0f, 0.0f);

    AddPanel(kNamePanel, 0, CLR(), 0, 0, 0, 0)->rowSpacing = 10;
    AddGroupPanel(*this, kIsoPanel, 20032, 280);
    AddGroupPanel(*this, kCorrectionPanel, 20037, 284);
    AddPanel(kButtonPanel, 0, CLR(), 0, 0, 0, 0)->rowSpacing = 0;

    // These two labels are not looked up later, so they take running ids. The first call gives 0
    // and 1, well below the fixed ids, which start at 1000.
    const int captionId = labelIdCounter_++;
    const int nameId = labelIdCounter_++;
    CString colourText, emissivityText, atmosphereText, transmissionText;
    // Format takes variable arguments, so the strings are passed as plain pointers through
    // GetString. The temporaries behind them live until the end of the statement, which is long
    // enough.
    colourText.Format(L"ROI %s", ResText(20035).GetString());
    emissivityText.Format(L"%s\r\n(0 ~ 1)", ResText(20039).GetString());
    atmosphereText.Format(L"%s (%s)", ResText(20040).GetString(), unit.GetString());
    transmissionText.Format(L"%s\r\n(0 ~ 1)", ResText(20041).GetString());
    // The alpha slider and the track-mode combo are made before their captions, as they always were.
    const std::vector<int> controlFirst = {1, 0};
    // A row names its panel, its height and its cells; a row without cells is just vertical space.
    // Rows appear in their panel in the order listed here, so a new row goes where it should be
    // seen.
    AddDialogRows(
        x, {
               {kNamePanel, 5},
               {kNamePanel,
                30,
                {LabelCell(-1, captionId, ResText(20025)), MadeCell(-1, [&] { return MakeNameLabel(nameId, value); })}},
               {kNamePanel, 30, {LabelCell(-1, 1000, colourText), ColourCell(-1, kColour, 103)}},
               {kNamePanel, 30, {LabelCell(-1, 1002, ResText(20026)), SwitchCell(-1, kIndicator, 104, 13.0f)}},
               {kNamePanel, 30, {LabelCell(-1, 1004, ResText(20029)), SwitchCell(-1, kIsoUse, 105, 13.0f)}},
               {kNamePanel, 30, {LabelCell(-1, 1006, ResText(20038)), SwitchCell(-1, kUserCorrection, 106, 13.0f)}},

               {kIsoPanel, 5},
               {kIsoPanel,
                30,
                {MadeCell(-1, [&] { return AddColourOrPaletteRadio(*this, kColourOrPalette, value, 107); }),
                 ColourCell(-1, kIsoColour, 109)},
                20,
                sides},
               {kIsoPanel, 30, {EmptyCell(-1), MadeCell(-1, [&] { return MakePaletteCombo(value); })}, 20, sides},
               {kIsoPanel,
                30,
                {LabelCell(-1, 1011, ResText(20033)),
                 MadeCell(-1, [&] { return AddAlphaSlider(*this, this, kAlpha, value, 111); })},
                20,
                sides,
                controlFirst},
               {kIsoPanel,
                30,
                {LabelCell(-1, 1013, ResText(20034)),
                 MadeCell(-1, [&] { return AddTrackModeCombo(*this, this, kTrackMode, value, 112); })},
                20,
                sides,
                controlFirst},
               {kIsoPanel,
                30,
                {OpenEndCell(210, kOpenUp, 20027, 113), LabelCell(80, 1017, FormatText(ResText(20005), {unit})),
                 FieldCell(-1, kUpper, 115)},
                20,
                sides},
               {kIsoPanel,
                30,
                {OpenEndCell(210, kOpenDown, 20028, 114), LabelCell(80, 1018, FormatText(ResText(20004), {unit})),
                 FieldCell(-1, kLower, 116)},
                20,
                sides},

               {kCorrectionPanel, 10},
               {kCorrectionPanel,
                30,
                {LabelCell(-1, 1022, emissivityText, 13.0f), FieldCell(kCorrectionField, kEmissivity, 117, 13.0f),
                 LabelCell(-1, 1024, atmosphereText, 13.0f),
                 FieldCell(kCorrectionField, kAtmosphere, fmt == 0 ? 118 : 119, 13.0f)},
                20,
                sides},
               {kCorrectionPanel,
                30,
                {LabelCell(-1, 1026, transmissionText, 13.0f), FieldCell(kCorrectionField, kTransmission, 120, 13.0f),
                 LabelCell(-1, 1028, ZeroOffsetLabel(ResText(20042), unit, fmt), 13.0f),
                 FieldCell(kCorrectionField, kZeroOffset, fmt == 0 ? 121 : 122, 13.0f)},
                20,
                sides},

               {kButtonPanel, 10},
               {kButtonPanel,
                40,
                {EmptyCell(-1), CommandCell(100, kResetCorrection, 20046, 202), CommandCell(100, kOK, 20043, 201),
                 CommandCell(100, kApply, 20045, 201), CommandCell(100, kCancel, 20044, 200)}},
           });
    // Must follow the rows: FillControls finds controls by id and silently skips what it cannot
    // find, so an earlier call would leave the fields empty.
    FillControls();
}

// Loads the copies into the controls. Order matters where a control is given this dialog as its
// handler: OnRadioSelChange reads the isotherm switch, so that switch is set before the radio. The
// end fields are written last, after both open-end boxes, because ticking one of those can move an
// end.
void ROIPropertiesDlg::FillControls() {
    EngineIsothermCore& iso = record_.config.iso;
    const uint32_t kind = record_.config.type;
    // Kinds 0 and 5 get neither the indicator nor the isotherm switch, kind 1 loses just the
    // isotherm switch, and other kinds keep both. The captions are greyed together with their
    // switches.
    if (kind == 0 || kind == 5) EnableControls(*this, {1002, kIndicator, 1004, kIsoUse}, false);
    if (kind == 1) EnableControls(*this, {1004, kIsoUse}, false);
    if (auto* c = dynamic_cast<D2DUIColorButton*>(FindControl(kColour))) c->SetColor(record_.color);
    if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kIndicator)))
        c->SetCheck(record_.indicator ? 1 : 0, this);
    if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kIsoUse))) c->SetCheck(iso.enabled ? 1 : 0, this);
    // The flag alone is not enough: a ROI whose flag is set but whose values are still the
    // defaults opens with the switch off.
    const bool own = correction_.ownCorrection != 0 && !IsDefaultCorrection(correction_.values);
    if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kUserCorrection))) c->SetCheck(own ? 1 : 0, this);
    if (auto* r = dynamic_cast<D2DUIRadioButton*>(FindControl(kColourOrPalette)))
        r->SetCurSel(iso.usePalette ? 1 : 0, this);
    if (auto* c = dynamic_cast<D2DUIColorButton*>(FindControl(kIsoColour))) c->SetColor(int(iso.color));
    // The stored index is unsigned and may lie past the list; such a value shows palette 0 instead
    // of selecting a missing item.
    if (auto* c = dynamic_cast<D2DUICombo*>(FindControl(kPalette)))
        c->SetCurSel(iso.paletteIndex < uint32_t(kPaletteCount) ? int(iso.paletteIndex) : 0);
    if (auto* s = dynamic_cast<D2DUISlider*>(FindControl(kAlpha))) s->SetPos(AlphaToPercent(iso.alpha), 1);
    if (auto* c = dynamic_cast<D2DUICombo*>(FindControl(kTrackMode))) c->SetCurSel(iso.trackByColor ? 1 : 0);
    // Both boxes are derived from the one isoType field: 1 ticks the upper, 2 the lower, anything
    // else neither. They can therefore not both start ticked.
    if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenUp))) c->SetCheck(iso.isoType == 1 ? 1 : 0, this);
    if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kOpenDown))) c->SetCheck(iso.isoType == 2 ? 1 : 0, this);
    ShowIsoEnds();
    ShowCorrection();
}

// Needed after whatever may move the ends or change their meaning: the first fill, an end being
// opened, a new track mode. Fields and captions are refreshed together, since both depend on
// trackByColor.
void ROIPropertiesDlg::ShowIsoEnds() {
    const EngineIsothermCore& iso = record_.config.iso;
    ShowIsoEndFields(*this, kUpper, kLower, static_cast<int>(iso.trackByColor), EndsOf(iso), TempFormat());
    ShowIsoEndLabels(*this, 1017, 1018, static_cast<int>(iso.trackByColor), DialogEnvironment().GetTempUnit());
}

void ROIPropertiesDlg::ShowCorrection() {
    ShowCorrectionFields(*this, kCorrectionIds, correction_.values, TempFormat());
}

// Copies a switch's new state into the working copies and then enables or greys what depends on
// it. Ids not listed change nothing beyond a repaint.
void ROIPropertiesDlg::onCheckBtnClk(int id, int state) {
    EngineIsothermCore& iso = record_.config.iso;
    // A control that is missing or of another type counts as not ticked.
    auto checked = [&](int checkId) {
        auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(checkId));
        return c && c->checked;
    };
    switch (id) {
        case kIndicator: record_.indicator = state ? 1 : 0; break;
        // Some controls depend on more than this switch, so they are enabled separately. With the
        // isotherm on, usePalette 1 and the upper end open, the palette combo and the lower field
        // are usable while the colour button and the upper field stay grey.
        case kIsoUse: {
            iso.enabled = state ? 1 : 0;
            const bool on = state != 0;
            EnableControls(*this, {kColourOrPalette, 1011, kAlpha, 1013, kTrackMode, kOpenUp, kOpenDown, 1017, 1018},
                           on);
            EnableControls(*this, {kIsoColour}, on && iso.usePalette == 0);
            EnableControls(*this, {kPalette}, on && iso.usePalette == 1);
            EnableControls(*this, {kUpper}, on && !checked(kOpenUp));
            EnableControls(*this, {kLower}, on && !checked(kOpenDown));
            break;
        }
        case kUserCorrection:
            // Switching off greys the fields but keeps their values, so switching on again brings
            // them back. Commit hands over the values together with this flag.
            correction_.ownCorrection = state ? 1 : 0;
            EnableControls(*this, {kEmissivity, kAtmosphere, kTransmission, kZeroOffset, 1022, 1024, 1026, 1028},
                           state != 0);
            break;
        case kOpenUp:
        case kOpenDown: {
            const int type = id == kOpenUp ? 1 : 2;
            // An open end has no value to type, so ticking greys its field. Unticking frees the
            // field only while the isotherm itself is on.
            EnableControls(*this, {type == 1 ? kUpper : kLower}, checked(kIsoUse) && !state);
            if (state) {
                // Minimum and maximum come from one image copy and so belong together. Without a
                // camera, OpenBandEnd is told so by a null range.
                const CurrentRange now = camera_ ? camera_->ImageCopy().range : CurrentRange();
                const float range[] = {now.min, now.max};
                OpenBandEnd(iso, type, camera_ ? range : nullptr);
                // One band end can be open at a time, so ticking one box clears the other.
                // OpenBandEnd has been called by then, and the untick goes through this same
                // handler with the other id.
                auto* other = dynamic_cast<D2DUICheckButton*>(FindControl(type == 1 ? kOpenDown : kOpenUp));
                if (other && other->checked) other->SetCheck(0, this);
                ShowIsoEnds();
            } else if (iso.isoType == uint32_t(type)) {
                // Reached only when the unticked box is the one isoType stands for. If isoType is
                // 2, unticking the upper box has type 1 and leaves the 2 alone; without the test,
                // replacing one open end by the other would lose the new one.
                iso.isoType = 0;
            }
            break;
        }
        default: break;
    }
    Invalidate(FALSE);
}

// Handles the colour buttons, the value fields that open the editor, the reset, and the command
// buttons in the default branch. What is changed here stays in the copies until Commit.
void ROIPropertiesDlg::onBtnClk(int id) {
    switch (id) {
        case kColour:
        case kIsoColour:
            if (auto* c = dynamic_cast<D2DUIColorButton*>(FindControl(id))) {
                // Red goes in the lowest byte, then green, then blue, which is the layout of a
                // COLORREF. Red 34, green 32 and blue 47 give 0x2F2022.
                const int rgb = c->color.r | (c->color.g << 8) | (c->color.b << 16);
                if (id == kColour)
                    record_.color = rgb;
                else
                    record_.config.iso.color = uint32_t(rgb);
            }
            break;
        case kUpper:
        case kLower:
        case kEmissivity:
        case kAtmosphere:
        case kTransmission:
        case kZeroOffset: {
            auto* field = dynamic_cast<D2DUIButton*>(FindControl(id));
            // A greyed field still has to be refused here, or a click could edit an open end or a
            // correction that is switched off.
            if (!field || !field->enabled) break;
            // Band ends are whole levels while tracking by colour; temperatures and corrections
            // may have decimals. The editor is shared, so the mode is set at every opening and not
            // left over from the previous field.
            const bool level = (id == kUpper || id == kLower) && record_.config.iso.trackByColor;
            editor_.SetWholeNumbers(level);
            // 1 and 2 are the upper and lower end, 3 to 6 the corrections in the order of
            // kCorrectionIds. CommitInPlaceEdit takes the same numbers apart again, so both places
            // must change together.
            editTarget_ = id == kUpper          ? 1
                          : id == kLower        ? 2
                          : id == kEmissivity   ? 3
                          : id == kAtmosphere   ? 4
                          : id == kTransmission ? 5
                                                : 6;
            // Corrections get their starting text from CorrectionEditText, which is given the
            // stored values as well as the shown text; band ends start from the text in the field.
            const CString text =
                editTarget_ >= 3 ? CorrectionEditText(editTarget_ - 3, correction_.values, field->text) : field->text;
            ShowInPlaceEditor(text, *field);
            break;
        }
        case kResetCorrection:
            // Resets the working copy alone. The camera keeps its correction until OK or Apply, so
            // Cancel still undoes a reset.
            correction_ = CorrectionCopy();
            ShowCorrection();
            if (auto* c = dynamic_cast<D2DUICheckButton*>(FindControl(kUserCorrection))) c->SetCheck(0, this);
            break;
        default:
            // A handled command returns at once and skips the repaint below.
            if (OnCommandButton(id, kOK, kApply, kCancel, [this] { return Commit(); })) return;
            break;
    }
    Invalidate(FALSE);
}

// Returns false only when the isotherm is on and its ends are out of order; a message is shown and
// nothing is written. Without a camera or slot it reports success, so such a dialog can still be
// closed with OK.
bool ROIPropertiesDlg::Commit() {
    const EngineIsothermCore& iso = record_.config.iso;
    // The ends are not checked while the isotherm is off, so an unused band does not stop other
    // changes from being applied.
    if (iso.enabled && !IsoEndsOrdered(iso.trackByColor, EndsOf(iso))) {
        D2DUIMessageBox::Show(ResText(30001), 16, kTitleColour);
        return false;
    }
    if (!camera_ || slotIndex_ < 0) return true;
    // A frame sees the ROI whole, before or after.
    camera_->EditROI(slotIndex_, [&](CameraROISlot& slot) {
        // The whole config replaces the slot's, including parts this dialog has no control for, as
        // they were when it was constructed. Name, index and rectangle are left as the slot has
        // them.
        slot.record.config = record_.config;
        slot.correction = correction_.values;
        slot.ownCorrection = correction_.ownCorrection;
        slot.record.color = record_.color;
        slot.record.flag = record_.indicator;
    });
    // Follows the edit, because it is given just the slot number and has to find the new values
    // there.
    camera_->ApplyROI(slotIndex_, 1);
    return true;
}

void ROIPropertiesDlg::ShowInPlaceEditor(const CString& text, const D2DUIButton& field) {
    editor_.ShowOver(field, text);
}

// Stores the editor's text in the field that editTarget_ names. It runs both when the editor loses
// focus and from its key handling, so it must cope with being called twice for one edit.
void ROIPropertiesDlg::CommitInPlaceEdit() {
    const int target = editTarget_;
    if (target == 0) return;
    // Cleared before any other work: a further call, such as one caused by focus leaving the
    // editor while it is hidden, then finds 0 and returns instead of storing the text again.
    editTarget_ = 0;
    const int fmt = TempFormat();
    const CString text = editor_.Text();
    EngineIsothermCore& iso = record_.config.iso;
    if (target == 1 || target == 2) {
        // The typed text is read in the current track mode and temperature format, with the
        // image's range at hand, or 0 to 0 without a camera. The field then shows the text that
        // comes back and not the raw input.
        const TypedEnd typed =
            AcceptIsoEnd(text, iso.trackByColor, fmt, camera_ ? camera_->ImageCopy().range.min : 0.0f,
                         camera_ ? camera_->ImageCopy().range.max : 0.0f);
        StoreTypedEnd(iso, target == 1, typed);
        SetFieldText(*this, target == 1 ? kUpper : kLower, typed.shown);
    } else {
        // Targets 3 to 6 become indexes 0 to 3; a typed atmosphere value is target 4 and goes to
        // index 1.
        AcceptCorrectionEdit(*this, kCorrectionIds, target - 3, text, fmt, correction_.values);
    }
    editor_.Hide();
    Invalidate(FALSE);
}

int ROIPropertiesDlg::OnEditKey(UINT key) {
    return editor_.OnKey(*this, key, editTarget_, [this] { CommitInPlaceEdit(); });
}

// An index outside the list, such as -1 for no selection, is ignored.
void ROIPropertiesDlg::OnComboSelChange(int id, int index) {
    if (id == kPalette && index >= 0 && index < kPaletteCount) record_.config.iso.paletteIndex = uint32_t(index);
    // Choosing the current mode again must do nothing, because SetTrackMode converts the ends and
    // a second conversion would start from values already converted.
    if (id == kTrackMode && (index == 0 || index == 1) && uint32_t(index) != record_.config.iso.trackByColor)
        SetTrackMode(index);
    Invalidate(FALSE);
}

void ROIPropertiesDlg::OnSliderChange(int id, int value) {
    if (id != kAlpha) return;
    if (auto* s = dynamic_cast<D2DUISlider*>(FindControl(kAlpha))) s->text.Format(L"%d", value);
    // The slider counts in percent and the record holds a fraction: position 35 is stored as 0.35.
    record_.config.iso.alpha = value / 100.0f;
    Invalidate(FALSE);
}

// While the isotherm is off, both choices stay grey and usePalette is not touched; turning it on
// later enables the one that usePalette names. While it is on, index 0 selects the colour and 1
// the palette.
void ROIPropertiesDlg::OnRadioSelChange(int id, int index) {
    if (id != kColourOrPalette) return;
    auto* use = dynamic_cast<D2DUICheckButton*>(FindControl(kIsoUse));
    if (!use || !use->checked) {
        EnableControls(*this, {kIsoColour, kPalette}, false);
    } else {
        record_.config.iso.usePalette = index == 1 ? 1 : 0;
        EnableControls(*this, {kIsoColour}, index == 0);
        EnableControls(*this, {kPalette}, index == 1);
    }
    Invalidate(FALSE);
}

// Converts the band ends to the new mode, using the camera's range and the ROI's own span as the
// scale, then shows them again. Without a camera the range keeps its defaults.
void ROIPropertiesDlg::SetTrackMode(int mode) {
    TrackRange range;
    if (camera_) {
        const CurrentRange now = camera_->ImageCopy().range;
        range.cameraMin = now.min;
        range.cameraMax = now.max;
        // The ROI's own span in the frame on show; without a frame the camera's range stands in.
        float low = 0.0f, high = 0.0f;
        // The slot is checked before it indexes the frame's ROIs. The two numbers are copied out
        // inside the callback and used only if Copy reports that there was a frame.
        if (slotIndex_ >= 0 && slotIndex_ < kROISlotCount && camera_->Frame().Copy([&](const FrameSlot& frame) {
                low = frame.rois[slotIndex_].stats.min;
                high = frame.rois[slotIndex_].stats.max;
            })) {
            range.low = low;
            range.high = high;
        }
    }
    SwitchBandTrackMode(record_.config.iso, mode, range);
    ShowIsoEnds();
}

// Panels have fixed heights measured from the caption and stretch with the width; a width of 500
// gives them 10 to 490. The button panel's lower edge alone follows the window's height. The base
// class is called after the new rectangles are set.
void ROIPropertiesDlg::OnSize(UINT type, int cx, int cy) {
    const float c = float(captionHeight), w = float(cx);
    SetPanelRect(kNamePanel, RectF(10.0f, c + 5, w - 10, c + 215));
    SetPanelRect(kIsoPanel, RectF(10.0f, c + 255, w - 10, c + 520));
    SetPanelRect(kCorrectionPanel, RectF(10.0f, c + 560, w - 10, c + 680));
    SetPanelRect(kButtonPanel, RectF(10.0f, c + 690, w - 10, float(cy - 10)));
    D2DUIDialog::OnSize(type, cx, cy);
}
