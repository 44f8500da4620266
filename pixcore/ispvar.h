// The engine object: one per handle, built for one sensor geometry and one set of temperature ranges.
// Every buffer is made at creation; operations never allocate.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "isp_buffer.h"
#include "pixcore/pixcore.h"

namespace pixcore {

constexpr int kRoiCount = 20;
constexpr int kIsothermCount = 4;
constexpr int kRangeCount = 4;
constexpr int kBuiltInPalettes = 13;
constexpr int kUserPalette = 13;
constexpr int kPaletteBytes = 768;
constexpr int kLevelCount = 257;
constexpr int kMaxRoiPoints = 20;
constexpr int kMaxProfileSamples = 3200;
constexpr int kRadianceEntries = 1600000;
constexpr int kInverseEntries = 1000000;
constexpr int kCorrectionMemoBits = 16;
constexpr int kCorrectionMemoSlots = 1 << kCorrectionMemoBits;

using InitialConfig = __thermal_camera_isp_initial_configuration__;
using RoiRecord = __thermal_camera_isp_sdk_roi_config_param__;
using IsothermV1 = __thermal_camera_isp_sdk_isotherm_config_param__;
using IsothermV2 = __thermal_camera_isp_sdk_isotherm_config_param_v2__;
using IsothermBand = __thermal_camera_isp_sdk_isotherm_band__;
using PaletteRecord = __thermal_camera_isp_sdk_palette_config_param__;
using AgcRecord = __thermal_camera_isp_sdk_agc_config_param__;
using Correction = __thermal_camera_isp_sdk_thermal_correction_information__;
using RoiStatistics = __thermal_camera_isp_sdk_roi_statistics__;
using HistogramConfig = __thermal_camera_isp_sdk_histogram_config__;
using ProfileConfig = __thermal_camera_isp_sdk_profile_plot_config__;

struct RangeTable {
    uint16_t rawMin = 0, rawMax = 0, rawSpan = 0;
    float tempMin = 0, tempMax = 0, tempSpan = 0, slope = 0;
    IspBuffer<float> table;  // temperature of every raw value
};

// The constants the correction memo was filled for (temperature.cpp). No call's constants are all
// zero bytes (0.95 / et never is), so a new object's memo is emptied by its first use.
struct CorrectionMemoKey {
    uint8_t bytes[32];
};

struct RoiBounds {
    int32_t left, top, right, bottom;  // inclusive; right < left means empty
};

// Largest image an object accepts: keeps every buffer's byte count in i32 and every product of two
// coordinates in the rasterisers far from overflow.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = 8192LL * 8192LL;

// The check every correcting export makes first: emissivity and transmission in (0, 1], NaN refused.
bool CorrectionAccepted(const Correction& c);

class ISPVAR {
public:
    ISPVAR() = default;
    ISPVAR(const ISPVAR&) = delete;
    ISPVAR& operator=(const ISPVAR&) = delete;
    ~ISPVAR();

    // Creation step 3: copies the configuration, allocates and builds every table. Returns SUCCESS,
    // or ISP_ERROR when memory could not be obtained.
    int32_t Initialise(const InitialConfig& config);
    // Creation step 4. Returns SUCCESS or READ_PALETTE_FILE_FAILURE.
    int32_t LoadPalettes(void* module);

    // Held by every export for the whole call (exports_common.h).
    SRWLOCK callLock = SRWLOCK_INIT;
    int32_t ready = 0;
    int32_t status = 0;
    void* owner = nullptr;
    uint64_t handle = 0;
    InitialConfig config{};
    PaletteRecord paletteConfig{};
    RoiRecord rois[kRoiCount]{};
    IsothermV1 isotherms[kIsothermCount]{};
    IsothermV2 isothermsV2[kIsothermCount]{};
    int32_t width = 0;
    int32_t height = 0;

    // Temperatures (temperature.cpp)
    void Raw2Temp(float* out, const uint16_t* raw, int range) const;
    float Raw2TempSingle(uint16_t raw, const Correction& c, int range) const;
    uint16_t Temp2RawSingle(float t, const Correction& c, int range) const;
    void TempCorr(float* temperatures, const Correction& c, int range) const;
    // TempCorr of the pixels inside box alone, taken from source (which may be destination itself).
    void TempCorrBox(const float* source, float* destination, const Correction& c, int range,
                     const RoiBounds& box) const;

    // Grey and palette images (grey_image.cpp, palette.cpp)
    int32_t GetGreyImage(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc);
    int32_t SetPalette(const PaletteRecord& record);
    int32_t GetPalettedImage(uint8_t* image, const uint8_t* grey);
    const uint8_t* BuiltInPalette(int palette, bool reversed) const { return palettes[palette][reversed ? 1 : 0]; }
    const uint8_t* CurrentPalette() const { return currentPalette; }

    // Isotherms (isotherm.cpp)
    void GetIsoImage(uint8_t* out, const uint8_t* source, const float* t, const uint8_t* grey) const;
    void GetIsoImageV2(uint8_t* out, const uint8_t* source, const uint8_t* grey, const float* levels,
                       const float* t) const;

    // ROIs (roi_mask.cpp, roi_measure.cpp)
    int32_t SetROI(const RoiRecord& record, int index);
    void GetROIMaskAll(uint32_t* out);
    void GetROIMask(int index, uint8_t* out) const;
    RoiStatistics GetROIStats(const float* t, int index) const;
    void GetHistogram(int32_t* counts, float* edges, const float* t, const HistogramConfig& config) const;
    int32_t GetProfilePlot(float* values, const float* t, const ProfileConfig& config) const;
    const RoiBounds& Bounds(int index) const { return roiBounds[index]; }
    const uint8_t* Mask(int index) const { return roiMasks[index].Data(); }

    // Filters (filters.cpp)
    void MirrorFlip(uint16_t* raw, int mirror, int flip);
    void BoxBlur(float* t, int radius);
    void SharpeningFilter(float* t);

    // Correction tables, exposed for their own checks.
    const float* RadianceTable() const { return radiance.Data(); }
    const float* InverseTable() const { return inverse.Data(); }

    int64_t PixelCount() const { return static_cast<int64_t>(width) * height; }

private:
    bool RangePresent(int range) const;
    void BuildRangeTables();
    void BuildCorrectionTables();
    float Correct(float t, const Correction& c, float lo, float hi) const;
    float Uncorrect(float t, const Correction& c, float lo, float hi) const;
    void AgcLinear(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) const;
    void AgcEqualise(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) const;
    void AgcDetail(uint8_t* grey, const float* t, const AgcRecord& agc);
    void RasterisePolyline(const RoiRecord& r, uint8_t* mask, bool closed) const;
    void PolygonFill(const RoiRecord& r, uint8_t* mask) const;

    uint16_t rangeMask = 0;
    RangeTable ranges[kRangeCount];
    IspBuffer<uint16_t> scratchU16;
    IspBuffer<uint8_t> scratchU8;
    IspBuffer<float> scratchF32;
    uint8_t currentPalette[kPaletteBytes]{};
    IspBuffer<uint8_t> roiMasks[kRoiCount];
    uint8_t palettes[kBuiltInPalettes][2][kPaletteBytes]{};
    RoiBounds roiBounds[kRoiCount]{};
    // The ROI's mask is its whole box (a spot, a 3x3 spot, a rectangle): measurements need not read it.
    bool roiBoxFilled[kRoiCount]{};
    IspBuffer<uint32_t> combinedMask;
    IspBuffer<float> radiance;
    IspBuffer<float> inverse;
    // Memo of whole-image correction results by radiance-table index, and by raw value for frames converted
    // from raw values (temperature.cpp).
    mutable CorrectionMemoKey memoKey{};
    mutable IspBuffer<uint8_t> memoTags;
    mutable IspBuffer<float> memoValues;
    mutable IspBuffer<float> memoByRaw;
    mutable std::atomic<bool> memoBusy{false};
    int32_t blurRadius = 0;
    IspBuffer<double> blurSat;
    IspBuffer<float> blurWeights;
};

}  // namespace pixcore
