/*
 * Collects what the image engine must know about a connected camera, then turns one raw frame into
 * temperatures, statistics and a PNG. ReadCameraSetup goes first, taking the image size from
 * GeometryOf and the ranges from the library. TakeSnapshot then needs only that setup and the raw
 * values, which it carries through temperatures and grey levels to colours. Both return a string
 * that is empty on success.
 */
#include "snapshot.h"

#include <algorithm>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "qvlink/data_block.h"
#include "qvlink/qvlink_image.h"

namespace qvsnap {
namespace {

// unique_ptr cannot delete a void pointer by itself, so the object goes back to the library here;
// each early return in TakeSnapshot then releases the engine.
struct EngineDeleter {
    void operator()(void* object) const { QVAPI_DeleteObject(object); }
};
using Engine = std::unique_ptr<void, EngineDeleter>;

constexpr int kIronPalette = 0;

std::string Failed(const char* what, int code) { return std::string(what) + " failed (" + std::to_string(code) + ")"; }

}  // namespace

Geometry GeometryOf(const IRF_IR_CAM_DATA_T& record) {
    uint32_t width, height;
    if (!qvlink::ModelSize(qvlink::block::Model(record.dataBlock), width, height)) return {};
    return {int(width), int(height)};
}

std::string ReadCameraSetup(IRF_IR_CAM_DATA_T& record, CameraSetup& out) {
    const Geometry g = GeometryOf(record);
    if (g.width == 0) return "unsupported model code " + std::to_string(qvlink::block::Model(record.dataBlock));
    // The low four bits tell which of ranges 0 to 3 are described: 0x5 means 0 and 2.
    const uint32_t mask = record.securityWord & 0xF;
    if (mask == 0) return "the camera runs in security mode: it describes no temperature range";
    out.range = qvlink::block::RangeIndex(record.dataBlock);
    if (out.range > 3 || !(mask & (1u << out.range))) {
        return "the camera's current range " + std::to_string(out.range) + " has no description";
    }
    __thermal_camera_isp_initial_configuration__& config = out.config;
    config = {};
    config.backEnd = 0;
    config.width = g.width;
    config.height = g.height;
    for (int i = 0; i < 4; ++i) {
        if (!(mask & (1u << i))) continue;
        float tMin = 0, tMax = 0;
        uint16_t rawMin = 0, rawMax = 0;
        // A refused range stays zeroed with its bit unset, which matters only if it is the current
        // one: with mask 0x5 and range 2 refused, rangeMask becomes 0x1, and a camera on range 2
        // is turned down below.
        if (QVAPI_GetTempRangeValue(&record, IRF_DYNAMIC_RANGE_T(i), &tMin, &tMax, &rawMin, &rawMax) != IRF_NO_ERROR) {
            continue;
        }
        config.ranges[i] = {tMin, tMax, rawMin, rawMax};
        config.rangeMask |= uint16_t(1u << i);
    }
    if (!(config.rangeMask & (1u << out.range))) return "the library has no table for the current range";
    return {};
}

std::string TakeSnapshot(const CameraSetup& camera, const uint16_t* raw, const std::string& pngPath, Snapshot& out) {
    const Geometry g{camera.config.width, camera.config.height};
    const int range = camera.range;
    __thermal_camera_isp_sdk_error_code__ code = NONE;
    Engine engine(QVAPI_CreateObject(&camera.config, &code));
    if (!engine) return Failed("QVAPI_CreateObject", code);

    const size_t pixels = size_t(g.width) * g.height;
    out.temperatures.assign(pixels, 0.0f);
    int st = QVAPI_Raw2Temp(engine.get(), out.temperatures.data(), raw, range);
    if (st != SUCCESS) return Failed("QVAPI_Raw2Temp", st);
    double sum = 0;
    // Seeding from the first pixel instead of 0 keeps the extremes right for a frame wholly above
    // or below zero; it needs at least one pixel.
    out.min = out.max = out.temperatures[0];
    for (float t : out.temperatures) {
        out.min = std::min(out.min, t);
        out.max = std::max(out.max, t);
        sum += t;
    }
    out.mean = float(sum / double(pixels));

    // A linear span over the frame's own extremes, coloured with the iron palette.
    __thermal_camera_isp_sdk_agc_config_param__ agc{};
    agc.mode = 0;
    agc.low = out.min;
    // A flat frame would give a span of zero, so 20.0 to 20.0 is widened to 20.0 to 21.0.
    agc.high = out.max > out.min ? out.max : out.min + 1.0f;
    std::vector<uint8_t> grey(pixels);
    std::vector<float> levels(257);
    st = QVAPI_GetGreyImage(engine.get(), grey.data(), levels.data(), out.temperatures.data(), &agc);
    if (st != SUCCESS) return Failed("QVAPI_GetGreyImage", st);
    __thermal_camera_isp_sdk_palette_config_param__ palette{};
    palette.palette = kIronPalette;
    palette.reverse = 0;
    palette.bitsPerPixel = 24;
    st = QVAPI_SetPalette(engine.get(), &palette);
    if (st != SUCCESS) return Failed("QVAPI_SetPalette", st);
    std::vector<uint8_t> bgr(pixels * 3);
    st = QVAPI_GetPalettedImage(engine.get(), bgr.data(), grey.data());
    if (st != SUCCESS) return Failed("QVAPI_GetPalettedImage", st);

    // The Mat wraps bgr without copying, so the vector must outlive it.
    const cv::Mat image(g.height, g.width, CV_8UC3, bgr.data());
    try {
        // imwrite can fail by returning false or by throwing, for example when no encoder fits the
        // file extension; both become the returned text.
        if (!cv::imwrite(pngPath, image)) return "cannot write " + pngPath;
    } catch (const cv::Exception& e) {
        return "cannot write " + pngPath + ": " + e.what();
    }
    return {};
}

}  // namespace qvsnap
