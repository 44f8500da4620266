#pragma once
// Premultiplied 32-bit pixels (blue, green, red, alpha) laid over an opaque picture on the CPU, as Direct2D's
// source-over draws them. The live view and the video frames compose their pictures with it.
#include <cstddef>
#include <cstdint>

// Rows of 32-bit pixels that the caller owns.
struct PixelRows {
    uint8_t* data = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;  // bytes
};
struct ConstPixelRows {
    const uint8_t* data = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;
};

// layer (premultiplied) over picture with its top-left corner at (x, y); what falls outside the picture is left
// out and the picture's alpha is left as it is.
void BlendOver(const PixelRows& picture, const ConstPixelRows& layer, int x, int y);
