/*
 * Puts a label on a Direct2D target by fetching its finished pixels from the shared sprite cache,
 * uploading them as a bitmap and drawing that at the layout box's position plus the sprite's own
 * offset. DrawImageLabel uploads on every call, while ImageLabelStamp::Draw keeps its bitmap for
 * as long as the cache returns the same sprite and the target stays the same.
 */
#include "app/figures/image_label.h"

#include "app/figures/label_sprite_cache.h"

namespace {

// The sprite's offset is relative to the layout box: with left 100 and sprite.left -3 the bitmap
// starts at 97.
void DrawSprite(ID2D1RenderTarget* target, ID2D1Bitmap* bitmap, const LabelSprite& sprite, int left, int top) {
    const float x = float(left + sprite.left), y = float(top + sprite.top);
    target->DrawBitmap(bitmap, D2D1::RectF(x, y, x + float(sprite.width), y + float(sprite.height)), 1.0f,
                       D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
}

}  // namespace

IDWriteTextFormat* ImageLabelFormat() { return D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 1, 1, 4); }

halvex::ComPtr<ID2D1Bitmap> UploadLabelSprite(ID2D1RenderTarget* target, const LabelSprite& sprite) {
    halvex::ComPtr<ID2D1Bitmap> bitmap;
    // RasteriseLabel returns a sprite of zero size when nothing shows; the null bitmap makes both
    // callers skip drawing.
    if (!target || sprite.width <= 0 || sprite.height <= 0) return bitmap;
    const D2D1_BITMAP_PROPERTIES properties =
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    if (FAILED(target->CreateBitmap(D2D1::SizeU(UINT32(sprite.width), UINT32(sprite.height)), sprite.pixels.data(),
                                    UINT32(sprite.width) * 4, &properties, bitmap.receive())))
        bitmap.reset();
    return bitmap;
}

void DrawImageLabel(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
                    int width, int height) {
    if (!target || !format) return;
    const LabelSpriteCache::Sprite sprite = LabelSpriteCache::Shared().Get(format, label, width, height);
    if (!sprite) return;
    const halvex::ComPtr<ID2D1Bitmap> bitmap = UploadLabelSprite(target, *sprite);
    if (bitmap) DrawSprite(target, bitmap.get(), *sprite, left, top);
}

TextSize ImageLabelStamp::Measure(const CString& text, IDWriteTextFormat* format) {
    if (measuredFormat_ != format || measuredText_ != text) {
        measured_ = D2DManager::GetInstance().MeasureTextInFormat(text, format);
        measuredText_ = text;
        measuredFormat_ = format;
    }
    return measured_;
}

void ImageLabelStamp::Draw(ID2D1RenderTarget* t, IDWriteTextFormat* format, const ImageLabel& label, int left,
                           int top, int width, int height) {
    if (!t || !format) return;
    LabelSpriteCache::Sprite sprite = LabelSpriteCache::Shared().Get(format, label, width, height);
    if (!sprite) return;
    // Comparing pointers is enough: sprite_ keeps the old sprite alive, so a different sprite
    // can't turn up at its address.
    if (sprite != sprite_ || target_.get() != t) {
        bitmap_ = UploadLabelSprite(t, *sprite);
        t->AddRef();
        target_.reset(t);
        sprite_ = std::move(sprite);
    }
    // Reads sprite_, since sprite may have been moved from above.
    if (bitmap_) DrawSprite(t, bitmap_.get(), *sprite_, left, top);
}
