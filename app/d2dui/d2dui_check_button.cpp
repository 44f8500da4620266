/*
 * Lays out, paints and handles clicks for a check button, a colour swatch and a captioned group
 * box. Each SetRect turns the control's rectangle into part rectangles, and Draw reads those, so
 * layout has to come before painting. The check button has two looks, a mark or a sliding switch,
 * and switchLook picks between them in layout, drawing and clicks. For the switch, a click flips
 * checked and starts an effect whose value becomes the step that SwitchFrameAt turns into a
 * picture.
 */
#include "app/d2dui/d2dui_check_button.h"

#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/my_helper.h"
#include "mfc/pickers.h"

namespace {

constexpr int kSwitchEffect = 100;

CLR LerpClr(const CLR& from, const CLR& to, int step) {
    return CLR(MyHelper::LerpColor(from.ToInt(), to.ToInt(), step));
}

}  // namespace

SwitchKnobs SwitchKnobRects(const RectF& t) {
    // Each knob is a square of 0.7 of the track's height, one margin in from its end. A track of
    // 0,0 to 100,40 has a margin of 6, so the knobs span 6 to 34 and 66 to 94.
    const float h = t.bottom - t.top;
    const float m = 0.15f * h;
    return {RectF(t.left + m, t.top + m, t.left + h - m, t.bottom - m),
            RectF(t.right - h + m, t.top + m, t.right - m, t.bottom - m)};
}

void D2DUICheckButton::SetRect(const RectF& r) {
    if (!switchLook) {
        D2DUIButton::SetRect(r);
        checkMarkRect = RectF();
        if (checkMarkBitmap) {
            D2D1_SIZE_F size = checkMarkBitmap->GetSize();
            // The mark keeps the bitmap's own size and is centred on iconRect as it stands after
            // the base layout, so that call has to come first.
            PointF c = iconRect.Center();
            float left = c.x - size.width / 2 + checkMarkOffset.x;
            float top = c.y - size.height / 2 + checkMarkOffset.y;
            checkMarkRect = RectF(left, top, left + size.width, top + size.height);
        }
        return;
    }
    rect = r;
    iconVisible = 0;
    textVisible = 0;
    checkMarkRect = RectF(r.left + insets.left, r.top + insets.top, r.right - insets.right, r.bottom - insets.bottom);
    textRect = checkMarkRect;
    // Half the track's height, cut to a whole number, rounds the track's ends: a height of 31
    // gives a radius of 15.
    const int radius = static_cast<int>((checkMarkRect.bottom - checkMarkRect.top) / 2);
    cornerRadius = {radius, radius};
}

// checked already holds the new state when the animation runs, so the opposite state's frame is
// the start. On a track from 0 to 100 and 40 high, the ON text spans 44 to 100 beside the left
// knob and the OFF text 0 to 56 beside the right one.
D2DUICheckButton::SwitchFrame D2DUICheckButton::SwitchFrameAt(int step) const {
    const SwitchKnobs knobs = SwitchKnobRects(checkMarkRect);
    const SwitchFrame on{knobs.left, RectF(knobs.left.right + 10, textRect.top, textRect.right, textRect.bottom),
                         CLR(158, 234, 215), CLR(88, 164, 145), textPressedColor};
    const SwitchFrame off{knobs.right, RectF(textRect.left, textRect.top, knobs.right.left - 10, textRect.bottom),
                          CLR(150, 150, 150), CLR(100, 100, 100), textColor};
    const SwitchFrame& final = checked ? on : off;
    const SwitchFrame& start = checked ? off : on;
    if (step >= 10) return final;
    return {MyHelper::LerpRect(start.knob, final.knob, step, 10),
            MyHelper::LerpRect(start.textRect, final.textRect, step, 10), LerpClr(start.centre, final.centre, step),
            LerpClr(start.rim, final.rim, step), LerpClr(start.textColour, final.textColour, step)};
}

void D2DUICheckButton::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    if (switchLook) {
        DrawSwitch(t, brush);
        return;
    }
    D2DUIButton::Draw(t, brush);
    if (checked && visible && checkMarkBitmap)
        t->DrawBitmap(checkMarkBitmap, ToD2DRect(checkMarkRect), enabled ? opacity : 0.3f,
                      D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

void D2DUICheckButton::DrawSwitch(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    if (!visible) return;
    brush->SetOpacity(enabled ? opacity : 0.3f);
    brush->SetColor(ToD2DColor(CLR(64, 62, 77)));
    FillShape(t, brush, checkMarkRect, 1, cornerRadius);
    // A disabled switch shows just its faded track, without knob or caption.
    if (!enabled) return;

    // Step 10 is the resting picture, used whenever no effect is running.
    int step = 10;
    if (EffectItem* e = const_cast<CEffectEx&>(effects).Find(kSwitchEffect); e && e->running && !e->finished)
        step = e->value;
    const SwitchFrame f = SwitchFrameAt(step);

    // The knob and its glow are laid out around the origin and moved to the knob's centre, so that neither changes
    // while the knob slides; only the glow's colours change along the way.
    const PointF c = f.knob.Center();
    const float rx = (f.knob.right - f.knob.left) / 2, ry = (f.knob.bottom - f.knob.top) / 2;
    ID2D1EllipseGeometry* knob = knobShape_.Get(rx, ry);
    ID2D1RadialGradientBrush* glow = knobGlow_.Get(
        t, {f.centre, f.rim, 0.7f},
        D2D1::RadialGradientBrushProperties(D2D1::Point2F(0, 0), D2D1::Point2F(-5, -5), rx, ry), opacity);
    if (knob && glow) {
        D2D1_MATRIX_3X2_F around;
        t->GetTransform(&around);
        // The shift to the knob's centre applies before the target's own transform, so it stays in
        // the control's coordinates. The old transform must be put back, or the caption would be
        // shifted as well.
        t->SetTransform(D2D1::Matrix3x2F::Translation(c.x, c.y) * around);
        t->FillGeometry(knob, glow);
        t->SetTransform(around);
    }
    brush->SetOpacity(opacity);
    brush->SetColor(ToD2DColor(f.textColour));
    // The word changes at once with checked, while its rectangle and colour still move with the
    // step.
    DrawCaption(t, brush, checked ? L"ON" : L"OFF", fontFace, fontSize, bold, 1, 4, f.textRect);
}

// The flip comes first, so the owner hears the new state and the animation runs towards it.
// Without an owner the state still flips, but no effect starts and the next painting shows the
// final frame.
void D2DUICheckButton::OnClick(ID2DUIEventHandler* owner, D2DUIPoint) {
    checked = !checked;
    if (toggleMode) toggled = !toggled;
    if (!owner) return;
    owner->onCheckBtnClk(id, checked);
    if (switchLook) effects.Start(kSwitchEffect);
}

// Stores the state as given and leaves toggled alone. A handler is told even when the state did
// not change; null keeps the call silent.
void D2DUICheckButton::SetCheck(int state, ID2DUIEventHandler* handler) {
    checked = state;
    if (handler) handler->onCheckBtnClk(id, state);
}

// SetRect chooses its layout by switchLook, so call this before it, or set the rectangle again
// afterwards.
void D2DUICheckButton::EnableAnimation(HWND hostWindow) {
    switchLook = 1;
    effects.target = hostWindow;
    effects.CreateEffect(kSwitchEffect, 10, 40);
}

bool ChooseColorWithDialog(HWND owner, CLR& colour) {
    // The window layer's one colour dialog: the same shape and the same custom colours wherever it is opened,
    // and a host (a test) can answer it.
    COLORREF chosen = 0;
    if (!AfxGetPickerService()->PickColor(RGB(colour.r, colour.g, colour.b), owner, chosen)) return false;
    colour = CLR(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
    return true;
}

void D2DUIColorButton::SetRect(const RectF& r) {
    rect = r;
    swatchRect = RectF(r.left + swatchInset.left, r.top + swatchInset.top, r.right - swatchInset.right,
                       r.bottom - swatchInset.bottom);
}

void D2DUIColorButton::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    // Hidden swatches are left out like every other control.
    if (!visible) return;
    // Pressed wins over hovered, and a disabled swatch gets neither fill.
    if (enabled && (pressed || hovered)) {
        brush->SetOpacity(opacity);
        brush->SetColor(ToD2DColor(pressed ? pressedColor : hoverColor));
        FillShape(t, brush, rect, rounded, cornerRadius);
    }
    if (borderVisible) {
        brush->SetColor(ToD2DColor(borderColor));
        StrokeShape(t, brush, rect, rounded, cornerRadius, 1.0f);
    }
    brush->SetOpacity(enabled ? opacity : 0.3f);
    brush->SetColor(ToD2DColor(color));
    t->FillRectangle(ToD2DRect(swatchRect), brush);
}

void D2DUIColorButton::OnClick(ID2DUIEventHandler* owner, D2DUIPoint) {
    // The picker works on a copy, so a cancelled choice leaves color as it was. The owner gets
    // just the id and has to read color itself.
    CLR chosen = color;
    if (!picker || !picker(ownerWindow, chosen)) return;
    color = chosen;
    if (owner) owner->onBtnClk(id);
}

GroupBoxGeometry GroupBoxLayout(const RectF& r, float iw, float ih, float captionHeight, int captionIndent,
                                int captionGap) {
    GroupBoxGeometry g;
    const float x0 = r.left + captionIndent;
    // The band is the taller of icon and caption plus 10. With a box at 0,0 to 200,100, a 16 by 16
    // icon, caption height 14, indent 5 and gap 10, the frame starts at 26, the icon spans 5 to 21
    // both ways and the caption starts at 31.
    const float b = r.top + (ih > captionHeight ? ih : captionHeight) + 10;
    g.frameRect = RectF(r.left, b, r.right, r.bottom);
    if (iw > 0 || ih > 0) {
        const float y = (r.top + b) / 2;
        const float half = static_cast<float>(static_cast<int>(ih) / 2);
        g.iconRect = RectF(x0, y - half, x0 + iw, y + half);
    } else {
        // Without an icon the rectangle has no width, so the caption starts at indent plus gap.
        g.iconRect = RectF(x0, r.top, x0, b);
    }
    g.captionRect = RectF(g.iconRect.right + captionGap, r.top, r.right, b);
    return g;
}

D2DUIGroupBox::D2DUIGroupBox() {
    kind = kKindGroupBox;
    D2DUIGridPanel* panel = AddPanel(kPanelId, 0, CLR(), 10.0f, 10.0f, 10.0f, 10.0f);
    if (panel) panel->rowSpacing = 10;
}

void D2DUIGroupBox::SetRect(const RectF& r) {
    rect = r;
    // A fixed sample is measured, so the frame does not move with the caption's text, even an
    // empty one.
    const float c = static_cast<float>(D2DManager::GetInstance().MeasureText(L"TEST", fontFace, fontSize, bold).height);
    D2D1_SIZE_F icon = iconBitmap ? iconBitmap->GetSize() : D2D1::SizeF(0, 0);
    const GroupBoxGeometry g = GroupBoxLayout(r, icon.width, icon.height, c, captionIndent, captionGap);
    frameRect = g.frameRect;
    iconRect = g.iconRect;
    captionRect = g.captionRect;
    // The panel takes the new frame before Recalc, so that the grid is worked out from the current
    // size.
    SetPanelRect(kPanelId, frameRect);
    Recalc();
}

void D2DUIGroupBox::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    if (!visible) return;
    if (backgroundVisible) {
        brush->SetOpacity(opacity);
        brush->SetColor(ToD2DColor(backgroundColor));
        FillShape(t, brush, frameRect, rounded, cornerRadius);
    }
    if (frameVisible) {
        brush->SetColor(ToD2DColor(enabled ? frameColor : frameDisabledColor));
        StrokeShape(t, brush, frameRect, rounded, cornerRadius, frameWidth);
    }
    if (iconBitmap)
        t->DrawBitmap(iconBitmap, ToD2DRect(iconRect), enabled ? opacity : 0.3f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                      nullptr);
    brush->SetColor(ToD2DColor(enabled ? captionColor : captionDisabledColor));
    DrawCaption(t, brush, text, fontFace, fontSize, bold, textAlign, textVAlign, captionRect);
    // The grid comes last, so its contents lie over the background and frame.
    D2DUIGrid::Draw(t, brush);
}

// Rows go into the one panel made by the constructor, as do the cells and controls of the two
// methods below.
D2DUIGridRow* D2DUIGroupBox::AddRow(int height, int fillFlag, CLR fillColor, RectF m) {
    return D2DUIGrid::AddRow(kPanelId, height, fillFlag, fillColor, m.left, m.top, m.right, m.bottom);
}

D2DUIGridCell* D2DUIGroupBox::AddCell(int row, int width, CLR fillColor, RectF m) {
    return D2DUIGrid::AddCell(kPanelId, row, width, 0, fillColor, m.left, m.top, m.right, m.bottom);
}

void D2DUIGroupBox::AttachToCell(int row, int cell, ID2DUIControlBase* control) {
    D2DUIGrid::AttachToCell(kPanelId, row, cell, control, nullptr);
}
