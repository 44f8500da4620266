/*
 * Builds, clears and copies the records a frame is processed into, together with the settings and
 * chart references that decide what is processed. ImageSettings resets its ROI slots, isotherms
 * and level tracker in one go, and a FrameSlot does the same for its ROI results, histograms and
 * profile. Chart windows change a ROI slot's counters under its lock, and CountChart turns those
 * references into the switches. For the automatic levels, ComputeLevelEdges reduces a histogram to
 * one low and high pair, the form of input that LevelTracker::Push smooths over ten entries.
 */
#include "app/camera/frame_records.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

void HistogramResult::Reset() {
    binCount = kHistogramBins;
    std::memset(counts, 0, sizeof(counts));
    std::memset(edges, 0, sizeof(edges));
}

void ProfileResult::Reset() {
    std::memset(values, 0, sizeof(values));
    count = 0;
    field = 2;
}

void* AllocateZeroPages(size_t bytes) {
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) throw std::bad_alloc();
    return pages;
}

void ZeroPagesRelease::operator()(void* pages) const {
    // MEM_RELEASE requires size 0 and the base address VirtualAlloc returned; the whole
    // reservation goes at once.
    if (pages) VirtualFree(pages, 0, MEM_RELEASE);
}

ROIResult::ROIResult()
    : temperatures(MakeZeroPages<float>(kMaxPixels)), mask(MakeZeroPages<uint8_t>(kMaxPixels)) {}

// Clears a page buffer only when TemperaturesToWrite or MaskToWrite set its bit, because even
// writing zeros would make the system back untouched pages with memory. Data written through the
// bare pointers sets no bit and would survive the reset. index is kept.
void ROIResult::Reset() {
    std::memset(&stats, 0, sizeof(stats));
    histogram.Reset();
    for (ProfileResult& p : profiles) p.Reset();
    if (written & kTemperaturesWritten) std::memset(temperatures.get(), 0, kMaxPixels * sizeof(float));
    if (written & kMaskWritten) std::memset(mask.get(), 0, kMaxPixels);
    written = 0;
}

FrameSlot::FrameSlot()
    : grey(std::make_unique<uint8_t[]>(kMaxPixels)),
      temperatures(std::make_unique<float[]>(kMaxPixels)),
      palette(std::make_unique<uint8_t[]>(kMaxPixels * 4)),
      display(std::make_unique<uint8_t[]>(kMaxPixels * 4)),
      raw(std::make_unique<uint16_t[]>(kRawCapacity)) {
    for (int i = 0; i < kROISlotCount; ++i) rois[i].index = i;
}

// Leaves sequence and readers alone: other threads use them to detect a refill or to hold the
// slot, so clearing them here would break that protocol.
void FrameSlot::Reset() {
    masksMade = 0;
    frameNumber = 0;
    std::memset(grey.get(), 0, kMaxPixels);
    std::memset(levels, 0, sizeof(levels));
    std::memset(temperatures.get(), 0, kMaxPixels * sizeof(float));
    std::memset(palette.get(), 0, kMaxPixels * 4);
    std::memset(display.get(), 0, kMaxPixels * 4);
    std::memset(raw.get(), 0, kRawCapacity * sizeof(uint16_t));
    for (ROIResult& r : rois) r.Reset();
    histogram1.Reset();
    histogram2.Reset();
    profile.Reset();
}

namespace {

// The same defaults for a ROI's own isotherm and the four isotherm records, which share the band's fields.
template <class Band>
void SetBandDefaults(Band& band) {
    band.enabled = 0;
    band.trackByColor = 1;
    band.tempMin = 0.0f;
    band.tempMax = 0.0f;
    band.levelMin = 100;
    band.levelMax = 200;
    band.color = 255;
    band.isoType = 0;
    band.usePalette = 0;
    band.paletteIndex = 1;
    band.alpha = 1.0f;
}

}  // namespace

void ResetIsothermBand(EngineIsothermCore& band) {
    // Zeroed first because SetBandDefaults sets only the fields both band types share.
    std::memset(&band, 0, sizeof(band));
    SetBandDefaults(band);
}

void ResetIsotherm(IsothermRecord& isotherm, uint32_t index) {
    isotherm.Reset();
    SetBandDefaults(isotherm.config);
    isotherm.index = index;
}

void CameraROISlot::Reset(int slot) {
    ROISlot::Reset();
    // The slot's record keeps its own number through every reset: the stored ROIs are added back by it.
    record.index = slot;
    ResetIsothermBand(record.config.iso);
    std::memset(&histogramConfig, 0, sizeof(histogramConfig));
    histogramConfig.roiIndex = slot;
    histogramConfig.binCount = kHistogramBins;
    histogramFlag = 0;
    for (EngineProfileConfig& p : profileConfigs) {
        std::memset(&p, 0, sizeof(p));
        p.roiIndex = slot;
        p.statistic = 2;
    }
    // The counts below are changed by chart and job threads. Clearing them drops references still
    // held; a release that arrives later stops at 0 instead of going negative.
    ScopedLock guard(lock);
    for (int32_t& c : chartCounters) c = 0;
    reserved = 0;
    consumers = 0;
    histogramCharts = 0;
    waveformCharts = 0;
    dockedCharts = 0;
}

ROISlotCopy CopyOfROISlot(const CameraROISlot& slot) {
    ROISlotCopy copy;
    copy.record = slot.record;
    // The alarms mark the ROIs from the stream thread without a lock.
    copy.record.alarmMask = std::atomic_ref<const uint32_t>(slot.record.alarmMask).load(std::memory_order_relaxed);
    copy.correction = slot.correction;
    copy.ownCorrection = slot.ownCorrection;
    copy.histogramConfig = slot.histogramConfig;
    std::copy(std::begin(slot.profileConfigs), std::end(slot.profileConfigs), std::begin(copy.profileConfigs));
    return copy;
}

void CameraROISlot::RaiseChart(int k) {
    if (k < 0 || k >= kProfileCharts) return;
    ScopedLock guard(lock);
    ++chartCounters[k];
}

void CameraROISlot::ReleaseChart(int k) {
    if (k < 0 || k >= kProfileCharts) return;
    ScopedLock guard(lock);
    if (chartCounters[k] > 0) --chartCounters[k];
}

int CameraROISlot::ChartCounter(int k) {
    ScopedLock guard(lock);
    return chartCounters[k];
}

// bit is a bit number, not a mask: 1 stands for 0x02. The atomic or/and leaves the other
// consumers' bits as they are, and PipelineSettingsDigest can read the byte without taking the
// lock.
void CameraROISlot::SetConsumer(uint8_t bit, bool on) {
    ScopedLock guard(lock);
    if (on)
        consumers.fetch_or(uint8_t(1u << bit));
    else
        consumers.fetch_and(uint8_t(~(1u << bit)));
}

void CameraROISlot::RaiseHistogram() { CountChart(histogramCharts, 1); }
void CameraROISlot::ReleaseHistogram() { CountChart(histogramCharts, -1); }
void CameraROISlot::RaiseWaveform() { CountChart(waveformCharts, 1); }
void CameraROISlot::ReleaseWaveform() { CountChart(waveformCharts, -1); }

void CameraROISlot::HoldDockedCharts() {
    // Held, not counted: a second set-up of the same source must not add a reference nothing releases.
    ScopedLock guard(lock);
    dockedCharts = 1;
    // Step 0 changes no count and only derives the switches again. CountChart enters the lock this
    // thread already holds, so the lock has to be re-entrant.
    CountChart(dockedCharts, 0);
}

// references must be one of this slot's own three counts, since the switches are derived from the
// members after the step. With one histogram chart and the docked charts held, releasing the chart
// gives 0 and 1, so histogramFlag stays 1.
void CameraROISlot::CountChart(int32_t& references, int step) {
    ScopedLock guard(lock);
    references = std::max(references + step, 0);
    histogramFlag = histogramCharts > 0 || dockedCharts > 0 ? 1 : 0;
    if (waveformCharts > 0 || dockedCharts > 0)
        consumers.fetch_or(uint8_t(1u));
    else
        consumers.fetch_and(uint8_t(~1u));
}

void LevelTracker::Push(float low, float high) {
    if (count == 10) {
        // Once ten entries are held, position points at the oldest, which has to leave the sums
        // before it is overwritten.
        sumLow -= lows[position];
        sumHigh -= highs[position];
    }
    lows[position] = low;
    highs[position] = high;
    sumLow += low;
    sumHigh += high;
    // Counted before the division, so the divisor is between 1 and 10.
    if (count < 10) ++count;
    position = uint16_t((position + 1) % 10);
    float averageLow = sumLow / float(count);
    float averageHigh = sumHigh / float(count);
    // The first entry has no previous level to blend with and is taken as it is. After lows of 20
    // and 30 the average is 25, and the smoothed low is 20 * 0.4 + 25 * 0.6 = 23.
    if (count == 1) {
        smoothedLow = averageLow;
        smoothedHigh = averageHigh;
    } else {
        smoothedLow = previousLow * 0.4f + averageLow * 0.6f;
        smoothedHigh = previousHigh * 0.4f + averageHigh * 0.6f;
    }
    previousLow = smoothedLow;
    previousHigh = smoothedHigh;
}

LevelEdges ComputeLevelEdges(const HistogramResult& h, uint32_t pixelCount) {
    float n = float(pixelCount);
    // Both limits are truncated: 49152 pixels give a minCount of 4 and a threshold of 491, so a
    // bin holding 3 pixels is skipped and does not add to the sum either.
    int64_t minCount = int64_t(n * 0.0001f);
    int64_t threshold = int64_t(n * 0.01f);
    // Limits a bin count from outside to the arrays' size; a negative one scans nothing.
    int bins = h.binCount < 0 ? 0 : (h.binCount > kHistogramBins ? kHistogramBins : h.binCount);
    float low = 0.0f, high = 0.0f;
    int64_t sum = 0;
    for (int i = 0; i < bins; ++i) {
        if (h.counts[i] < minCount) continue;
        sum += h.counts[i];
        if (sum >= threshold) {
            low = h.edges[i];
            break;
        }
    }
    sum = 0;
    for (int i = bins - 1; i >= 0; --i) {
        if (h.counts[i] < minCount) continue;
        sum += h.counts[i];
        if (sum >= threshold) {
            high = h.edges[i];
            break;
        }
    }
    // If neither scan reaches the threshold, both edges are still 0 and the result is -1.5 to 1.5.
    // If both stop at the same bin, the widening still leaves a span of 3.
    return {low - 1.5f, high + 1.5f};
}

ImageSettings::ImageSettings()
    : palettes(std::make_unique<PalettePair[]>(kPaletteCount)),
      gradients(std::make_unique<GradientStop[]>(size_t(kPaletteCount) * 2 * 256)) {
    Reset();
}

ImageSettings::~ImageSettings() = default;

void ImageSettings::Reset() {
    std::memset(&palette, 0, sizeof(palette));
    palette.palette = 1;
    palette.bitsPerPixel = 32;
    range = CurrentRange{};
    mirror = flip = rangeIndex = boxBlur = sharpening = 0;
    std::memset(&agc, 0, sizeof(agc));
    agc.plateau = 1;
    levelMode = 2;
    // Passes each slot its own position, which becomes the ROI index in its record and in its
    // histogram and profile settings.
    for (int i = 0; i < kROISlotCount; ++i) rois[i].Reset(i);
    for (int i = 0; i < kIsothermCount; ++i) ResetIsotherm(isotherms[i], uint32_t(i));
    tracker.Reset();
    indicator = 0;
    for (EngineHistogramConfig* h : {&histogram1Config, &histogram2Config}) {
        std::memset(h, 0, sizeof(*h));
        h->binCount = kHistogramBins;
    }
    std::memset(&profileConfig, 0, sizeof(profileConfig));
    profileConfig.statistic = 2;
    alarmFunction = 0;
}

bool LoadPaletteTable(HMODULE module, ImageSettings& settings) {
    constexpr size_t kEntryBytes = 768 * 2;
    constexpr size_t kTableBytes = kEntryBytes * kPaletteCount;
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(190), L"BINARY");
    if (!info) return false;
    DWORD size = SizeofResource(module, info);
    // The size is checked before anything is written, so a short table leaves the settings
    // untouched. SizeofResource returns 0 on failure, which ends here too.
    HGLOBAL loaded = size >= kTableBytes ? LoadResource(module, info) : nullptr;
    const auto* table = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!table) return false;
    for (int i = 0; i < kPaletteCount; ++i) {
        const uint8_t* entry = table + kEntryBytes * size_t(i);
        // The table is stored in the opposite order to the palettes: its first entry fills the
        // last pair, its last entry pair 0.
        const int pair = kPaletteCount - 1 - i;
        PalettePair& p = settings.palettes[size_t(pair)];
        std::memcpy(p.normal, entry, 768);
        std::memcpy(p.reversed, entry + 768, 768);
        for (int reversed = 0; reversed < 2; ++reversed) {
            const uint8_t* rgb = reversed ? p.reversed : p.normal;
            GradientStop* stops = settings.Stops(pair, reversed);
            for (int j = 0; j < 256; ++j) {
                // Positions run from 1/256 to exactly 1.0, so no stop lies at 0.
                stops[j].position = float(j + 1) / 256.0f;
                stops[j].color[0] = rgb[3 * j] / 255.0f;
                stops[j].color[1] = rgb[3 * j + 1] / 255.0f;
                stops[j].color[2] = rgb[3 * j + 2] / 255.0f;
                stops[j].color[3] = 1.0f;
            }
        }
    }
    return true;
}
