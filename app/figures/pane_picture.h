#pragma once
// What a pane that composes its picture on the CPU keeps and lays on it: the client-sized rows from paint to
// paint, and texts as Direct2D draws them on an opaque pane, from the shared sprite cache.
#include "app/figures/image_label.h"
#include "app/figures/pixel_blend.h"

#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <vector>

class PanePicture {
public:
    // The rows at width x height, made anew when the size changed (their pixels are then zero).
    PixelRows Rows(int width, int height);
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

// text laid out in box in format (its alignment within the box, cut as Direct2D cuts it), plain glyphs in colour.
void BlendPaneText(const PixelRows& picture, IDWriteTextFormat* format, const CString& text, CLR colour,
                   const D2D1_RECT_F& box);
