// Statistics, histograms and profile plots over ROI masks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

constexpr int W = 10;
constexpr int H = 6;

// T(x, y) = x + 10 y.
std::vector<float> Ramp()
{
    std::vector<float> t(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) t[y * W + x] = static_cast<float>(x + 10 * y);
    return t;
}

Stats StatsOf(Engine& e, const std::vector<float>& t, int index)
{
    Stats s{};
    EXPECT_EQ(PXCORE_GetROIStats(e.handle, &s, t.data(), index), SUCCESS);
    return s;
}

std::vector<float> Profile(Engine& e, const std::vector<float>& t, int index, int direction, int statistic,
                           float sentinel = -1234.0f)
{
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

} // namespace

TEST(RoiStats, SpotRectangleTiesAndEmpty)
{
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

TEST(Histogram, BinsEdgesAndDegenerateSpans)
{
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

TEST(Histogram, NeverSetRoiCountsNothingButWritesEdges)
{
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

TEST(Profile, LineSegmentsShareTheirVertex)
{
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

TEST(Profile, LongLinesStopBeforeTheSegmentThatPasses3200)
{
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

TEST(Profile, RectangleStatisticsPerColumnAndRow)
{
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

TEST(RoiStats, SumsFollowPixelOrderWhereRoundingDependsOnIt)
{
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
    EXPECT_EQ(Profile(e, t, 1, 0, 3), (std::vector<float>{static_cast<float>(1e20 + 2.0), 3.0f,
                                                          static_cast<float>(-1e20 + 2.0), 3.0f}));
    // Exactly summable values give the plain mean.
    const std::vector<float> small = {0.5f, 0.25f, 0.125f, 3.0f, 0, 0, 0, 0};
    EXPECT_EQ(StatsOf(e, small, 0).mean, 0.96875f);
}
