// Engine operations at 1024x768, 640x480 and 384x288 beside the nearest OpenCV operation and a memcpy
// of the same bytes; then the whole per-frame sequence and the creation of one object.
//
//   scripts/wine-run build/bin/pixbench.exe [--benchmark_filter=REGEX]
//
// "px" is time per pixel; the pipeline reports median and p99 milliseconds per frame, and
// BM_PipelineSteps the median milliseconds of each step of that frame. The machine may be shared:
// compare figures taken in the same run, e.g. with --benchmark_repetitions=5.
#include <windows.h>
#include <malloc.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "pixcore/pixcore.h"
#include "scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// One engine object with the scene converted to temperatures and a whole-frame ROI in slot 0.
struct Fixture {
    // The order matters: the raw scene is converted to temperatures first, and the grey image and
    // its levels are then made from those. Benchmarks read raw, temps, grey and levels as fixed
    // inputs and write to work, colour and isoOut, so one benchmark's output does not become
    // another's input by accident.
    Fixture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
        const auto cfg = bench::MakeConfig(w, h);
        __thermal_camera_isp_sdk_error_code__ code;
        engine = PXCORE_CreateObject(&cfg, nullptr, &code);
        raw = bench::MakeRawScene(w, h);
        temps.resize(pixels);
        work.resize(pixels);
        PXCORE_Raw2Temp(engine, temps.data(), raw.data(), bench::kRange);
        __thermal_camera_isp_sdk_roi_config_param__ all;
        // Clears the fields that are not set below, the point list among them, before the engine
        // reads the struct.
        std::memset(&all, 0, sizeof all);
        all.enabled = 1;
        all.type = 2;
        all.width = w;
        all.height = h;
        PXCORE_SetROI(engine, &all, 0);
        grey.resize(pixels);
        // One entry more than the 256 grey values, the same relation as a histogram's 257 edges to
        // its 256 bins.
        levels.resize(257);
        __thermal_camera_isp_sdk_agc_config_param__ agc{0, 10.0f, 200.0f, 0, 0, 0.0f};
        PXCORE_GetGreyImage(engine, grey.data(), levels.data(), temps.data(), &agc);
        // Four bytes a pixel is the widest format used here, so the same buffer also holds the 16
        // and 24 bit images of BM_PalettedImage.
        colour.resize(pixels * 4);
        isoOut.resize(pixels * 4);
    }
    // The fixture owns its engine object. It must not be copied, as two copies would delete the
    // same handle; FixtureFor therefore keeps it behind a pointer and FIX binds a reference.
    ~Fixture() { PXCORE_DeleteObject(engine); }

    int width, height;
    size_t pixels;
    PXCORE_HANDLE engine = 0;
    std::vector<uint16_t> raw;
    std::vector<float> temps, work;
    std::vector<uint8_t> grey, colour, isoOut;
    std::vector<float> levels;
};

// Objects are large: one per size, kept for the whole run.
Fixture& FixtureFor(int w, int h) {
    // Holding pointers keeps the references already handed out valid when the vector grows. As the
    // engine objects are shared, ROIs, palette and isotherms set by one benchmark are still in
    // place for the next one of that size, so each must set what it depends on.
    static std::vector<std::unique_ptr<Fixture>> all;
    for (auto& f : all) {
        if (f->width == w && f->height == h) return *f;
    }
    all.push_back(std::make_unique<Fixture>(w, h));
    return *all.back();
}

// The rate is pixels times iterations over the measured time, and kInvert turns it into time per
// pixel: at 1024x768 an iteration of 1 ms over 786432 pixels shows as about 1.27 ns. With manual
// timing the measured time is the sum of the values given to SetIterationTime.
void PerPixel(benchmark::State& state, size_t pixels) {
    state.counters["px"] = benchmark::Counter(
        static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times `op` alone; `prepare` (restoring an in-place input) runs outside the measured time.
void Timed(benchmark::State& state, size_t pixels, const std::function<void()>& prepare,
           const std::function<void()>& op) {
    // The time set here counts only for benchmarks registered with UseManualTime, as Sizes and
    // SizesWith do. Without it the library would use its own clock around the loop, and the cost
    // of prepare would be in the figure.
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        op();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    PerPixel(state, pixels);
}

// For operations that leave their input unchanged, so nothing has to be restored between
// iterations.
void Plain(benchmark::State& state, size_t pixels, const std::function<void()>& op) {
    Timed(
        state, pixels, [] {}, op);
}

// Declares f in the calling function from its first two arguments, width and height, so every
// benchmark that uses it must be registered with at least those two. A further argument is read as
// state.range(2).
#define FIX() Fixture& f = FixtureFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))

// ---- Engine operations ----

void BM_Raw2Temp(benchmark::State& state) {
    FIX();
    // The result goes to work, so that temps keeps the values the other benchmarks start from.
    Plain(state, f.pixels, [&] { PXCORE_Raw2Temp(f.engine, f.work.data(), f.raw.data(), bench::kRange); });
}

// The correction works in place, so each iteration starts from a fresh copy of temps (4 bytes a
// float). Without the copy the second iteration would correct the first one's result, and the
// values would drift further with every pass.
void TempCorrWith(benchmark::State& state, __thermal_camera_isp_sdk_thermal_correction_information__ c) {
    FIX();
    Timed(
        state, f.pixels, [&] { std::memcpy(f.work.data(), f.temps.data(), f.pixels * 4); },
        [&] { PXCORE_TempCorr(f.engine, f.work.data(), &c, bench::kRange); });
}
void BM_TempCorrDefault(benchmark::State& state) { TempCorrWith(state, {0.95f, 20.0f, 1.0f, 0.5f}); }
void BM_TempCorrModel(benchmark::State& state) { TempCorrWith(state, {0.9f, 20.0f, 1.0f, 0.0f}); }

void BM_BoxBlur(benchmark::State& state) {
    FIX();
    const int k = static_cast<int>(state.range(2));
    Timed(
        state, f.pixels, [&] { std::memcpy(f.work.data(), f.temps.data(), f.pixels * 4); },
        [&] { PXCORE_BoxBlur(f.engine, f.work.data(), k); });
}

// flip goes 1, 0, 1, 0, so the sizes for k = 1 run 2, 1, 2, 1 and for k = 5 they run 6, 5, 6, 5.
// No two calls in a row have the same size, so nothing prepared for the previous call's size can
// serve the next one, unlike in BM_BoxBlur. The figure is thus a mean over k and k + 1.
void BM_BoxBlurCold(benchmark::State& state) {
    FIX();
    const int k = static_cast<int>(state.range(2));
    int flip = 0;
    Timed(
        state, f.pixels, [&] { std::memcpy(f.work.data(), f.temps.data(), f.pixels * 4); },
        [&] { PXCORE_BoxBlur(f.engine, f.work.data(), k + (flip ^= 1)); });
}

void BM_Sharpen(benchmark::State& state) {
    FIX();
    Timed(
        state, f.pixels, [&] { std::memcpy(f.work.data(), f.temps.data(), f.pixels * 4); },
        [&] { PXCORE_SharpeningFilter(f.engine, f.work.data()); });
}

void BM_ROIStatsWhole(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_roi_statistics__ s;
    Plain(state, f.pixels, [&] { PXCORE_GetROIStats(f.engine, &s, f.temps.data(), 0); });
}

// Slots 1 to 19 are read one after another as one iteration. The px figure still divides by the
// pixels of the whole frame, so it is the cost of all 19 ROIs per frame pixel, not per pixel
// inside an ROI.
void BM_ROIStats19(benchmark::State& state) {
    FIX();
    bench::SetMixedRois(f.engine, f.width, f.height, 19, false);
    __thermal_camera_isp_sdk_roi_statistics__ s;
    Plain(state, f.pixels, [&] {
        for (int i = 1; i <= 19; ++i) PXCORE_GetROIStats(f.engine, &s, f.temps.data(), i);
    });
}

void BM_Histogram256(benchmark::State& state) {
    FIX();
    // Slot 0 is the whole frame. The 256 bins from 10 to 400 are the same as in
    // BM_CV_CalcHistMasked, so the two figures can be set side by side; change both together.
    __thermal_camera_isp_sdk_histogram_config__ cfg{};
    cfg.roiIndex = 0;
    cfg.binCount = 256;
    cfg.min = 10.0f;
    cfg.max = 400.0f;
    int32_t counts[256];
    float edges[257];
    Plain(state, f.pixels, [&] { PXCORE_GetHistogram(f.engine, counts, edges, f.temps.data(), &cfg); });
}

void BM_GreyImage(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_agc_config_param__ agc{
        static_cast<uint32_t>(state.range(2)), 10.0f, 200.0f, 0, 2000, 1.0f};
    // Local outputs, because f.grey and f.levels are inputs of the palette, isotherm and OpenCV
    // benchmarks. Writing the image of another mode into them would make those results depend on
    // which benchmarks ran before.
    std::vector<uint8_t> grey(f.pixels);
    std::vector<float> levels(257);
    Plain(state, f.pixels, [&] { PXCORE_GetGreyImage(f.engine, grey.data(), levels.data(), f.temps.data(), &agc); });
}

void BM_PalettedImage(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_palette_config_param__ p{};
    p.palette = 4;
    p.bitsPerPixel = static_cast<uint32_t>(state.range(2));
    PXCORE_SetPalette(f.engine, &p);
    Plain(state, f.pixels, [&] { PXCORE_GetPalettedImage(f.engine, f.colour.data(), f.grey.data()); });
}

void BM_IsoImageV2(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_palette_config_param__ p{};
    p.palette = 1;
    p.bitsPerPixel = 32;
    PXCORE_SetPalette(f.engine, &p);
    // f.colour may hold a 16 or 24 bit image from BM_PalettedImage, or nothing yet when a filter
    // skips that benchmark, so it is painted again with the 32 bit palette set just above.
    PXCORE_GetPalettedImage(f.engine, f.colour.data(), f.grey.data());
    for (int i = 0; i < 4; ++i) {
        __thermal_camera_isp_sdk_isotherm_config_param_v2__ iso{};
        iso.enabled = 1;
        iso.trackByColor = i == 3 ? 1 : 0;
        // The four bands are 40 to 90, 100 to 150, 160 to 210 and 220 to 270, with a gap of 10
        // between neighbours so that they do not overlap. The first two use a palette at half
        // alpha, the last two a plain colour at full alpha, and only the last has trackByColor
        // set.
        iso.tempMin = 40.0f + 60.0f * i;
        iso.tempMax = 90.0f + 60.0f * i;
        iso.levelMin = 200;
        iso.levelMax = 240;
        iso.color = 0x000000FF;
        iso.usePalette = i < 2;
        iso.paletteIndex = 0;
        iso.alpha = i < 2 ? 0.5f : 1.0f;
        PXCORE_SetIsotherm_v2(f.engine, &iso, i);
    }
    bench::SetMixedRois(f.engine, f.width, f.height, 19, true);
    Plain(state, f.pixels, [&] {
        PXCORE_GetIsoImage_v2(f.engine, f.isoOut.data(), f.colour.data(), f.grey.data(), f.levels.data(),
                              f.temps.data());
    });
    // The engine object outlives this benchmark, so a zeroed config, with enabled at 0, is written
    // to each of the four bands. The ROIs and the palette stay as set here.
    __thermal_camera_isp_sdk_isotherm_config_param_v2__ off{};
    for (int i = 0; i < 4; ++i) PXCORE_SetIsotherm_v2(f.engine, &off, i);
}

void BM_ProfileRectangle(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_profile_plot_config__ cfg{};
    cfg.roiIndex = 0;
    cfg.direction = static_cast<int32_t>(state.range(2));
    cfg.statistic = 2;
    // Room for at least the longer side of the frame, so a profile with one value per column or
    // per row fits for either direction.
    std::vector<float> values(std::max(3200, std::max(f.width, f.height)));
    int32_t count;
    Plain(state, f.pixels, [&] { PXCORE_GetProfilePlot(f.engine, values.data(), &count, f.temps.data(), &cfg); });
}

void BM_ProfileLine(benchmark::State& state) {
    FIX();
    __thermal_camera_isp_sdk_roi_config_param__ line;
    std::memset(&line, 0, sizeof line);
    line.enabled = 1;
    line.type = 1;
    line.pointCount = 3;
    // Two joined segments: the diagonal from the top left to the bottom right pixel, then back
    // along the bottom row. At 1024x768 that is about 1279 + 1023 = 2302 pixels of length, against
    // room for 3200 values. The px figure still divides by the whole frame's pixels.
    line.points[0] = {0, 0};
    line.points[1] = {f.width - 1, f.height - 1};
    line.points[2] = {0, f.height - 1};
    PXCORE_SetROI(f.engine, &line, 19);
    __thermal_camera_isp_sdk_profile_plot_config__ cfg{};
    cfg.roiIndex = 19;
    std::vector<float> values(3200);
    int32_t count;
    Plain(state, f.pixels, [&] { PXCORE_GetProfilePlot(f.engine, values.data(), &count, f.temps.data(), &cfg); });
}

// ---- OpenCV counterparts on the same data ----

cv::Mat TempMat(Fixture& f) { return cv::Mat(f.height, f.width, CV_32F, f.temps.data()); }

void BM_CV_ConvertToGrey(benchmark::State& state) {
    FIX();
    cv::Mat t = TempMat(f), out;
    // Maps 10..200, the limits the fixture gives the engine's grey conversion, to 0..256: 10
    // becomes 0, 105 becomes 128, and 200 becomes 256, which convertTo saturates to 255. The
    // output is allocated by the first call and reused by the later ones.
    const double scale = 256.0 / 190.0;
    Plain(state, f.pixels, [&] { t.convertTo(out, CV_8U, scale, -10.0 * scale); });
}

void BM_CV_ApplyColorMap(benchmark::State& state) {
    FIX();
    cv::Mat grey(f.height, f.width, CV_8U, f.grey.data()), out;
    // A table of three bytes an entry gives a three channel image, so the nearest engine figure is
    // the 24 bit case of BM_PalettedImage. The colours themselves are arbitrary.
    cv::Mat map(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i) map.at<cv::Vec3b>(i) = cv::Vec3b(i, 255 - i, i / 2);
    Plain(state, f.pixels, [&] { cv::applyColorMap(grey, out, map); });
}

void BM_CV_LUT(benchmark::State& state) {
    FIX();
    cv::Mat grey(f.height, f.width, CV_8U, f.grey.data()), out;
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
    Plain(state, f.pixels, [&] { cv::LUT(grey, lut, out); });
}

void BM_CV_CalcHistMasked(benchmark::State& state) {
    FIX();
    cv::Mat t = TempMat(f), hist;
    // A mask of ones selects every pixel but still sends OpenCV down its masked path, the
    // counterpart of an engine call limited to an ROI.
    cv::Mat mask(f.height, f.width, CV_8U, cv::Scalar(1));
    const int bins = 256;
    const float range[] = {10.0f, 400.0f};
    const float* ranges[] = {range};
    const int channels = 0;
    Plain(state, f.pixels, [&] { cv::calcHist(&t, 1, &channels, mask, hist, 1, &bins, ranges); });
}

void BM_CV_MeanStdDevMinMaxMasked(benchmark::State& state) {
    FIX();
    cv::Mat t = TempMat(f);
    cv::Mat mask(f.height, f.width, CV_8U, cv::Scalar(1));
    cv::Scalar mean, dev;
    double lo, hi;
    cv::Point plo, phi;
    // Two OpenCV calls are timed as one iteration, to stand beside the single PXCORE_GetROIStats
    // call of BM_ROIStatsWhole.
    Plain(state, f.pixels, [&] {
        cv::meanStdDev(t, mean, dev, mask);
        cv::minMaxLoc(t, &lo, &hi, &plo, &phi, mask);
    });
}

void BM_CV_BoxFilter(benchmark::State& state) {
    FIX();
    const int k = static_cast<int>(state.range(2));
    cv::Mat t = TempMat(f), out;
    // OpenCV takes the full window width, so k = 1 gives 3x3 and k = 5 gives 11x11.
    Plain(state, f.pixels, [&] { cv::boxFilter(t, out, CV_32F, cv::Size(2 * k + 1, 2 * k + 1)); });
}

void BM_CV_Filter2DSharpen(benchmark::State& state) {
    FIX();
    cv::Mat t = TempMat(f), out;
    // The weights add up to 2 - 4 * 0.25 = 1, so flat areas keep their value. A pixel of 30 among
    // neighbours of 20 becomes 60 - 20 = 40.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -0.25f, 0, -0.25f, 2.0f, -0.25f, 0, -0.25f, 0);
    Plain(state, f.pixels, [&] { cv::filter2D(t, out, CV_32F, kernel); });
}

// ---- Memory floor: memcpy of N bytes per pixel ----

void BM_Memcpy(benchmark::State& state) {
    FIX();
    const size_t bytes = f.pixels * static_cast<size_t>(state.range(2));
    // Both vectors are filled on creation, so their pages are already touched when the timing
    // starts. ClobberMemory then makes the compiler treat the written bytes as used, so the copy
    // cannot be dropped.
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    Plain(state, f.pixels, [&] {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    });
}

// ---- Whole per-frame sequence of a live view ----

// The steps of one frame, for the breakdown: each step's time is taken from the end of the previous one.
enum Step {
    // The order must match kStepNames, and every step needs its mark call in Frame. A step without
    // one would have its time counted in the next step, and its counter would stay at 0.
    kRaw2Temp,
    kOwnCorrections,
    kBlur,
    kSharpen,
    kStats,
    kHistograms,
    kGrey,
    kPalette,
    kIso,
    kProfile,
    kMasks,
    kStepCount
};
const char* const kStepNames[kStepCount] = {"raw2temp", "own_corr", "blur", "sharpen", "stats", "hist",
                                            "grey",     "palette",  "iso",  "profile", "masks"};

// One engine object set up as a live view: slot 0 the whole image; ROIs 1..5 (rectangle, ellipse,
// polygon, line, spot) or 1..19 (worst case), box blur 2, sharpening, 2 isotherm bands, mode-0 AGC and a
// 32-bit palette.
class LiveView {
public:
    // Works on an engine object and buffers of its own rather than a Fixture, so settings left by
    // other benchmarks do not reach it. The number of own corrections never exceeds the number of
    // ROIs, and 19 is the most that the stats array in Frame can take beside slot 0.
    LiveView(int w, int h, bool worst)
        : n_(static_cast<size_t>(w) * h), rois_(worst ? 19 : 5), ownCorrections_(worst ? 19 : 1) {
        const auto cfg = bench::MakeConfig(w, h);
        __thermal_camera_isp_sdk_error_code__ code;
        e_ = PXCORE_CreateObject(&cfg, nullptr, &code);
        raw_ = bench::MakeRawScene(w, h);
        t_.resize(n_);
        corrected_.resize(n_);
        levels_.resize(257);
        values_.resize(std::max(3200, std::max(w, h)));
        grey_.resize(n_);
        colour_.resize(n_ * 4);
        iso_.resize(n_ * 4);
        mask_.resize(n_);
        __thermal_camera_isp_sdk_roi_config_param__ all;
        std::memset(&all, 0, sizeof all);
        all.enabled = 1;
        all.type = 2;
        all.width = w;
        all.height = h;
        PXCORE_SetROI(e_, &all, 0);
        bench::SetMixedRois(e_, w, h, rois_, false);
        __thermal_camera_isp_sdk_palette_config_param__ pal{};
        pal.palette = 4;
        pal.bitsPerPixel = 32;
        PXCORE_SetPalette(e_, &pal);
        for (int i = 0; i < 2; ++i) {
            __thermal_camera_isp_sdk_isotherm_config_param_v2__ band{};
            band.enabled = 1;
            band.tempMin = 60.0f + 100.0f * i;
            band.tempMax = 120.0f + 100.0f * i;
            band.color = 0x0000FF00;
            band.alpha = 1.0f;
            PXCORE_SetIsotherm_v2(e_, &band, i);
        }
    }
    ~LiveView() { PXCORE_DeleteObject(e_); }

    // One frame; `mark(step)` is called at the end of every step.
    template <class Mark>
    void Frame(Mark&& mark) {
        const __thermal_camera_isp_sdk_thermal_correction_information__ own{0.9f, 22.0f, 0.98f, 0.0f};
        // raw_ is filled once and serves every frame, so whatever this call did to it would carry
        // over to the next; both options are 0 here. Its time is counted in the raw2temp step.
        PXCORE_MirrorFlip(e_, raw_.data(), 0, 0);
        PXCORE_Raw2Temp(e_, t_.data(), raw_.data(), bench::kRange);
        mark(kRaw2Temp);
        __thermal_camera_isp_sdk_roi_statistics__ stats[20];
        // Each pass needs its own copy, as TempCorr works in place and t_ must stay uncorrected
        // for the steps below. In the worst case at 1024x768 that is 19 copies of 3 MiB a frame.
        for (int i = 1; i <= ownCorrections_; ++i) {
            std::memcpy(corrected_.data(), t_.data(), n_ * 4);  // the SDK's TempCorr2 copy
            PXCORE_TempCorr(e_, corrected_.data(), &own, bench::kRange);
            PXCORE_GetROIStats(e_, &stats[i], corrected_.data(), i);
        }
        mark(kOwnCorrections);
        // Blur and sharpening change t_ itself, so all later steps see the filtered temperatures,
        // while the own corrections above used the unfiltered ones.
        PXCORE_BoxBlur(e_, t_.data(), 2);
        mark(kBlur);
        PXCORE_SharpeningFilter(e_, t_.data());
        mark(kSharpen);
        // Starts at slot 0, whose minimum and maximum set the range of the histogram and the grey
        // conversion below, so this loop has to come before them. It also overwrites the entries
        // filled by the own corrections.
        for (int i = 0; i <= rois_; ++i) PXCORE_GetROIStats(e_, &stats[i], t_.data(), i);
        mark(kStats);
        __thermal_camera_isp_sdk_histogram_config__ hc{};
        hc.binCount = 256;
        hc.min = stats[0].min;
        hc.max = stats[0].max;
        int32_t counts[256], counts2[256];
        float edges[257], edges2[257];
        PXCORE_GetHistogram(e_, counts, edges, t_.data(), &hc);
        // The camera's second whole-image histogram (the panel's) is a copy of the first when both have the same
        // inputs, as in a live view left at its defaults; in the worst case it has bins of its own.
        if (rois_ > 5) {
            __thermal_camera_isp_sdk_histogram_config__ panel = hc;
            panel.binCount = 128;
            PXCORE_GetHistogram(e_, counts2, edges2, t_.data(), &panel);
        } else {
            std::memcpy(counts2, counts, sizeof counts);
            std::memcpy(edges2, edges, sizeof edges);
        }
        // Nothing reads these copies, so without this the compiler could drop the memcpy branch
        // and the step would look too cheap.
        benchmark::DoNotOptimize(counts2);
        benchmark::DoNotOptimize(edges2);
        mark(kHistograms);
        __thermal_camera_isp_sdk_agc_config_param__ agc{0, stats[0].min, stats[0].max, 0, 0, 0.0f};
        PXCORE_GetGreyImage(e_, grey_.data(), levels_.data(), t_.data(), &agc);
        mark(kGrey);
        PXCORE_GetPalettedImage(e_, colour_.data(), grey_.data());
        mark(kPalette);
        // Needs the results of the two steps before it: the grey image with its levels, and the
        // colour image made from that grey image.
        PXCORE_GetIsoImage_v2(e_, iso_.data(), colour_.data(), grey_.data(), levels_.data(), t_.data());
        mark(kIso);
        __thermal_camera_isp_sdk_profile_plot_config__ pc{};
        pc.statistic = 2;
        int32_t count;
        PXCORE_GetProfilePlot(e_, values_.data(), &count, t_.data(), &pc);
        mark(kProfile);
        // Every mask is written over the one before, as only the time is wanted. Slot 0, the whole
        // image, is left out.
        for (int i = 1; i <= rois_; ++i) PXCORE_GetROIMask(e_, i, mask_.data());
        mark(kMasks);
    }

private:
    size_t n_;
    int rois_, ownCorrections_;
    PXCORE_HANDLE e_ = 0;
    std::vector<uint16_t> raw_;
    std::vector<float> t_, corrected_, levels_, values_;
    std::vector<uint8_t> grey_, colour_, iso_, mask_;
};

// Sorts the caller's vector in place, so the order of the samples is lost. For an even count it
// takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Pipeline(benchmark::State& state) {
    LiveView view(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    std::vector<double> ms;
    // Reserving up front keeps the vector from growing while frames are being measured.
    ms.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.Frame([](int) {});
        const auto t1 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        // With 1000 samples the index is 990, so the figure is the smallest of the ten slowest
        // frames.
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
}

// The same frame with a clock reading after every step: median milliseconds per step, to show where a
// frame's time goes.
void BM_PipelineSteps(benchmark::State& state) {
    LiveView view(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    std::vector<double> steps[kStepCount];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto last = t0;
        // The steps follow each other without gaps from t0 to the last mark, so within one frame
        // they add up to the iteration time. The medians printed need not, since each may come
        // from a different frame. The clock is read before push_back, so storing a sample counts
        // towards the next step.
        view.Frame([&](int step) {
            const auto now = Clock::now();
            steps[step].push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        state.SetIterationTime(std::chrono::duration<double>(last - t0).count());
    }
    for (int i = 0; i < kStepCount; ++i) state.counters[kStepNames[i]] = Median(steps[i]);
}

// ---- Creation of one object ----

double HeapBytesInUse() {
    // A zeroed info makes _heapwalk start at the first heap entry. The walk ends at the first
    // result other than _HEAPOK, normally the end of the heap, and free blocks are passed over.
    _HEAPINFO info{};
    double total = 0;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._useflag == _USEDENTRY) total += static_cast<double>(info._size);
    }
    return total;
}

void BM_CreateObject(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto cfg = bench::MakeConfig(w, h);
    double bytes = 0;
    for (auto _ : state) {
        // Heap bytes in use before and after: the object's buffers are committed at once, but their
        // zero pages stay untouched until used, so the working set would understate them.
        const double before = HeapBytesInUse();
        __thermal_camera_isp_sdk_error_code__ code;
        const auto t0 = Clock::now();
        const PXCORE_HANDLE e = PXCORE_CreateObject(&cfg, nullptr, &code);
        const auto t1 = Clock::now();
        // Both heap walks lie outside the span from t0 to t1, so they do not add to the creation
        // time. The object is deleted in each iteration before the next count, and the counter
        // shows the last iteration's difference.
        bytes = HeapBytesInUse() - before;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        PXCORE_DeleteObject(e);
    }
    state.counters["object_MB"] = bytes / (1024.0 * 1024.0);
}

// Gives width and height in the order FIX reads them. UseManualTime belongs here because Timed
// reports its own measurement.
void Sizes(benchmark::internal::Benchmark* b) {
    for (auto s : {std::make_pair(1024, 768), std::make_pair(640, 480), std::make_pair(384, 288)}) {
        b->Args({s.first, s.second});
    }
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->ArgNames({"w", "h"});
}

// Adds each extra value as a third argument, read as state.range(2) and shown under the given
// name. Two values such as {1, 5} make six runs, two for each size.
void SizesWith(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> extra, const char* name) {
    for (auto s : {std::make_pair(1024, 768), std::make_pair(640, 480), std::make_pair(384, 288)}) {
        for (int64_t x : extra) b->Args({s.first, s.second, x});
    }
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->ArgNames({"w", "h", name});
}

}  // namespace

BENCHMARK(BM_Raw2Temp)->Apply(Sizes);
BENCHMARK(BM_TempCorrDefault)->Apply(Sizes);
BENCHMARK(BM_TempCorrModel)->Apply(Sizes);
// Apply hands over only the benchmark, so a lambda supplies the values and the name.
BENCHMARK(BM_BoxBlur)->Apply([](auto* b) { SizesWith(b, {1, 5}, "k"); });
BENCHMARK(BM_BoxBlurCold)->Apply([](auto* b) { SizesWith(b, {1, 5}, "k"); });
BENCHMARK(BM_Sharpen)->Apply(Sizes);
BENCHMARK(BM_ROIStatsWhole)->Apply(Sizes);
BENCHMARK(BM_ROIStats19)->Apply(Sizes);
BENCHMARK(BM_Histogram256)->Apply(Sizes);
BENCHMARK(BM_GreyImage)->Apply([](auto* b) { SizesWith(b, {0, 1, 2}, "mode"); });
BENCHMARK(BM_PalettedImage)->Apply([](auto* b) { SizesWith(b, {16, 24, 32}, "bpp"); });
BENCHMARK(BM_IsoImageV2)->Apply(Sizes);
BENCHMARK(BM_ProfileRectangle)->Apply([](auto* b) { SizesWith(b, {0, 1}, "dir"); });
BENCHMARK(BM_ProfileLine)->Apply(Sizes);

BENCHMARK(BM_CV_ConvertToGrey)->Apply(Sizes);
BENCHMARK(BM_CV_ApplyColorMap)->Apply(Sizes);
BENCHMARK(BM_CV_LUT)->Apply(Sizes);
BENCHMARK(BM_CV_CalcHistMasked)->Apply(Sizes);
BENCHMARK(BM_CV_MeanStdDevMinMaxMasked)->Apply(Sizes);
BENCHMARK(BM_CV_BoxFilter)->Apply([](auto* b) { SizesWith(b, {1, 5}, "k"); });
BENCHMARK(BM_CV_Filter2DSharpen)->Apply(Sizes);

BENCHMARK(BM_Memcpy)->Apply([](auto* b) { SizesWith(b, {1, 2, 4, 8}, "bytes"); });

// The fixed count gives the p99 figure 1000 samples to rest on, instead of leaving the number to
// the library. The third argument selects the worst case of LiveView, run at the largest size
// only.
BENCHMARK(BM_Pipeline)
    ->Args({1024, 768, 0})
    ->Args({640, 480, 0})
    ->Args({384, 288, 0})
    ->Args({1024, 768, 1})
    ->ArgNames({"w", "h", "worst"})
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineSteps)
    ->Args({1024, 768, 0})
    ->ArgNames({"w", "h", "worst"})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Five iterations are enough for a look at creation, which walks the whole heap twice each time.
BENCHMARK(BM_CreateObject)->Args({1024, 768})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
