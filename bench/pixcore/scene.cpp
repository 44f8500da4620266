/*
 * Builds repeatable input for the engine benchmarks: a raw frame, a start configuration for it and
 * a set of regions. The noise comes from a fixed seed, so the same size gives the same frame on
 * each run. Pixels are clamped to 2000..14000, the raw limits that the configuration gives to both
 * its ranges, so these numbers must change together.
 */
#include "scene.h"

#include <cmath>
#include <cstring>

namespace bench {

std::vector<uint16_t> MakeRawScene(int width, int height) {
    std::vector<uint16_t> raw(static_cast<size_t>(width) * height);
    uint32_t seed = 12345;
    const struct {
        float x, y, r, peak;
    } spots[] = {{0.2f, 0.3f, 0.05f, 9000.0f}, {0.7f, 0.6f, 0.08f, 6000.0f}, {0.5f, 0.15f, 0.03f, 12000.0f}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float v = 2000.0f + 6000.0f * x / width + 3000.0f * y / height;
            for (const auto& s : spots) {
                const float dx = (static_cast<float>(x) / width - s.x) / s.r;
                const float dy = (static_cast<float>(y) / height - s.y) / s.r;
                // The third spot is centred where the gradient is 2000 + 3000 + 450 = 5450, so its
                // peak of 12000 would reach 17450 and is flattened to 14000 below.
                v += s.peak * std::exp(-(dx * dx + dy * dy));
            }
            seed = seed * 1664525u + 1013904223u;
            // The top byte gives noise of -128..127, which can take the dark corner at 2000 below
            // the range; hence the lower clamp.
            v += static_cast<float>(seed >> 24) - 128.0f;
            if (v < 2000.0f) v = 2000.0f;
            if (v > 14000.0f) v = 14000.0f;
            raw[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(v);
        }
    }
    return raw;
}

__thermal_camera_isp_initial_configuration__ MakeConfig(int width, int height) {
    __thermal_camera_isp_initial_configuration__ c;
    std::memset(&c, 0, sizeof c);
    c.width = width;
    c.height = height;
    c.ranges[0] = {-30.0f, 130.0f, 2000, 14000};
    c.ranges[2] = {-10.0f, 660.0f, 2000, 14000};
    // Bits 0 and 2, for the two entries filled above; entry 1 stays zero.
    c.rangeMask = 0x5;
    return c;
}

void SetMixedRois(PXCORE_HANDLE engine, int width, int height, int count, bool withIsotherms) {
    for (int i = 0; i < count; ++i) {
        __thermal_camera_isp_sdk_roi_config_param__ r;
        std::memset(&r, 0, sizeof r);
        r.enabled = 1;
        // At width 1024, i = 0 gives cx 53 and i = 1 gives 431: the steps scatter neighbouring
        // slots over the frame.
        const int cx = width * (1 + (i * 7) % 17) / 19;
        const int cy = height * (1 + (i * 5) % 13) / 15;
        const int w = width / 8, h = height / 8;
        // Shifts the box into the frame instead of shrinking it: with cx 53 and w 128 the left
        // edge would be -11, so x becomes 0.
        const int x = cx - w / 2 < 0 ? 0 : (cx + w / 2 >= width ? width - w : cx - w / 2);
        const int y = cy - h / 2 < 0 ? 0 : (cy + h / 2 >= height ? height - h : cy - h / 2);
        switch (i % 5) {
            case 0:
                r.type = 2;
                r.x = x;
                r.y = y;
                r.width = w;
                r.height = h;
                break;
            case 1:
                r.type = 3;
                r.x = x;
                r.y = y;
                r.width = w;
                r.height = h;
                break;
            case 2:
                r.type = 4;
                r.pointCount = 5;
                r.points[0] = {x, y};
                r.points[1] = {x + w - 1, y + h / 3};
                r.points[2] = {x + w - 1, y + h - 1};
                r.points[3] = {x + w / 3, y + h - 1};
                r.points[4] = {x, y + h / 2};
                break;
            case 3:
                r.type = 1;
                r.pointCount = 3;
                r.points[0] = {x, y};
                r.points[1] = {x + w - 1, y + h / 2};
                r.points[2] = {x + w / 2, y + h - 1};
                break;
            default:
                r.type = 0;
                r.x = cx;
                r.y = cy;
                break;
        }
        // The other regions keep the zeroed iso block, so theirs stays disabled.
        if (withIsotherms && i < 3) {
            r.iso.enabled = 1;
            r.iso.trackByColor = 0;
            r.iso.tempMin = 30.0f;
            r.iso.tempMax = 200.0f;
            r.iso.usePalette = i % 2;
            r.iso.paletteIndex = 4;
            r.iso.color = 0x0000FFFF;
            r.iso.alpha = 0.5f;
        }
        PXCORE_SetROI(engine, &r, i + 1);
    }
}

}  // namespace bench
