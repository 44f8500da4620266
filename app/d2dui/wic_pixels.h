#pragma once
// The one way the program reads back what Direct2D drew into a WIC bitmap: the bitmap's pixels locked for reading
// while a caller looks at them.
#include <wincodec.h>

#include <cstdint>
#include <functional>

// Calls use(pixels, stride) with the top-left width x height pixels of bitmap (32-bit rows, stride bytes apart)
// while they are locked; use's result, false when they could not be locked (a failed lock is logged).
bool ReadWicPixels(IWICBitmap* bitmap, int width, int height,
                   const std::function<bool(const uint8_t* pixels, UINT stride)>& use);
