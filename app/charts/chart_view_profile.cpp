/*
 * Draws one statistic of a ROI or of the whole image as a line, with a panel to choose the
 * statistic and the direction. ComposeData takes a single copy of the result through Result and
 * uses it for both the line and the labels. In a pop-out, statisticShown selects which of the
 * ROI's configurations and results is used; when docked, there is one image configuration and one
 * image result. The option boxes and the direction combo write through EditROI or EditConfig, so
 * the next results follow the new choice.
 */
#include "app/charts/chart_view_profile.h"

#include "app/charts/chart_compose.h"
#include "app/charts/chart_draw.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

namespace {
constexpr UINT kProfileIconPng = 331;
// These are the ids given out in BuildControls, 1006 to 1015 without a gap. kOptionCount must
// equal the length of this list, because the slide walks it by that count.
constexpr int kOptionControls[] = {1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015};
constexpr int kOptionCount = 10;
}  // namespace

ChartViewProfile::ChartViewProfile(int roi, int popOutFlag, UINT templateId, IChartSource* given, ThermalCamera* camera,
                                   CWnd* parent)
    : ChartViewBase(kChartProfile, roi, popOutFlag, templateId, given, camera, parent) {}

ChartViewProfile::~ChartViewProfile() {
    DebugTrace(L"[ %s ] start", L"ChartViewProfile::~ChartViewProfile");
    effects.CloseAll();
    DebugTrace(L"[ %s ] end", L"ChartViewProfile::~ChartViewProfile");
}

CString ChartViewProfile::FormatTitle(const CString& roiName) {
    return ChartViewBase::FormatTitle(L"Profile", roiName);
}

BOOL ChartViewProfile::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    // A pop-out starts with statistic 2. This has to come before BuildControls, which reads Config
    // to preset the boxes and the combo; with the initial -1, Config would fall back to entry 0.
    if (source && popOut) statisticShown = 2;
    BuildControls();
    return TRUE;
}

// Adds one statistic box to the panel. The id carries meaning: onCheckBtnClk subtracts
// kFirstOptionId from it to get the statistic, so ids and statistics must stay in the same order.
void ChartViewProfile::AddOptionButton(int id, UINT textId, int row, int cell) {
    const D2DManager& m = D2DManager::GetInstance();
    auto* b = new D2DUICheckButton();
    b->id = id;
    b->text = MyHelper::GetInstance().GetResString(textId);
    b->fontFace = m.GetFontSlotFamily(3);
    b->fontSize = 15.0f;
    b->textColor = CLR(255, 255, 255);
    b->iconVisible = 1;
    b->iconPngId = 197;
    b->iconBitmap = Picture(197);
    b->checkMarkPngId = 185;
    b->checkMarkBitmap = Picture(185);
    b->checkMarkOffset = {1, -3};
    b->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
    AddControl(b);
    AttachToCell(kChartSettingsPanel, row, cell, b, nullptr);
}

void ChartViewProfile::BuildControls() {
    controlHandler = this;
    BuildTitleRow(kTitleId, kProfileIconPng, L"Profile", kSettingsId, kCloseId);

    AddPanel(kChartSettingsPanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
    // Seven rows, of which rows 2 to 5 get cells below: source, direction and two rows of
    // statistics.
    const int heights[] = {-1, 30, 30, 30, 30, 30, -1};
    for (int h : heights) AddRow(kChartSettingsPanel, h, 0, CLR(), 0, 0, 0, 0);
    // A statistic's cell holds its box and its name: "Mean" needs 85 px beside the box. The second row's cells
    // line up with the first's, and all four rows are as wide, so that their captions line up too.
    const std::vector<std::vector<int>> cells = {
        {-1, 90, 150, 105, -1}, {-1, 90, 150, 105, -1}, {-1, 90, 85, 85, 85, -1}, {-1, 90, 85, 110, 60, -1}};
    for (int r = 0; r < 4; ++r)
        for (int w : cells[size_t(r)]) AddCell(kChartSettingsPanel, r + 2, w, 0, CLR(), 0, 0, 0, 0);

    MyHelper& helper = MyHelper::GetInstance();
    // The name is copied into a CString of its own, as the ROI copy it comes from is a temporary.
    const CString sourceName = source && popOut ? source->ROICopy(roiIndex).record.name : CString(L"Image");
    AddSettingsLabel(1006, helper.GetResString(20052), 2);
    // This combo has a single entry that names the source. onComboSel ignores its id, so choosing
    // it changes nothing.
    AddSettingsCombo(1007, 2, {sourceName}, 0);
    AddSettingsLabel(1008, helper.GetResString(20053), 3);
    const EngineProfileConfig config = Config();
    // The stored direction is used as an index into two items, so it is brought into 0 to 1 first;
    // a stored 5 would select item 1.
    const int direction = source ? std::clamp(config.direction, 0, 1) : 0;
    AddSettingsCombo(kDirectionComboId, 3, {helper.GetResString(20060), helper.GetResString(20061)}, direction);
    AddSettingsLabel(1010, helper.GetResString(20054), 4);
    AddOptionButton(1011, 20055, 4, 2);
    AddOptionButton(1012, 20056, 4, 3);
    AddOptionButton(1013, 20057, 4, 4);
    AddOptionButton(1014, 20058, 5, 2);
    AddOptionButton(1015, 20059, 5, 3);
    // The box is found by arithmetic: statistic 2 is id 1011 + 2 = 1013. A stored value outside 0
    // to 4 leaves all five boxes unchecked.
    if (source && config.statistic >= 0 && config.statistic <= 4)
        if (auto* b = dynamic_cast<D2DUICheckButton*>(FindControl(kFirstOptionId + config.statistic))) b->checked = 1;

    ChartSettingsSlide slide;
    slide.effectId = kEffectId;
    slide.step = 10;
    slide.controls = kOptionControls;
    slide.count = kOptionCount;
    // The options fade over the whole slide.
    slide.fadeSpan = 100;
    // The controls do not accept input while the panel is moving; they are enabled when the slide
    // has ended.
    slide.enableWhenDown = true;
    AddSettingsSlide(slide);
    Layout();
}

void ChartViewProfile::onBtnClk(int id) { OnTitleRowClick(id); }

void ChartViewProfile::ShowDirection() {
    // Each statistic has a configuration of its own: the combo shows the one now in use.
    auto* combo = dynamic_cast<D2DUICombo*>(FindControl(kDirectionComboId));
    if (combo && source && combo->dropDown) {
        combo->dropDown->selection = std::clamp(Config().direction, 0, 1);
        combo->text = combo->dropDown->GetItemText(combo->dropDown->selection);
        combo->SetRect(combo->rect);
    }
}

// Makes five check boxes act as one choice. The reported state is ignored, so clicking the box
// that is already checked leaves it checked. The boxes change even without a source; the
// configuration changes only with one.
void ChartViewProfile::onCheckBtnClk(int id, int) {
    const int statistic = id - kFirstOptionId;
    if (statistic < 0 || statistic > 4) return;
    for (int k = 0; k < 5; ++k)
        if (auto* b = dynamic_cast<D2DUICheckButton*>(FindControl(kFirstOptionId + k))) b->checked = (k == statistic);
    if (!source) return;
    if (popOut) {
        // A click on the statistic already shown must not touch the counters. For a new one, the
        // old counter is released and the new one raised in the same EditROI call, so exactly one
        // stays raised on behalf of this chart.
        if (statistic != statisticShown) {
            const int before = statisticShown;
            source->EditROI(roiIndex, [&](CameraROISlot& slot) {
                slot.ReleaseChart(before);
                // Entry k of the ROI's configurations describes statistic k, so its own field is
                // set to match its index.
                slot.profileConfigs[statistic].statistic = statistic;
                slot.RaiseChart(statistic);
            });
            // Set before ShowDirection runs, because that reads the configuration of the statistic
            // now shown.
            statisticShown = statistic;
        }
        ShowDirection();
    } else {
        EditConfig([statistic](EngineProfileConfig& config) { config.statistic = statistic; });
    }
    Invalidate(FALSE);
}

void ChartViewProfile::onComboSel(int id, int index) {
    // Other combos and a missing source are ignored; the next line also drops an index outside the
    // two directions, such as -1 for no selection.
    if (id != kDirectionComboId || !source) return;
    if (index == 0 || index == 1) EditConfig([index](EngineProfileConfig& config) { config.direction = index; });
}

EngineProfileConfig ChartViewProfile::Config() const {
    if (!source) return EngineProfileConfig{};
    if (!popOut) return source->ImageProfileConfig();
    // The index is clamped so that a chart with nothing chosen yet, at -1, reads entry 0 and stays
    // inside the array.
    return source->ROICopy(roiIndex).profileConfigs[std::clamp(statisticShown, 0, kProfileCharts - 1)];
}

// Applies a change to the configuration Config returns, using the same clamped index. In a pop-out
// the edit works on the slot itself; when docked it works on a copy that is then stored whole.
void ChartViewProfile::EditConfig(const std::function<void(EngineProfileConfig&)>& edit) {
    if (!source) return;
    if (popOut) {
        const int shown = std::clamp(statisticShown, 0, kProfileCharts - 1);
        source->EditROI(roiIndex, [&](CameraROISlot& slot) { edit(slot.profileConfigs[shown]); });
        return;
    }
    EngineProfileConfig config = source->ImageProfileConfig();
    edit(config);
    source->SetImageProfileConfig(config);
}

const ProfileResult* ChartViewProfile::Result() {
    if (!source || !source->FrameReady()) return nullptr;
    // Here an invalid statistic gives no result instead of being clamped, since the index goes
    // straight into the profiles of the frame.
    if (popOut && (statisticShown < 0 || statisticShown >= kProfileCharts)) return nullptr;
    // Copying within the callback lets the line be drawn after the frame is given back. The
    // pointer returned stays good until the next call replaces result_.
    const bool read = source->ReadFrame(
        [&](const FrameSlot& slot) { result_ = popOut ? slot.rois[roiIndex].profiles[statisticShown] : slot.profile; });
    return read ? &result_ : nullptr;
}

chartdraw::AxisLabels ChartViewProfile::Labels(int n, const Range& range) {
    const RectF plot = layout.plot;
    IChartSource* s = source;
    chartdraw::AxisLabels labels;
    labels.xHalfWidth = 20.0f;
    labels.x = [plot, n](float x) { return chartdraw::FormatInt(ProfileIndexLabel(plot, x, n)); };
    labels.y = [s, plot, range](float y) {
        return chartdraw::Format1(s->ToDisplay(YValueAt(plot, y, range.min, range.max)));
    };
    return labels;
}

void ChartViewProfile::ComposeData(const PixelRows& picture) {
    if (!source) return;
    // One reading for the line and its labels.
    int n = 0;
    Range range;
    if (const ProfileResult* r = Result()) {
        // The count is limited to the capacity before it is used to walk the values; a negative
        // count becomes 0.
        n = std::clamp(r->count, 0, kProfileCapacity);
        range = SampleRange(r->values, n);
        // With no samples the line is skipped, while the labels below are still drawn from n = 0
        // and the default range.
        if (n > 0)
            chartcompose::Line(picture, ProfilePoints(layout.plot, r->values, n), layout.plot,
                               CLR(source->ROICopy(roiIndex).record.color), Edges::Antialiased);
    }
    chartcompose::Texts(picture, chartdraw::AxisTexts(layout.plot, Labels(n, range)));
}
