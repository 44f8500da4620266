/*
 * Builds the main window's toolbar from one table and keeps its buttons in step with the source
 * and the recorders. Build must run first, since it fills buttons_, through which Find and the
 * methods that use it reach a button. A press of a recording button goes through ToggleRecording
 * to the outputs, and the end of a recording comes back through OnRecordingEnded; both set the
 * button's look in ShowRecordButton. Without outputs_ neither of them does anything.
 */
#include "app/shell/main_toolbar.h"

#include "app/camera/outputs/camera_outputs.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/foundation/my_helper.h"
#include "app/shell/main_commands.h"
#include "app/shell/main_layout.h"
#include "app/shell/main_rules.h"

namespace {

// The toolbar: id, picture, toggled picture, caption text, tooltip.
struct ToolbarItem {
    int id;
    UINT png;
    UINT toggledPng;
    UINT text;
    int tooltip;
};
// The order here is the order of the cells from left to right, as Build uses one index for the
// table, buttons_ and the cell. A toggled picture of 0 leaves the button without toggle mode.
constexpr ToolbarItem kToolbar[14] = {
    {kCameraMessageButton, 153, 0, 20159, 4},  {kRawRecordButton, 155, 156, 20160, 5},
    {kAviRecordButton, 222, 223, 20162, 6},    {kImageButton, 149, 0, 20164, 7},
    {kCsvButton, 148, 0, 20165, 8},            {kRoiSetButton, 151, 0, 20166, 9},
    {kPaletteButton, 154, 0, 20167, 10},       {kCorrectionButton, 147, 0, 20168, 11},
    {kAlarmButton, 144, 0, 20169, 12},         {kChartPanelButton, 152, 0, 20170, 13},
    {kStatisticsPanelButton, 158, 0, 20171, 14}, {kIsothermButton, 208, 0, 20172, 15},
    {kFilterButton, 259, 0, 20173, 16},        {kEnvironmentButton, 146, 0, 20174, 17},
};

CString Text(UINT id) { return MyHelper::GetInstance().GetResString(id); }

}  // namespace

void MainToolbar::Build() {
    const CString font = D2DManager::GetInstance().GetFontSlotFamily(1);
    window_.AddPanel(kToolbarPanel, 0, CLR(255, 0, 0), 5, 5, 5, 0);
    // This 5 px row is an empty spacer, which makes the buttons' row index 1; the cell calls below
    // and FitCells depend on that.
    window_.AddRow(kToolbarPanel, 5, 0, CLR(), 0, 0, 0, 0);
    window_.AddRow(kToolbarPanel, 65, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 10;
    for (int i = 0; i < 14; ++i) {
        const ToolbarItem& item = kToolbar[i];
        const bool panelSwitch = item.id == kChartPanelButton || item.id == kStatisticsPanelButton;
        D2DUIButton* b = nullptr;
        // The two panel switches need a checked state, which Checked reads later; the other
        // buttons are plain ones.
        if (panelSwitch) {
            auto* check = new D2DUICheckButton;
            check->checkMarkPngId = 186;
            check->checkMarkBitmap = window_.Picture(186);
            check->checkMarkOffset = {-16, -16};
            b = check;
        } else {
            b = new D2DUIButton;
        }
        b->id = item.id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(item.png);
        b->iconBitmap = window_.Picture(item.png);
        if (item.toggledPng) {
            b->toggledIconPngId = static_cast<int>(item.toggledPng);
            b->toggledIconBitmap = window_.Picture(item.toggledPng);
        }
        b->placementKind = 3;
        b->centerGroup = 2;
        b->text = Text(item.text);
        b->fontFace = font;
        b->fontSize = item.id == kRoiSetButton ? 14.0f : 15.0f;
        b->rounded = 1;
        b->cornerRadius = {20, 20};
        b->tooltipId = item.tooltip;
        // The two recording buttons flip between their pictures.
        b->toggleMode = item.toggledPng != 0;
        buttons_[i] = b;
        window_.AddControl(b);
        // The cell has to be there before the button is attached to it. Each turn adds one, so the
        // new cell has index i; it starts at the full 90 px and FitCells may narrow it.
        window_.AddCell(kToolbarPanel, 1, 90, 0, CLR(), 0, 0, 0, 0);
        window_.AttachToCell(kToolbarPanel, 1, i, b, nullptr);
    }
}

void MainToolbar::FitCells(int width) {
    D2DUIGridRow* row = window_.GetRow(kToolbarPanel, 1);
    // The row exists only once Build has run; until then there are no cells to size.
    if (!row) return;
    for (auto& cell : row->cells) cell->size = width;
}

D2DUIButton* MainToolbar::Find(int id) const {
    for (D2DUIButton* b : buttons_)
        if (b && b->id == id) return b;
    return nullptr;
}

void MainToolbar::EnableForSource(bool on, bool file) {
    for (D2DUIButton* b : buttons_) {
        if (!b) continue;
        b->enabled = ToolbarButtonEnabled(b->id, on, file) ? 1 : 0;
        // The hover state is dropped along with the change, so that a button disabled under the
        // mouse does not stay highlighted.
        b->hovered = 0;
    }
}

bool MainToolbar::Checked(int id) const {
    // The cast gives null for an id that is not found as well as for a plain button, so both count
    // as unchecked.
    auto* check = dynamic_cast<D2DUICheckButton*>(Find(id));
    return check && check->checked;
}

void MainToolbar::ShowRecordButton(int id, bool recording) {
    D2DUIButton* button = Find(id);
    if (!button) return;
    const bool raw = id == kRawRecordButton;
    button->toggled = recording ? 1 : 0;
    // The idle texts 20160 and 20162 are those of kToolbar, so going idle brings back the caption
    // set by Build. An id other than the raw button's gets the AVI texts.
    button->text = Text(raw ? (recording ? 20161 : 20160) : (recording ? 20163 : 20162));
    button->textColor = recording ? CLR(199, 99, 92) : CLR(255, 255, 255);
}

void MainToolbar::ShowRecordingIdle() {
    ShowRecordButton(kRawRecordButton, false);
    ShowRecordButton(kAviRecordButton, false);
}

void MainToolbar::ToggleRecording(int id) {
    D2DUIButton* button = Find(id);
    if (!button || !outputs_) return;
    const OutputType type = id == kRawRecordButton ? OutputType::RECORDING : OutputType::AVI;
    // The state is read as the one the press asks for, so the button must have flipped before this
    // call: toggled 1 starts a recording, 0 ends it.
    const bool start = button->toggled != 0;
    ShowRecordButton(id, start);
    if (start)
        outputs_->StartOutput(type, 1, 0, -1, CString());
    else
        outputs_->RecordOff(type, 1);
    window_.Invalidate(FALSE);
}

void MainToolbar::OnRecordingEnded(OutputType type) {
    if (!outputs_) return;
    // The operator's own recording (bit 0) is over unless a newer press of the button started another.
    IRecorder* recorder = type == OutputType::RECORDING ? outputs_->RawRecorder() : outputs_->AviRecorder();
    // While bit 0 is still set the button keeps its recording look, so a late report of an earlier
    // recording's end does not reset it.
    if (!recorder || (recorder->GetMask() & 1)) return;
    ShowRecordButton(type == OutputType::RECORDING ? kRawRecordButton : kAviRecordButton, false);
    window_.Invalidate(FALSE);
}
