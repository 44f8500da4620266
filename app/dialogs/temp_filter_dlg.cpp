// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/dialogs/temp_filter_dlg.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_sections.h"

TempFilterDlg::TempFilterDlg(ThermalCamera* camera, CWnd* parent) : SettingsDialog(this, parent), camera_(camera) {}

TempFilterDlg::~TempFilterDlg() {
    // The destructor only traces. camera_ is a plain pointer that no method here deletes, so the
    // camera must outlive the dialog.
    DebugTrace(L"[ %s ] start", L"TempFilterDlg::~TempFilterDlg");
    DebugTrace(L"[ %s ] end", L"TempFilterDlg::~TempFilterDlg");
}

BOOL TempFilterDlg::OnInitDialog() {
    OpenSettingsFrame(289, 20081);
    overlay = this;
    CreateControls();
    FitSettingsDialog(350, 310);
    return TRUE;
}

void TempFilterDlg::CreateControls() {
    labelFont_ = FontSlotName(2);
    valueFont_ = FontSlotName(3);
    AddPanel(kPanel, 0, CLR(), 0, 0, 0, 0)->rowSpacing = 20;
    AddGridRow(*this, kPanel, 10, {});
    D2DUICheckButton* filter = AddSwitch(*this, kFilter3x3, 13.0f, valueFont_, 123);
    D2DUICheckButton* sharpening = AddSwitch(*this, kSharpening, 13.0f, valueFont_, 124);
    auto* slider = new D2DUISlider(this, this);
    slider->id = kBoxBlur;
    slider->minValue = 0;
    slider->maxValue = 15;
    slider->wheelStep = 1;
    slider->valueTextVisible = 1;
    slider->valueFontFace = valueFont_;
    slider->valueFontSize = 15.0f;
    slider->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
    // This is only the starting text; OnSliderChange rewrites it with the number each time the
    // slider reports a position.
    slider->text = L"0";
    slider->tooltipId = 125;
    AddControl(slider);
    AddGridRow(*this, kPanel, 30, {{-1, AddDialogLabel(*this, 1000, ResText(20078), 15.0f, labelFont_)}, {-1, filter}},
               20);
    AddGridRow(*this, kPanel, 30,
               {{-1, AddDialogLabel(*this, 1004, ResText(20080), 15.0f, labelFont_)}, {-1, sharpening}}, 20);
    AddGridRow(*this, kPanel, 30, {{-1, AddDialogLabel(*this, 1002, ResText(20079), 15.0f, labelFont_)}, {-1, slider}},
               20);
    AddGridRow(*this, kPanel, 10, {});
    AddGridRow(*this, kPanel, 40,
               {{-1, nullptr},
                {100, AddCommandButton(*this, kOK, 20043, 201, 15.0f, labelFont_)},
                {100, AddCommandButton(*this, kApply, 20045, 201, 15.0f, labelFont_)},
                {100, AddCommandButton(*this, kCancel, 20044, 200, 15.0f, labelFont_)}});
    // Without a camera the dialog still opens with its controls at their defaults; ApplyToCamera
    // and SaveSettings then return early as well.
    if (!camera_) return;
    // A stored median filter (2 or 3) shows as on and stays as it is unless the operator switches it.
    filter->SetCheck(camera_->FrameFilter() != 0 ? 1 : 0, nullptr);
    // A hand-edited file may hold any strength; the slider and the engine see only 0..15.
    const ImageSnapshot im = camera_->ImageCopy();
    const int blur = im.boxBlur;
    slider->SetPos(blur < 0 ? 0 : (blur > 15 ? 15 : blur), 1);
    sharpening->SetCheck(im.sharpening != 0 ? 1 : 0, nullptr);
}

// Reads the three controls back by id and sets the matching camera fields. If the camera or one of
// the controls is missing, nothing is set, so the three settings change together or not at all.
void TempFilterDlg::ApplyToCamera() {
    auto* filter = dynamic_cast<D2DUICheckButton*>(FindControl(kFilter3x3));
    auto* slider = dynamic_cast<D2DUISlider*>(FindControl(kBoxBlur));
    auto* sharpening = dynamic_cast<D2DUICheckButton*>(FindControl(kSharpening));
    if (!camera_ || !filter || !slider || !sharpening) return;
    const int stored = camera_->FrameFilter();
    // The switch only knows on and off, so the stored kind of filter has to be carried over. With
    // 2 stored and the switch on, 2 is kept; with 0 stored and switched on it becomes 1; switched
    // off it is 0. A stored value outside 0..3, such as 7, shows as on and becomes 1.
    const int wanted = filter->checked ? (stored >= 1 && stored <= 3 ? stored : 1) : 0;
    int blur = slider->value;
    blur = blur < 0 ? 0 : (blur > 15 ? 15 : blur);
    camera_->SetGeneral(GeneralKey::Filter3x3, wanted);
    camera_->SetGeneral(GeneralKey::BoxBlur, blur);
    camera_->SetGeneral(GeneralKey::Sharpening, sharpening->checked ? 1 : 0);
}

void TempFilterDlg::onBtnClk(int id) {
    // ApplyToCamera must run first, because SaveSettings reads its values from the camera and not
    // from the controls. In file mode the camera object changes but the settings stay untouched.
    // The result is always true, so a commit is never refused.
    auto commit = [this] {
        ApplyToCamera();
        if (camera_ && !camera_->FileMode()) SaveSettings();
        return true;
    };
    if (OnCommandButton(id, kOK, kApply, kCancel, commit)) return;
    Invalidate(FALSE);
}

void TempFilterDlg::OnSliderChange(int id, int value) {
    if (id == kBoxBlur)
        if (auto* slider = dynamic_cast<D2DUISlider*>(FindControl(kBoxBlur))) slider->text.Format(L"%d", value);
    Invalidate(FALSE);
}

// Stores what the camera reports after the change, so the settings follow the camera even where it
// holds something other than the controls show.
void TempFilterDlg::SaveSettings() {
    if (!camera_) return;
    // The order here must match the indices used in the callback below: filter, box blur,
    // sharpening.
    const int values[] = {camera_->GetGeneral(GeneralKey::Filter3x3), camera_->GetGeneral(GeneralKey::BoxBlur),
                          camera_->GetGeneral(GeneralKey::Sharpening)};
    WriteCameraSection([&](Json::Value& camera) {
        using namespace settings_sections;
        Json::Value& general = settings_json::EnsureObject(camera, kGeneral);
        settings_json::WriteInt(general, GeneralKeyName(GeneralKey::Filter3x3), values[0]);
        settings_json::WriteInt(general, GeneralKeyName(GeneralKey::BoxBlur), values[1]);
        settings_json::WriteInt(general, GeneralKeyName(GeneralKey::Sharpening), values[2]);
    });
}

void TempFilterDlg::OnSize(UINT type, int cx, int cy) {
    const float c = float(captionHeight);
    // The panel keeps a margin of 10 on each side, measured from the caption at the top. With a
    // caption of 30, a size of 350 x 310 gives (10, 40, 340, 300).
    SetPanelRect(kPanel, RectF(10.0f, c + 10, float(cx - 10), float(cy - 10)));
    D2DUIDialog::OnSize(type, cx, cy);
}
