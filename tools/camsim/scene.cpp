#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "protocol.h"

namespace camsim {
namespace {

constexpr uint32_t kLayoutA = 0x4B455A02;
constexpr size_t kFrameNumberOffset = 292;  // byte offset within the metadata row
constexpr size_t kThermistorIndex = 325;    // value index within the metadata row
constexpr int kHotPeak = 12000;             // about 96.7 degrees in range 0
constexpr int kColdFloor = 2500;            // about -14.2 degrees
constexpr int kOrbitFrames = 120;           // the hot spot circles once every 120 frames

uint16_t Ramp(int x, int width) {
    return uint16_t(kRawMin + (int64_t(kRawMax - kRawMin) * x) / std::max(1, width - 1));
}

}  // namespace

FrameRenderer::FrameRenderer(const Model& model, Scene scene)
    : model_(model), scene_(scene), background_(size_t(model.width) * model.height) {
    const int w = model.width, h = model.height;
    for (int y = 0; y < h; ++y) {
        uint16_t* row = background_.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (scene) {
                case Scene::Flat:
                case Scene::Pulse: row[x] = kFlatRaw; break;
                case Scene::Ramp: row[x] = Ramp(x, w); break;
                case Scene::Spots:
                    // 4000..7000 raw: about 3 to 38 degrees, warmer to the right and the bottom.
                    row[x] = uint16_t(4000 + (2100 * x) / std::max(1, w - 1) + (900 * y) / std::max(1, h - 1));
                    break;
            }
        }
    }
    if (scene == Scene::Spots) PaintSpot(background_.data(), w / 5, (4 * h) / 5, h / 10, kColdFloor);
}

// A cone from the background up (or down) to peak at the centre.
void FrameRenderer::PaintSpot(uint16_t* image, int cx, int cy, int radius, int peak) const {
    const int w = model_.width, h = model_.height;
    for (int y = std::max(0, cy - radius); y <= std::min(h - 1, cy + radius); ++y) {
        uint16_t* row = image + size_t(y) * w;
        for (int x = std::max(0, cx - radius); x <= std::min(w - 1, cx + radius); ++x) {
            const double d = std::hypot(double(x - cx), double(y - cy)) / radius;
            if (d >= 1.0) continue;
            const int v = int(std::lround(peak + (row[x] - peak) * d));
            row[x] = uint16_t(std::clamp(v, int(kRawMin), int(kRawMax)));
        }
    }
}

void FrameRenderer::Render(uint32_t frameNumber, uint8_t* dst) const {
    const int w = model_.width, h = model_.height;
    const size_t imageValues = size_t(w) * h;
    // The wire is little-endian and so is every machine this runs on: copy the values as they are.
    uint16_t* image = reinterpret_cast<uint16_t*>(dst);
    std::memcpy(image, background_.data(), imageValues * 2);
    if (scene_ == Scene::Spots) {
        const double angle = 2.0 * 3.14159265358979 * double(frameNumber % kOrbitFrames) / kOrbitFrames;
        const int orbit = std::min(w, h) / 4;
        const int cx = w / 2 + int(orbit * std::cos(angle));
        const int cy = h / 2 + int(orbit * std::sin(angle));
        PaintSpot(image, cx, cy, h / 12, kHotPeak);
    }
    if (scene_ == Scene::Pulse && frameNumber % kPulseFrames < kPulseFrames / 2)
        PaintSpot(image, w / 2, h / 2, h / 12, kHotPeak);
    uint8_t* meta = dst + imageValues * 2;
    std::memset(meta, 0, size_t(w) * 2);
    PutU32LE(meta, kLayoutA);
    PutU32LE(meta + kFrameNumberOffset, frameNumber);
    PutU16LE(meta + 2 * kThermistorIndex, kThermistorRaw);
}

}  // namespace camsim
