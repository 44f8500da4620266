/*
 * Runs two pointer-driven controls, a group of exclusive options and an integer slider, and
 * reports choices to an event handler. The group computes its option rectangles when it is resized
 * or gains an option; hit tests, clicks and drawing then read them, and the mark moves toward the
 * selection during drawing. The slider stores a value but no thumb position: the thumb is worked
 * out from the value at each use, and a drag turns the pointer's place back into a value. Pointer
 * moves have to come before a press, which relies on the hover state they leave.
 */
#include "app/d2dui/d2dui_radio_slider.h"

#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/my_helper.h"
#include "common/com_ptr.h"

#include <algorithm>

void D2DUIRadioButton::AddOption(const CString& optionText, D2DUIPicture icon, int optionValue) {
    CountedPtr<RadioOption> option(new RadioOption);
    // The id is the option's index, and selection holds such an id. Each addition lays out the
    // whole group again, because the options share the width.
    option->id = static_cast<int>(options.size());
    option->icon = icon;
    option->text = optionText;
    option->value = optionValue;
    options.push_back(option);
    LayOutOptions();
}

void D2DUIRadioButton::LayOutOptions() {
    const int n = static_cast<int>(options.size());
    if (n == 0) return;
    const RectF content(rect.left + insets.left, rect.top + insets.top, rect.right - insets.right,
                        rect.bottom - insets.bottom);
    // The gaps are taken off before the width is shared: 3 options in 300 with a spacing of 6 get
    // (300 - 12) / 3 = 96 each, with lefts at 0, 102 and 204. Stacked options are not shared out
    // this way; each gets the full content height.
    const float w = (content.right - content.left - (n - 1) * optionSpacing) / n;
    const float h = content.bottom - content.top;
    for (int i = 0; i < n; ++i) {
        RadioOption& o = *options[i];
        if (horizontal) {
            const float left = content.left + i * (w + optionSpacing);
            o.rect = RectF(left, content.top, left + w, content.bottom);
        } else {
            const float top = content.top + i * (h + optionSpacing);
            o.rect = RectF(content.left, top, content.right, top + h);
        }
        float textLeft = o.rect.left + iconGap;
        // The test looks the bitmap up, so an icon that is missing or has no target yet takes no
        // room. With a gap of 5, a 16 wide icon spans 5 to 21 and the text starts at 26; without
        // one it starts at 5.
        if (o.icon) {
            D2D1_SIZE_F size = o.icon->GetSize();
            const int bw = static_cast<int>(size.width), bh = static_cast<int>(size.height);
            const float cy = o.rect.Center().y;
            o.iconRect = RectF(o.rect.left + iconGap, cy - bh / 2, o.rect.left + iconGap + bw, cy + bh / 2);
            textLeft = o.iconRect.right + iconGap;
        }
        o.textRect = RectF(textLeft, o.rect.top, o.rect.right, o.rect.bottom);
    }
}

const RadioOption* D2DUIRadioButton::Selected() const {
    for (const auto& o : options)
        if (o->id == selection) return o.get();
    return nullptr;
}

// The options are laid out while rect is still the cell, because a stacked option takes its height
// from it. Only then is rect extended, which HitTest needs to reach options below the cell.
void D2DUIRadioButton::SetRect(const RectF& r) {
    rect = r;
    LayOutOptions();
    const int n = static_cast<int>(options.size());
    // The stacked group reaches below its grid cell.
    if (!horizontal && n > 0) rect.bottom = r.bottom + n * (r.bottom - r.top) + (n - 1) * optionSpacing;
    if (const RadioOption* o = Selected()) markRect = o->rect;
}

void D2DUIRadioButton::SetCurSel(int optionId, ID2DUIEventHandler* handler) {
    for (const auto& o : options) {
        if (o->id != optionId) continue;
        selection = optionId;
        // The mark is put in place at once, so a selection made by code does not slide as a
        // clicked one can.
        markRect = o->rect;
        if (handler) handler->onRadioBtnSel(id, optionId);
        return;
    }
}

void D2DUIRadioButton::EnableAnimation(HWND hostWindow) {
    effects.target = hostWindow;
    effects.CreateEffect(kMarkEffect, 10, 50);
}

// Also refreshes the options' hover flags. A point outside returns before touching them, so
// OnMouseLeave has to clear them. A point in a gap between options still counts as a hit.
int D2DUIRadioButton::HitTest(D2DUIPoint p) {
    if (!rect.Contains(p.x, p.y)) return 0;
    for (auto& o : options) o->hovered = o->rect.Contains(p.x, p.y) ? 1 : 0;
    return 1;
}

uint64_t D2DUIRadioButton::PointerLook() const {
    uint64_t look = D2DUIControlBase::PointerLook();
    // One bit an option; options past the 62nd share the last bit.
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->hovered) look |= uint64_t(1) << std::min<size_t>(i + 2, 63);
    return look;
}

void D2DUIRadioButton::OnMouseLeave() {
    for (auto& o : options) o->hovered = 0;
}

// A click in a gap keeps the selection but still reports it. The mark's rectangle is left alone
// here, so that Draw can move it from the old option to the new one.
void D2DUIRadioButton::OnClick(ID2DUIEventHandler* handler, D2DUIPoint p) {
    for (const auto& o : options) {
        if (o->rect.Contains(p.x, p.y)) {
            selection = o->id;
            break;
        }
    }
    if (!handler) return;
    effects.Start(kMarkEffect);
    handler->onRadioBtnSel(id, selection);
}

void D2DUIRadioButton::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    // Hidden groups are left out like every other control.
    if (!visible) return;
    for (const auto& o : options) {
        if (o->hovered) {
            brush->SetOpacity(opacity);
            brush->SetColor(ToD2DColor(optionHoverColor));
            FillShape(t, brush, o->rect, rounded, cornerRadius);
        } else {
            const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line = D2D1::LinearGradientBrushProperties(
                D2D1::Point2F(o->rect.left, o->rect.top), D2D1::Point2F(o->rect.right, o->rect.bottom));
            // Without a gradient brush the idle option is left unfilled, but its icon and text are
            // still drawn.
            if (ID2D1LinearGradientBrush* gradient = optionGradient_.Get(
                    t, {CLR(80, 80, 80), CLR(40, 40, 40)}, line, enabled ? opacity : 0.3f)) {
                if (rounded)
                    t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(o->rect), static_cast<float>(cornerRadius.x),
                                                              static_cast<float>(cornerRadius.y)),
                                            gradient);
                else
                    t->FillRectangle(ToD2DRect(o->rect), gradient);
            }
        }
        if (o->icon)
            t->DrawBitmap(o->icon, ToD2DRect(o->iconRect), enabled ? opacity : 0.3f,
                          D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        brush->SetOpacity(opacity);
        brush->SetColor(ToD2DColor(enabled ? textColor : textDisabledColor));
        DrawCaption(t, brush, o->text, fontFace, fontSize, bold, textAlign, textVAlign, o->textRect);
    }
    const RadioOption* chosen = Selected();
    if (!chosen) return;
    brush->SetOpacity(opacity);
    brush->SetColor(ToD2DColor(enabled ? markColor : markDisabledColor));
    // A running effect moves the mark from where the last frame left it. With no effect, or a
    // finished one, the mark sits on the chosen option. An effect that is neither running nor
    // finished leaves it where SetRect or SetCurSel put it.
    EffectItem* e = effects.Find(kMarkEffect);
    if (e && e->running && !e->finished)
        markRect = MyHelper::LerpRect(markRect, chosen->rect, e->value, e->endValue);
    else if (!(e && !e->running && !e->finished))
        markRect = chosen->rect;
    StrokeShape(t, brush, markRect, rounded, cornerRadius, 1.0f);
}

int SliderValueAt(int x, const RectF& track, int minValue, int maxValue) {
    const float width = track.right - track.left;
    if (width <= 0 || maxValue <= minValue) return minValue;
    // On a track from 10 to 110 with values 0 to 10, x = 57 gives 10 * 47 / 100 = 4.7, so 4.
    // Truncation means the maximum is reached only at the right end: x = 109 still gives 9.
    int v = static_cast<int>(static_cast<float>(maxValue - minValue) * (x - track.left) / width) + minValue;
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    return v;
}

int SliderThumbX(int value, const RectF& track, int minValue, int maxValue) {
    if (maxValue <= minValue) return static_cast<int>(track.left);
    // The inverse of SliderValueAt up to its truncation: on that track value 4 puts the thumb at
    // 50, so a dragged thumb moves in steps. The cast to float comes first to keep the fraction in
    // the division.
    return static_cast<int>(static_cast<float>(value - minValue) * (track.right - track.left) / (maxValue - minValue) +
                            track.left);
}

int SliderWheelValue(int value, short delta, int step, int minValue, int maxValue, int wrap) {
    // Only the sign of delta counts, not its size. Wrapping goes to the very end and drops the
    // excess: 9 + 5 in a range of 0 to 10 gives 0, not 3.
    int v = delta > 0 ? value + step : value - step;
    if (v > maxValue) v = wrap ? minValue : maxValue;
    if (v < minValue) v = wrap ? maxValue : minValue;
    return v;
}

void D2DUISlider::SetRect(const RectF& r) {
    rect = r;
    const int cy = static_cast<int>(r.Center().y);
    // Whole pixels keep the track even around its centre; an odd thickness loses one, so 7 is
    // drawn 6 high. A new thickness takes effect at the next SetRect.
    const int half = trackThickness / 2;
    trackRect = RectF(static_cast<float>(static_cast<int>(r.left) + insets.left), static_cast<float>(cy - half),
                      static_cast<float>(static_cast<int>(r.right) - insets.right), static_cast<float>(cy + half));
}

RectF D2DUISlider::GetThumbRect() const {
    const float x = static_cast<float>(SliderThumbX(value, trackRect, minValue, maxValue));
    const float y = trackRect.Center().y;
    if (valueTextVisible && thumbFitsText) {
        // The thumb grows with the caption, 5 on each side: a text of 40 by 12 gives a thumb of 50
        // by 22. It is centred on the value, so at either end half of it reaches past the track.
        TextSize s = D2DManager::GetInstance().MeasureText(text, valueFontFace, valueFontSize, 0);
        const float tw = static_cast<float>(s.width), th = static_cast<float>(s.height);
        return RectF(x - tw / 2 - 5, y - th / 2 - 5, x + tw / 2 + 5, y + th / 2 + 5);
    }
    return RectF(x - thumbWidth / 2.0f, y - thumbHeight / 2.0f, x + thumbWidth / 2.0f, y + thumbHeight / 2.0f);
}

void D2DUISlider::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    if (!visible) return;
    if (painter) {
        painter->DrawSlider(t, brush);
        return;
    }
    const auto track = D2D1::RoundedRect(ToD2DRect(trackRect), 3.0f, 3.0f);
    brush->SetOpacity(opacity);
    brush->SetColor(ToD2DColor(enabled ? CLR(24, 22, 37) : CLR(100, 100, 100)));
    t->FillRoundedRectangle(track, brush);
    brush->SetColor(ToD2DColor(CLR(64, 62, 77)));
    t->DrawRoundedRectangle(track, brush, 1.0f);
    if (!enabled) return;
    const RectF thumbRect = GetThumbRect();
    const auto thumb = D2D1::RoundedRect(ToD2DRect(thumbRect), 5.0f, 5.0f);
    // At full opacity the thumb is filled at 0.8 during a drag and 0.3 otherwise. A control
    // fainter than 0.7 would go below zero when idle, hence the clamp.
    float fillOpacity = opacity - (dragging ? 0.2f : 0.7f);
    brush->SetOpacity(fillOpacity < 0 ? 0 : fillOpacity);
    brush->SetColor(ToD2DColor(CLR(88, 164, 145)));
    t->FillRoundedRectangle(thumb, brush);
    brush->SetOpacity(opacity);
    brush->SetColor(ToD2DColor(thumbHovered ? CLR(255, 255, 255) : CLR(64, 62, 77)));
    t->DrawRoundedRectangle(thumb, brush, 1.0f);
    if (valueTextVisible) {
        brush->SetColor(ToD2DColor(CLR(255, 255, 255)));
        DrawCaption(t, brush, text, valueFontFace, valueFontSize, 0, 1, 4, thumbRect);
    }
}

int D2DUISlider::OnMouseMove(UINT flags, D2DUIPoint p) {
    if (!enabled) return 0;
    D2DUIControlBase::OnMouseMove(flags, p);
    const RectF thumb = GetThumbRect();
    if (thumb.right - thumb.left <= 0 || thumb.bottom - thumb.top <= 0) return thumbHovered;
    // During a drag the pointer may be anywhere; SliderValueAt clamps it. The owner is told at
    // each move, even when the value stays the same, and the hover flag is not updated.
    if (dragging) {
        value = SliderValueAt(p.x, trackRect, minValue, maxValue);
        OnClick(owner, p);
    } else {
        thumbHovered = thumb.Contains(p.x, p.y) ? 1 : 0;
    }
    return thumbHovered;
}

uint64_t D2DUISlider::PointerLook() const {
    // A drag moves the value, which the thumb and its text show.
    return D2DUIControlBase::PointerLook() | uint64_t(thumbHovered) << 2 | uint64_t(dragging) << 3 |
           uint64_t(uint32_t(value)) << 32;
}

int D2DUISlider::OnLButtonDown(D2DUIPoint p) {
    if (!enabled) return 0;
    if (TakesPress() && hovered && rect.Contains(p.x, p.y)) {
        hovered = 1;
        pressed = 1;
    }
    const RectF thumb = GetThumbRect();
    // The drag needs the hover flag from an earlier move, so a press on the bare track moves
    // nothing. The capture keeps moves and the release coming when the pointer leaves the window.
    if (thumb.right - thumb.left > 0 && thumbHovered) {
        dragging = 1;
        if (hostWindow && hostWindow->GetSafeHwnd()) SetCapture(hostWindow->GetSafeHwnd());
    }
    return dragging;
}

int D2DUISlider::OnLButtonUp(D2DUIPoint p) {
    pressed = 0;
    hovered = rect.Contains(p.x, p.y) ? 1 : 0;
    // Released whenever we hold it, even after a leave cleared the drag, so the capture never sticks. The drag
    // is read first: the release tells the host it lost the capture, and the host ends every drag then.
    const int ended = dragging;
    dragging = 0;
    const HWND host = hostWindow ? hostWindow->GetSafeHwnd() : nullptr;
    // A capture held by another window is left alone.
    if (host && GetCapture() == host) ReleaseCapture();
    return ended;
}

void D2DUISlider::OnMouseLeave() {
    hovered = 0;
    pressed = 0;
    thumbHovered = 0;
    // The leave arrives while the drag holds the capture; the drag goes on until the release.
    const HWND host = hostWindow ? hostWindow->GetSafeHwnd() : nullptr;
    // Without the capture the release may go elsewhere, so the drag ends here.
    if (!(host && dragging && GetCapture() == host)) dragging = 0;
}

int D2DUISlider::OnMouseWheel(UINT, short delta, D2DUIPoint p) {
    if (!enabled || !rect.Contains(p.x, p.y)) return 1;
    value = SliderWheelValue(value, delta, wheelStep, minValue, maxValue, wrap);
    OnClick(owner, p);
    return 1;
}

// The single way out for a changed value: drags, the wheel and SetPos all report through here. It
// sends the current value and ignores the point.
void D2DUISlider::OnClick(ID2DUIEventHandler* handler, D2DUIPoint) {
    if (handler) handler->onSliderPos(id, value);
}

void D2DUISlider::SetPos(int newValue, int notify) {
    value = newValue;
    // An owner that sets the value from its own onSliderPos has to pass 0, or the two calls would
    // go round without end.
    if (notify) OnClick(owner, {});
}
