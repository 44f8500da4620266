#pragma once
// A camera with a published frame for the bars and overlays to read, without any connection: the frame slot
// and the fields the views read are filled by hand.
#include "app/camera/thermal_camera.h"
#include "testkit/camera_access.h"

#include <memory>

inline std::unique_ptr<ThermalCamera> MakeBarsCamera() {
    CameraServices services;
    services.noPaletteModule = true;
    auto camera = std::make_unique<ThermalCamera>(std::move(services));
    ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
    // Palette p, normal: a flat colour per palette so sampled pixels are exact.
    const float flat[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int p = 0; p < kPaletteCount; ++p) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            GradientStop* stops = im.Stops(p, reversed);
            for (int j = 0; j < 256; ++j) {
                stops[j].position = float(j + 1) / 256.0f;
                for (int c = 0; c < 3; ++c) stops[j].color[c] = flat[p % 3][c];
                stops[j].color[3] = 1.0f;
            }
        }
    }
    im.palette.palette = 0;  // green
    im.palette.reverse = 0;
    im.range.min = -20.0f;
    im.range.max = 120.0f;
    im.agc.low = 20.0f;
    im.agc.high = 60.0f;
    ThermalCameraTestAccess::SetSize(*camera, 64, 48);
    FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
    for (int i = 0; i <= 256; ++i) slot.levels[i] = 20.0f + 40.0f * float(i) / 256.0f;
    return camera;
}

// The camera as the views see it while a source runs.
inline void PublishFrame(ThermalCamera& camera) {
    ThermalCameraTestAccess::SourceOpen(camera) = 1;
    ThermalCameraTestAccess::Published(camera) = &ThermalCameraTestAccess::Slot(camera, 0);
}
