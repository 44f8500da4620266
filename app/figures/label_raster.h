#pragma once
// A label rasterised on the CPU: the glyph coverage from DirectWrite, grown into the dark ring and the outline by
// a small maximum filter, and the fill laid over both (or the fill alone, for plain text), into premultiplied
// 32-bit pixels. Under Wine every
// Direct2D drawing of outlined text costs a pass of the software rasteriser per glyph copy; this costs a
// fraction of a millisecond and needs no render target.
#include "app/figures/image_label.h"
#include "app/figures/pixel_blend.h"

#include <dwrite.h>

#include <cstdint>
#include <vector>

struct LabelSprite {
    // The pixels' top-left corner relative to the layout box's: the ring and outline reach past the box.
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // premultiplied blue, green, red, alpha; rows of width x 4 bytes

    ConstPixelRows Rows() const { return {pixels.data(), width, height, size_t(width) * 4}; }
};

// Coverage (one byte a pixel) grown by radius pixels: each pixel takes the largest neighbour within the disc,
// weighted down over the disc's last pixel so that the rim stays antialiased.
void DilateCoverage(const uint8_t* in, uint8_t* out, int width, int height, float radius);

// The label laid out in a width x height box of the format (one line per line break, cut by character where it
// does not fit, as the Direct2D drawing laid it out) with the box's top-left corner at (0, 0), or at the label's
// offset within that pixel. An empty sprite when nothing shows.
LabelSprite RasteriseLabel(IDWriteFactory* factory, IDWriteTextFormat* format, const ImageLabel& label, int width,
                           int height);
