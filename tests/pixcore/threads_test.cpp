// One engine object used from two threads, as the application does: the UI thread changes ROIs and
// palettes (or deletes the object) while the stream thread processes frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// What one frame reads of the object's settings: ROI 1's statistics, mask and equalised grey image,
// and the coloured image of a fixed grey ramp.
struct FrameResult {
    Stats stats;
    std::vector<uint8_t> mask, grey, colour;

    bool operator==(const FrameResult& o) const {
        return std::memcmp(&stats, &o.stats, sizeof stats) == 0 && mask == o.mask && grey == o.grey &&
               colour == o.colour;
    }
};

// Two configurations that differ in every part a frame reads.
struct Configuration {
    Roi roi;
    Palette palette;
};

Configuration MakeConfiguration(bool second) {
    Configuration c;
    c.roi = second ? MakeRoi(3, 60, 10, 90, 100) : MakeRoi(2, 5, 20, 70, 80);
    std::memset(&c.palette, 0, sizeof c.palette);
    c.palette.palette = second ? 7 : 4;
    c.palette.reverse = second ? 1 : 0;
    c.palette.bitsPerPixel = 32;
    return c;
}

void Apply(PXCORE_HANDLE h, const Configuration& c) {
    ASSERT_EQ(PXCORE_SetROI(h, &c.roi, 1), SUCCESS);
    ASSERT_EQ(PXCORE_SetPalette(h, &c.palette), SUCCESS);
}

FrameResult Frame(PXCORE_HANDLE h, const std::vector<float>& t, const std::vector<uint8_t>& ramp) {
    const size_t n = t.size();
    FrameResult r{};
    r.mask.resize(n);
    r.grey.resize(n);
    r.colour.resize(n * 4);
    float levels[257];
    const Agc agc{1, 20.0f, 80.0f, 1, 50, 0.0f};
    EXPECT_EQ(PXCORE_GetROIStats(h, &r.stats, t.data(), 1), SUCCESS);
    EXPECT_EQ(PXCORE_GetROIMask(h, 1, r.mask.data()), SUCCESS);
    EXPECT_EQ(PXCORE_GetGreyImage(h, r.grey.data(), levels, t.data(), &agc), SUCCESS);
    EXPECT_EQ(PXCORE_GetPalettedImage(h, r.colour.data(), ramp.data()), SUCCESS);
    return r;
}

std::vector<float> Scene() {
    std::vector<float> t(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) t[static_cast<size_t>(y) * kWidth + x] = 20.0f + 0.3f * x + 0.2f * y;
    }
    return t;
}

}  // namespace

// Each result a call returns is that of one whole configuration: never a mask half rebuilt, statistics
// over the old bounds with the new mask, or a palette half copied.
TEST(Threads, SettingsChangeBetweenCallsNeverInsideOne) {
    Engine e(kWidth, kHeight);
    ASSERT_EQ(e.code, SUCCESS);
    const std::vector<float> t = Scene();
    std::vector<uint8_t> ramp(t.size());
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    const Configuration configs[2] = {MakeConfiguration(false), MakeConfiguration(true)};
    FrameResult expected[2];
    for (int k = 0; k < 2; ++k) {
        Apply(e.handle, configs[k]);
        expected[k] = Frame(e.handle, t, ramp);
    }
    ASSERT_FALSE(expected[0].stats.count == expected[1].stats.count) << "the configurations must differ";

    std::atomic<bool> done{false};
    std::thread settings([&] {
        for (int k = 0; !done.load(); k ^= 1) Apply(e.handle, configs[k]);
    });
    int mixed = 0;
    constexpr int kFrames = 300;
    for (int frame = 0; frame < kFrames; ++frame) {
        const FrameResult r = Frame(e.handle, t, ramp);
        // The frame's calls each see one configuration, not necessarily the same one: compare per part.
        const bool stats = std::memcmp(&r.stats, &expected[0].stats, sizeof r.stats) == 0 ||
                           std::memcmp(&r.stats, &expected[1].stats, sizeof r.stats) == 0;
        const bool mask = r.mask == expected[0].mask || r.mask == expected[1].mask;
        const bool grey = r.grey == expected[0].grey || r.grey == expected[1].grey;
        const bool colour = r.colour == expected[0].colour || r.colour == expected[1].colour;
        if (!(stats && mask && grey && colour)) {
            ++mixed;
            ADD_FAILURE() << "frame " << frame << ": stats " << stats << " mask " << mask << " grey " << grey
                          << " colour " << colour << " (count " << r.stats.count << ")";
            if (mixed >= 3) break;
        }
    }
    done = true;
    settings.join();
    EXPECT_EQ(mixed, 0);
}

// A handle deleted while another thread still calls with it: that thread's calls end normally or report
// the object as not found, never reach freed memory.
TEST(Threads, DeleteDuringCallsGivesNotFoundNeverACrash) {
    // Images large enough that the object's buffers go back to the system when it is freed.
    const int width = 640, height = 480;
    const Config config = MakeConfig(width, height);
    const std::vector<float> t(static_cast<size_t>(width) * height, 40.0f);
    std::vector<uint8_t> grey(t.size());
    float levels[257];
    const Roi roi = MakeRoi(3, 10, 10, 100, 80);
    const Agc agc{2, 20.0f, 80.0f, 1, 50, 1.0f};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        __thermal_camera_isp_sdk_error_code__ code{};
        const PXCORE_HANDLE h = PXCORE_CreateObject(&config, nullptr, &code);
        ASSERT_EQ(code, SUCCESS);
        std::atomic<int> calls{0};
        std::atomic<int> unexpected{0};
        std::thread user([&] {
            for (;;) {
                Stats s;
                const int32_t results[] = {PXCORE_SetROI(h, &roi, 1), PXCORE_GetROIStats(h, &s, t.data(), 1),
                                           PXCORE_GetGreyImage(h, grey.data(), levels, t.data(), &agc)};
                bool gone = false;
                for (int32_t r : results) {
                    if (r == ISP_OBJECT_NOT_FOUND)
                        gone = true;
                    else if (r != SUCCESS)
                        ++unexpected;
                }
                ++calls;
                if (gone) return;
            }
        });
        // Delete while calls are under way; a second, concurrent delete of the same handle must fail cleanly.
        while (calls.load() < 1 + round % 3) std::this_thread::yield();
        std::atomic<int> deleted{0};
        std::thread second([&] {
            if (PXCORE_DeleteObject(h) == SUCCESS) ++deleted;
        });
        if (PXCORE_DeleteObject(h) == SUCCESS) ++deleted;
        second.join();
        user.join();
        EXPECT_EQ(deleted.load(), 1);
        EXPECT_EQ(unexpected.load(), 0);
        Stats s;
        EXPECT_EQ(PXCORE_GetROIStats(h, &s, t.data(), 1), ISP_OBJECT_NOT_FOUND);
    }
}
