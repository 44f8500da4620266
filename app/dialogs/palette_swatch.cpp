/*
 * Paints small gradient samples of the camera's palettes, alone or inside combo boxes and their
 * lists. PaletteStopCollection turns a palette into Direct2D gradient stops, and KeptPaletteSwatch
 * builds a brush from them and reuses it while target, camera, palette and direction stay the
 * same. DrawItem keeps such swatches by palette number, so repainting a list need not rebuild a
 * gradient for each row.
 */
#include "app/dialogs/palette_swatch.h"

// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/d2dui/d2dui_draw_text.h"

#include <vector>

// The result is empty when the target, camera or palette is missing or creation fails, so callers
// must test it. The camera's table must hold at least 256 stops, as that many are read.
ComPtr<ID2D1GradientStopCollection> PaletteStopCollection(ID2D1RenderTarget* t, ThermalCamera* camera, int palette,
                                                          int reversed) {
    ComPtr<ID2D1GradientStopCollection> collection;
    if (!t || !camera) return collection;
    const GradientStop* source = camera->PaletteStops(palette, reversed ? 1 : 0);
    if (!source) return collection;
    std::vector<D2D1_GRADIENT_STOP> stops(256);
    for (int k = 0; k < 256; ++k) {
        stops[k].position = source[k].position;
        stops[k].color = D2D1::ColorF(source[k].color[0], source[k].color[1], source[k].color[2], source[k].color[3]);
    }
    if (FAILED(t->CreateGradientStopCollection(stops.data(), 256, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                               collection.receive())))
        collection.reset();
    return collection;
}

void DrawPaletteSwatch(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r,
                       float opacity) {
    // The temporary object drops its brush at once, so each call builds a new one.
    KeptPaletteSwatch().Draw(t, camera, palette, reversed, r, opacity);
}

void KeptPaletteSwatch::Draw(ID2D1RenderTarget* t, ThermalCamera* camera, int palette, int reversed, const RectF& r,
                             float opacity) {
    if (!t) return;
    const D2D1_POINT_2F start = D2D1::Point2F(r.left, r.top), end = D2D1::Point2F(r.right, r.bottom);
    // Position and opacity can change on a finished brush, but its colours cannot, so only the
    // values that select the colours are compared.
    if (brush_ && t == target_.get() && camera == camera_ && palette == palette_ && reversed == reversed_) {
        brush_->SetStartPoint(start);
        brush_->SetEndPoint(end);
        brush_->SetOpacity(opacity);
    } else {
        // Dropping the old brush first means a failed build leaves none behind, and the next call
        // tries again.
        brush_.reset();
        target_.reset();
        const ComPtr<ID2D1GradientStopCollection> collection = PaletteStopCollection(t, camera, palette, reversed);
        if (!collection || FAILED(t->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties(start, end),
                                                               D2D1::BrushProperties(opacity), collection.get(),
                                                               brush_.receive())))
            return;
        target_.reset(t);
        // reset takes the pointer over without counting it, so the reference is added by hand.
        // Holding it also keeps the target's address from being reused by another target, which
        // would fool the comparison above.
        t->AddRef();
        camera_ = camera;
        palette_ = palette;
        reversed_ = reversed;
    }
    t->FillRectangle(ToD2DRect(r), brush_.get());
}

void IPaletteComboHandler::DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    auto* item = dynamic_cast<D2DUIButton*>(control);
    if (!item || !item->visible) return;
    auto* asCombo = dynamic_cast<D2DUICombo*>(control);
    const bool isCombo = asCombo != nullptr;
    // A combo shows the palette selected in its list, or -1 if it has no list; a list row carries
    // its palette number as its control id.
    const int palette = isCombo ? (asCombo->dropDown ? asCombo->dropDown->selection : -1) : item->id;
    const RectF& r = item->rect;
    // The first matching state wins, so pressed beats hovered. A row that is neither gets no fill,
    // and what lies beneath stays visible.
    const CLR* fill = nullptr;
    if (isCombo && !item->enabled && item->idleFill)
        fill = &item->disabledColor;
    else if (item->pressed)
        fill = &item->pressedColor;
    else if (item->hovered)
        fill = &item->hoverColor;
    else if (isCombo && item->idleFill)
        fill = &item->idleColor;
    brush->SetOpacity(1.0f);
    if (fill) {
        brush->SetColor(ToD2DColor(*fill));
        FillShape(t, brush, r, item->rounded, item->cornerRadius);
    }
    const float cy = (r.top + r.bottom) / 2;
    // The swatch is 40 by 20 and centred vertically: a row from 0 to 30 with left edge 0 gives 10
    // to 50 across and 5 to 25 down.
    const RectF swatch(r.left + 10, cy - 10, r.left + 50, cy + 10);
    swatches_[palette].Draw(t, camera_, palette, 1, swatch, isCombo && !item->enabled ? 0.3f : 1.0f);
    const CLR& colour = item->enabled ? item->textColor : item->textDisabledColor;
    brush->SetColor(ToD2DColor(colour));
    const float textLeft = r.left + 50 + (isCombo ? item->insets.left : 10.0f);
    DrawCaption(t, brush, item->text, item->fontFace, item->fontSize, item->bold, 0, 4,
                RectF(textLeft, r.top, r.right - 10, r.bottom));
    if (isCombo && item->borderVisible) {
        brush->SetColor(ToD2DColor(item->hovered ? item->borderHoverColor : item->borderColor));
        StrokeShape(t, brush, r, item->rounded, item->cornerRadius, item->borderWidth);
    }
}
