/*
 * Draws a label once into an off-screen bitmap with a margin of kPad on each side, then stamps
 * that bitmap with the margin taken off again. Both functions have to use the same kPad, or the
 * label would shift.
 */
#include "app/figures/label_bitmap.h"

namespace {
// Glyph outlines and the dark ring around white labels reach a little past the layout box.
constexpr int kPad = 4;
}  // namespace

halvex::ComPtr<ID2D1Bitmap> RenderLabelBitmap(ID2D1RenderTarget* t, int width, int height, const LabelPainter& draw) {
    halvex::ComPtr<ID2D1Bitmap> bitmap;
    halvex::ComPtr<ID2D1BitmapRenderTarget> canvas;
    const D2D1_PIXEL_FORMAT format32 = D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED);
    // A 100 x 20 box gets a 108 x 28 canvas, with the box's corner at (4, 4).
    const D2D1_SIZE_F canvasSize = D2D1::SizeF(float(width + 2 * kPad), float(height + 2 * kPad));
    if (SUCCEEDED(t->CreateCompatibleRenderTarget(&canvasSize, nullptr, &format32,
                                                  D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, canvas.receive()))) {
        canvas->BeginDraw();
        canvas->Clear(D2D1::ColorF(0, 0, 0, 0));
        // ClearType needs an opaque background, and this canvas is transparent.
        canvas->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        draw(canvas.get(), kPad, kPad);
        // Drawing errors surface only at EndDraw; after one, the bitmap stays null and
        // DrawLabelBitmap paints directly.
        if (SUCCEEDED(canvas->EndDraw())) canvas->GetBitmap(bitmap.receive());
    }
    return bitmap;
}

void DrawLabelBitmap(ID2D1RenderTarget* t, ID2D1Bitmap* bitmap, int left, int top, const LabelPainter& draw) {
    if (!bitmap) {
        draw(t, left, top);
        return;
    }
    const D2D1_SIZE_F size = bitmap->GetSize();
    t->DrawBitmap(bitmap,
                  D2D1::RectF(float(left - kPad), float(top - kPad), float(left - kPad) + size.width,
                              float(top - kPad) + size.height),
                  1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
}
