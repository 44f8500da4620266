#include "app/figures/picture_scale.h"

#include <opencv2/imgproc.hpp>

void ScaleLinearOpaque(const ConstPixelRows& display, const PixelRows& out) {
    if (!display.data || !out.data || display.width <= 0 || display.height <= 0 || out.width <= 0 ||
        out.height <= 0)
        return;
    if (display.width == out.width && display.height == out.height) {
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(display.data + size_t(y) * display.stride);
            uint32_t* d = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
            for (int x = 0; x < out.width; ++x) d[x] = s[x] | 0xFF000000u;
        }
        return;
    }
    const cv::Mat source(display.height, display.width, CV_8UC4, const_cast<uint8_t*>(display.data), display.stride);
    cv::Mat target(out.height, out.width, CV_8UC4, out.data, out.stride);
    cv::resize(source, target, target.size(), 0.0, 0.0, cv::INTER_LINEAR);
    for (int y = 0; y < out.height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
        for (int x = 0; x < out.width; ++x) d[x] |= 0xFF000000u;
    }
}
