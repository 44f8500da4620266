// ProcessFrame: the latest raw frame through the engine into the next frame slot, its publication, then alarms,
// chart feeds, digital outputs and the owner's notice; a pass that finds neither a new frame nor a changed
// configuration since the last computed one does none of it but the alarms' judgement of the frame on show.
#include "app/camera/thermal_camera.h"

#include "app/camera/camera_log.h"
#include "app/camera/camera_texts.h"
#include "app/camera/published_frame.h"
#include "app/foundation/debug_trace.h"
#include "common/le_bytes.h"

#include <cstring>

namespace {

// The frame number sits in words 146 and 147 of the metadata row after the image.
constexpr size_t kFrameNumberWord = 146;

int ValidROI(int index) { return index >= 0 && index < kROISlotCount ? index : 0; }

void ClampBins(EngineHistogramConfig& config) {
    if (config.binCount < 1 || config.binCount > kHistogramBins) config.binCount = kHistogramBins;
}

// The engine reads nothing of a histogram configuration but these four fields.
bool SameHistogramInputs(const EngineHistogramConfig& a, const float* ta, const EngineHistogramConfig& b,
                         const float* tb) {
    return ta == tb && a.roiIndex == b.roiIndex && a.binCount == b.binCount &&
           std::memcmp(&a.min, &b.min, sizeof a.min) == 0 && std::memcmp(&a.max, &b.max, sizeof a.max) == 0;
}

// Whether a ROI's histogram and profiles measure that ROI itself: then nothing but the grey image reads its
// own buffer outside the ROI's bounding box.
bool MeasuresItself(const CameraROISlot& roi, int i) {
    if (roi.histogramConfig.roiIndex != i) return false;
    for (const EngineProfileConfig& profile : roi.profileConfigs)
        if (profile.roiIndex != i) return false;
    return true;
}

void CopyHistogram(HistogramResult& to, const HistogramResult& from, int32_t bins) {
    std::memcpy(to.counts, from.counts, size_t(bins) * sizeof(int32_t));
    std::memcpy(to.edges, from.edges, size_t(bins + 1) * sizeof(float));
}

}  // namespace

const float* ThermalCamera::ROITemperatures(FrameSlot& slot, int i) {
    const CameraROISlot& roi = m_image.rois[i];
    // Only an enabled ROI's own buffer was corrected for this frame.
    if (i != 0 && roi.Enabled() && roi.HasOwnCorrection()) return slot.rois[i].temperatures.get();
    return slot.rois[0].temperatures.get();
}

bool ThermalCamera::TakeRawFrame(bool advancePlayback) {
    if (m_fileMode && advancePlayback) {
        uint16_t* buffer = m_raw[m_rawIndex].get();
        std::atomic<uint32_t>& sequence = m_rawSequence[m_rawIndex];
        sequence.fetch_add(1, std::memory_order_acq_rel);
        int status = m_fileSource->ReadNext(buffer, kRawCapacity, m_cameraData);
        sequence.fetch_add(1, std::memory_order_release);
        if (status == FileSource::kNothingRead) return false;
        // A paused playback: the frame read last is still in its buffer (only this thread writes them in file
        // mode), and the pass goes on with it.
        if (status == FileSource::kSameFrame) return m_latestRaw.load(std::memory_order_acquire) != nullptr;
        if (status == IRF_NO_ERROR || status == IRF_END_OF_STREAM) {
            m_rawIndex = (m_rawIndex + 1) % 3;
            m_latestRaw.store(buffer, std::memory_order_release);
            m_sourceOpen = 1;
            return true;
        }
        CameraLog(L">> [E] < ThermalCamera > irfile read fail. err: %d, msg: %s", status, ::SdkStatusText(status));
        Post(kCameraFileReadFailed, 0);
        m_sourceOpen = 0;
        return false;
    }
    return m_latestRaw.load(std::memory_order_acquire) != nullptr;
}

void ThermalCamera::ProcessFrame() { RunPass(true); }

void ThermalCamera::InvalidateViews() {
    // Only an invalidation: Close waits on this thread without pumping messages.
    for (ICameraImageView* view : {m_screenView, m_minimap})
        if (HWND window = view ? view->GetViewWindow() : nullptr) InvalidateRect(window, nullptr, FALSE);
}

bool ThermalCamera::ShowCurrentConfiguration(DWORD waitMs) {
    const uint32_t wanted = ConfigurationGeneration();
    const ULONGLONG end = GetTickCount64() + waitMs;
    // A frame whose pass took its inputs before the edit shows the old configuration: the next one is waited for.
    while (int32_t(m_publishedGeneration.load(std::memory_order_acquire) - wanted) < 0) {
        if (!m_sourceOpen || !m_passesStarted.load(std::memory_order_acquire) || !m_latestRaw.load()) return false;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        WaitForSingleObject(m_framePublished.get(), DWORD(end - now));
    }
    // The stream thread has invalidated them: painted now, before the windows that were waiting already.
    for (ICameraImageView* view : {m_screenView, m_minimap})
        if (HWND window = view ? view->GetViewWindow() : nullptr) UpdateWindow(window);
    return true;
}

bool ThermalCamera::RunPass(bool advancePlayback) {
    if (!TakeRawFrame(advancePlayback)) return false;
    const uint16_t* raw = m_latestRaw.load(std::memory_order_acquire);
    const int rawIndex = RawIndexOf(raw);
    FrameSlot* const last = m_published.load(std::memory_order_acquire);
    QVAPI_OBJECT engine = m_engine.load();
    const uint64_t now = NowMs();
    bool compute = true;
    FrameInputs inputs;
    {
        ScopedLock guard(m_configLock);
        // Taken before the work: a change made while the engine runs is seen by the next pass.
        inputs.raw = raw;
        inputs.rawSequence = rawIndex >= 0 ? m_rawSequence[rawIndex].load(std::memory_order_acquire) : 0;
        inputs.generation = ConfigurationGeneration();
        inputs.engine = engine;
        inputs.settings =
            PipelineSettingsDigest(m_image, m_image.levelMode == 1 && m_roiMan ? m_roiMan->GetSelectedROI() : -1);
        if (last && m_reuse.Unchanged(inputs)) compute = engine && RepeatLevels(*last, now);
    }

    // Nothing new to show: every step already ran for the picture on show, but the alarms' clocks run on.
    if (!compute) {
        if (last) JudgeStillPicture();
        return false;
    }

    int k = 0;
    if (!ClaimSlot(k)) return false;
    FrameSlot* const slot = m_slots[k].get();
    // The processed rate counts the frames shown, as the received one counts those that came: the same frame
    // computed again for an edit or for the levels is no frame more (it read above the camera's own rate).
    const bool newFrame = m_reuse.NewFrame(inputs);
    std::memcpy(slot->raw.get(), raw, size_t(kRawCapacity) * sizeof(uint16_t));
    // Read before the chart feeds, which compare it with the frame they fed last.
    const size_t pixels = size_t(m_width) * m_height;
    slot->frameNumber =
        halvex::GetU32LE(reinterpret_cast<const uint8_t*>(slot->raw.get() + pixels + kFrameNumberWord));
    if (engine) {
        ScopedLock guard(m_configLock);
        RunEngine(*slot, now);
        m_reuse.Computed(inputs, m_image.agc.low, m_image.agc.high, now);
    } else {
        m_reuse.Computed(inputs, 0.0f, 0.0f, now);
    }
    EndSlotWrite(*slot);
    // Counted before it is published: whoever sees the frame on show sees it counted.
    ++m_computedFrames;
    ++m_processedFrames;
    m_published.store(slot, std::memory_order_release);
    // The alarms judge the frame just published: there is no later pass on it, a paused recording's or the last
    // one a camera sent. The same frame computed again for a setting is no frame more for a trend.
    m_hooks->EvaluateAlarms(newFrame);
    FeedCharts();
    // A recording's alarms must not switch a real camera's outputs.
    if (!m_fileMode) m_hooks->DriveDigitalOutputs();

    InvalidateViews();
    // Once the views are invalidated: a waiter paints them at once.
    m_publishedGeneration.store(inputs.generation, std::memory_order_release);
    SetEvent(m_framePublished.get());
    m_frameBell.Ring();
    Post(kCameraFramePublished, 0);
    m_slotIndex = (m_slotIndex + 1) % 3;
    if (newFrame) m_processedRate.Tick();
    if (!m_streaming) m_streaming = 1;
    // Once a second for a debugger that watches the program, never the log: how many passes ran, which the
    // source information's rates do not tell (a benchmark of the live program reads it).
    const uint32_t tick = GetTickCount();
    if (tick - m_countsTick >= 1000 && IsDebuggerPresent()) {
        m_countsTick = tick;
        DebugTrace(L"< ThermalCamera > counts at %u ms: receive passes %I64u, stream passes %I64u, computed %I64u", unsigned(tick),
                   static_cast<unsigned long long>(m_receivePasses.load()),
                   static_cast<unsigned long long>(m_processedFrames.load()),
                   static_cast<unsigned long long>(m_computedFrames.load()));
    }
    return true;
}

void ThermalCamera::JudgeStillPicture() {
    // A threshold, a delay or an interval may end while the picture stands (a camera that stopped, a paused
    // recording), and a reset request or a job's retry waits for the next judgement. The picture adds nothing to
    // a trend: that counts frames.
    m_hooks->EvaluateAlarms(false);
    if (!m_fileMode) m_hooks->DriveDigitalOutputs();
}

bool ThermalCamera::RepeatLevels(FrameSlot& published, uint64_t now) {
    // The levels smooth on in time, as they would if the frame were computed again; should the frame be drawn
    // again, its computation takes this pass's steps itself.
    const LevelTracker tracker = m_image.tracker;
    const uint64_t takenAt = m_levelsTakenAt;
    EngineAgcConfig& agc = m_image.agc;
    const EngineAgcConfig before = agc;
    // Readers copy the levels without the lock: they must see them whole.
    m_configSequence.fetch_add(1, std::memory_order_acq_rel);
    UpdateLevels(published, now);
    const bool redraw = m_reuse.RedrawForLevels(agc.low, agc.high, now);
    if (redraw) {
        // Only what UpdateLevels writes: the rest is the operator's, who may have moved it meanwhile.
        m_image.tracker = tracker;
        m_levelsTakenAt = takenAt;
        agc.roiIndex = before.roiIndex;
        agc.low = before.low;
        agc.high = before.high;
    }
    m_configSequence.fetch_add(1, std::memory_order_release);
    return redraw;
}

void ThermalCamera::RunEngine(FrameSlot& slot, uint64_t now) {
    const CameraSdk& sdk = *m_sdk;
    QVAPI_OBJECT engine = m_engine.load();
    ImageSettings& im = m_image;
    const int range = im.rangeIndex;
    float* working = slot.rois[0].TemperaturesToWrite();

    if (im.mirror || im.flip) sdk.MirrorFlip(engine, slot.raw.get(), im.mirror, im.flip);
    sdk.Raw2Temp(engine, working, slot.raw.get(), range);
    std::memcpy(slot.temperatures.get(), working, kMaxPixels * sizeof(float));

    // Statistics, histograms, profiles and the ROI CSV read a ROI's own buffer inside the ROI's bounding box
    // alone, so only the box is corrected; the grey image reads the whole buffer of the ROI its levels follow,
    // which is completed below once that ROI is known.
    uint32_t boxOnly = 0;
    for (int i = 0; i < kROISlotCount; ++i) {
        CameraROISlot& roi = im.rois[i];
        if (!roi.Enabled() || !roi.HasOwnCorrection()) continue;
        if (i == 0 || !MeasuresItself(roi, i)) {
            sdk.TempCorr2(engine, slot.temperatures.get(), slot.rois[i].TemperaturesToWrite(), &roi.correction, range);
        } else {
            sdk.TempCorrROI(engine, slot.temperatures.get(), slot.rois[i].TemperaturesToWrite(), &roi.correction,
                            range, i);
            boxOnly |= 1u << i;
        }
    }
    if (im.boxBlur != 0) sdk.BoxBlur(engine, working, im.boxBlur);
    if (im.sharpening) sdk.SharpeningFilter(engine, working);

    for (int i = 0; i < kROISlotCount; ++i) {
        if (!im.rois[i].Enabled()) continue;
        EngineROIStatistics& stats = slot.rois[i].stats;
        std::memset(&stats, 0, sizeof(stats));
        sdk.GetROIStats(engine, &stats, ROITemperatures(slot, i), i);
        if (im.rois[i].record.config.type == 0) stats.stdDev = 0.0f;
    }

    const EngineROIStatistics& whole = slot.rois[0].stats;
    if (im.levelMode <= 2) {
        im.histogram1Config.min = whole.min;
        im.histogram1Config.max = whole.max;
    }
    ClampBins(im.histogram1Config);
    ClampBins(im.histogram2Config);
    const bool counted1 = sdk.GetHistogram(engine, slot.histogram1.counts, slot.histogram1.edges, working,
                                           &im.histogram1Config) == SUCCESS;
    slot.histogram1.binCount = im.histogram1Config.binCount;
    im.histogram2Config.min = im.histogram1Config.min;
    im.histogram2Config.max = im.histogram1Config.max;
    // The whole image's histograms often share every input (the levels' and the panel's, and ROI 0's own): a
    // second one is then a copy of the first, which the engine would only count again.
    bool counted2 = counted1 && SameHistogramInputs(im.histogram2Config, working, im.histogram1Config, working);
    if (counted2)
        CopyHistogram(slot.histogram2, slot.histogram1, im.histogram1Config.binCount);
    else
        counted2 = sdk.GetHistogram(engine, slot.histogram2.counts, slot.histogram2.edges, working,
                                    &im.histogram2Config) == SUCCESS;
    slot.histogram2.binCount = im.histogram2Config.binCount;
    for (int i = 0; i < kROISlotCount; ++i) {
        CameraROISlot& roi = im.rois[i];
        if (!roi.Enabled() || !roi.histogramFlag) continue;
        ROIResult& result = slot.rois[i];
        ClampBins(roi.histogramConfig);
        roi.histogramConfig.min = result.stats.min;
        roi.histogramConfig.max = result.stats.max;
        result.histogram.Reset();
        result.histogram.binCount = roi.histogramConfig.binCount;
        const float* temps = ROITemperatures(slot, i);
        if (counted1 && SameHistogramInputs(roi.histogramConfig, temps, im.histogram1Config, working))
            CopyHistogram(result.histogram, slot.histogram1, roi.histogramConfig.binCount);
        else if (counted2 && SameHistogramInputs(roi.histogramConfig, temps, im.histogram2Config, working))
            CopyHistogram(result.histogram, slot.histogram2, roi.histogramConfig.binCount);
        else
            sdk.GetHistogram(engine, result.histogram.counts, result.histogram.edges, temps, &roi.histogramConfig);
    }

    // A window copies the levels whole (configuration.cpp): never between the low and the high of a frame.
    m_configSequence.fetch_add(1, std::memory_order_acq_rel);
    UpdateLevels(slot, now);
    m_configSequence.fetch_add(1, std::memory_order_release);

    const int a = ValidROI(im.agc.roiIndex);
    im.agc.roiIndex = a;
    if (boxOnly & (1u << a))
        sdk.TempCorr2(engine, slot.temperatures.get(), slot.rois[a].TemperaturesToWrite(), &im.rois[a].correction,
                      range);
    const float* levelTemps = ROITemperatures(slot, a);
    sdk.GetGreyImage(engine, slot.grey.get(), slot.levels, levelTemps, &im.agc);
    sdk.GetPalettedImage(engine, slot.palette.get(), slot.grey.get());
    sdk.GetIsoImage_v2(engine, slot.display.get(), slot.palette.get(), slot.grey.get(), slot.levels, levelTemps);

    const float* profileTemps = im.rois[0].HasOwnCorrection() ? working : slot.temperatures.get();
    sdk.GetProfilePlot(engine, slot.profile.values, &slot.profile.count, profileTemps, &im.profileConfig);
    for (int i = 0; i < kROISlotCount; ++i) {
        CameraROISlot& roi = im.rois[i];
        if (!roi.Enabled()) continue;
        for (int p = 0; p < kProfileCharts; ++p) {
            if (roi.ChartCounter(p) <= 0) continue;
            ProfileResult& profile = slot.rois[i].profiles[p];
            sdk.GetProfilePlot(engine, profile.values, &profile.count, ROITemperatures(slot, i),
                               &roi.profileConfigs[p]);
        }
    }
    slot.masksMade = 0;
    for (int i = 0; i < kROISlotCount; ++i) {
        CameraROISlot& roi = im.rois[i];
        if (!roi.Enabled() || roi.consumers.load() == 0) continue;
        sdk.GetROIMask(engine, i, slot.rois[i].MaskToWrite());
        slot.masksMade |= 1u << i;
    }
}

void ThermalCamera::UpdateLevels(FrameSlot& slot, uint64_t now) {
    ImageSettings& im = m_image;
    LevelEdges edges = ComputeLevelEdges(slot.histogram1, m_width * m_height);
    const int steps = LevelSteps(m_levelsTakenAt, now, im.tracker.count == 0);
    for (int i = 0; i < steps; ++i) im.tracker.Push(edges.low, edges.high);
    if (im.levelMode == 1) {
        int a = m_roiMan ? m_roiMan->GetSelectedROI() : -1;
        // Any index the manager hands over is checked: only an enabled slot 0..19 is followed.
        if (a < 0 || a >= kROISlotCount || !im.rois[a].Enabled()) a = 0;
        im.agc.roiIndex = a;
        im.agc.low = slot.rois[a].stats.min;
        im.agc.high = slot.rois[a].stats.max;
    } else if (im.levelMode == 2) {
        im.agc.low = im.tracker.smoothedLow;
        im.agc.high = im.tracker.smoothedHigh;
    }
}
