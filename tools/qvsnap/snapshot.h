// Turns one raw camera frame into temperatures and a palette image through the SDK's image functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvlink/qvlink.h"
#include "qvlink/qvlink_image.h"

namespace qvsnap {

struct Geometry {
    int width = 0, height = 0;
};

// Image size by the data block's model code; width 0 for a model the sample does not know.
Geometry GeometryOf(const IRF_IR_CAM_DATA_T& record);

struct Snapshot {
    std::vector<float> temperatures;  // degrees Celsius, width x height
    float min = 0, max = 0, mean = 0;
};

// What the image engine needs to know about the camera: its image size, its temperature ranges (as the library
// decoded them from the data block) and the current range. Read it while connected: the ranges live in the
// connection's camera-data slot, which the disconnect releases.
struct CameraSetup {
    __thermal_camera_isp_initial_configuration__ config{};
    int range = 0;
};
// Empty on success, else why the camera cannot be converted.
std::string ReadCameraSetup(IRF_IR_CAM_DATA_T& record, CameraSetup& out);

// Converts one raw frame with an image engine made for the camera and writes the palette PNG to pngPath.
// Returns an empty string on success, else what went wrong.
std::string TakeSnapshot(const CameraSetup& camera, const uint16_t* raw, const std::string& pngPath, Snapshot& out);

}  // namespace qvsnap
