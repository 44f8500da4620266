// Renders the frames the simulated camera streams: image rows of raw values inside the range limits, then the
// metadata row with the layout tag, the frame number and the thermistor value.
#pragma once

#include <cstdint>
#include <vector>

#include "camsim.h"

namespace camsim {

class FrameRenderer {
public:
    FrameRenderer(const Model& model, Scene scene);
    // Writes W x (H + 1) little-endian u16 values at dst (2 * FrameValues bytes).
    void Render(uint32_t frameNumber, uint8_t* dst) const;

    const Model& model() const { return model_; }
    Scene scene() const { return scene_; }

private:
    void PaintSpot(uint16_t* image, int cx, int cy, int radius, int peak) const;

    Model model_;
    Scene scene_;
    std::vector<uint16_t> background_;  // W x H
};

}  // namespace camsim
