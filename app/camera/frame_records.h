#pragma once
// The records a frame passes through: the camera's ROI slots and image settings, which the owner's UI thread
// edits, and the three processed frame slots, which only the stream thread writes.
#include "app/records/camera_records.h"
#include "app/foundation/lock.h"

#include <unknwn.h>

#include <atomic>
#include <cstdint>
#include <memory>

using EngineHistogramConfig = __thermal_camera_isp_sdk_histogram_config__;
using EngineProfileConfig = __thermal_camera_isp_sdk_profile_plot_config__;
using EngineAgcConfig = __thermal_camera_isp_sdk_agc_config_param__;
using EnginePaletteConfig = __thermal_camera_isp_sdk_palette_config_param__;
using EngineROIStatistics = __thermal_camera_isp_sdk_roi_statistics__;
using EngineInitialConfig = __thermal_camera_isp_initial_configuration__;

// Every frame-sized buffer is sized for the largest sensor; smaller ones use the beginning.
constexpr int kMaxWidth = 1024;
constexpr int kMaxHeight = 768;
constexpr size_t kMaxPixels = size_t(kMaxWidth) * kMaxHeight;
// The raw frame of the largest sensor and the metadata row after it, in 16-bit words.
constexpr uint32_t kRawCapacity = uint32_t(kMaxWidth) * (kMaxHeight + 1);
constexpr int kHistogramBins = 256;
constexpr int kProfileCharts = 5;
// The engine writes up to this many values into one profile (a polyline's walk), more than one value per
// column of the widest sensor.
constexpr int kProfileCapacity = 3200;

template <class T>
using FrameBuffer = std::unique_ptr<T[]>;

// Frame-sized pages straight from the system: zero until written, and no memory of the process until then. Most
// of the twenty ROIs of a slot never write their buffers (no own correction, no chart or job that wants a mask).
struct ZeroPagesRelease {
    void operator()(void* pages) const;
};
template <class T>
using ZeroPages = std::unique_ptr<T[], ZeroPagesRelease>;
// Throws std::bad_alloc when the system refuses them.
void* AllocateZeroPages(size_t bytes);
template <class T>
ZeroPages<T> MakeZeroPages(size_t count) {
    return ZeroPages<T>(static_cast<T*>(AllocateZeroPages(count * sizeof(T))));
}

struct HistogramResult {
    void Reset();
    int32_t binCount = kHistogramBins;
    int32_t counts[kHistogramBins] = {};
    float edges[kHistogramBins + 1] = {};
};

struct ProfileResult {
    void Reset();
    float values[kProfileCapacity] = {};
    int32_t count = 0;
    int32_t field = 2;
};

struct ROIResult {
    ROIResult();
    void Reset();

    int32_t index = -1;
    EngineROIStatistics stats{};
    HistogramResult histogram;
    ProfileResult profiles[kProfileCharts];
    // ROI 0: the frame's working temperatures; another ROI: its own corrected temperatures.
    ZeroPages<float> temperatures;
    ZeroPages<uint8_t> mask;
    // The stream thread writes through these: a buffer never written stays out of memory, and Reset clears only
    // what was written.
    float* TemperaturesToWrite() {
        written |= kTemperaturesWritten;
        return temperatures.get();
    }
    uint8_t* MaskToWrite() {
        written |= kMaskWritten;
        return mask.get();
    }

private:
    enum : uint8_t { kTemperaturesWritten = 1, kMaskWritten = 2 };
    uint8_t written = 0;
};

struct FrameSlot {
    FrameSlot();
    void Reset();

    // Odd while the stream thread fills the slot, even from just before it is published: a reader on another
    // thread copies what it needs and checks that the number did not move (the slot is refilled two passes
    // after it was published).
    std::atomic<uint32_t> sequence{0};
    // Paints holding the slot (published_frame.h): the stream thread fills another slot meanwhile.
    std::atomic<int32_t> readers{0};
    // Bit i: the mask of ROI i was made for this frame.
    uint32_t masksMade = 0;
    uint32_t frameNumber = 0;
    FrameBuffer<uint8_t> grey;
    float levels[257] = {};
    // The raw-to-temperature result before any correction or filter.
    FrameBuffer<float> temperatures;
    FrameBuffer<uint8_t> palette;
    // The palette image with the isotherm overlays: what the views draw.
    FrameBuffer<uint8_t> display;
    // The raw frame the slot was made from, after mirror and flip.
    FrameBuffer<uint16_t> raw;
    ROIResult rois[kROISlotCount];
    HistogramResult histogram1;
    HistogramResult histogram2;
    ProfileResult profile;
};

// A ROI slot as the camera holds it: the stored part (ROISlot) and what the pipeline and the charts use.
struct CameraROISlot : ROISlot {
    void Reset(int slot);
    // Counters and consumer bits are changed by chart windows and jobs on their own threads.
    void RaiseChart(int k);
    void ReleaseChart(int k);
    int ChartCounter(int k);
    void SetConsumer(uint8_t bit, bool on);
    // The ROI's histogram (histogramFlag) and its mask for the waveform (consumer bit 0) are shared by every
    // chart of the ROI that shows them: each chart holds a reference, and the switch stays on while any is
    // held, so that closing one chart never stops the data of another. The docked charts hold one reference
    // for slot 0, taken by every source set-up and held once however many set-ups there were.
    void RaiseHistogram();
    void ReleaseHistogram();
    void RaiseWaveform();
    void ReleaseWaveform();
    void HoldDockedCharts();
    bool Enabled() const { return record.config.enabled != 0; }

    EngineHistogramConfig histogramConfig{};
    int32_t histogramFlag = 0;
    EngineProfileConfig profileConfigs[kProfileCharts]{};
    int32_t chartCounters[kProfileCharts] = {};
    CSection lock;
    int32_t reserved = 0;
    // Bit 0 a waveform chart, bit 1 a ROI CSV job, bits 2..5 an alarm's ROI CSV job: the mask is made only
    // while one is set.
    std::atomic<uint8_t> consumers{0};
    // References to the two shared switches, under the lock.
    int32_t histogramCharts = 0;
    int32_t waveformCharts = 0;
    int32_t dockedCharts = 0;

private:
    // Moves one reference count by step (never below 0) and sets both switches from all the counts.
    void CountChart(int32_t& references, int step);
};

// A ROI slot as a window reads it (ThermalCamera::ROICopy): the stored values and the chart settings, taken
// in one step; none of the pipeline's counters.
struct ROISlotCopy {
    bool Enabled() const { return record.config.enabled != 0; }
    bool HasOwnCorrection() const { return ownCorrection != 0 && !IsDefaultCorrection(correction); }

    ROIValues record;
    EngineThermalCorrection correction{};
    int32_t ownCorrection = 0;
    EngineHistogramConfig histogramConfig{};
    EngineProfileConfig profileConfigs[kProfileCharts]{};
};
// The copy of a slot; the caller keeps its writers away.
ROISlotCopy CopyOfROISlot(const CameraROISlot& slot);

// Engine isotherm defaults: disabled, a grey-level band 100..200 in red, palette 1, opaque.
void ResetIsothermBand(EngineIsothermCore& band);
void ResetIsotherm(IsothermRecord& isotherm, uint32_t index);

struct CurrentRange {
    float max = 0.0f;
    float min = 0.0f;
    uint16_t rawMin = 0;
    uint16_t rawMax = 0;
};

// The automatic levels: the last ten edge pairs and their smoothing.
struct LevelTracker {
    void Reset() { *this = LevelTracker(); }
    // Takes one frame's low and high; afterwards smoothedLow/High hold the levels to use.
    void Push(float low, float high);

    float lows[10] = {};
    float highs[10] = {};
    float sumLow = 0.0f;
    float sumHigh = 0.0f;
    uint16_t count = 0;
    uint16_t position = 0;
    float previousLow = 0.0f;
    float previousHigh = 0.0f;
    float smoothedLow = 0.0f;
    float smoothedHigh = 0.0f;
};

// The low and high edges of a whole-image histogram (Levels step 1 to 4): bins below 0.01 % of the pixels are
// skipped, the first bin where the running sum reaches 1 % gives the edge, and the result is widened by 1.5.
struct LevelEdges {
    float low;
    float high;
};
LevelEdges ComputeLevelEdges(const HistogramResult& histogram, uint32_t pixelCount);

struct PalettePair {
    uint8_t normal[768];
    uint8_t reversed[768];
};

struct GradientStop {
    float position;
    float color[4];  // red, green, blue, alpha
};

struct ImageSettings {
    ImageSettings();
    ~ImageSettings();
    ImageSettings(const ImageSettings&) = delete;
    ImageSettings& operator=(const ImageSettings&) = delete;
    // Every setting back to its start value; the palettes and gradients are kept.
    void Reset();
    GradientStop* Stops(int palette, int reversed) { return &gradients[(palette * 2 + reversed) * 256]; }

    EnginePaletteConfig palette{};
    CurrentRange range;
    int32_t mirror = 0;
    int32_t flip = 0;
    int32_t rangeIndex = 0;
    int32_t boxBlur = 0;
    int32_t sharpening = 0;
    EngineAgcConfig agc{};
    // 1 the levels follow the selected ROI, 2 the whole-image histogram, anything else the user's values.
    int32_t levelMode = 2;
    CameraROISlot rois[kROISlotCount];
    IsothermRecord isotherms[kIsothermCount];
    std::unique_ptr<PalettePair[]> palettes;  // kPaletteCount pairs
    LevelTracker tracker;
    std::unique_ptr<GradientStop[]> gradients;  // kPaletteCount x 2 x 256
    int32_t indicator = 0;
    EngineHistogramConfig histogram1Config{};
    EngineHistogramConfig histogram2Config{};
    EngineProfileConfig profileConfig{};
    int32_t alarmFunction = 0;
};

// The image settings a window reads, copied in one consistent step (ThermalCamera::ImageCopy).
struct ImageSnapshot {
    EnginePaletteConfig palette{};
    CurrentRange range;
    EngineAgcConfig agc{};
    int32_t levelMode = 2;
    int32_t rangeIndex = 0;
    int32_t boxBlur = 0;
    int32_t sharpening = 0;
    // The extremes of the whole image the last frame measured.
    float imageMin = 0.0f;
    float imageMax = 0.0f;
    IsothermRecord isotherms[kIsothermCount];
};

// Fills the palettes and gradient stops from the application's palette table resource ("BINARY" 190) of
// module; false (everything left black) when it is missing or short.
bool LoadPaletteTable(HMODULE module, ImageSettings& settings);
