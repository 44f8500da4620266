// Mirror/flip, box blur and sharpening.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "engine_fixture.h"

using namespace pxtest;

TEST(Filters, MirrorFlip)
{
    Engine e(3, 2);
    struct Case {
        const char* name;
        int mirror, flip;
        std::array<uint16_t, 7> expect;
    };
    const Case cases[] = {
        {"mirror", 1, 0, {3, 2, 1, 6, 5, 4, 99}},    {"flip", 0, 1, {4, 5, 6, 1, 2, 3, 99}},
        {"both", 1, 1, {6, 5, 4, 3, 2, 1, 99}},      {"mirror 2", 2, 0, {1, 2, 3, 4, 5, 6, 99}},
        {"neither", 0, 0, {1, 2, 3, 4, 5, 6, 99}},   {"flip 2", 1, 2, {1, 2, 3, 4, 5, 6, 99}},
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

TEST(Filters, BoxBlurWindows)
{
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

TEST(Filters, BoxBlurCacheGivesFreshResults)
{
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

TEST(Filters, Sharpening)
{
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
