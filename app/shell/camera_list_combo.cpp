/*
 * Paints the camera list in its two states, and the rows of its drop-down. While enabled is set
 * the combo draws as the toolkit does; StartSearchEffect clears it, and Draw then paints the box
 * itself and moves five rings on with each repaint while the effect runs. The effect only supplies
 * a value: CameraSearch repaints the window on its steps and sets enabled again at its end.
 * ICameraListItemCombo paints a row by looking up the camera behind its text.
 */
#include "app/shell/camera_list_combo.h"

#include "app/d2dui/d2dui_draw_text.h"
#include "app/shell/camera_list_rules.h"

CameraListCombo::CameraListCombo(ID2DUIEventHandler* owner, ID2DUIButtonHandler* itemPainter, CWnd* parent)
    : D2DUICombo(owner, 2, 3, itemPainter, parent) {
    effects_.target = parent ? parent->GetSafeHwnd() : nullptr;
    effects_.CreateEffect(kSearchEffectId, 100, 2000);
}

CameraListCombo::~CameraListCombo() { effects_.CloseAll(); }

// SearchAgain calls this under the list lock and clears its found cameras in the same block, so
// rows and cameras go together.
void CameraListCombo::StartSearchEffect() {
    SetCurSel(-1);
    enabled = 0;
    hovered = 0;
    if (dropDown) dropDown->RemoveAllItems();
    // The parent window may have been made after the combo.
    if (!effects_.target && parentWindow) effects_.target = parentWindow->GetSafeHwnd();
    if (EffectItem* effect = effects_.Find(kSearchEffectId)) effect->target = effects_.target;
    effects_.Start(kSearchEffectId);
    // Draw moves a ring on from where the last repaint left it, so a new search must put all five
    // back to a point on the left edge.
    const float y = (rect.top + rect.bottom) / 2.0f;
    for (RectF& ring : rings_) ring = RectF(rect.left, y, rect.left, y);
}

void CameraListCombo::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    if (enabled) {
        D2DUICombo::Draw(t, b);
        return;
    }
    b->SetOpacity(1.0f);
    b->SetColor(ToD2DColor(idleColor));
    t->FillRectangle(ToD2DRect(rect), b);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    b->SetColor(ToD2DColor(borderColor));
    t->DrawRectangle(ToD2DRect(rect), b, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);

    EffectItem* effect = effects_.Find(kSearchEffectId);
    // This return comes before the clip is pushed, so the push below always meets its pop.
    if (!effect || !effect->running.load() || effect->finished.load()) return;
    t->PushAxisAlignedClip(ToD2DRect(rect), D2D1_ANTIALIAS_MODE_ALIASED);
    // Read once, so that one repaint uses one value. At 11, ring 3 (delay 10) moves by 1 of its 90
    // steps and ring 4 (delay 15) still waits; at 45 the opacity is 1 - 15/30 = 0.5.
    const int v = effect->value.load();
    const PointF target{rect.right, (rect.top + rect.bottom) / 2.0f};
    for (int k = 1; k <= 5; ++k) rings_[k - 1] = AdvanceSearchRing(rings_[k - 1], target, v, k);
    b->SetColor(D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    b->SetOpacity(SearchRingOpacity(v));
    for (const RectF& r : rings_) {
        const D2D1_ELLIPSE e = D2D1::Ellipse(D2D1::Point2F((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f),
                                             (r.right - r.left) / 2.0f, (r.bottom - r.top) / 2.0f);
        t->DrawEllipse(e, b, 1.0f);
    }
    b->SetOpacity(1.0f);
    t->PopAxisAlignedClip();
}

void ICameraListItemCombo::DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    auto* item = dynamic_cast<D2DUIButton*>(control);
    if (!item) return;
    b->SetOpacity(1.0f);
    if (!item->visible) return;
    // The row's box as every list row draws it, then the three columns in its text colour.
    const CString caption = item->text;
    item->textVisible = 0;
    // With the painter detached, Draw cannot come back here through it. Both fields are put back
    // before the next return.
    item->painter = nullptr;
    item->Draw(t, b);
    item->painter = this;
    item->textVisible = 1;
    if (caption.IsEmpty()) return;

    const CLR& colour = !item->enabled  ? item->textDisabledColor
                        : item->pressed ? item->textPressedColor
                        : item->hovered ? item->textHoverColor
                                        : item->textColor;
    b->SetColor(ToD2DColor(colour));
    const RectF& r = item->rect;
    CameraInfo found;
    if (!lookup_ || !lookup_(caption, found)) {
        DrawCaption(t, b, L"Unknown Thermal Camera.", item->fontFace, item->fontSize, item->bold, item->textAlign,
                    item->textVAlign, r);
        return;
    }
    // The columns are offsets from the row's left edge with gaps of 25; the last stays blank for a
    // model of no known family.
    DrawCaption(t, b, caption, item->fontFace, item->fontSize, item->bold, item->textAlign, item->textVAlign,
                RectF(r.left, r.top, r.left + 170, r.bottom));
    DrawCaption(t, b, found.mac, item->fontFace, item->fontSize, item->bold, item->textAlign, item->textVAlign,
                RectF(r.left + 195, r.top, r.left + 385, r.bottom));
    DrawCaption(t, b, CameraResolutionText(found.model), item->fontFace, item->fontSize, item->bold, item->textAlign,
                item->textVAlign, RectF(r.left + 410, r.top, r.right, r.bottom));
}
