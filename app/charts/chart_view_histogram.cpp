/*
 * Draws a temperature histogram and lets the user set its bin count. On a paint, ComposeData takes
 * one result through Result, turns it into a view, fills its outline and derives the axis labels
 * from that same view. Slider moves travel the other way: onSliderPos clamps the position and
 * SetBinCount writes it into the configuration. The popOut flag picks the side in both directions,
 * one ROI's slot or the whole image. Everything is read through source, and each path checks it
 * for null before use.
 */
#include "app/charts/chart_view_histogram.h"

#include "app/charts/chart_compose.h"
#include "app/charts/chart_draw.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

namespace {
constexpr UINT kHistogramIconPng = 329;
// The ids the settings slide shows, hides and fades as a group. The slide gets the length
// separately as count, so a control added here needs that number raised too.
constexpr int kPanelControls[] = {ChartViewHistogram::kLabelId, ChartViewHistogram::kSliderId};
}  // namespace

ChartViewHistogram::ChartViewHistogram(int roi, int popOutFlag, UINT templateId, IChartSource* given,
                                       ThermalCamera* camera, CWnd* parent)
    : ChartViewBase(kChartHistogram, roi, popOutFlag, templateId, given, camera, parent) {}

// Effects are closed while the object is still whole, before its members and base are torn down.
ChartViewHistogram::~ChartViewHistogram() {
    DebugTrace(L"[ %s ] start", L"ChartViewHistogram::~ChartViewHistogram");
    effects.CloseAll();
    DebugTrace(L"[ %s ] end", L"ChartViewHistogram::~ChartViewHistogram");
}

CString ChartViewHistogram::FormatTitle(const CString& roiName) {
    return ChartViewBase::FormatTitle(L"Histogram", roiName);
}

// The base dialog is set up first, because BuildControls adds its rows and controls to it.
BOOL ChartViewHistogram::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    BuildControls();
    return TRUE;
}

void ChartViewHistogram::BuildControls() {
    controlHandler = this;
    BuildTitleRow(kTitleId, kHistogramIconPng, L"Histogram", kSettingsId, kCloseId);

    AddPanel(kChartSettingsPanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
    // The panel is built outside in: rows need the panel, cells need their row, and AttachToCell
    // needs the cell. The label and the slider share row 2, in cells 1 and 2.
    AddRow(kChartSettingsPanel, -1, 0, CLR(), 0, 0, 0, 0);
    AddRow(kChartSettingsPanel, 30, 0, CLR(), 0, 0, 0, 0);
    AddRow(kChartSettingsPanel, 30, 0, CLR(), 0, 0, 0, 0);
    AddRow(kChartSettingsPanel, -1, 0, CLR(), 0, 0, 0, 0);
    AddCell(kChartSettingsPanel, 2, -1, 0, CLR(), 0, 0, 0, 0);
    AddCell(kChartSettingsPanel, 2, 100, 0, CLR(), 0, 0, 0, 0);
    AddCell(kChartSettingsPanel, 2, 150, 0, CLR(), 0, 0, 0, 0);
    AddCell(kChartSettingsPanel, 2, -1, 0, CLR(), 0, 0, 0, 0);

    const D2DManager& m = D2DManager::GetInstance();
    auto* label = new D2DUILabel();
    label->id = kLabelId;
    label->text = MyHelper::GetInstance().GetResString(20177);
    label->labelText = label->text;
    label->fontFace = m.GetFontSlotFamily(2);
    label->fontSize = 15.0f;
    AddControl(label);
    AttachToCell(kChartSettingsPanel, 2, 1, label, nullptr);

    auto* slider = new D2DUISlider(this, this);
    slider->id = kSliderId;
    slider->valueTextVisible = 1;
    slider->valueFontFace = m.GetFontSlotFamily(3);
    AddControl(slider);
    AttachToCell(kChartSettingsPanel, 2, 2, slider, nullptr);
    slider->minValue = 50;
    slider->maxValue = 256;
    slider->wheelStep = 10;
    // The slider and the bin count agree from the start, whatever the configuration held.
    slider->SetPos(source ? std::clamp(Config().binCount, 50, 256) : 256, 0);
    slider->OnClick(this, {});

    ChartSettingsSlide slide;
    slide.effectId = kEffectId;
    slide.controls = kPanelControls;
    slide.count = 2;
    AddSettingsSlide(slide);
    Layout();
}

void ChartViewHistogram::onBtnClk(int id) { OnTitleRowClick(id); }

// Handles a move of the bin-count slider. The position is clamped again here, so 30 becomes 50 and
// 300 becomes 256 before it reaches the control or the configuration.
void ChartViewHistogram::onSliderPos(int id, int position) {
    if (id != kSliderId) return;
    position = std::clamp(position, 50, 256);
    if (auto* slider = dynamic_cast<D2DUISlider*>(FindControl(kSliderId))) {
        slider->value = position;
        // Sixteen characters are ample, as the clamped position has at most three digits and a
        // terminator.
        wchar_t text[16];
        swprintf(text, 16, L"%d", position);
        slider->text = text;
    }
    SetBinCount(position);
    Invalidate(FALSE);
}

// Returns a copy, so changing it has no effect on the chart; changes go through SetBinCount.
// Without a source it is a default configuration.
EngineHistogramConfig ChartViewHistogram::Config() const {
    if (!source) return EngineHistogramConfig{};
    return popOut ? source->ROICopy(roiIndex).histogramConfig : source->ImageHistogramConfig();
}

// A pop-out changes just binCount inside its ROI slot. When docked, the whole image configuration
// is read, altered in one field and written back, which keeps its other settings.
void ChartViewHistogram::SetBinCount(int bins) {
    if (!source) return;
    if (popOut) {
        source->EditROI(roiIndex, [bins](CameraROISlot& slot) { slot.histogramConfig.binCount = bins; });
        return;
    }
    EngineHistogramConfig config = source->ImageHistogramConfig();
    config.binCount = bins;
    source->SetImageHistogramConfig(config);
}

// The result is copied inside the ReadFrame callback, so drawing does not hold on to the published
// frame. The pointer leads to result_, which the next call overwrites; use it before calling
// again. Null means no source, no frame ready or a failed read.
const HistogramResult* ChartViewHistogram::Result() {
    if (!source || !source->FrameReady()) return nullptr;
    const bool read = source->ReadFrame(
        [&](const FrameSlot& slot) { result_ = popOut ? slot.rois[roiIndex].histogram : slot.histogram2; });
    return read ? &result_ : nullptr;
}

// ROI 0 is drawn in the accent colour; other ROIs use the colour in their record. It reads source
// unchecked, so call it with a source present.
CLR ChartViewHistogram::Colour() {
    return roiIndex == 0 ? chartdraw::kAccent : CLR(source->ROICopy(roiIndex).record.color);
}

chartdraw::AxisLabels ChartViewHistogram::Labels(const HistogramView& h) {
    const RectF plot = layout.plot;
    IChartSource* s = source;
    chartdraw::AxisLabels labels;
    // The plot and the view are captured by value, so the label functions stay valid after this
    // method returns. The source is captured as a plain pointer and must outlive them.
    labels.x = [s, plot, h](float x) { return chartdraw::Format1(s->ToDisplay(XValueAt(plot, x, h.min, h.max))); };
    labels.y = [plot, h](float y) { return chartdraw::FormatInt(HistogramCountLabel(plot, y, h.maxCount)); };
    return labels;
}

void ChartViewHistogram::ComposeData(const PixelRows& picture) {
    if (!source) return;
    // One reading for the area and its labels.
    HistogramView h;
    if (const HistogramResult* r = Result()) {
        h = MakeHistogramView(r->binCount, r->counts, r->edges, kHistogramBins);
        chartcompose::FillOutline(picture, HistogramOutline(layout.plot, h), layout.plot, Colour());
    }
    // The labels are drawn even with no result; they then come from the default view, so the axes
    // stay in place before the first frame.
    chartcompose::Texts(picture, chartdraw::AxisTexts(layout.plot, Labels(h)));
}
