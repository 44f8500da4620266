// The synthetic scene of the benchmark: a raw 2000..14000 gradient with hot spots and noise, and the
// engine set-up of a typical live view.
#pragma once

#include <cstdint>
#include <vector>

#include "pixcore/pixcore.h"

namespace bench {

// Range 2 of the object: -10..660 over raw 2000..14000.
constexpr int kRange = 2;

std::vector<uint16_t> MakeRawScene(int width, int height);
__thermal_camera_isp_initial_configuration__ MakeConfig(int width, int height);

// 19 ROIs of mixed shapes in slots 1..19, spread over the frame.
void SetMixedRois(PXCORE_HANDLE engine, int width, int height, int count, bool withIsotherms);

}  // namespace bench
