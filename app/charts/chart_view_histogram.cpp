#include "app/charts/chart_view_histogram.h"

#include "app/charts/chart_draw.h"
#include "app/charts/chart_panel_slide.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

namespace {
constexpr UINT kHistogramIconPng = 329;
constexpr int kPanelControls[] = {ChartViewHistogram::kLabelId, ChartViewHistogram::kSliderId};
}  // namespace

ChartViewHistogram::ChartViewHistogram(int roi, int popOutFlag, UINT templateId, IChartSource* given,
                                       ThermalCamera* camera, CWnd* parent)
    : ChartViewBase(templateId, parent), popOut(popOutFlag), roiIndex(ValidChartROI(roi)) {
    UseSource(given, camera);
}

ChartViewHistogram::~ChartViewHistogram() {
    DebugTrace(L"[ %s ] start", L"ChartViewHistogram::~ChartViewHistogram");
    effects.CloseAll();
    DebugTrace(L"[ %s ] end", L"ChartViewHistogram::~ChartViewHistogram");
}

CString ChartViewHistogram::FormatTitle(const CString& roiName) { return CString(L"Histogram: ") + roiName; }

BOOL ChartViewHistogram::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    if (source) config = popOut ? &source->ROI(roiIndex).histogramConfig : &source->ImageHistogramConfig();
    BuildControls();
    return TRUE;
}

void ChartViewHistogram::BuildControls() {
    controlHandler = this;
    drawHandler = this;
    CLR roiColor(255, 255, 255);
    CString title = L"Histogram: Image";
    if (source && popOut) {
        roiColor = CLR(source->ROI(roiIndex).record.color);
        title = FormatTitle(source->ROI(roiIndex).record.name);
    }
    BuildTitleRow(popOut, kTitleId, kHistogramIconPng, title, roiColor, kSettingsId, kCloseId);

    AddPanel(kChartSettingsPanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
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
    slider->SetPos(config ? std::clamp(config->binCount, 50, 256) : 256, 0);
    slider->OnClick(this, {});

    effects.target = m_hWnd;
    auto* effect = new EffectItem;
    effect->id = kEffectId;
    effect->target = m_hWnd;
    effect->startValue = 0;
    effect->endValue = 100;
    effect->duration = 100;
    effect->step = 1;
    effects.AddEffect(effect);

    CRect client;
    GetClientRect(&client);
    panelRect = ClosedPanelRect(client.left, client.top, client.right, client.bottom);
    SetControlsState(kPanelControls, 2, 0, 0, -1.0f);
    Layout();
}

bool ChartViewHistogram::SettingsOpen() {
    auto* b = dynamic_cast<D2DUIButton*>(FindControl(kSettingsId));
    return b && b->toggled;
}

void ChartViewHistogram::Layout() {
    if (!m_hWnd) return;
    CRect c;
    GetClientRect(&c);
    layout = ChartLayoutOf(c.left, c.top, c.right, c.bottom);
    EffectItem* effect = effects.Find(kEffectId);
    if (effect && effectStarted_) {
        const RectF target = SettingsOpen() ? OpenPanelRect(c.left, c.top, c.right, c.bottom)
                                            : ClosedPanelRect(c.left, c.top, c.right, c.bottom);
        panelRect = SlidePanelStep(panelRect, target, effect->value.load(), effect->endValue);
        SetPanelRect(kChartSettingsPanel, panelRect);
    }
    SetPanelRect(kChartTitlePanel, layout.title);
    Recalc();
}

void ChartViewHistogram::OnSize(UINT type, int cx, int cy) {
    CRect c;
    GetClientRect(&c);
    panelRect = ClosedPanelRect(c.left, c.top, c.right, c.bottom);
    Layout();
    ChartViewBase::OnSize(type, cx, cy);
}

void ChartViewHistogram::onBtnClk(int id) {
    switch (id) {
        case kTitleId:
            if (!popOut) PostCommand(PopOutCommand(kChartHistogram));
            break;
        case kSettingsId:
            if (SettingsOpen()) overlay = 1;
            effectStarted_ = true;
            effects.Start(kEffectId);
            break;
        case kCloseId:
            if (popOut) PostCommand(CloseCommand(m_hWnd));
            break;
        default: break;
    }
}

void ChartViewHistogram::onSliderPos(int id, int position) {
    if (id != kSliderId) return;
    position = std::clamp(position, 50, 256);
    if (auto* slider = dynamic_cast<D2DUISlider*>(FindControl(kSliderId))) {
        slider->value = position;
        wchar_t text[16];
        swprintf(text, 16, L"%d", position);
        slider->text = text;
    }
    if (config) config->binCount = position;
    Invalidate(FALSE);
}

bool ChartViewHistogram::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_EFFECT) return false;
    result = 0;
    const bool open = SettingsOpen();
    switch (wParam) {
        case kEffectStart:
            if (open) SetControlsState(kPanelControls, 2, 1, 1, -1.0f);
            break;
        case kEffectStep: {
            Layout();
            EffectItem* effect = effects.Find(kEffectId);
            const int v = effect ? effect->value.load() : 0;
            SetControlsState(kPanelControls, 2, -1, -1, PanelControlsOpacity(v, 20, open));
            Invalidate(FALSE);
            break;
        }
        case kEffectEnd:
            if (!open) SetControlsState(kPanelControls, 2, 0, 0, -1.0f);
            Layout();
            Invalidate(FALSE);
            break;
        default: break;
    }
    return true;
}

const HistogramResult* ChartViewHistogram::Result() {
    if (!source || !source->FrameReady()) return nullptr;
    const FrameSlot* slot = source->Published();
    if (!slot) return nullptr;
    return popOut ? &slot->rois[roiIndex].histogram : &slot->histogram2;
}

void ChartViewHistogram::DrawChart() {
    DrawHistogram();
    DrawAxes();
    ID2D1RenderTarget* t = offscreenTarget.get();
    chartdraw::AxisLines(t, brush.get(), layout.plot);
    if (overlay) {
        EffectItem* effect = effects.Find(kEffectId);
        if (effectStarted_) {
            brush->SetColor(ToD2DColor(CLR(30, 30, 30)));
            brush->SetOpacity(0.9f);
            t->FillRectangle(ToD2DRect(panelRect), brush.get());
            brush->SetOpacity(1.0f);
        }
        const bool done = !effect || (effect->finished.load() && !effect->running.load());
        if (done && !SettingsOpen()) overlay = 0;
    }
    settingsPanelShown = overlay || SettingsOpen();
}

void ChartViewHistogram::DrawHistogram() {
    const HistogramResult* r = Result();
    if (!r) return;
    // The bins of the result itself: the slider may already ask for another count than this frame was made with.
    const HistogramView h = MakeHistogramView(r->binCount, r->counts, r->edges, kHistogramBins);
    const CLR colour = roiIndex == 0 ? chartdraw::kAccent : CLR(source->ROI(roiIndex).record.color);
    chartdraw::Polyline(offscreenTarget.get(), brush.get(), HistogramOutline(layout.plot, h), layout.plot, true,
                        colour);
}

void ChartViewHistogram::DrawAxes() {
    if (!source) return;
    HistogramView h;
    if (const HistogramResult* r = Result()) h = MakeHistogramView(r->binCount, r->counts, r->edges, kHistogramBins);
    const RectF plot = layout.plot;
    chartdraw::AxisLabels labels;
    IChartSource* s = source;
    labels.x = [&](float x) { return chartdraw::Format1(s->ToDisplay(XValueAt(plot, x, h.min, h.max))); };
    labels.y = [&](float y) { return chartdraw::FormatInt(HistogramCountLabel(plot, y, h.maxCount)); };
    chartdraw::Axes(offscreenTarget.get(), brush.get(), plot, labels);
}

void ChartViewHistogram::OnLButtonDown(UINT flags, CPoint point) {
    if (popOut)
        PopOutLButtonDown(flags, point, kTitleId);
    else
        ChartViewBase::OnLButtonDown(flags, point);
}

void ChartViewHistogram::OnMouseMove(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    ChartViewBase::OnMouseMove(flags, point);
}

void ChartViewHistogram::OnLButtonUp(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    ChartViewBase::OnLButtonUp(flags, point);
}

void ChartViewHistogram::OnDestroy() {
    effects.CloseAll();
    ChartViewBase::OnDestroy();
}
