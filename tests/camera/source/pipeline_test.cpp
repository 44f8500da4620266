// ProcessFrame on known frames, its call order, the automatic levels and file playback.
#include "camera_env.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using fakesdk::Calls;
using fakesdk::S;

struct FakeView : ICameraImageView {
    HWND GetViewWindow() const override { return nullptr; }
};

struct Selection : IROISelection {
    int GetSelectedROI() const override { return selected; }
    int selected = -1;
};

class Pipeline : public CameraTest {
protected:
    // A horizontal ramp over the raw range (from base up by span), frame number n.
    void PutRamp(uint32_t n, uint16_t base = 2000, uint16_t span = 12000) {
        uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
        const uint32_t w = cam.Width(), h = cam.Height();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) raw[size_t(y) * w + x] = uint16_t(base + x * span / w);
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(raw + size_t(w) * h + 146), n);
        ThermalCameraTestAccess::LatestRaw(cam).store(raw);
    }
    // The receive thread writing buffer 0 anew.
    void NewFrame() { ThermalCameraTestAccess::RawSequence(cam, 0) += 2; }
};

TEST_F(Pipeline, NothingHappensBeforeTheFirstFrame) {
    ASSERT_EQ(Connect(), 1);
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    owner.Pump();
    EXPECT_TRUE(owner.Events(kCameraFramePublished).empty());
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), nullptr);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Pipeline, KnownFrameMatchesTheEngineDirectly) {
    ASSERT_EQ(Connect(), 1);
    FakeView view, minimap;
    cam.SetLinks(nullptr, &view, &minimap, nullptr);
    PutRamp(7);
    const uint64_t processed = cam.m_processedFrames, computed = cam.m_computedFrames;
    cam.ProcessFrame();
    FrameSlot& slot = ThermalCameraTestAccess::Slot(cam, 0);
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), &slot);
    EXPECT_EQ(slot.frameNumber, 7u);
    EXPECT_EQ(ThermalCameraTestAccess::Streaming(cam).load(), 1);
    EXPECT_EQ(cam.m_processedFrames - processed, 1u);

    // Raw 2000 + 12000 x / w is -20 + 140 x / w degrees in range 0.
    EXPECT_NEAR(slot.temperatures[0], -20.0f, 0.01f);
    EXPECT_NEAR(slot.temperatures[192], 50.0f, 0.05f);
    const EngineROIStatistics& stats = slot.rois[0].stats;
    EXPECT_NEAR(stats.min, -20.0f, 0.01f);
    EXPECT_NEAR(stats.max, -20.0f + 140.0f * 383 / 384, 0.05f);
    EXPECT_EQ(stats.count, 384 * 288);

    // The same steps on an engine object of our own give the same display image.
    EngineInitialConfig config = cam.m_initConfig;
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    QVAPI_OBJECT engine = QVAPI_CreateObject(&config, &code);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(QVAPI_SetROI(engine, &ThermalCameraTestAccess::ROI(cam, 0).record.config, 0), SUCCESS);
    ASSERT_EQ(QVAPI_SetPalette(engine, &ThermalCameraTestAccess::Image(cam).palette), SUCCESS);
    std::vector<float> temps(384 * 288);
    std::vector<uint8_t> grey(384 * 288), palette(384 * 288 * 4), display(384 * 288 * 4);
    float levels[257];
    QVAPI_Raw2Temp(engine, temps.data(), ThermalCameraTestAccess::RawBuffer(cam, 0), 0);
    EXPECT_EQ(std::memcmp(temps.data(), slot.temperatures.get(), temps.size() * 4), 0);
    __thermal_camera_isp_sdk_agc_config_param__ agc = ThermalCameraTestAccess::Image(cam).agc;
    QVAPI_GetGreyImage(engine, grey.data(), levels, temps.data(), &agc);
    QVAPI_GetPalettedImage(engine, palette.data(), grey.data());
    QVAPI_GetIsoImage_v2(engine, display.data(), palette.data(), grey.data(), levels, temps.data());
    EXPECT_EQ(std::memcmp(grey.data(), slot.grey.get(), grey.size()), 0);
    EXPECT_EQ(std::memcmp(display.data(), slot.display.get(), display.size()), 0);
    // The three whole-image histograms (levels, panel, ROI 0's own), however they were obtained.
    const struct {
        const char* name;
        const EngineHistogramConfig& config;
        const HistogramResult& result;
    } histograms[] = {{"levels", ThermalCameraTestAccess::Image(cam).histogram1Config, slot.histogram1},
                      {"panel", ThermalCameraTestAccess::Image(cam).histogram2Config, slot.histogram2},
                      {"ROI 0", ThermalCameraTestAccess::ROI(cam, 0).histogramConfig, slot.rois[0].histogram}};
    for (const auto& h : histograms) {
        SCOPED_TRACE(h.name);
        std::vector<int32_t> counts(h.config.binCount);
        std::vector<float> edges(h.config.binCount + 1);
        ASSERT_EQ(QVAPI_GetHistogram(engine, counts.data(), edges.data(), temps.data(), &h.config), SUCCESS);
        EXPECT_EQ(h.result.binCount, h.config.binCount);
        EXPECT_EQ(std::memcmp(counts.data(), h.result.counts, counts.size() * 4), 0);
        EXPECT_EQ(std::memcmp(edges.data(), h.result.edges, edges.size() * 4), 0);
    }
    QVAPI_DeleteObject(engine);

    // The same raw frame again: nothing is computed, and the frame is neither counted nor announced again.
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), &ThermalCameraTestAccess::Slot(cam, 0));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(cam.m_processedFrames - processed, 1u);
    EXPECT_EQ(cam.m_computedFrames - computed, 1u);
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 1u);
    EXPECT_EQ(owner.Events(kCameraFramePublished)[0].lParam, 0);
}

// A pass that finds the frame it showed last does not invalidate the views; a new frame in the same buffer does.
TEST_F(Pipeline, RepeatedRawFrameDoesNotInvalidateTheViewsAgain) {
    ASSERT_EQ(Connect(), 1);
    struct WindowView : ICameraImageView {
        HWND GetViewWindow() const override { return window; }
        HWND window = nullptr;
    } view;
    view.window = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, -200, -200, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(view.window, nullptr);
    auto invalid = [&] { return GetUpdateRect(view.window, nullptr, FALSE) != FALSE; };
    cam.SetLinks(nullptr, &view, nullptr, nullptr);
    PutRamp(1);
    ValidateRect(view.window, nullptr);
    cam.ProcessFrame();
    EXPECT_TRUE(invalid()) << "first frame";
    ValidateRect(view.window, nullptr);
    cam.ProcessFrame();
    EXPECT_FALSE(invalid()) << "the same frame again";
    // The receive thread writing the buffer anew: a new frame in the same buffer.
    ThermalCameraTestAccess::RawSequence(cam, 0) += 2;
    cam.ProcessFrame();
    EXPECT_TRUE(invalid()) << "a new frame in the same buffer";
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(view.window);
}

TEST_F(Pipeline, EngineCallsFollowTheSettings) {
    ASSERT_EQ(Connect(), 1);
    S().roiOfBuffer = [this](const float* p) {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kROISlotCount; ++i)
                if (ThermalCameraTestAccess::Slot(cam, k).rois[i].temperatures.get() == p) return i;
        return -1;
    };
    auto roi = [&](int n, uint32_t type, int x, int y, int w, int h) {
        EngineROIConfig& c = ThermalCameraTestAccess::ROI(cam, n).record.config;
        c.enabled = 1;
        c.type = type;
        c.x = x, c.y = y, c.width = w, c.height = h;
        cam.ApplyROI(n, 0);
    };
    PutRamp(1);
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    // One whole-image histogram: the panel's and ROI 0's own (the set-up marks it shown) share its inputs and
    // are copied from it.
    const std::vector<std::string> baseline = {"Raw2Temp(0)",       "GetROIStats(0)",   "GetHistogram(0)",
                                               "GetGreyImage(0)",   "GetPalettedImage", "GetIsoImage_v2",
                                               "GetProfilePlot(0)", "GetROIMask(0)"};
    EXPECT_EQ(Calls(), baseline);

    roi(3, 2, 10, 10, 20, 20);
    ThermalCameraTestAccess::ROI(cam, 3).ownCorrection = 1;
    ThermalCameraTestAccess::ROI(cam, 3).correction.emissivity = 0.9f;
    roi(4, 0, 5, 5, 1, 1);
    ThermalCameraTestAccess::ROI(cam, 4).ownCorrection = 1;  // values still the defaults: not a correction of its own
    ThermalCameraTestAccess::ROI(cam, 4).SetConsumer(1, true);
    roi(5, 2, 0, 0, 50, 50);
    ThermalCameraTestAccess::ROI(cam, 5).histogramFlag = 1;
    ThermalCameraTestAccess::ROI(cam, 3).RaiseChart(2);
    ThermalCameraTestAccess::ROI(cam, 0).consumers = 0;
    ThermalCameraTestAccess::Image(cam).mirror = 1;
    ThermalCameraTestAccess::Image(cam).boxBlur = 3;
    ThermalCameraTestAccess::Image(cam).sharpening = 1;
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    const std::vector<std::string> heavy = {
        "MirrorFlip(1,0)",   "Raw2Temp(0)",     "TempCorrROI(3)",   "BoxBlur(3)",     "SharpeningFilter",
        "GetROIStats(0)",    "GetROIStats(3)",  "GetROIStats(4)",   "GetROIStats(5)", "GetHistogram(0)",
        "GetHistogram(5)",   "GetGreyImage(0)", "GetPalettedImage", "GetIsoImage_v2", "GetProfilePlot(0)",
        "GetProfilePlot(3)", "GetROIMask(4)"};
    EXPECT_EQ(Calls(), heavy);
    // A spot has no spread.
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->rois[4].stats.stdDev, 0.0f);
    // ROI 4's correction is the calibration's: it is measured on the whole image's temperatures.
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Published(cam).load()->rois[4].stats.mean,
                    ThermalCameraTestAccess::Published(cam).load()->rois[0].temperatures[5 * 384 + 5]);
    ThermalCameraTestAccess::ROI(cam, 3).ReleaseChart(2);
}

// Every chart of a ROI that shows its histogram or its waveform holds a reference to the switch; the last one
// to close turns it off, and a ROI CSV job's own bit is never touched.
TEST(ChartSwitches, TheLastChartToCloseTurnsTheDataOff) {
    CameraROISlot slot;
    slot.Reset(5);
    auto state = [&] { return std::make_pair(slot.histogramFlag, int(slot.consumers.load())); };
    slot.SetConsumer(1, true);  // a ROI CSV job
    slot.RaiseHistogram();
    slot.RaiseHistogram();
    slot.RaiseWaveform();
    slot.RaiseWaveform();
    EXPECT_EQ(state(), std::make_pair(1, 3));
    slot.ReleaseHistogram();
    slot.ReleaseWaveform();
    EXPECT_EQ(state(), std::make_pair(1, 3)) << "one histogram and one waveform are still open";
    slot.ReleaseHistogram();
    slot.ReleaseWaveform();
    EXPECT_EQ(state(), std::make_pair(0, 2)) << "the CSV job keeps its mask";
    slot.ReleaseHistogram();
    slot.ReleaseWaveform();
    slot.RaiseWaveform();
    EXPECT_EQ(state(), std::make_pair(0, 3)) << "a release too many is not remembered";
    slot.SetConsumer(1, false);
    EXPECT_EQ(state(), std::make_pair(0, 1)) << "the job's end leaves the waveform's mask on";
    slot.ReleaseWaveform();

    // The docked charts' reference is held once, however many set-ups took it, until the slot is reset.
    slot.HoldDockedCharts();
    slot.HoldDockedCharts();
    slot.RaiseHistogram();
    slot.ReleaseHistogram();
    slot.ReleaseHistogram();
    EXPECT_EQ(state(), std::make_pair(1, 1));
    slot.Reset(5);
    EXPECT_EQ(state(), std::make_pair(0, 0));
}

TEST_F(Pipeline, ClosingOneChartKeepsTheDataOfTheOthersFlowing) {
    ASSERT_EQ(Connect(), 1);
    EngineROIConfig& c = ThermalCameraTestAccess::ROI(cam, 6).record.config;
    c.enabled = 1;
    c.type = 2;
    c.x = 10, c.y = 10, c.width = 30, c.height = 20;
    cam.ApplyROI(6, 0);
    PutRamp(1);
    auto computed = [&] {
        NewFrame();
        fakesdk::ClearCalls();
        cam.ProcessFrame();
        const std::vector<std::string> calls = Calls();
        auto has = [&](const char* call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
        return std::make_pair(has("GetHistogram(6)"), has("GetROIMask(6)"));
    };
    // A pop-out histogram and waveform of the whole image open and close: the docked charts still get theirs.
    CameraROISlot& whole = ThermalCameraTestAccess::ROI(cam, 0);
    whole.RaiseHistogram();
    whole.RaiseWaveform();
    whole.ReleaseHistogram();
    whole.ReleaseWaveform();
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    const std::vector<std::string> calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GetROIMask(0)"), calls.end());
    const HistogramResult& h = ThermalCameraTestAccess::Published(cam).load()->rois[0].histogram;
    int64_t counted = 0;
    for (int i = 0; i < h.binCount; ++i) counted += h.counts[i];
    EXPECT_EQ(counted, 384 * 288) << "the whole image's histogram is still made";

    // Two of each for ROI 6: the first to close leaves the data on, the second turns it off.
    CameraROISlot& six = ThermalCameraTestAccess::ROI(cam, 6);
    EXPECT_EQ(computed(), std::make_pair(false, false));
    for (int i = 0; i < 2; ++i) {
        six.RaiseHistogram();
        six.RaiseWaveform();
    }
    six.ReleaseHistogram();
    six.ReleaseWaveform();
    EXPECT_EQ(computed(), std::make_pair(true, true));
    six.ReleaseHistogram();
    six.ReleaseWaveform();
    EXPECT_EQ(computed(), std::make_pair(false, false));
    c.enabled = 0;
    cam.ApplyROI(6, 0);
}

// A pass whose raw frame and configuration are those of the last computed pass does nothing, without any engine
// call; any change computes the next slot, once. Windows that write a setting directly (without a camera method)
// are seen too.
TEST_F(Pipeline, OnlyANewFrameOrAChangedSettingRunsTheEngine) {
    ASSERT_EQ(Connect(), 1);
    Selection selection;
    cam.SetLinks(&selection, nullptr, nullptr, nullptr);
    PutRamp(1);
    cam.ProcessFrame();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool computes;
    };
    ImageSettings& im = ThermalCameraTestAccess::Image(cam);
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a new frame in the same buffer", [&] { NewFrame(); }, true},
        {"a change counted", [&] { cam.MarkConfigurationChanged(); }, true},
        {"a palette applied", [&] { cam.ApplyPalette(5, 0, 0); }, true},
        {"a ROI applied", [&] { cam.ApplyROI(0, 0); }, true},
        {"an isotherm applied", [&] { cam.ApplyIsotherm(1, 0); }, true},
        {"a general setting", [&] { cam.SetGeneral(GeneralKey::Mirror, 1); }, true},
        {"the settings store's bind",
         [&] {
             cam.LockConfiguration();
             cam.UnlockConfiguration();
         },
         true},
        {"a filter written directly", [&] { im.boxBlur = 3; }, true},
        {"a chart opened", [&] { ThermalCameraTestAccess::ROI(cam, 0).RaiseChart(1); }, true},
        {"the chart closed", [&] { ThermalCameraTestAccess::ROI(cam, 0).ReleaseChart(1); }, true},
        {"a bin count", [&] { im.histogram2Config.binCount = 100; }, true},
        {"automatic levels, written by the pipeline itself", [&] { im.agc.low = 1.0f; }, false},
        {"a level mode", [&] { im.levelMode = 1; }, true},
        {"a selection the levels follow", [&] { selection.selected = 0; }, true},
        {"manual levels", [&] { im.levelMode = 0; }, true},
        {"levels typed in", [&] { im.agc.high = 60.0f; }, true},
        {"the mode of the grey image", [&] { im.agc.mode = 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameSlot* before = ThermalCameraTestAccess::Published(cam).load();
        const uint64_t computed = cam.m_computedFrames;
        c.change();
        fakesdk::ClearCalls();
        cam.ProcessFrame();
        EXPECT_EQ(cam.m_computedFrames - computed, c.computes ? 1u : 0u);
        EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load() != before, c.computes);
        EXPECT_EQ(Calls().empty(), !c.computes);
        // And once only: the pass after it finds nothing new.
        cam.ProcessFrame();
        EXPECT_EQ(cam.m_computedFrames - computed, c.computes ? 1u : 0u) << "computed again";
    }
    owner.Pump();
    const size_t computing = size_t(std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.computes; }));
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 1 + computing) << "only the passes that computed are announced";
}

// An edit between two passes over the same raw frame shows in the second: its picture is the one a computation
// after the edit gives.
TEST_F(Pipeline, AnEditOnAStillFrameShowsAtTheNextPass) {
    ASSERT_EQ(Connect(), 1);
    const size_t bytes = size_t(cam.Width()) * cam.Height() * 4;
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"palette through the camera", [&] { cam.ApplyPalette(5, 0, 0); }},
        {"mirror written by a window", [&] { ThermalCameraTestAccess::Image(cam).mirror = 1; }},
        {"levels dragged on the bar",
         [&] {
             ThermalCameraTestAccess::Image(cam).levelMode = 0;
             ThermalCameraTestAccess::Image(cam).agc.low = 0.0f;
             ThermalCameraTestAccess::Image(cam).agc.high = 40.0f;
         }},
    };
    PutRamp(1);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        cam.ProcessFrame();
        const std::vector<uint8_t> before(ThermalCameraTestAccess::Published(cam).load()->display.get(),
                                          ThermalCameraTestAccess::Published(cam).load()->display.get() + bytes);
        e.edit();
        cam.ProcessFrame();
        const uint8_t* shown = ThermalCameraTestAccess::Published(cam).load()->display.get();
        EXPECT_NE(std::memcmp(shown, before.data(), bytes), 0) << "the picture before the edit";
        cam.MarkConfigurationChanged();
        cam.ProcessFrame();
        EXPECT_EQ(std::memcmp(ThermalCameraTestAccess::Published(cam).load()->display.get(), shown, bytes), 0);
    }
}

// The rate "D" counts the frames the pipeline shows: a frame computed again (an edit, the levels settling on a
// standing picture) is no frame more, or a 30 fps camera would read above 30.
TEST_F(Pipeline, TheProcessedRateCountsFramesNotRecomputations) {
    ASSERT_EQ(Connect(), 1);
    FPSCalc& rate = cam.m_processedRate;
    // No second ends during the test: the count only grows.
    const int64_t window = rate.m_last;
    rate.m_last = INT64_MAX / 2;
    const uint32_t start = rate.m_count;
    PutRamp(1);
    cam.ProcessFrame();
    EXPECT_EQ(rate.m_count - start, 1u) << "a new frame";
    const uint64_t computed = cam.m_computedFrames;
    cam.ApplyPalette(5, 0, 0);
    cam.ProcessFrame();
    ThermalCameraTestAccess::Image(cam).mirror = 1;
    cam.ProcessFrame();
    EXPECT_EQ(cam.m_computedFrames - computed, 2u) << "the edits were not computed";
    EXPECT_EQ(rate.m_count - start, 1u) << "the same frame counted again";
    NewFrame();
    cam.ProcessFrame();
    EXPECT_EQ(rate.m_count - start, 2u) << "a new frame in the same buffer";
    ThermalCameraTestAccess::Image(cam).mirror = 0;
    rate.m_last = window;
}

// The automatic levels smooth over the last 50 ms. A picture that stands still (a paused recording, a slow
// frame rate) is drawn again once they have settled on it, and then left alone. Passes 5 ms apart.
TEST_F(Pipeline, AStillPictureIsRedrawnWithTheLevelsSettledOnIt) {
    ASSERT_EQ(Connect(), 1);
    ASSERT_EQ(ThermalCameraTestAccess::Image(cam).levelMode, 2);
    uint64_t now = 1000000;
    auto pass = [&] {
        TestClock::Set(now += 5);
        cam.ProcessFrame();
    };
    PutRamp(1);
    for (int i = 0; i < 10; ++i) {
        NewFrame();
        pass();
    }
    // A much hotter picture, then nothing new.
    PutRawFrame(11000, 2);
    NewFrame();
    const uint64_t computed = cam.m_computedFrames;
    pass();
    uint64_t lastComputedPass = 0;
    for (int n = 1; n <= 80; ++n) {
        const uint64_t before = cam.m_computedFrames;
        pass();
        if (cam.m_computedFrames != before) lastComputedPass = uint64_t(n);
    }
    const uint64_t redraws = cam.m_computedFrames - computed - 1;
    EXPECT_GE(redraws, 1u);
    EXPECT_LE(redraws, 80u * 5 / kLevelSettleMs);
    EXPECT_LT(lastComputedPass, 60u) << "still drawing after the levels settled";
    const size_t bytes = size_t(cam.Width()) * cam.Height() * 4;
    const std::vector<uint8_t> shown(ThermalCameraTestAccess::Published(cam).load()->display.get(),
                                     ThermalCameraTestAccess::Published(cam).load()->display.get() + bytes);
    cam.MarkConfigurationChanged();
    cam.ProcessFrame();
    EXPECT_EQ(std::memcmp(ThermalCameraTestAccess::Published(cam).load()->display.get(), shown.data(), bytes), 0)
        << "the still picture is drawn with the levels a computation now uses";
}

// The automatic levels follow a change of the scene in the time they always took (a 50 ms average; the old
// stream thread passed every 5 ms), whatever the frame rate: a frame stands for the time it was on show.
TEST_F(Pipeline, LevelsFollowAStepInTheSceneInTheSameTimeAtAnyFrameRate) {
    ASSERT_EQ(Connect(), 1);
    ASSERT_EQ(ThermalCameraTestAccess::Image(cam).levelMode, 2);
    uint64_t now = 2000000;
    uint32_t number = 0;
    // Frames of a scene every intervalMs for ms; the levels the last one was drawn with.
    auto show = [&](uint16_t base, uint64_t intervalMs, uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += intervalMs) {
            PutRamp(++number, base, 5000);
            NewFrame();
            TestClock::Set(now += intervalMs);
            cam.ProcessFrame();
        }
        const EngineAgcConfig agc = ThermalCameraTestAccess::Image(cam).agc;
        return std::pair<float, float>(agc.low, agc.high);
    };
    const auto cold = show(2000, 33, 1000);
    const auto warm = show(9000, 33, 1000);
    ASSERT_GT(warm.first, cold.second) << "the two scenes' ranges do not overlap";
    for (uint64_t intervalMs : {33u, 111u}) {
        SCOPED_TRACE(testing::Message() << "a frame every " << intervalMs << " ms");
        show(2000, intervalMs, 1000);
        // The step: the frames of the warm scene computed within 100 ms of it (the 50 ms average and the 40 ms
        // settle the levels always took).
        const auto reached = show(9000, intervalMs, 100);
        const float span = warm.second - warm.first;
        EXPECT_NEAR(reached.first, warm.first, 0.02f * span);
        EXPECT_NEAR(reached.second, warm.second, 0.02f * span);
    }
}

TEST(Levels, StepsStandForTheTimeAFrameWasOnShow) {
    struct Case {
        const char* what;
        uint64_t takenAt, now;
        bool empty;
        int steps;
        uint64_t takenAfter;
    };
    const Case cases[] = {
        {"a frame of a 30 fps camera", 1000, 1033, false, 6, 1030},
        {"the rest of a step is left to the next frame", 1030, 1066, false, 7, 1065},
        {"a frame of a 9 fps camera", 1000, 1111, false, 22, 1110},
        {"a recomputation within one step takes none", 1000, 1004, false, 0, 1000},
        {"a picture that stood for seconds settles the levels, no more", 1000, 9000, false, kMostLevelSteps, 9000},
        {"a tracker with nothing yet takes the frame once", 0, 5000, true, 1, 5000},
        {"a clock that went back starts again", 5000, 1000, false, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t takenAt = c.takenAt;
        EXPECT_EQ(LevelSteps(takenAt, c.now, c.empty), c.steps);
        EXPECT_EQ(takenAt, c.takenAfter);
    }
}

TEST(Levels, EdgesOfSyntheticHistograms) {
    struct Case {
        const char* name;
        uint32_t pixels;
        std::vector<std::pair<int, int32_t>> bins;  // bin, count
        float low, high;
    };
    // Edges are the bin numbers: the level is the bin's own edge.
    const Case cases[] = {
        {"all below the minimum count", 384 * 288, {{3, 10}, {200, 10}}, -1.5f, 1.5f},
        {"two bins", 384 * 288, {{3, 1200}, {200, 1200}}, 1.5f, 201.5f},
        {"sum reaches the threshold", 384 * 288, {{3, 1104}, {4, 11}, {250, 1105}}, 2.5f, 251.5f},
        {"a bin below the minimum is skipped", 640 * 480, {{5, 3071}, {6, 29}, {7, 30}}, 5.5f, 6.5f},
        {"1024 x 768", 1024 * 768, {{0, 7863}, {1, 78}, {255, 7864}}, -0.5f, 256.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistogramResult h;
        for (int i = 0; i <= 256; ++i) h.edges[i] = float(i);
        for (auto [bin, count] : c.bins) h.counts[bin] = count;
        LevelEdges e = ComputeLevelEdges(h, c.pixels);
        EXPECT_FLOAT_EQ(e.low, c.low);
        EXPECT_FLOAT_EQ(e.high, c.high);
    }
}

TEST(Levels, TrackerSmoothsTheLastTen) {
    LevelTracker t;
    t.Push(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(t.smoothedLow, 10.0f);
    EXPECT_FLOAT_EQ(t.smoothedHigh, 20.0f);
    t.Push(20.0f, 40.0f);
    EXPECT_FLOAT_EQ(t.smoothedLow, 10.0f * 0.4f + 15.0f * 0.6f);
    EXPECT_FLOAT_EQ(t.smoothedHigh, 20.0f * 0.4f + 30.0f * 0.6f);
    for (int i = 0; i < 9; ++i) t.Push(0.0f, 0.0f);
    // Eleven pushes: the first has left the ring, the second is still in it.
    EXPECT_EQ(t.count, 10);
    EXPECT_FLOAT_EQ(t.sumLow, 20.0f);
    EXPECT_EQ(t.position, 1);
}

TEST_F(Pipeline, LevelModesChooseWhatTheGreyImageFollows) {
    ASSERT_EQ(Connect(), 1);
    Selection selection;
    cam.SetLinks(&selection, nullptr, nullptr, nullptr);
    EngineROIConfig& c = ThermalCameraTestAccess::ROI(cam, 2).record.config;
    c.enabled = 1, c.type = 2, c.x = 300, c.y = 0, c.width = 20, c.height = 20;
    cam.ApplyROI(2, 0);
    PutRamp(1);
    const struct {
        int selected;
        int expectIndex;
    } follow[] = {{-1, 0}, {25, 0}, {7, 0}, {2, 2}};
    ThermalCameraTestAccess::Image(cam).levelMode = 1;
    for (const auto& f : follow) {
        SCOPED_TRACE(f.selected);
        selection.selected = f.selected;
        cam.ProcessFrame();
        const FrameSlot& slot = *ThermalCameraTestAccess::Published(cam).load();
        EXPECT_EQ(ThermalCameraTestAccess::Image(cam).agc.roiIndex, f.expectIndex);
        EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).agc.low, slot.rois[f.expectIndex].stats.min);
        EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).agc.high, slot.rois[f.expectIndex].stats.max);
    }
    ThermalCameraTestAccess::Image(cam).levelMode = 2;
    cam.ProcessFrame();
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).agc.low, ThermalCameraTestAccess::Image(cam).tracker.smoothedLow);

    ThermalCameraTestAccess::Image(cam).levelMode = 3;
    ThermalCameraTestAccess::Image(cam).agc.low = 1.0f, ThermalCameraTestAccess::Image(cam).agc.high = 2.0f;
    ThermalCameraTestAccess::Image(cam).histogram1Config.min = -5.0f, ThermalCameraTestAccess::Image(cam).histogram1Config.max = 5.0f;
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).agc.low, 1.0f);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).agc.high, 2.0f);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).histogram1Config.min, -5.0f);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).histogram2Config.max, 5.0f);
}

TEST_F(Pipeline, OwnCorrectionsAreWholeOnlyWhereTheGreyImageReadsThem) {
    // ROIs 2 and 3 have corrections of their own and the levels follow ROI 2: ROI 2's buffer is corrected
    // whole (the grey image reads all of it), ROI 3's inside its box; both ROIs' statistics equal those of
    // a whole-image correction, bit for bit.
    ASSERT_EQ(Connect(), 1);
    S().roiOfBuffer = [this](const float* p) {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kROISlotCount; ++i)
                if (ThermalCameraTestAccess::Slot(cam, k).rois[i].temperatures.get() == p) return i;
        return -1;
    };
    Selection selection;
    selection.selected = 2;
    cam.SetLinks(&selection, nullptr, nullptr, nullptr);
    const struct {
        int n, x, y, w, h;
        float emissivity;
    } rois[] = {{2, 300, 0, 20, 20, 0.8f}, {3, 10, 100, 50, 30, 0.6f}};
    for (const auto& r : rois) {
        EngineROIConfig& c = ThermalCameraTestAccess::ROI(cam, r.n).record.config;
        c.enabled = 1, c.type = 3, c.x = r.x, c.y = r.y, c.width = r.w, c.height = r.h;
        cam.ApplyROI(r.n, 0);
        ThermalCameraTestAccess::ROI(cam, r.n).ownCorrection = 1;
        ThermalCameraTestAccess::ROI(cam, r.n).correction.emissivity = r.emissivity;
    }
    ThermalCameraTestAccess::Image(cam).levelMode = 1;
    PutRamp(1);
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    EXPECT_EQ(fakesdk::CallsStartingWith("TempCorr"),
              (std::vector<std::string>{"TempCorrROI(2)", "TempCorrROI(3)", "TempCorr2(2)"}));
    const FrameSlot& slot = *ThermalCameraTestAccess::Published(cam).load();
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).agc.roiIndex, 2);

    EngineInitialConfig config = cam.m_initConfig;
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    QVAPI_OBJECT engine = QVAPI_CreateObject(&config, &code);
    ASSERT_NE(engine, nullptr);
    const size_t pixels = size_t(cam.Width()) * cam.Height();
    std::vector<float> whole(pixels);
    for (const auto& r : rois) {
        SCOPED_TRACE(r.n);
        ASSERT_EQ(QVAPI_SetROI(engine, &ThermalCameraTestAccess::ROI(cam, r.n).record.config, r.n), SUCCESS);
        ASSERT_EQ(QVAPI_TempCorr2(engine, slot.temperatures.get(), whole.data(), &ThermalCameraTestAccess::ROI(cam, r.n).correction, 0), SUCCESS);
        EngineROIStatistics want{};
        ASSERT_EQ(QVAPI_GetROIStats(engine, &want, whole.data(), r.n), SUCCESS);
        EXPECT_EQ(std::memcmp(&want, &slot.rois[r.n].stats, sizeof want), 0);
        if (r.n == 2) {
            EXPECT_EQ(std::memcmp(whole.data(), slot.rois[2].temperatures.get(), pixels * 4), 0);
        }
    }
    QVAPI_DeleteObject(engine);

    // A ROI whose profile measures another ROI reads its own buffer outside its box: it is corrected whole.
    ThermalCameraTestAccess::ROI(cam, 3).profileConfigs[0].roiIndex = 2;
    fakesdk::ClearCalls();
    cam.ProcessFrame();
    EXPECT_EQ(fakesdk::CallsStartingWith("TempCorr"),
              (std::vector<std::string>{"TempCorrROI(2)", "TempCorr2(3)", "TempCorr2(2)"}));
    ThermalCameraTestAccess::ROI(cam, 3).profileConfigs[0].roiIndex = 3;
}

// The image's hot and cold markers come from ROI 0's statistics. With a correction of the whole image they are
// the corrected extremes: on the simulated camera's scene (background 3 to 38 degrees, a cold cone down to -14.2,
// a hot cone up to 96.7, range -20..120) the hottest value is the hot cone's peak corrected and the marker stays on
// the hot cone, also when the correction carries it past the range's ceiling and the cone's top becomes a plateau
// (its first pixel in reading order then carries the marker). A correction that carries values below the range
// gives its floor, first on the cold cone, and with a warm atmosphere on the background's cold corner.
TEST_F(Pipeline, CorrectedExtremesStayOnTheSceneSpots) {
    ASSERT_EQ(Connect(), 1);
    const int w = int(cam.Width()), h = int(cam.Height());
    const struct Cone {
        int cx, cy, radius, peak;
        bool Holds(int x, int y) const { return std::hypot(double(x - cx), double(y - cy)) < radius; }
    } hot{250, 100, 24, 12000}, cold{76, 230, 28, 2500};
    uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 4000 + (2100 * x) / (w - 1) + (900 * y) / (h - 1);
            for (const Cone& c : {hot, cold}) {
                const double d = std::hypot(double(x - c.cx), double(y - c.cy)) / c.radius;
                if (d < 1.0) v = c.peak + (v - c.peak) * d;
            }
            raw[size_t(y) * w + x] = uint16_t(std::lround(v));
        }
    halvex::PutU32LE(reinterpret_cast<uint8_t*>(raw + size_t(w) * h + 146), 1);
    ThermalCameraTestAccess::LatestRaw(cam).store(raw);

    EngineInitialConfig config = cam.m_initConfig;
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    QVAPI_OBJECT engine = QVAPI_CreateObject(&config, &code);
    ASSERT_NE(engine, nullptr);
    enum Where { kCentre, kOnCone, kFirstPixel };
    const struct Case {
        const char* name;
        EngineThermalCorrection correction;
        float hotValue, coldValue;  // NaN: the peak's own correction
        Where hotAt, coldAt;
    } cases[] = {
        {"the camera's own", {0.95f, 20.0f, 1.0f, 0.0f}, NAN, NAN, kCentre, kCentre},
        {"a black body", {1.0f, 20.0f, 1.0f, 0.0f}, NAN, NAN, kCentre, kCentre},
        {"a thin atmosphere", {0.95f, 20.0f, 0.8f, 1.5f}, NAN, -20.0f, kCentre, kOnCone},
        {"half, cool surroundings", {0.5f, 20.0f, 1.0f, 0.0f}, 120.0f, -20.0f, kOnCone, kOnCone},
        {"half, warm surroundings", {0.5f, 40.0f, 1.0f, 0.0f}, 120.0f, -20.0f, kOnCone, kFirstPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 1;
        ThermalCameraTestAccess::ROI(cam, 0).correction = c.correction;
        NewFrame();
        cam.ProcessFrame();
        const FrameSlot& slot = *ThermalCameraTestAccess::Published(cam).load();
        const EngineROIStatistics& stats = slot.rois[0].stats;
        float hotPeak = 0.0f, coldPeak = 0.0f;
        ASSERT_EQ(QVAPI_Raw2TempSingle(engine, &hotPeak, uint16_t(hot.peak), &c.correction, 0), SUCCESS);
        ASSERT_EQ(QVAPI_Raw2TempSingle(engine, &coldPeak, uint16_t(cold.peak), &c.correction, 0), SUCCESS);
        EXPECT_EQ(stats.max, std::isnan(c.hotValue) ? hotPeak : c.hotValue);
        EXPECT_EQ(stats.min, std::isnan(c.coldValue) ? coldPeak : c.coldValue);
        const auto placed = [&](Where where, const Cone& cone, int x, int y) {
            if (where == kCentre) return x == cone.cx && y == cone.cy;
            if (where == kFirstPixel) return x == 0 && y == 0;
            return cone.Holds(x, y) && y <= cone.cy;
        };
        EXPECT_TRUE(placed(c.hotAt, hot, stats.maxX, stats.maxY)) << stats.maxX << ", " << stats.maxY;
        EXPECT_TRUE(placed(c.coldAt, cold, stats.minX, stats.minY)) << stats.minX << ", " << stats.minY;
    }
    QVAPI_DeleteObject(engine);
    ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 0;
    ThermalCameraTestAccess::ROI(cam, 0).correction = {0.95f, 20.0f, 1.0f, 0.0f};
}

TEST_F(Pipeline, SecurityModeStillPublishesAndAnnounces) {
    fakesdk::SetRangeMask(0);
    ASSERT_EQ(Connect(), 1);
    fakesdk::ClearCalls();
    PutRawFrame(5000, 3);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), &ThermalCameraTestAccess::Slot(cam, 0));
    EXPECT_EQ(ThermalCameraTestAccess::Slot(cam, 0).frameNumber, 3u);
    EXPECT_EQ(ThermalCameraTestAccess::Slot(cam, 0).display[100], 0);
    EXPECT_TRUE(Calls().empty());
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 1u);
}

TEST_F(Pipeline, FilePlaybackPublishesReadsAndStopsOnAFailure) {
    FakeFile& file = CameraEnv::File();
    file.reads = {IRF_NO_ERROR, IRF_END_OF_STREAM, FileSource::kNothingRead, IRF_FILE_READ_ERROR};
    ASSERT_EQ(OpenFile(), 1);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 1u);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 2u) << "the file's last frame is shown";
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), &ThermalCameraTestAccess::Slot(cam, 1));
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), &ThermalCameraTestAccess::Slot(cam, 1)) << "a cursor outside the file reads nothing";
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 1);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    EXPECT_TRUE(LogCapture::Has(L">> [E] < ThermalCamera > irfile read fail. err: -4, msg: QTF File Read Error."));
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 2u);
    EXPECT_EQ(owner.Events(kCameraFileReadFailed).size(), 1u);
    cam.Close();
    EXPECT_EQ(file.closes, 1);
}

}  // namespace
