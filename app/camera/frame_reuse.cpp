#include "app/camera/frame_reuse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// FNV-1a over the bytes of each value, in the order given.
class Digest {
public:
    template <class T>
    Digest& operator<<(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
        return *this;
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

void AddHistogramShape(Digest& d, const EngineHistogramConfig& c) { d << c.roiIndex << c.binCount; }

void AddProfile(Digest& d, const EngineProfileConfig& c) { d << c.roiIndex << c.direction << c.statistic; }

}  // namespace

uint64_t PipelineSettingsDigest(ImageSettings& im, int selectedROI) {
    Digest d;
    const int mode = im.levelMode;
    d << im.mirror << im.flip << im.rangeIndex << im.boxBlur << im.sharpening << mode;
    d << im.agc.mode << im.agc.plateau << im.agc.detailGain;
    // Level mode 1 sets the grey image's ROI and levels from the selection, mode 2 its levels from the tracker;
    // any other mode leaves them to the operator.
    if (mode == 1)
        d << selectedROI;
    else
        d << im.agc.roiIndex;
    if (mode != 1 && mode != 2) d << im.agc.low << im.agc.high;
    AddHistogramShape(d, im.histogram1Config);
    // Up to mode 2 the first histogram's range is the frame's own.
    if (mode > 2) d << im.histogram1Config.min << im.histogram1Config.max;
    AddHistogramShape(d, im.histogram2Config);
    AddProfile(d, im.profileConfig);
    for (CameraROISlot& roi : im.rois) {
        d << roi.record.config.enabled;
        if (!roi.Enabled()) continue;
        d << roi.record.config.type << roi.ownCorrection << roi.correction.emissivity << roi.correction.atmosphereTemp
          << roi.correction.transmission << roi.correction.zeroOffset << roi.histogramFlag << roi.consumers.load();
        AddHistogramShape(d, roi.histogramConfig);
        for (int p = 0; p < kProfileCharts; ++p) {
            AddProfile(d, roi.profileConfigs[p]);
            d << roi.ChartCounter(p);
        }
    }
    return d.Value();
}

bool LevelsMovedVisibly(float drawnLow, float drawnHigh, float low, float high) {
    const float step = std::max(std::fabs(drawnHigh - drawnLow), 1e-3f) / 1024.0f;
    // A NaN on either side counts as moved, so that it is never kept on screen by mistake.
    return !(std::fabs(low - drawnLow) <= step && std::fabs(high - drawnHigh) <= step);
}

int LevelSteps(uint64_t& takenAt, uint64_t now, bool trackerEmpty) {
    // A clock that went back (another source's) starts the count again.
    if (trackerEmpty || now < takenAt) {
        takenAt = now;
        return 1;
    }
    const uint64_t steps = (now - takenAt) / kLevelStepMs;
    if (steps >= uint64_t(kMostLevelSteps)) {
        takenAt = now;
        return kMostLevelSteps;
    }
    takenAt += steps * kLevelStepMs;
    return int(steps);
}

void FrameReuse::Computed(const FrameInputs& inputs, float low, float high, uint64_t now) {
    last_ = inputs;
    valid_ = true;
    computedAt_ = now;
    drawnLow_ = low;
    drawnHigh_ = high;
}

bool FrameReuse::RedrawForLevels(float low, float high, uint64_t now) const {
    return now >= computedAt_ + kLevelSettleMs && LevelsMovedVisibly(drawnLow_, drawnHigh_, low, high);
}
