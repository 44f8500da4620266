// The settings panel of the histogram, profile and time-plot charts: it slides down over the chart when the title
// row's settings switch is toggled on and back up when it is toggled off, its controls fading as it goes.
#include "app/charts/chart_panel_slide.h"
#include "app/charts/chart_view_base.h"
#include "app/d2dui/d2dui_combo.h"

// Registers a panel slide running from 0 to 100 and puts the panel in its closed position with its
// controls switched off. The copy kept in slide_ still points to the caller's id list, so that
// list must live as long as the chart.
void ChartViewBase::AddSettingsSlide(const ChartSettingsSlide& slide) {
    slide_ = slide;
    effects.target = m_hWnd;
    auto* effect = new EffectItem;
    effect->id = slide.effectId;
    effect->target = m_hWnd;
    effect->startValue = 0;
    effect->endValue = 100;
    effect->duration = 100;
    effect->step = slide.step;
    effects.AddEffect(effect);

    CRect client;
    GetClientRect(&client);
    panelRect = ClosedPanelRect(client.left, client.top, client.right, client.bottom);
    SetControlsState(slide.controls, slide.count, 0, 0, -1.0f);
}

// Reads the state straight from the toggle button, so no second flag can disagree with it. With no
// such button the panel counts as closed.
bool ChartViewBase::SettingsOpen() {
    auto* b = dynamic_cast<D2DUIButton*>(FindControl(settingsId_));
    return b && b->toggled;
}

// Moves the panel one step from where it now stands toward its open or closed place. Since
// panelRect is fed back in, toggling in mid-slide turns the panel round from its present position.
// Until the first toggle nothing moves.
void ChartViewBase::SlideSettingsPanel(const CRect& c) {
    EffectItem* effect = effects.Find(slide_.effectId);
    if (!effect || !slideStarted_) return;
    const RectF target = SettingsOpen() ? OpenPanelRect(c.left, c.top, c.right, c.bottom)
                                        : ClosedPanelRect(c.left, c.top, c.right, c.bottom);
    panelRect = SlidePanelStep(panelRect, target, effect->value.load(), effect->endValue);
    SetPanelRect(kChartSettingsPanel, panelRect);
}

// Returns true when the id belongs to the title row, even if the click has no effect there, such
// as the title of a pop-out or the close button of a docked chart. Derived charts use false to go
// on to their own buttons.
bool ChartViewBase::OnTitleRowClick(int id) {
    // Keeps a negative id from matching a title-row button that was given -1 because the chart
    // lacks it.
    if (id < 0) return false;
    if (id == titleId_) {
        if (!popOut) PostCommand(PopOutCommand(type_));
    } else if (id == settingsId_) {
        // The overlay is switched on at once for opening. For closing it is left alone, because
        // the panel is still visible while it slides away; FollowSettingsSlide drops it later.
        if (SettingsOpen()) overlay = 1;
        slideStarted_ = true;
        effects.Start(slide_.effectId);
    } else if (id == closeId_) {
        if (popOut) PostCommand(CloseCommand(m_hWnd));
    } else {
        return false;
    }
    return true;
}

bool ChartViewBase::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // Charts without a slide have a negative effect id and leave the message to others.
    if (message != WM_EFFECT || slide_.effectId < 0) return false;
    result = 0;
    OnSettingsEffect(wParam);
    return true;
}

void ChartViewBase::OnSettingsEffect(WPARAM event) {
    const bool open = SettingsOpen();
    const int* ids = slide_.controls;
    const int n = slide_.count;
    switch (event) {
        case kEffectStart:
            // Controls must be visible before they can fade in. With enableWhenDown their enabling
            // is put off to the end of the slide.
            if (open) SetControlsState(ids, n, 1, slide_.enableWhenDown ? -1 : 1, -1.0f);
            break;
        case kEffectStep: {
            Layout();
            EffectItem* effect = effects.Find(slide_.effectId);
            const int v = effect ? effect->value.load() : 0;
            if (slideStarted_) SetControlsState(ids, n, -1, -1, PanelControlsOpacity(v, slide_.fadeSpan, open));
            Invalidate(FALSE);
            break;
        }
        case kEffectEnd:
            // When closing, the controls are switched off only here, so they can be seen fading
            // out during the steps.
            if (!open)
                SetControlsState(ids, n, 0, 0, -1.0f);
            else if (slide_.enableWhenDown)
                SetControlsState(ids, n, -1, 1, -1.0f);
            Layout();
            Invalidate(FALSE);
            break;
        default: break;
    }
}

void ChartViewBase::FollowSettingsSlide() {
    if (slide_.effectId < 0) return;
    if (overlay) {
        EffectItem* effect = effects.Find(slide_.effectId);
        // The overlay goes away only when the effect has finished, is not running again and the
        // switch is off. A missing effect counts as finished, so the overlay cannot stay up for
        // good.
        const bool done = !effect || (effect->finished.load() && !effect->running.load());
        if (done && !SettingsOpen()) overlay = 0;
    }
    settingsPanelShown = overlay || SettingsOpen();
}

void ChartViewBase::DrawSettingsOverlay(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    if (slide_.effectId < 0 || !overlay || !slideStarted_) return;
    b->SetColor(ToD2DColor(CLR(30, 30, 30)));
    b->SetOpacity(0.9f);
    t->FillRectangle(ToD2DRect(panelRect), b);
    // The brush belongs to the caller, so its opacity is put back for whatever is drawn next.
    b->SetOpacity(1.0f);
}

void ChartViewBase::AddSettingsLabel(int id, const CString& text, int row) {
    auto* l = new D2DUILabel();
    l->id = id;
    l->text = text;
    l->labelText = l->text;
    l->fontFace = D2DManager::GetInstance().GetFontSlotFamily(2);
    l->fontSize = 15.0f;
    l->textColor = CLR(118, 194, 175);
    l->textAlign = 0;
    l->insets = RectF(20.0f, 0.0f, 0.0f, 0.0f);
    AddControl(l);
    AttachToCell(kChartSettingsPanel, row, 1, l, nullptr);
}

void ChartViewBase::AddSettingsCombo(int id, int row, const std::vector<CString>& items, int selection) {
    // The combo takes controlHandler at construction, so BuildControls must set that before adding
    // any combo.
    auto* c = new D2DUICombo(controlHandler, 3, 3, nullptr, this);
    c->id = id;
    c->fontFace = D2DManager::GetInstance().GetFontSlotFamily(3);
    c->fontSize = 15.0f;
    c->rounded = 1;
    c->cornerRadius = {10, 10};
    c->borderVisible = 1;
    c->textAlign = 0;
    c->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
    c->dropDownWidth = 150.0f;
    // Create comes before the items, since they are added to dropDown. The selection is made last,
    // once there are items to select.
    c->Create();
    c->SetDropDownColor(CLR(64, 62, 77));
    if (c->dropDown) {
        for (const CString& item : items) c->dropDown->AddItem(item);
        c->dropDown->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    }
    AddControl(c);
    AttachToCell(kChartSettingsPanel, row, 2, c, nullptr);
    c->SetCurSel(selection);
}
