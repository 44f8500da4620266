/*
 * Lays out and paints push buttons and labels, which share one description of icon, text, shape
 * and border. SetRect stores the rectangle, measures the text and has icon and text placed; Draw
 * then uses the stored boxes without computing them again, so a change of text, font or icon needs
 * a new SetRect to be placed properly. All painting goes through one brush lent by the caller,
 * whose colour and opacity are set as the drawing proceeds and are not restored. FillShape and
 * StrokeShape are the shape helpers, open to other controls too.
 */
#include "app/d2dui/d2dui_button.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_path_font.h"

namespace {

// The shared layout rule of buttons and labels: an icon without a picture
// falls back to text only; an icon with no placement sits left of the text,
// or alone and centred when there is no text.
void LayOut(const D2DUIControlBase& c, D2DUIIconText& look, const CString& text) {
    // A working copy: the control keeps its own placementKind, so the choice is made afresh at
    // each layout, for instance after a picture has been loaded.
    int kind = look.placementKind;
    if (look.iconVisible) {
        if (!look.iconBitmap) {
            kind = 0;
        } else if (kind == 0) {
            // Kind 2 puts the icon left of the text and kind 1 shows it alone. Here centerGroup is
            // written back to the control and replaces its setting: 0 beside text, 1 for a lone
            // icon.
            kind = look.textVisible ? 2 : 1;
            look.centerGroup = look.textVisible ? 0 : 1;
        }
    }
    // Stays 0 by 0 when the text is hidden or empty, so no format is needed for measuring.
    TextSize textSize;
    if (look.textVisible && !text.IsEmpty())
        textSize = D2DManager::GetInstance().MeasureText(text, look.fontFace, look.fontSize, look.bold);
    D2D1_SIZE_F iconSize = look.iconBitmap ? look.iconBitmap->GetSize() : D2D1::SizeF(0, 0);
    c.PlaceIconAndText(kind, static_cast<unsigned>(look.iconTextGap), look.centerGroup, iconSize, textSize.width,
                       textSize.height, look.iconRect, look.textRect);
}

void DrawTextIn(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const CString& text, const CString& font, float size,
                int bold, int hAlign, int vAlign, const RectF& r) {
    D2DManager& manager = D2DManager::GetInstance();
    // The format belongs to the manager's cache and is not released here. It is null when it could
    // not be made, and then no text is drawn.
    IDWriteTextFormat* format = manager.GetTextFormat(FontForText(font, text), size, bold, hAlign, vAlign);
    if (!format) return;
    t->DrawText(text, static_cast<UINT32>(text.GetLength()), format, ToD2DRect(r), brush);
}

}  // namespace

void FillShape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& r, int rounded, D2DUIPoint radius) {
    if (rounded)
        t->FillRoundedRectangle(
            D2D1::RoundedRect(ToD2DRect(r), static_cast<float>(radius.x), static_cast<float>(radius.y)), brush);
    else
        t->FillRectangle(ToD2DRect(r), brush);
}

void StrokeShape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& r, int rounded, D2DUIPoint radius,
                 float width) {
    if (rounded) {
        t->DrawRoundedRectangle(
            D2D1::RoundedRect(ToD2DRect(r), static_cast<float>(radius.x), static_cast<float>(radius.y)), brush, width);
        return;
    }
    // Straight edges are drawn without antialiasing so that thin borders stay sharp. Afterwards
    // the mode is set to per-primitive, not to what it was before, so a caller that works in
    // aliased mode must set it again.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(ToD2DRect(r), brush, width);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void D2DUIButton::SetRect(const RectF& r) {
    rect = r;
    LayOut(*this, *this, text);
}

void D2DUIButton::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    if (!visible) return;
    // A painter replaces the whole drawing of the button, shadow and text included. It gets the
    // brush as it came in, before the button's opacity is set.
    if (painter) {
        painter->DrawItem(this, t, brush);
        return;
    }
    brush->SetOpacity(opacity);
    if (shadowVisible) {
        brush->SetColor(ToD2DColor(shadowColor));
        RectF moved(rect.left + shadowOffset.x, rect.top + shadowOffset.y, rect.right + shadowOffset.x,
                    rect.bottom + shadowOffset.y);
        FillShape(t, brush, moved, rounded, cornerRadius);
    }
    // The order decides. A resting button with idleFill shows idleColor, even when locked;
    // otherwise locked suppresses the pressed and hover fills, and pressed wins over hovered. Null
    // means no fill, so a disabled button at rest without idleFill does not show disabledColor
    // either.
    const CLR* background = nullptr;
    if (idleFill && !hovered && !pressed)
        background = &idleColor;
    else if (locked)
        background = nullptr;
    else if (pressed)
        background = &pressedColor;
    else if (hovered)
        background = &hoverColor;
    if (background) {
        brush->SetColor(ToD2DColor(enabled ? *background : disabledColor));
        FillShape(t, brush, rect, rounded, cornerRadius);
    }
    if (borderVisible) {
        brush->SetColor(ToD2DColor(hovered ? borderHoverColor : borderColor));
        StrokeShape(t, brush, rect, rounded, cornerRadius, borderWidth);
    }
    if (iconVisible) {
        // The toggled picture goes into iconRect, which was laid out from the size of iconBitmap,
        // so a picture of another size is scaled to fit. DrawBitmap takes its own opacity because
        // the brush has no part in it.
        ID2D1Bitmap* icon = toggleMode && toggled ? toggledIconBitmap : iconBitmap;
        if (icon)
            t->DrawBitmap(icon, ToD2DRect(iconRect), enabled ? opacity : 0.3f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                          nullptr);
    }
    if (textVisible && !text.IsEmpty()) {
        // Disabled outranks pressed, and pressed outranks hovered. The locked flag is not
        // consulted here, so a locked button still changes its text colour.
        const CLR& colour = !enabled  ? textDisabledColor
                            : pressed ? textPressedColor
                            : hovered ? textHoverColor
                                      : textColor;
        brush->SetColor(ToD2DColor(colour));
        DrawTextIn(t, brush, text, fontFace, fontSize, bold, textAlign, textVAlign, textRect);
    }
}

void D2DUIButton::OnClick(ID2DUIEventHandler* owner, D2DUIPoint) {
    // Flipped first, so a handler that reads toggled in onBtnClk sees the new state. Without an
    // owner the flip still happens.
    if (toggleMode) toggled = !toggled;
    if (owner) owner->onBtnClk(id);
}

void D2DUILabel::SetRect(const RectF& r) {
    rect = r;
    LayOut(*this, *this, labelText);
}

void D2DUILabel::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    brush->SetOpacity(opacity);
    if (!visible) return;
    // Fades background, border and icon of a disabled label together, by default to 0.3. For an
    // enabled label these are drawn at full strength, whatever its opacity field says.
    const float shapeOpacity = enabled ? 1.0f : disabledOpacity;
    if (backgroundVisible) {
        brush->SetOpacity(shapeOpacity);
        brush->SetColor(ToD2DColor(enabled ? backgroundColor : backgroundDisabledColor));
        FillShape(t, brush, rect, rounded, cornerRadius);
    }
    if (borderVisible) {
        brush->SetOpacity(shapeOpacity);
        brush->SetColor(ToD2DColor(borderColor));
        StrokeShape(t, brush, rect, rounded, cornerRadius, borderWidth);
    }
    if (iconVisible && iconBitmap)
        t->DrawBitmap(iconBitmap, ToD2DRect(iconRect), shapeOpacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    if (textVisible && !labelText.IsEmpty()) {
        brush->SetColor(ToD2DColor(enabled ? textColor : textDisabledColor));
        DrawTextIn(t, brush, labelText, fontFace, fontSize, bold, textAlign, textVAlign, textRect);
    }
}
