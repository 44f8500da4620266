#pragma once
// A synthetic scene for the image view without a camera connection: palettes, one published frame (display
// image, temperatures, levels, histogram, whole-image extremes) and ROIs of given kinds placed on it, with the
// statistics their labels show. The view benchmark and the view gallery share it.
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"
#include "app/view/roi/roi_man.h"
#include "app/view/roi/roi_model.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace viewscene {

inline std::unique_ptr<ThermalCamera> MakeCamera() {
    CameraServices services;
    services.noPaletteModule = true;
    return std::make_unique<ThermalCamera>(std::move(services));
}

// An iron-like ramp: black, purple, red, orange, yellow, white.
inline void IronColour(float t, float rgb[3]) {
    t = std::clamp(t, 0.0f, 1.0f);
    rgb[0] = std::min(1.0f, t * 1.9f);
    rgb[1] = std::clamp(t * 1.8f - 0.75f, 0.0f, 1.0f);
    rgb[2] =
        t < 0.35f ? t * 1.6f : std::clamp(0.56f - (t - 0.35f) * 2.5f, 0.0f, 1.0f) + std::max(0.0f, t - 0.8f) * 4.0f;
    rgb[2] = std::min(rgb[2], 1.0f);
}

// A rainbow for the second palette, blue to red.
inline void RainbowColour(float t, float rgb[3]) {
    t = std::clamp(t, 0.0f, 1.0f);
    rgb[0] = std::clamp(t * 3.0f - 1.5f, 0.0f, 1.0f);
    rgb[1] = std::clamp(1.5f - std::fabs(t * 3.0f - 1.5f), 0.0f, 1.0f);
    rgb[2] = std::clamp(1.5f - t * 3.0f, 0.0f, 1.0f);
}

inline void FillPalettes(ImageSettings& im) {
    for (int p = 0; p < kPaletteCount; ++p) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            GradientStop* stops = im.Stops(p, reversed);
            uint8_t* table = reversed ? im.palettes[size_t(p)].reversed : im.palettes[size_t(p)].normal;
            for (int j = 0; j < 256; ++j) {
                const float t = float(reversed ? 255 - j : j) / 255.0f;
                float rgb[3];
                (p == 1 ? RainbowColour : IronColour)(t, rgb);
                stops[j].position = float(j + 1) / 256.0f;
                for (int c = 0; c < 3; ++c) {
                    stops[j].color[c] = rgb[c];
                    table[3 * j + c] = uint8_t(rgb[c] * 255.0f);
                }
                stops[j].color[3] = 1.0f;
            }
        }
    }
}

// A warm object and a smaller hot one in a cooler room, with a gradient along the floor: about 18 to 72 deg C.
// The phase shifts the hot spot, so that successive frames differ.
inline float SceneTemperature(float u, float v, float phase) {
    const float dx = u - 0.62f, dy = v - 0.42f;
    const float hx = u - (0.25f + 0.02f * phase), hy = v - 0.7f;
    return 18.0f + 48.0f * std::exp(-(dx * dx + dy * dy) / 0.02f) + 30.0f * std::exp(-(hx * hx + hy * hy) / 0.002f) +
           6.0f * v;
}

// A new picture in the camera's first slot, as the stream thread fills it: display's BGRA pixels, and the slot's
// sequence moved on, so that the views see another frame.
inline void ShowDisplay(ThermalCamera& camera, const std::vector<uint32_t>& display) {
    FrameSlot& slot = ThermalCameraTestAccess::Slot(camera, 0);
    BeginSlotWrite(slot);
    std::memcpy(slot.display.get(), display.data(), display.size() * sizeof(uint32_t));
    EndSlotWrite(slot);
}

// The frame a camera would publish, written into the camera's first slot; display receives its BGRA pixels.
inline void FillFrame(ThermalCamera& camera, int width, int height, float phase, std::vector<uint32_t>& display) {
    ImageSettings& im = ThermalCameraTestAccess::Image(camera);
    FrameSlot& slot = ThermalCameraTestAccess::Slot(camera, 0);
    float* temps = slot.rois[0].temperatures.get();
    float lo = 1e9f, hi = -1e9f;
    for (int y = 0; y < height; ++y) {
        float* row = temps + size_t(y) * width;
        const float v = (float(y) + 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            row[x] = SceneTemperature((float(x) + 0.5f) / float(width), v, phase);
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
    }
    im.palette.palette = 0;
    im.agc.low = 20.0f;
    im.agc.high = 60.0f;
    im.levelMode = 0;
    im.histogram1Config.min = lo;
    im.histogram1Config.max = hi;
    for (int i = 0; i <= 256; ++i) slot.levels[i] = im.agc.low + (im.agc.high - im.agc.low) * float(i) / 256.0f;
    HistogramResult& h = slot.histogram1;
    h.binCount = kHistogramBins;
    for (int i = 0; i <= kHistogramBins; ++i) h.edges[i] = lo + (hi - lo) * float(i) / kHistogramBins;
    std::fill(std::begin(h.counts), std::end(h.counts), 0);
    const size_t n = size_t(width) * height;
    display.resize(n);
    const uint8_t* palette = im.palettes[0].normal;
    const float toBin = float(kHistogramBins) / (hi - lo);
    const float toGrey = 255.0f / (im.agc.high - im.agc.low);
    EngineROIStatistics& whole = slot.rois[0].stats;
    whole.min = whole.max = temps[0];
    whole.minX = whole.minY = whole.maxX = whole.maxY = 0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float t = temps[i];
        ++h.counts[std::clamp(int((t - lo) * toBin), 0, kHistogramBins - 1)];
        const int grey = std::clamp(int((t - im.agc.low) * toGrey), 0, 255);
        display[i] = 0xFF000000u | (uint32_t(palette[3 * grey]) << 16) | (uint32_t(palette[3 * grey + 1]) << 8) |
                     palette[3 * grey + 2];
        sum += t;
        if (t < whole.min) {
            whole.min = t;
            whole.minX = int(i % size_t(width));
            whole.minY = int(i / size_t(width));
        }
        if (t > whole.max) {
            whole.max = t;
            whole.maxX = int(i % size_t(width));
            whole.maxY = int(i / size_t(width));
        }
    }
    whole.mean = float(sum / double(n));
    ShowDisplay(camera, display);
    ThermalCameraTestAccess::SetSize(camera, uint32_t(width), uint32_t(height));
    ThermalCameraTestAccess::SourceOpen(camera) = 1;
    ThermalCameraTestAccess::Published(camera) = &slot;
}

// What a live camera's next statistics do to the labels: the whole-image extremes and every ROI's minimum,
// maximum and mean moved by step degrees, so that the marker and ROI labels all show new texts.
inline void StepStatistics(ThermalCamera& camera, float step) {
    FrameSlot& slot = ThermalCameraTestAccess::Slot(camera, 0);
    for (int i = 0; i < kROISlotCount; ++i) {
        EngineROIStatistics& s = slot.rois[i].stats;
        s.min += step;
        s.max += step;
        s.mean += step;
    }
}

// One ROI in fractions of the image: a spot's point, a box's corners, a line's ends or a polygon's vertices.
struct ROIShape {
    int kind;
    std::vector<std::pair<float, float>> points;
};

// The ROI's extremes and mean over its bounding box of the published frame: what its label shows.
inline void FillROIStatistics(ThermalCamera& camera, int index, int width, int height) {
    const ROIRecord& r = ThermalCameraTestAccess::ROI(camera, index).record;
    FrameSlot& slot = ThermalCameraTestAccess::Slot(camera, 0);
    const float* temps = slot.rois[0].temperatures.get();
    int left = r.rect.left, top = r.rect.top, right = r.rect.right, bottom = r.rect.bottom;
    if (r.config.type == kROISpot || r.config.type == kROISpot3x3) {
        const int reach = r.config.type == kROISpot3x3 ? 1 : 0;
        left = r.config.x - reach;
        right = r.config.x + reach;
        top = r.config.y - reach;
        bottom = r.config.y + reach;
    }
    left = std::clamp(left, 0, width - 1);
    right = std::clamp(right, left, width - 1);
    top = std::clamp(top, 0, height - 1);
    bottom = std::clamp(bottom, top, height - 1);
    EngineROIStatistics& s = slot.rois[index].stats;
    s.min = 1e9f;
    s.max = -1e9f;
    double sum = 0.0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const float t = temps[size_t(y) * width + x];
            sum += t;
            if (t < s.min) {
                s.min = t;
                s.minX = x;
                s.minY = y;
            }
            if (t > s.max) {
                s.max = t;
                s.maxX = x;
                s.maxY = y;
            }
        }
    s.mean = float(sum / double((right - left + 1) * (bottom - top + 1)));
}

// The shapes go into camera slots 1, 2, ... and to the manager, as the settings' enabled ROIs would at a
// connect; names and colours are handed out by the manager.
inline void PlaceROIs(ThermalCamera& camera, ROIMan& manager, const std::vector<ROIShape>& shapes) {
    const int width = int(camera.Width()), height = int(camera.Height());
    auto px = [&](std::pair<float, float> f) {
        return IPoint{std::clamp(int(f.first * float(width)), 0, width - 1),
                      std::clamp(int(f.second * float(height)), 0, height - 1)};
    };
    int index = kFirstUserROI;
    for (const ROIShape& shape : shapes) {
        if (index > kLastUserROI || shape.points.empty()) break;
        ROIRecord& r = ThermalCameraTestAccess::ROI(camera, index).record;
        r.index = index;
        EngineROIConfig& c = r.config;
        c.enabled = 1;
        c.type = uint32_t(shape.kind);
        const IPoint first = px(shape.points.front());
        switch (shape.kind) {
            case kROISpot:
            case kROISpot3x3:
                c.x = first.x;
                c.y = first.y;
                c.width = c.height = shape.kind == kROISpot3x3 ? 3 : 1;
                r.rect = {first.x, first.y, first.x, first.y};
                break;
            case kROIRect:
            case kROIEllipse: {
                const IPoint second = px(shape.points.back());
                r.rect = {std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                          std::max(first.y, second.y)};
                c.x = r.rect.left;
                c.y = r.rect.top;
                c.width = r.rect.right - r.rect.left + 1;
                c.height = r.rect.bottom - r.rect.top + 1;
                break;
            }
            default: {
                c.pointCount = int32_t(std::min<size_t>(shape.points.size(), kMaxROIPoints));
                int left = width, top = height, right = 0, bottom = 0;
                for (int i = 0; i < c.pointCount; ++i) {
                    const IPoint p = px(shape.points[size_t(i)]);
                    c.points[i].x = p.x;
                    c.points[i].y = p.y;
                    left = std::min(left, p.x);
                    top = std::min(top, p.y);
                    right = std::max(right, p.x);
                    bottom = std::max(bottom, p.y);
                }
                r.rect = {left, top, right, bottom};
                c.x = left;
                c.y = top;
                c.width = right - left + 1;
                c.height = bottom - top + 1;
                break;
            }
        }
        manager.AddROI(index, 1, 0);
        FillROIStatistics(camera, index, width, height);
        ++index;
    }
}

}  // namespace viewscene
