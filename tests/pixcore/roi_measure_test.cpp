// Statistics, histograms and profile plots over ROI masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

constexpr int W = 10;
constexpr int H = 6;

// T(x, y) = x + 10 y.
std::vector<float> Ramp() {
    std::vector<float> t(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) t[y * W + x] = static_cast<float>(x + 10 * y);
    return t;
}

Stats StatsOf(Engine& e, const std::vector<float>& t, int index) {
    Stats s{};
    EXPECT_EQ(PXCORE_GetROIStats(e.handle, &s, t.data(), index), SUCCESS);
    return s;
}

std::vector<float> Profile(Engine& e, const std::vector<float>& t, int index, int direction, int statistic,
                           float sentinel = -1234.0f) {
    std::vector<float> values(3200, sentinel);
    int32_t count = -1;
    ProfCfg cfg{};
    cfg.roiIndex = index;
    cfg.direction = direction;
    cfg.statistic = statistic;
    EXPECT_EQ(PXCORE_GetProfilePlot(e.handle, values.data(), &count, t.data(), &cfg), SUCCESS);
    values.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return values;
}

}  // namespace

TEST(RoiStats, SpotRectangleTiesAndEmpty) {
    Engine e(W, H);
    std::vector<float> t = Ramp();
    const Roi spot = MakeRoi(0, 3, 2);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &spot, 1), SUCCESS);
    Stats s = StatsOf(e, t, 1);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.min, 23.0f);
    EXPECT_EQ(s.max, 23.0f);
    EXPECT_EQ(s.mean, 23.0f);
    EXPECT_TRUE(std::isnan(s.stdDev));

    const Roi rect = MakeRoi(2, 1, 1, 3, 2);  // values 11 12 13 / 21 22 23
    ASSERT_EQ(PXCORE_SetROI(e.handle, &rect, 2), SUCCESS);
    s = StatsOf(e, t, 2);
    EXPECT_EQ(s.count, 6);
    EXPECT_EQ(s.min, 11.0f);
    EXPECT_EQ(s.minX, 1);
    EXPECT_EQ(s.minY, 1);
    EXPECT_EQ(s.max, 23.0f);
    EXPECT_EQ(s.maxX, 3);
    EXPECT_EQ(s.maxY, 2);
    EXPECT_EQ(s.mean, 17.0f);
    EXPECT_EQ(s.stdDev, std::sqrt(static_cast<float>(154.0 / 5.0)));

    std::vector<float> flat(W * H, 4.0f);
    s = StatsOf(e, flat, 2);
    EXPECT_EQ(s.minX, 1);
    EXPECT_EQ(s.minY, 1);
    EXPECT_EQ(s.maxX, 1);
    EXPECT_EQ(s.maxY, 1);
    EXPECT_EQ(s.stdDev, 0.0f);

    s = StatsOf(e, t, 9);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.min, FLT_MAX);
    EXPECT_EQ(s.max, -FLT_MAX);
    EXPECT_TRUE(std::isnan(s.mean));
    EXPECT_TRUE(std::isnan(s.stdDev));
    EXPECT_EQ(s.minX, 0);
    EXPECT_EQ(s.maxY, 0);
}

TEST(Histogram, BinsEdgesAndDegenerateSpans) {
    Engine e(4, 1);
    const Roi all = MakeRoi(2, 0, 0, 4, 1);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
    const std::vector<float> t = {10.0f, 40.0f, 55.0f, -5.0f};
    HistCfg cfg{};
    cfg.roiIndex = 0;
    cfg.binCount = 4;
    cfg.min = 0.0f;
    cfg.max = 40.0f;
    int32_t counts[4];
    float edges[5];
    ASSERT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, t.data(), &cfg), SUCCESS);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{1, 1, 0, 2}));
    EXPECT_EQ(std::vector<float>(edges, edges + 5), (std::vector<float>{0, 10, 20, 30, 40}));

    // max == min (a spot's histogram, a uniform frame) and the empty-ROI sentinels: bin 0, no crash.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> odd = {nan, 5.0f, 5.0f, 1e38f};
    for (auto span : {std::make_pair(5.0f, 5.0f), std::make_pair(FLT_MAX, -FLT_MAX), std::make_pair(0.0f, 0.0f)}) {
        cfg.min = span.first;
        cfg.max = span.second;
        ASSERT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, odd.data(), &cfg), SUCCESS);
        EXPECT_EQ(counts[0], 4);
    }
    cfg.min = 0.0f;
    cfg.max = 40.0f;
    ASSERT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, odd.data(), &cfg), SUCCESS);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{3, 0, 0, 1}));

    for (int bins : {0, -3}) {
        cfg.binCount = bins;
        counts[0] = 77;
        EXPECT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, t.data(), &cfg), INVALID_PARAM);
        EXPECT_EQ(counts[0], 77);
    }
}

TEST(Histogram, NeverSetRoiCountsNothingButWritesEdges) {
    Engine e(4, 1);
    const std::vector<float> t = {1, 2, 3, 4};
    HistCfg cfg{};
    cfg.roiIndex = 5;
    cfg.binCount = 2;
    cfg.min = 0.0f;
    cfg.max = 4.0f;
    int32_t counts[2] = {9, 9};
    float edges[3] = {};
    ASSERT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, t.data(), &cfg), SUCCESS);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(edges[2], 4.0f);
}

TEST(Profile, LineSegmentsShareTheirVertex) {
    Engine e(W, H);
    std::vector<float> t = Ramp();
    const Roi line = MakePointRoi(1, {{0, 0}, {4, 0}, {4, 4}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &line, 0), SUCCESS);
    const std::vector<float> v = Profile(e, t, 0, 0, 0);
    EXPECT_EQ(v, (std::vector<float>{0, 1, 2, 3, 4, 14, 24, 34, 44}));

    // The walk goes from the first point to the second, also leftwards.
    const Roi back = MakePointRoi(1, {{4, 1}, {0, 1}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &back, 0), SUCCESS);
    EXPECT_EQ(Profile(e, t, 0, 0, 0), (std::vector<float>{14, 13, 12, 11, 10}));
}

TEST(Profile, LongLinesStopBeforeTheSegmentThatPasses3200) {
    Engine e(2000, 2);
    std::vector<float> t(e.Pixels(), 1.0f);
    // 2000 + 1999 samples would pass 3200: only the first segment is written.
    const Roi line = MakePointRoi(1, {{0, 0}, {1999, 0}, {0, 1}});
    ASSERT_EQ(PXCORE_SetROI(e.handle, &line, 0), SUCCESS);
    std::vector<float> values(4000, -1.0f);
    int32_t count = 0;
    ProfCfg cfg{};
    ASSERT_EQ(PXCORE_GetProfilePlot(e.handle, values.data(), &count, t.data(), &cfg), SUCCESS);
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(values[2000], -1.0f);
}

TEST(Profile, RectangleStatisticsPerColumnAndRow) {
    Engine e(W, H);
    std::vector<float> t = Ramp();
    const Roi rect = MakeRoi(2, 1, 1, 3, 2);  // 11 12 13 / 21 22 23
    ASSERT_EQ(PXCORE_SetROI(e.handle, &rect, 4), SUCCESS);
    struct Case {
        int direction, statistic;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 0, {11, 12, 13}}, {0, 1, {21, 22, 23}}, {0, 2, {16, 17, 18}}, {0, 3, {32, 34, 36}}, {0, 4, {5, 5, 5}},
        {1, 0, {11, 21}},     {1, 1, {13, 23}},     {1, 2, {12, 22}},     {1, 3, {36, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << " statistic " << c.statistic);
        EXPECT_EQ(Profile(e, t, 4, c.direction, c.statistic), c.expected);
    }
    const std::vector<float> rowStd = Profile(e, t, 4, 1, 4);
    ASSERT_EQ(rowStd.size(), 2u);
    EXPECT_NEAR(rowStd[0], std::sqrt(2.0f / 3.0f), 1e-5f);

    EXPECT_TRUE(Profile(e, t, 4, 2, 0).empty());
    const std::vector<float> unwritten = Profile(e, t, 4, 0, 5, -55.0f);
    EXPECT_EQ(unwritten, (std::vector<float>{-55.0f, -55.0f, -55.0f}));

    // A constant column: its variance may come out a hair below 0, and is then 0.
    std::vector<float> flat(W * H, 0.1f);
    for (float v : Profile(e, flat, 4, 0, 4)) EXPECT_GE(v, 0.0f);
}

TEST(RoiStats, SumsFollowPixelOrderWhereRoundingDependsOnIt) {
    // Summed one by one in double, 1e20 + 1 - 1e20 + 1 is 1; any other grouping loses or keeps both 1s.
    Engine e(4, 2);
    const std::vector<float> t = {1e20f, 1.0f, -1e20f, 1.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    const Roi top = MakeRoi(2, 0, 0, 4, 1);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &top, 0), SUCCESS);
    const Stats s = StatsOf(e, t, 0);
    double serial = 0.0;
    for (int i = 0; i < 4; ++i) serial += t[i];
    EXPECT_EQ(s.mean, static_cast<float>(serial / 4.0));
    EXPECT_EQ(s.mean, 0.25f);
    // The same for a profile row and a profile column.
    EXPECT_EQ(Profile(e, t, 0, 1, 3), (std::vector<float>{1.0f}));
    const Roi all = MakeRoi(2, 0, 0, 4, 2);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 1), SUCCESS);
    EXPECT_EQ(Profile(e, t, 1, 0, 3),
              (std::vector<float>{static_cast<float>(1e20 + 2.0), 3.0f, static_cast<float>(-1e20 + 2.0), 3.0f}));
    // Exactly summable values give the plain mean.
    const std::vector<float> small = {0.5f, 0.25f, 0.125f, 3.0f, 0, 0, 0, 0};
    EXPECT_EQ(StatsOf(e, small, 0).mean, 0.96875f);
}

namespace {

// Statistics walked pixel by pixel in row order over the ROI's mask, as the engine defines them.
Stats ReferenceStats(Engine& e, const std::vector<float>& t, int index) {
    std::vector<uint8_t> mask(e.Pixels());
    EXPECT_EQ(PXCORE_GetROIMask(e.handle, index, mask.data()), SUCCESS);
    Stats s{};
    s.min = FLT_MAX;
    s.max = -FLT_MAX;
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            const size_t i = static_cast<size_t>(y) * e.width + x;
            if (mask[i] == 0) continue;
            if (t[i] < s.min) {
                s.min = t[i];
                s.minX = x;
                s.minY = y;
            }
            if (t[i] > s.max) {
                s.max = t[i];
                s.maxX = x;
                s.maxY = y;
            }
            sum += t[i];
            ++count;
        }
    }
    const double mean = count > 0 ? sum / count : std::numeric_limits<double>::quiet_NaN();
    s.mean = static_cast<float>(mean);
    s.stdDev = std::numeric_limits<float>::quiet_NaN();
    if (count > 1) {
        double squares = 0.0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (mask[i] == 0) continue;
            const double d = static_cast<double>(t[i]) - mean;
            squares += d * d;
        }
        s.stdDev = std::sqrt(static_cast<float>(squares / (count - 1)));
    }
    s.count = count;
    return s;
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

// Every field equal, bit for bit for the floats (NaN matches NaN).
void ExpectSameStats(const Stats& got, const Stats& want) {
    EXPECT_EQ(got.count, want.count);
    EXPECT_TRUE(SameFloat(got.min, want.min)) << got.min << " " << want.min;
    EXPECT_EQ(got.minX, want.minX);
    EXPECT_EQ(got.minY, want.minY);
    EXPECT_TRUE(SameFloat(got.max, want.max)) << got.max << " " << want.max;
    EXPECT_EQ(got.maxX, want.maxX);
    EXPECT_EQ(got.maxY, want.maxY);
    EXPECT_TRUE(SameFloat(got.mean, want.mean)) << got.mean << " " << want.mean;
    EXPECT_TRUE(SameFloat(got.stdDev, want.stdDev)) << got.stdDev << " " << want.stdDev;
}

// The five profile statistics (min, max, mean, sum, deviation) of line k over the box
// [left..right] x [top..bottom]: per column for direction 0, per row otherwise.
std::array<float, 5> ReferenceProfileLine(const std::vector<uint8_t>& mask, const std::vector<float>& frame, int w,
                                          int left, int top, int right, int bottom, int direction, int k) {
    float lo = FLT_MAX, hi = -FLT_MAX;
    double sum = 0.0, squares = 0.0;
    int count = 0;
    const int along = direction == 0 ? bottom - top + 1 : right - left + 1;
    for (int j = 0; j < along; ++j) {
        const int x = direction == 0 ? left + k : left + j;
        const int y = direction == 0 ? top + j : top + k;
        if (mask[y * w + x] == 0) continue;
        const float v = frame[y * w + x];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        sum += v;
        squares += static_cast<double>(v * v);
        ++count;
    }
    const double mean = sum / count;
    double variance = squares / count - mean * mean;
    if (variance < 0.0) variance = 0.0;
    return {lo, hi, static_cast<float>(mean), static_cast<float>(sum), static_cast<float>(std::sqrt(variance))};
}

}  // namespace

TEST(RoiStats, WholeFramesMatchThePixelByPixelWalk) {
    // Frames whose double sums round in some rows and not in others (a scene crossing 0 degrees, tiny
    // and huge values side by side, signed zeros and subnormals, non-finite pixels), over shapes of
    // several widths: every field must equal the row-order walk bit for bit.
    constexpr int w = 203, h = 61;
    Engine e(w, h);
    const Roi shapes[] = {MakeRoi(2, 0, 0, w, h), MakeRoi(3, 3, 2, 190, 55), MakeRoi(2, 5, 7, 9, 40),
                          MakePointRoi(4, {{0, 0}, {200, 10}, {120, 60}, {10, 50}})};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(PXCORE_SetROI(e.handle, &shapes[i], i), SUCCESS);

    uint32_t seed = 7;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 24) - 128.0f;
    };
    std::vector<std::vector<float>> frames;
    std::vector<float> scene(e.Pixels()), mixed(e.Pixels()), special(e.Pixels()), ties(e.Pixels(), 5.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const float raw = 2000.0f + 20.0f * x + 40.0f * y + noise();
            scene[i] = (raw - 2000.0f) * (670.0f / 12000.0f) - 10.0f;
            mixed[i] = (x % 7 == 0 ? 1.0e17f : 0.37f) * noise();
            special[i] = scene[i];
        }
    }
    special[3] = -0.0f;
    special[4] = 0.0f;
    special[w + 5] = 1e-40f;
    special[2 * w + 9] = -1e-42f;
    special[30 * w + 100] = 3.0e38f;
    std::vector<float> nonFinite = scene;
    nonFinite[10 * w + 20] = std::numeric_limits<float>::quiet_NaN();
    nonFinite[40 * w + 150] = std::numeric_limits<float>::infinity();
    ties[w + 3] = -0.0f;
    ties[2 * w + 7] = 0.0f;
    ties[3 * w] = -0.0f;
    // 2^53 first, -2^53 last, 1 everywhere else: one by one, every 1 is lost against 2^53 and the sum is
    // 0; the 1s summed apart from it would survive.
    std::vector<float> cancelling(e.Pixels(), 1.0f);
    cancelling.front() = 9007199254740992.0f;
    cancelling.back() = -9007199254740992.0f;
    frames = {scene, mixed, special, nonFinite, ties, cancelling};

    for (size_t f = 0; f < frames.size(); ++f) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << f << " roi " << i);
            const Stats got = StatsOf(e, frames[f], i);
            const Stats want = ReferenceStats(e, frames[f], i);
            ExpectSameStats(got, want);
        }
    }
}

TEST(Histogram, WideFramesMatchThePixelByPixelBins) {
    // Many pixels through every kind of bin (inside, at the edges, below, above, NaN, infinities) and
    // several spans and bin counts, over a masked shape: counts must equal those of the formula taken
    // one pixel at a time.
    constexpr int w = 101, h = 23;
    Engine e(w, h);
    const Roi ellipse = MakeRoi(3, 2, 1, 95, 21);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &ellipse, 2), SUCCESS);
    std::vector<uint8_t> mask(e.Pixels());
    ASSERT_EQ(PXCORE_GetROIMask(e.handle, 2, mask.data()), SUCCESS);
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {
        std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f, 0.0f, 40.0f, 10.0f, 39.999996f, 1e30f, -1e30f};
    std::vector<float> t(e.Pixels());
    uint32_t seed = 3;
    for (size_t i = 0; i < t.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        t[i] = i % 13 == 0 ? specials[(i / 13) % 10] : static_cast<float>(seed >> 8) / 16777216.0f * 60.0f - 10.0f;
    }
    struct Case {
        float min, max;
        int bins;
    } cases[] = {{0.0f, 40.0f, 256}, {0.0f, 40.0f, 7}, {-3.3f, 47.1f, 1000},
                 {40.0f, 0.0f, 16},  {5.0f, 5.0f, 4},  {0.0f, 40.0f, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " / " << c.bins);
        HistCfg cfg{};
        cfg.roiIndex = 2;
        cfg.binCount = c.bins;
        cfg.min = c.min;
        cfg.max = c.max;
        std::vector<int32_t> counts(c.bins, -1);
        std::vector<float> edges(c.bins + 1);
        ASSERT_EQ(PXCORE_GetHistogram(e.handle, counts.data(), edges.data(), t.data(), &cfg), SUCCESS);
        std::vector<int32_t> want(c.bins, 0);
        for (size_t i = 0; i < t.size(); ++i) {
            if (mask[i] == 0) continue;
            const float v = (t[i] - c.min) / (c.max - c.min) * static_cast<float>(c.bins);
            int32_t b = 0;
            if (std::isfinite(v) && v > 0.0f) {
                b = v >= static_cast<float>(c.bins - 1) ? c.bins - 1 : static_cast<int32_t>(v);
            }
            ++want[b];
        }
        EXPECT_EQ(counts, want);
    }
}

TEST(Profile, WideShapesMatchTheColumnAndRowWalks) {
    // Every statistic per column and per row over an ellipse and a polygon wider than one block of
    // columns, on values whose double sums round: each value must equal its column's or row's walk.
    constexpr int w = 301, h = 37;
    Engine e(w, h);
    const Roi shapes[] = {MakeRoi(3, 1, 2, 290, 33), MakePointRoi(4, {{3, 0}, {300, 20}, {150, 36}, {0, 30}})};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(PXCORE_SetROI(e.handle, &shapes[i], i), SUCCESS);
    std::vector<float> t(e.Pixels());
    uint32_t seed = 11;
    for (size_t i = 0; i < t.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float v = static_cast<float>(seed >> 8) / 16777216.0f;
        t[i] = i % 17 == 0 ? 3e9f * v : 100.0f * v - 50.0f;
    }
    // Sums that round nowhere (taken in one wide pass), with signed zeros tying for the extremes.
    std::vector<float> calm(e.Pixels());
    for (size_t i = 0; i < calm.size(); ++i) {
        calm[i] = static_cast<float>(static_cast<int>(i % 23) - 11) * 0.5f;
        if (i % 23 == 11) calm[i] = i % 2 == 0 ? -0.0f : 0.0f;
    }
    for (const std::vector<float>* frame : {&t, &calm}) {
        for (int roi = 0; roi < 2; ++roi) {
            std::vector<uint8_t> mask(e.Pixels());
            ASSERT_EQ(PXCORE_GetROIMask(e.handle, roi, mask.data()), SUCCESS);
            int left = w, right = -1, top = h, bottom = -1;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (mask[y * w + x] == 0) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            for (int direction = 0; direction < 2; ++direction) {
                for (int statistic = 0; statistic < 5; ++statistic) {
                    SCOPED_TRACE(testing::Message()
                                 << "roi " << roi << " direction " << direction << " statistic " << statistic);
                    const std::vector<float> got = Profile(e, *frame, roi, direction, statistic);
                    const int lines = direction == 0 ? right - left + 1 : bottom - top + 1;
                    ASSERT_EQ(static_cast<int>(got.size()), lines);
                    for (int k = 0; k < lines; ++k) {
                        const std::array<float, 5> want =
                            ReferenceProfileLine(mask, *frame, w, left, top, right, bottom, direction, k);
                        EXPECT_TRUE(SameFloat(got[k], want[statistic]))
                            << k << ": " << got[k] << " " << want[statistic];
                    }
                }
            }
        }
    }
}

TEST(RoiStats, ThinFramesAndEdgeRoisMatchTheWalks) {
    // One-pixel rows and columns, widths not a multiple of a vector, ROIs touching the right and bottom
    // edges or one pixel wide, with NaN, infinities and signed zeros: the statistics and the profiles
    // must equal their pixel-by-pixel walks.
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1, 1}, Size{1, 19}, Size{19, 1}, Size{9, 5}, Size{17, 3}, Size{33, 4}}) {
        const int w = size.w, h = size.h;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Engine e(w, h);
        std::vector<Roi> shapes = {MakeRoi(2, 0, 0, w, h),
                                   MakeRoi(2, w - 1, 0, 1, h),
                                   MakeRoi(2, 0, h - 1, w, 1),
                                   MakeRoi(0, w - 1, h - 1),
                                   MakePointRoi(1, {{0, 0}, {w - 1, h - 1}}),
                                   MakeRoi(3, 0, 0, w, h)};
        // A 3x3 spot lies inside the frame: against the bottom-right corner where there is room.
        if (w >= 3 && h >= 3) shapes.push_back(MakeRoi(5, w - 2, h - 2));
        const int shapeCount = static_cast<int>(shapes.size());
        for (int i = 0; i < shapeCount; ++i) ASSERT_EQ(PXCORE_SetROI(e.handle, &shapes[i], i), SUCCESS);
        std::vector<float> t(e.Pixels());
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>((i * 37) % 101) * 0.75f - 20.0f;
        std::vector<float> special = t;
        const float inf = std::numeric_limits<float>::infinity();
        const float specials[] = {-0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f};
        for (size_t i = 0; i < special.size(); i += 3) special[i] = specials[(i / 3) % 6];
        for (const std::vector<float>* frame : {&t, &special}) {
            for (int roi = 0; roi < shapeCount; ++roi) {
                SCOPED_TRACE(testing::Message() << "roi " << roi << (frame == &t ? " plain" : " special"));
                const Stats got = StatsOf(e, *frame, roi);
                const Stats want = ReferenceStats(e, *frame, roi);
                ExpectSameStats(got, want);

                std::vector<uint8_t> mask(e.Pixels());
                ASSERT_EQ(PXCORE_GetROIMask(e.handle, roi, mask.data()), SUCCESS);
                // Profiles run over the shape's box, empty lines included.
                const Roi& r = shapes[roi];
                if (r.type == 1) continue;  // a line's profile is its samples along the line, pinned elsewhere
                int left = r.x, top = r.y, right = r.x, bottom = r.y;
                if (r.type == 2 || r.type == 3) {
                    right = r.x + r.width - 1;
                    bottom = r.y + r.height - 1;
                } else if (r.type == 5) {
                    left = r.x - 1, top = r.y - 1, right = r.x + 1, bottom = r.y + 1;
                }
                for (int direction = 0; direction < 2; ++direction) {
                    for (int statistic = 0; statistic < 5; ++statistic) {
                        const std::vector<float> got = Profile(e, *frame, roi, direction, statistic);
                        const int lines = direction == 0 ? right - left + 1 : bottom - top + 1;
                        ASSERT_EQ(static_cast<int>(got.size()), lines);
                        for (int k = 0; k < lines; ++k) {
                            const std::array<float, 5> want =
                                ReferenceProfileLine(mask, *frame, w, left, top, right, bottom, direction, k);
                            EXPECT_TRUE(SameFloat(got[k], want[statistic]))
                                << "direction " << direction << " statistic " << statistic << " line " << k << ": "
                                << got[k] << " " << want[statistic];
                        }
                    }
                }
            }
        }
    }
}

TEST(RoiStats, DeviationKeepsThePixelOrderAtARoundingTie) {
    // The squared deviations sum, one by one, to 254 x (1 + 2^-24): 127 x a tie between two floats,
    // which rounds to even. The 2^-48 squares of the +-2^-24 pixels are each lost against that sum in
    // pixel order, but not against one another: any other grouping keeps some of them and rounds up.
    constexpr int w = 8, h = 16;
    Engine e(w, h);
    const Roi all = MakeRoi(2, 0, 0, w, h);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
    const float q = 1.0f / 4096.0f;
    const float large[4][4] = {{11, -11, 2, -2}, {1, -1, 1, -1}, {11 * q, -11 * q, 2 * q, -2 * q}, {q, -q, q, -q}};
    const float tiny = std::ldexp(1.0f, -24);
    std::vector<float> t(e.Pixels());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) t[y * w + x] = y < 4 && x < 4 ? large[y][x] : (x % 2 == 0 ? tiny : -tiny);
    }
    const Stats got = StatsOf(e, t, 0);
    ExpectSameStats(got, ReferenceStats(e, t, 0));
    EXPECT_EQ(got.mean, 0.0f);
    EXPECT_EQ(got.stdDev, std::sqrt(2.0f));
}

TEST(RoiStats, ASlotTakesTheMeasurementsOfItsLatestShape) {
    // One slot set to a rectangle, then to shapes that fill only part of the same box (and to an invalid
    // type, which leaves it counting nothing): each time its statistics, histogram and profiles are those of a
    // fresh object given that shape alone.
    const int w = 48, h = 40;
    std::vector<float> t(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>((i * 37) % 101) * 0.25f - 3.0f;
    Engine reused(w, h);
    const Roi shapes[] = {MakeRoi(2, 5, 4, 33, 30), MakeRoi(3, 5, 4, 33, 30),
                          MakePointRoi(4, {{5, 4}, {37, 4}, {5, 33}}), MakeRoi(2, 5, 4, 33, 30),
                          MakeRoi(9, 5, 4, 33, 30)};
    for (const Roi& shape : shapes) {
        SCOPED_TRACE(shape.type);
        Engine fresh(w, h);
        PXCORE_SetROI(reused.handle, &shape, 7);
        PXCORE_SetROI(fresh.handle, &shape, 7);
        const Stats a = StatsOf(reused, t, 7), b = StatsOf(fresh, t, 7);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "count " << a.count << " vs " << b.count;
        HistCfg cfg{};
        cfg.roiIndex = 7;
        cfg.binCount = 16;
        cfg.min = -3.0f;
        cfg.max = 22.0f;
        int32_t countsA[16], countsB[16];
        float edges[17];
        ASSERT_EQ(PXCORE_GetHistogram(reused.handle, countsA, edges, t.data(), &cfg), SUCCESS);
        ASSERT_EQ(PXCORE_GetHistogram(fresh.handle, countsB, edges, t.data(), &cfg), SUCCESS);
        EXPECT_EQ(std::memcmp(countsA, countsB, sizeof countsA), 0);
        for (int direction : {0, 1}) {
            for (int statistic : {0, 2, 4}) {
                EXPECT_EQ(Profile(reused, t, 7, direction, statistic), Profile(fresh, t, 7, direction, statistic))
                    << "direction " << direction << " statistic " << statistic;
            }
        }
    }
}
