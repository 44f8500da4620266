/*
 * Copies or bilinearly scales an image into the caller's picture and sets the fourth byte of its
 * pixels to 255.
 */
#include "app/figures/picture_scale.h"

#include <opencv2/imgproc.hpp>

#include <emmintrin.h>

namespace {

// A row with its fourth bytes made whole, four pixels at a time: a picture of the image pane's size is most of a
// megapixel at every frame.
void OpaqueRow(const uint32_t* from, uint32_t* to, int width) {
    const __m128i whole = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    // Each group is read before it is written, so from and to may be the same row; neither needs
    // to be aligned. A width of 10 takes two groups of four, then two single pixels.
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(pixels, whole));
    }
    for (; x < width; ++x) to[x] = from[x] | 0xFF000000u;
}

}  // namespace

void ScaleLinearOpaque(const ConstPixelRows& display, const PixelRows& out) {
    if (!display.data || !out.data || display.width <= 0 || display.height <= 0 || out.width <= 0 ||
        out.height <= 0)
        return;
    if (display.width == out.width && display.height == out.height) {
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(display.data + size_t(y) * display.stride);
            uint32_t* d = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
            OpaqueRow(s, d, out.width);
        }
        return;
    }
    const cv::Mat source(display.height, display.width, CV_8UC4, const_cast<uint8_t*>(display.data), display.stride);
    cv::Mat target(out.height, out.width, CV_8UC4, out.data, out.stride);
    // target already has the requested size and type, so resize writes into out's own rows instead
    // of allocating. The fourth bytes are interpolated like the colours and made whole in the pass
    // below.
    cv::resize(source, target, target.size(), 0.0, 0.0, cv::INTER_LINEAR);
    for (int y = 0; y < out.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
        OpaqueRow(d, d, out.width);
    }
}
