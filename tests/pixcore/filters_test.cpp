// Mirror/flip, box blur and sharpening.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "box_sums.h"
#include "cpu_features.h"
#include "engine_fixture.h"

using namespace pxtest;

TEST(Filters, MirrorFlip) {
    Engine e(3, 2);
    struct Case {
        const char* name;
        int mirror, flip;
        std::array<uint16_t, 7> expect;
    };
    const Case cases[] = {
        {"mirror", 1, 0, {3, 2, 1, 6, 5, 4, 99}},       {"flip", 0, 1, {4, 5, 6, 1, 2, 3, 99}},
        {"both", 1, 1, {6, 5, 4, 3, 2, 1, 99}},         {"mirror 2", 2, 0, {1, 2, 3, 4, 5, 6, 99}},
        {"neither", 0, 0, {1, 2, 3, 4, 5, 6, 99}},      {"flip 2", 1, 2, {1, 2, 3, 4, 5, 6, 99}},
        {"flip 2 alone", 0, 2, {1, 2, 3, 4, 5, 6, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The word after the frame (the application keeps its frame number there) is never touched.
        std::array<uint16_t, 7> frame{1, 2, 3, 4, 5, 6, 99};
        ASSERT_EQ(PXCORE_MirrorFlip(e.handle, frame.data(), c.mirror, c.flip), SUCCESS);
        EXPECT_EQ(frame, c.expect);
    }
}

TEST(Filters, BoxBlurWindows) {
    Engine e(5, 4);
    std::vector<float> t(e.Pixels());
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(i * i % 17);
    const std::vector<float> original = t;
    for (int r : {0, -3}) {
        ASSERT_EQ(PXCORE_BoxBlur(e.handle, t.data(), r), SUCCESS);
        EXPECT_EQ(t, original);
    }
    ASSERT_EQ(PXCORE_BoxBlur(e.handle, t.data(), 1), SUCCESS);
    auto at = [&](int x, int y) { return original[y * 5 + x]; };
    EXPECT_FLOAT_EQ(t[0], (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) / 4.0f);
    EXPECT_FLOAT_EQ(t[2], (at(1, 0) + at(2, 0) + at(3, 0) + at(1, 1) + at(2, 1) + at(3, 1)) / 6.0f);
    float inner = 0;
    for (int y = 0; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) inner += at(x, y);
    EXPECT_FLOAT_EQ(t[1 * 5 + 2], inner / 9.0f);

    double total = 0;
    for (float v : original) total += v;
    for (int r : {5, 1000, INT32_MAX}) {
        SCOPED_TRACE(r);
        t = original;
        ASSERT_EQ(PXCORE_BoxBlur(e.handle, t.data(), r), SUCCESS);
        for (float v : t) EXPECT_FLOAT_EQ(v, static_cast<float>(total / 20.0));
    }
}

TEST(Filters, BoxBlurCacheGivesFreshResults) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-20.0f, 300.0f);
    std::vector<float> input(37 * 23);
    for (float& v : input) v = dist(rng);
    auto blur = [&](Engine& e, int r) {
        std::vector<float> t = input;
        EXPECT_EQ(PXCORE_BoxBlur(e.handle, t.data(), r), SUCCESS);
        return t;
    };
    Engine fresh2(37, 23), fresh3(37, 23), sequence(37, 23);
    const auto expect2 = blur(fresh2, 2);
    const auto expect3 = blur(fresh3, 3);
    EXPECT_EQ(blur(sequence, 2), expect2);
    EXPECT_EQ(blur(sequence, 3), expect3);
    EXPECT_EQ(blur(sequence, 2), expect2);
}

TEST(Filters, Sharpening) {
    Engine e(5, 5);
    std::vector<float> flat(25, 7.25f);
    ASSERT_EQ(PXCORE_SharpeningFilter(e.handle, flat.data()), SUCCESS);
    EXPECT_EQ(flat, std::vector<float>(25, 7.25f));

    std::vector<float> spike(25, 0.0f);
    spike[2 * 5 + 2] = 10.0f;
    ASSERT_EQ(PXCORE_SharpeningFilter(e.handle, spike.data()), SUCCESS);
    EXPECT_EQ(spike[12], 20.0f);
    EXPECT_EQ(spike[7], -2.5f);
    EXPECT_EQ(spike[11], -2.5f);
    EXPECT_EQ(spike[13], -2.5f);
    EXPECT_EQ(spike[17], -2.5f);
    EXPECT_EQ(spike[6], 0.0f);
    EXPECT_EQ(spike[18], 0.0f);

    std::vector<float> edge(25, 0.0f);
    edge[0 * 5 + 2] = 10.0f;  // on the border: keeps its value
    ASSERT_EQ(PXCORE_SharpeningFilter(e.handle, edge.data()), SUCCESS);
    EXPECT_EQ(edge[2], 10.0f);
    EXPECT_EQ(edge[7], -2.5f);

    Engine thin(2, 5);
    std::vector<float> t(10);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(i);
    const auto before = t;
    ASSERT_EQ(PXCORE_SharpeningFilter(thin.handle, t.data()), SUCCESS);
    EXPECT_EQ(t, before);
}

namespace {

bool SameResult(float a, float b) {
    // NaN payloads may differ with the order a vector unit meets two NaNs; any NaN matches any NaN.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Every pixel of the blur must equal the definition taken literally (a whole summed-area table in
// double, the window's weight in single precision), and every pixel of the sharpening its stencil.
void ExpectFiltersMatchDefinitions(const std::vector<float>& input, int w, int h, std::initializer_list<int> radii) {
    // The first row and column add only the terms they have (a table of -0.0 starts at -0.0).
    std::vector<double> sat(input.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = input[y * w + x];
            double& s = sat[y * w + x];
            if (x == 0 && y == 0) {
                s = v;
            } else if (y == 0) {
                s = sat[x - 1] + v;
            } else if (x == 0) {
                s = sat[(y - 1) * w] + v;
            } else {
                s = sat[y * w + x - 1] + sat[(y - 1) * w + x] - sat[(y - 1) * w + x - 1] + v;
            }
        }
    }
    Engine e(w, h);
    for (int k : radii) {
        SCOPED_TRACE(k);
        std::vector<float> got = input;
        ASSERT_EQ(PXCORE_BoxBlur(e.handle, got.data(), k), SUCCESS);
        int mismatches = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int x2 = std::min(x + k, w - 1), y2 = std::min(y + k, h - 1);
                const int x1 = x - k - 1, y1 = y - k - 1;
                double sum = sat[y2 * w + x2];
                if (x1 >= 0) sum -= sat[y2 * w + x1];
                if (y1 >= 0) sum -= sat[y1 * w + x2];
                if (x1 >= 0 && y1 >= 0) sum += sat[y1 * w + x1];
                const int rows = y2 - std::max(y - k, 0) + 1, cols = x2 - std::max(x - k, 0) + 1;
                const float weight = 1.0f / static_cast<float>(rows * cols);
                const float want = static_cast<float>(static_cast<double>(weight) * sum);
                if (!SameResult(want, got[y * w + x]) && ++mismatches < 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << got[y * w + x] << " want " << want;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    std::vector<float> sharp = input;
    ASSERT_EQ(PXCORE_SharpeningFilter(e.handle, sharp.data()), SUCCESS);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float c = input[y * w + x];
            float want = c;
            if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
                want = (8.0f * c - input[(y - 1) * w + x] - input[y * w + x - 1] - input[y * w + x + 1] -
                        input[(y + 1) * w + x]) *
                       0.25f;
            }
            ASSERT_TRUE(SameResult(want, sharp[y * w + x])) << x << ", " << y;
        }
    }
}

}  // namespace

TEST(Filters, BoxBlurAndSharpeningMatchTheirDefinitions) {
    // A frame taller than any band of table rows and wider than a vector, with values whose double
    // sums round, for small, large and whole-image radii.
    constexpr int w = 203, h = 97;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-40.0f, 700.0f);
    std::vector<float> input(w * h);
    for (size_t i = 0; i < input.size(); ++i) input[i] = i % 29 == 0 ? dist(rng) * 1e6f : dist(rng);
    ExpectFiltersMatchDefinitions(input, w, h, {1, 2, 5, 40, 300});
}

TEST(Filters, BoxBlurAndSharpeningMatchTheirDefinitionsOnThinFrames) {
    // One-pixel rows and columns, frames shorter than a band of table rows or narrower than a vector
    // (and not a multiple of one), and a late NaN and infinity that spoil every later window.
    struct Size {
        int w, h;
    };
    for (const Size size :
         {Size{1, 1}, Size{1, 37}, Size{37, 1}, Size{2, 2}, Size{7, 13}, Size{13, 7}, Size{9, 30}, Size{30, 9}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        std::mt19937 rng(size.w * 100 + size.h);
        std::uniform_real_distribution<float> dist(-40.0f, 700.0f);
        std::vector<float> input(static_cast<size_t>(size.w) * size.h);
        for (float& v : input) v = dist(rng);
        ExpectFiltersMatchDefinitions(input, size.w, size.h, {1, 3, 8, 50});
        if (input.size() > 4) {
            input[input.size() - 3] = std::numeric_limits<float>::quiet_NaN();
            input[input.size() - 2] = std::numeric_limits<float>::infinity();
            ExpectFiltersMatchDefinitions(input, size.w, size.h, {1, 4});
        }
    }
}

TEST(Filters, BoxBlurOfConvertedFramesSumsWindowsExactly) {
    // Frames converted from raw values are multiples of a power of two small enough against their sum
    // that every window sum is exact; these take plain window sums instead of the table, and must give
    // the table's values to the bit: at widths that are not a multiple of a vector, one-pixel frames,
    // windows wider than the frame, and the range's extremes (a whole frame at its hottest).
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1, 1}, Size{1, 29}, Size{29, 1}, Size{3, 2}, Size{13, 11}, Size{203, 37}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        Engine e(size.w, size.h);
        std::mt19937 rng(size.w * 1000 + size.h);
        std::uniform_int_distribution<int> raw(1500, 14500);
        std::vector<uint16_t> frame(e.Pixels());
        for (uint16_t& v : frame) v = static_cast<uint16_t>(raw(rng));
        std::vector<float> t(e.Pixels());
        ASSERT_EQ(PXCORE_Raw2Temp(e.handle, t.data(), frame.data(), 2), SUCCESS);
        if (pixcore::HasAvx2()) {
            EXPECT_TRUE(pixcore::WindowSumsExact(t.data(), static_cast<int64_t>(t.size())));
        }
        ExpectFiltersMatchDefinitions(t, size.w, size.h, {1, 2, 5, 8});
        std::vector<uint16_t> hottest(e.Pixels(), 65535);
        ASSERT_EQ(PXCORE_Raw2Temp(e.handle, t.data(), hottest.data(), 3), SUCCESS);
        ExpectFiltersMatchDefinitions(t, size.w, size.h, {1, 8});
        // -0.0 sums to -0.0 in the table where plain sums from +0.0 give +0.0: such frames keep the table.
        ExpectFiltersMatchDefinitions(std::vector<float>(e.Pixels(), -0.0f), size.w, size.h, {1, 3});
    }
}

TEST(Filters, WindowSumsAreTakenExactOnlyWhereTheyAre) {
    // Small frames on each side of the line: a frame whose sums could round must keep the table.
    if (!pixcore::HasAvx2()) GTEST_SKIP() << "the plain window sums need AVX2";
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> values;
        bool exact;
    };
    const Case cases[] = {
        {"quarters and halves", {3.0f, 0.5f, 0.25f, 700.75f, -12.5f}, true},
        {"zeros only", {0.0f, 0.0f, 0.0f}, true},
        {"a fine bit beside a large value", {1.0e8f, 0x1p-30f}, false},
        {"a fine power of two beside a large one", {0x1p20f, 0x1p-40f}, false},
        {"powers of two well within reach", {0x1p20f, 0x1p-20f, 0x1p3f}, true},
        {"the smallest normal and its triple", {0x1p-126f, 0x1.8p-125f}, true},
        {"a subnormal beside a one", {1e-40f, 1.0f}, false},
        {"a negative zero", {1.0f, -0.0f}, false},
        {"an infinity", {1.0f, inf}, false},
        {"a NaN", {1.0f, std::numeric_limits<float>::quiet_NaN()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alone (the last, partial block) and after a full block of the first value (no other verdict).
        EXPECT_EQ(pixcore::WindowSumsExact(c.values.data(), static_cast<int64_t>(c.values.size())), c.exact);
        std::vector<float> longer(8, c.values.front());
        longer.insert(longer.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(pixcore::WindowSumsExact(longer.data(), static_cast<int64_t>(longer.size())), c.exact);
    }
}
