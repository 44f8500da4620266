/*
 * Supplies the default mouse behaviour of a drawn control and the arithmetic that sets its icon
 * and text. The mouse methods share two flags: a move without the left button sets hovered, a
 * press is taken only while hovered is set, and a release reports a click only if both flags still
 * stand. A control therefore needs a move over it before a press can count. PlaceIconAndText
 * changes no state of the control.
 */
#include "app/d2dui/d2dui_control.h"

int D2DUIControlBase::HitTest(D2DUIPoint p) { return rect.Contains(p.x, p.y) ? 1 : 0; }

int D2DUIControlBase::OnMouseMove(UINT flags, D2DUIPoint p) {
    if (!enabled || !TakesPress()) return 0;
    if (!(flags & MK_LBUTTON)) {
        hovered = HitTest(p);
        return hovered;
    }
    // A drag: the control that was hovered at the press follows the pointer in and out.
    if (!hovered) return 0;
    // Only pressed follows the pointer here; hovered stays set, so dragging back inside arms the
    // click again.
    pressed = rect.Contains(p.x, p.y) ? 1 : 0;
    return 1;
}

int D2DUIControlBase::OnLButtonDown(D2DUIPoint p) {
    if (!TakesPress()) return 0;
    if (hovered && rect.Contains(p.x, p.y)) {
        pressed = 1;
        hovered = 1;
    }
    return pressed;
}

int D2DUIControlBase::OnLButtonUp(D2DUIPoint p) {
    if (!enabled) return 0;
    // Read before both flags are rewritten below. A release after dragging outside finds pressed
    // at 0 and returns 0.
    int completed = hovered && pressed ? 1 : 0;
    pressed = 0;
    hovered = rect.Contains(p.x, p.y) ? 1 : 0;
    return completed;
}

void D2DUIControlBase::OnMouseLeave() {
    hovered = 0;
    pressed = 0;
}

void D2DUIControlBase::PlaceIconAndText(int placementKind, unsigned gap, int centerGroup, D2D1_SIZE_F iconSize,
                                        int textWidth, int textHeight, RectF& icon, RectF& textRect) const {
    const RectF c(rect.left + insets.left, rect.top + insets.top, rect.right - insets.right,
                  rect.bottom - insets.bottom);
    const float cx = c.left + (c.right - c.left) / 2.0f, cy = c.top + (c.bottom - c.top) / 2.0f;
    const float iw = iconSize.width, ih = iconSize.height;
    const float tw = static_cast<float>(textWidth), th = static_cast<float>(textHeight), g = static_cast<float>(gap);
    // Start of the centred group of icon, gap and text. With content from 0 to 100, text 40, icon
    // 16 and gap 4, gx is 50 - 30 = 20: in kind 2 the icon spans 20 to 36 and the text 40 to 80.
    // Nothing is clamped, so a group wider than the content starts left of it.
    const float gx = cx - (tw + iw + g) / 2.0f, gy = cy - (th + ih + g) / 2.0f;
    switch (placementKind) {
        case 0:
            icon = RectF();
            textRect = c;
            break;
        case 1:
            icon = RectF(cx - iw / 2, cy - ih / 2, cx + iw / 2, cy + ih / 2);
            textRect = RectF();
            break;
        case 2:
            icon.top = cy - ih / 2;
            icon.bottom = cy + ih / 2;
            icon.left = centerGroup ? gx : c.left;
            icon.right = icon.left + iw;
            textRect.left = icon.right + g;
            textRect.right = centerGroup ? textRect.left + tw : c.right;
            textRect.top = c.top;
            textRect.bottom = c.bottom;
            break;
        // The stacked kinds, 3 and 5, are centred vertically as a group whatever centerGroup says.
        case 3:
            icon = RectF(cx - iw / 2, gy, cx + iw / 2, gy + ih);
            textRect = RectF(c.left, icon.bottom + g, c.right, icon.bottom + g + th);
            break;
        case 4:
            icon.top = cy - ih / 2;
            icon.bottom = cy + ih / 2;
            if (centerGroup) {
                textRect.left = gx;
                textRect.right = gx + tw;
                icon.left = textRect.right + g;
                icon.right = icon.left + iw;
            } else {
                // Ungrouped, the icon keeps the right edge and the text gets what remains,
                // whatever its measured width.
                icon.left = c.right - iw;
                icon.right = c.right;
                textRect.left = c.left;
                textRect.right = icon.left - g;
            }
            textRect.top = c.top;
            textRect.bottom = c.bottom;
            break;
        case 5:
            textRect = RectF(c.left, gy, c.right, gy + th);
            icon = RectF(cx - iw / 2, textRect.bottom + g, cx + iw / 2, textRect.bottom + g + ih);
            break;
        default: break;
    }
}
