#include "app/charts/chart_view_profile.h"

#include "app/charts/chart_draw.h"
#include "app/charts/chart_panel_slide.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

namespace {
constexpr UINT kProfileIconPng = 331;
constexpr int kOptionControls[] = {1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015};
constexpr int kOptionCount = 10;
}  // namespace

ChartViewProfile::ChartViewProfile(int roi, int popOutFlag, UINT templateId, IChartSource* given, ThermalCamera* camera,
                                   CWnd* parent)
    : ChartViewBase(templateId, parent), popOut(popOutFlag), roiIndex(ValidChartROI(roi)) {
    UseSource(given, camera);
}

ChartViewProfile::~ChartViewProfile() {
    DebugTrace(L"[ %s ] start", L"ChartViewProfile::~ChartViewProfile");
    effects.CloseAll();
    DebugTrace(L"[ %s ] end", L"ChartViewProfile::~ChartViewProfile");
}

CString ChartViewProfile::FormatTitle(const CString& roiName) { return CString(L"Profile: ") + roiName; }

BOOL ChartViewProfile::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    if (source) {
        if (popOut) {
            statisticShown = 2;
            config = &source->ROI(roiIndex).profileConfigs[statisticShown];
        } else {
            config = &source->ImageProfileConfig();
        }
    }
    BuildControls();
    return TRUE;
}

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
    b->iconBitmap = GetBitmap(197);
    b->checkMarkPngId = 185;
    b->checkMarkBitmap = GetBitmap(185);
    b->checkMarkOffset = {1, -3};
    b->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
    AddControl(b);
    AttachToCell(kChartSettingsPanel, row, cell, b, nullptr);
}

void ChartViewProfile::BuildControls() {
    controlHandler = this;
    drawHandler = this;
    effects.target = m_hWnd;
    auto* effect = new EffectItem;
    effect->id = kEffectId;
    effect->target = m_hWnd;
    effect->endValue = 100;
    effect->duration = 100;
    effect->step = 10;
    effects.AddEffect(effect);

    CLR roiColor(255, 255, 255);
    CString title = L"Profile: Image";
    CString sourceName = L"Image";
    if (source && popOut) {
        roiColor = CLR(source->ROI(roiIndex).record.color);
        sourceName = source->ROI(roiIndex).record.name;
        title = FormatTitle(sourceName);
    }
    BuildTitleRow(popOut, kTitleId, kProfileIconPng, title, roiColor, kSettingsId, kCloseId);

    AddPanel(kChartSettingsPanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
    const int heights[] = {-1, 30, 30, 30, 30, 30, -1};
    for (int h : heights) AddRow(kChartSettingsPanel, h, 0, CLR(), 0, 0, 0, 0);
    const std::vector<std::vector<int>> cells = {
        {-1, 90, 150, 65, -1}, {-1, 90, 150, 65, -1}, {-1, 90, 70, 70, 70, -1}, {-1, 90, 70, 100, 45, -1}};
    for (int r = 0; r < 4; ++r)
        for (int w : cells[size_t(r)]) AddCell(kChartSettingsPanel, r + 2, w, 0, CLR(), 0, 0, 0, 0);

    const D2DManager& m = D2DManager::GetInstance();
    MyHelper& helper = MyHelper::GetInstance();
    auto addLabel = [&](int id, UINT textId, int row) {
        auto* l = new D2DUILabel();
        l->id = id;
        l->text = helper.GetResString(textId);
        l->labelText = l->text;
        l->fontFace = m.GetFontSlotFamily(2);
        l->fontSize = 15.0f;
        l->textColor = CLR(118, 194, 175);
        l->textAlign = 0;
        l->insets = RectF(20.0f, 0.0f, 0.0f, 0.0f);
        AddControl(l);
        AttachToCell(kChartSettingsPanel, row, 1, l, nullptr);
    };
    auto addCombo = [&](int id, int row, const std::vector<CString>& items, int selection) {
        auto* c = new D2DUICombo(this, 3, 3, nullptr, this);
        c->id = id;
        c->fontFace = m.GetFontSlotFamily(3);
        c->fontSize = 15.0f;
        c->rounded = 1;
        c->cornerRadius = {10, 10};
        c->borderVisible = 1;
        c->textAlign = 0;
        c->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
        c->dropDownWidth = 150.0f;
        c->Create();
        c->SetDropDownColor(CLR(64, 62, 77));
        if (c->dropDown) {
            for (const CString& item : items) c->dropDown->AddItem(item);
            c->dropDown->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
        }
        AddControl(c);
        AttachToCell(kChartSettingsPanel, row, 2, c, nullptr);
        c->SetCurSel(selection);
    };
    addLabel(1006, 20052, 2);
    addCombo(1007, 2, {sourceName}, 0);
    addLabel(1008, 20053, 3);
    const int direction = config ? std::clamp(config->direction, 0, 1) : 0;
    addCombo(kDirectionComboId, 3, {helper.GetResString(20060), helper.GetResString(20061)}, direction);
    addLabel(1010, 20054, 4);
    AddOptionButton(1011, 20055, 4, 2);
    AddOptionButton(1012, 20056, 4, 3);
    AddOptionButton(1013, 20057, 4, 4);
    AddOptionButton(1014, 20058, 5, 2);
    AddOptionButton(1015, 20059, 5, 3);
    if (config && config->statistic >= 0 && config->statistic <= 4)
        if (auto* b = dynamic_cast<D2DUICheckButton*>(FindControl(kFirstOptionId + config->statistic))) b->checked = 1;

    CRect client;
    GetClientRect(&client);
    panelRect = ClosedPanelRect(client.left, client.top, client.right, client.bottom);
    SetControlsState(kOptionControls, kOptionCount, 0, 0, -1.0f);
    Layout();
}

void ChartViewProfile::SetOptionsEnabled(int enabled) {
    SetControlsState(kOptionControls, kOptionCount, -1, enabled, -1.0f);
}

bool ChartViewProfile::SettingsOpen() {
    auto* b = dynamic_cast<D2DUIButton*>(FindControl(kSettingsId));
    return b && b->toggled;
}

void ChartViewProfile::Layout() {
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

void ChartViewProfile::OnSize(UINT type, int cx, int cy) {
    CRect c;
    GetClientRect(&c);
    panelRect = ClosedPanelRect(c.left, c.top, c.right, c.bottom);
    Layout();
    ChartViewBase::OnSize(type, cx, cy);
}

void ChartViewProfile::onBtnClk(int id) {
    switch (id) {
        case kTitleId:
            if (!popOut) PostCommand(PopOutCommand(kChartProfile));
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

void ChartViewProfile::ShowDirection() {
    // Each statistic has a configuration of its own: the combo shows the one now in use.
    auto* combo = dynamic_cast<D2DUICombo*>(FindControl(kDirectionComboId));
    if (combo && config && combo->dropDown) {
        combo->dropDown->selection = std::clamp(config->direction, 0, 1);
        combo->text = combo->dropDown->GetItemText(combo->dropDown->selection);
        combo->SetRect(combo->rect);
    }
}

void ChartViewProfile::onCheckBtnClk(int id, int) {
    const int statistic = id - kFirstOptionId;
    if (statistic < 0 || statistic > 4) return;
    for (int k = 0; k < 5; ++k)
        if (auto* b = dynamic_cast<D2DUICheckButton*>(FindControl(kFirstOptionId + k))) b->checked = (k == statistic);
    if (!source) return;
    if (popOut) {
        CameraROISlot& slot = source->ROI(roiIndex);
        if (statistic != statisticShown) {
            slot.ReleaseChart(statisticShown);
            statisticShown = statistic;
            config = &slot.profileConfigs[statistic];
            config->statistic = statistic;
            slot.RaiseChart(statistic);
        }
        ShowDirection();
    } else if (config) {
        config->statistic = statistic;
    }
    Invalidate(FALSE);
}

void ChartViewProfile::onComboSel(int id, int index) {
    if (id != kDirectionComboId || !config) return;
    if (index == 0 || index == 1) config->direction = index;
}

bool ChartViewProfile::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_EFFECT) return false;
    result = 0;
    const bool open = SettingsOpen();
    switch (wParam) {
        case kEffectStart:
            if (open) SetControlsState(kOptionControls, kOptionCount, 1, -1, -1.0f);
            break;
        case kEffectStep: {
            Layout();
            EffectItem* effect = effects.Find(kEffectId);
            const int v = effect ? effect->value.load() : 0;
            const int end = effect ? effect->endValue : 100;
            SetControlsState(kOptionControls, kOptionCount, -1, -1, PanelControlsOpacity(v, end, open));
            Invalidate(FALSE);
            break;
        }
        case kEffectEnd:
            if (open) {
                SetOptionsEnabled(1);
            } else {
                SetOptionsEnabled(0);
                SetControlsState(kOptionControls, kOptionCount, 0, -1, -1.0f);
            }
            Layout();
            Invalidate(FALSE);
            break;
        default: break;
    }
    return true;
}

const ProfileResult* ChartViewProfile::Result() {
    if (!source || !source->FrameReady()) return nullptr;
    const FrameSlot* slot = source->Published();
    if (!slot) return nullptr;
    if (!popOut) return &slot->profile;
    if (statisticShown < 0 || statisticShown >= kProfileCharts) return nullptr;
    return &slot->rois[roiIndex].profiles[statisticShown];
}

void ChartViewProfile::DrawChart() {
    DrawProfile();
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

void ChartViewProfile::DrawProfile() {
    const ProfileResult* r = Result();
    if (!r) return;
    const int n = std::clamp(r->count, 0, kProfileCapacity);
    if (n == 0) return;
    const CLR colour(source->ROI(roiIndex).record.color);
    chartdraw::Polyline(offscreenTarget.get(), brush.get(), ProfilePoints(layout.plot, r->values, n), layout.plot,
                        false, colour);
}

void ChartViewProfile::DrawAxes() {
    if (!source) return;
    int n = 0;
    Range range;
    if (const ProfileResult* r = Result()) {
        n = std::clamp(r->count, 0, kProfileCapacity);
        range = SampleRange(r->values, n);
    }
    const RectF plot = layout.plot;
    IChartSource* s = source;
    chartdraw::AxisLabels labels;
    labels.xHalfWidth = 20.0f;
    labels.x = [&](float x) { return chartdraw::FormatInt(ProfileIndexLabel(plot, x, n)); };
    labels.y = [&](float y) { return chartdraw::Format1(s->ToDisplay(YValueAt(plot, y, range.min, range.max))); };
    chartdraw::Axes(offscreenTarget.get(), brush.get(), plot, labels);
}

void ChartViewProfile::OnLButtonDown(UINT flags, CPoint point) {
    if (popOut)
        PopOutLButtonDown(flags, point, kTitleId);
    else
        ChartViewBase::OnLButtonDown(flags, point);
}

void ChartViewProfile::OnMouseMove(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    ChartViewBase::OnMouseMove(flags, point);
}

void ChartViewProfile::OnLButtonUp(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    ChartViewBase::OnLButtonUp(flags, point);
}

void ChartViewProfile::OnDestroy() {
    effects.CloseAll();
    ChartViewBase::OnDestroy();
}
