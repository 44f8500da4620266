/*
 * Keeps a pane's pixel buffer, remade only when its size changes, and blends cached text sprites
 * into such rows.
 */
#include "app/figures/pane_picture.h"

#include "app/figures/placed_sprite.h"

#include <cmath>

PixelRows PanePicture::Rows(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // At an unchanged size the pixels of the last call stay, so the caller has to paint over
    // whatever it wants renewed.
    if (width != width_ || height != height_) {
        pixels_.assign(size_t(width) * size_t(height) * 4, 0);
        width_ = width;
        height_ = height;
    }
    return {pixels_.data(), width, height, size_t(width) * 4};
}

void BlendPaneText(const PixelRows& picture, IDWriteTextFormat* format, const CString& text, CLR colour,
                   const D2D1_RECT_F& box) {
    if (text.IsEmpty() || !format) return;
    PlacedSprite placed;
    // floor, not a cast, keeps the offset in [0, 1) left of the pane too: -0.25 gives pixel -1 and
    // offset 0.75.
    placed.left = int(std::floor(box.left));
    placed.top = int(std::floor(box.top));
    ImageLabel look;
    look.text = text;
    look.plain = true;
    look.onPane = true;
    look.fill = colour;
    // The glyphs land as in a box between pixels, where Direct2D puts them.
    look.offsetX = box.left - float(placed.left);
    look.offsetY = box.top - float(placed.top);
    placed.sprite = LabelSpriteCache::Shared().Get(format, look, int(std::lround(box.right - box.left)),
                                                   int(std::lround(box.bottom - box.top)));
    BlendSprite(picture, placed);
}
