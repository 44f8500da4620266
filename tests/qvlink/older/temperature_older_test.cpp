// The older temperature functions at each data level: single conversions, points, 3x3 means, rectangle
// statistics and whole images, and their refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "older_record.h"
#include "qvlink/qvlink.h"

namespace {

using older::kH;
using older::kW;
using older::Record;

// Runs the same raw values through the table-based, linear, default-window and slot conversions,
// chosen by the record's level, and compares the results with worked temperatures. Each test
// builds a Record, sets its raw pixels where they matter and, for level 33, calls Load first,
// since without a loaded slot the conversions only report failure. Uniform images let a point, a
// 3x3 mean and a whole image be held against one number. The last test gathers the markers and
// status codes for input that cannot be converted.
const IRF_IMAGE_SIZE_T kSize{uint16_t(kW), uint16_t(kH)};

TEST(OlderTemperature, SingleConversions) {
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    struct Case {
        const char* name;
        uint8_t level, range;
        bool load;
        int raw;
        float expect;
    };
    // Raw 8000 gives 50 degrees both at level 32 and from the slot. Level 33 also needs a loaded
    // slot and a range index up to 3; when either is missing the result is 0.0, the same as below
    // level 32.
    const Case cases[] = {
        {"level 32, below the default window", 32, 0, false, 1000, -31.0f},
        {"level 32, high range", 32, 1, false, 1000, -11.0f},
        {"level 32 inside", 32, 0, false, 8000, 50.0f},
        {"below level 32", 31, 0, false, 8000, 0.0f},
        {"level 33 from the slot", 33, 0, true, 8000, 50.0f},
        {"level 33 without slot", 33, 0, false, 8000, 0.0f},
        {"level 33 range index 4", 33, 4, true, 8000, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(c.level, 0x20, c.range);
        if (c.load) r.Load();
        EXPECT_NEAR(ConvertRawToTempArbor(&r.rec, &neutral, c.raw), c.expect, 0.02f);
    }
    // A null record gives -1000.0, which differs from the 0.0 of a record that cannot be
    // converted.
    EXPECT_EQ(ConvertRawToTempArbor(nullptr, &neutral, 1000), -1000.0f);

    Record slot(33);
    slot.Load();
    EXPECT_EQ(ConvertTempToRawArbor(&slot.rec, &neutral, -50.0f), 2000) << "below tempMin: rawMin";
    EXPECT_EQ(ConvertTempToRawArbor(&slot.rec, &neutral, 500.0f), 14000) << "above tempMax: rawMax";
    EXPECT_NEAR(ConvertTempToRawArbor(&slot.rec, &neutral, 50.0f), 8000, 1);
    // 64536 is -1000 wrapped to 16 bits (65536 - 1000), the raw counterpart of the -1000.0 for a
    // null record.
    EXPECT_EQ(ConvertTempToRawArbor(nullptr, &neutral, 20.0f), 64536);
    Record old(31);
    EXPECT_EQ(ConvertTempToRawArbor(&old.rec, &neutral, 20.0f), 0);
    // A correction is undone before the lookup: the round trip comes back.
    const IRF_TEMP_CORR_T dull{0.8f, 25.0f, 0.9f};
    const uint16_t raw = ConvertTempToRawArbor(&slot.rec, &dull, 40.0f);
    // The raw value is a whole number, so the way back can miss 40 degrees by a fraction of a raw
    // step; the tolerance is wider than for the direct conversions.
    EXPECT_NEAR(ConvertRawToTempArbor(&slot.rec, &dull, raw), 40.0f, 0.1f);
}

TEST(OlderTemperature, PointAtEachLevel) {
    const std::vector<float> table = older::LinearTable();
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    struct Case {
        const char* name;
        uint8_t level, model;
        float expect;
    };
    // All cases convert raw 6000. The linear level gives 6000 / 100 - 30 = 30, while level 32 and
    // the slot differ because their windows map the same raw value to different temperatures.
    const Case cases[] = {
        // Up to level 16 the correction works on raw values through the caller's table even when neutral.
        {"level 16, caller's table", 16, 0, 30.52f},
        {"level 20, linear", 20, 1, 30.0f},
        {"level 32, default table", 32, 0x20, 23.33f},
        {"level 33, slot", 33, 0x20, 26.67f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(c.level, c.model);
        // With every pixel equal, the neighbour mean at the corner must match the single point,
        // whatever stands in for the pixels outside the image.
        r.raw.assign(r.raw.size(), 6000);
        if (c.level >= 33) r.Load();
        EXPECT_NEAR(GetPointTemp(&r.rec, kSize, table.data(), &neutral, {5, 7}), c.expect, 0.02f);
        EXPECT_NEAR(GetNeighborPointTemp(&r.rec, kSize, table.data(), &neutral, {0, 0}), c.expect, 0.02f);
        // The Arbor variant takes no table and answers -1.0 below level 32, so it is compared only
        // from there on.
        if (c.level >= 32) {
            EXPECT_NEAR(GetPointTempArbor(&r.rec, kSize, &neutral, {5, 7}), c.expect, 0.02f);
        }
        std::vector<float> image(size_t(kW) * kH);
        ASSERT_EQ(GetRawToTemp(&r.rec, kSize, table.data(), &neutral, image.data()), 1);
        // The image is stored row by row, so point {5, 7} is found at kW * 7 + 5.
        EXPECT_NEAR(image[kW * 7 + 5], c.expect, 0.02f);
    }
}

TEST(OlderTemperature, CornerMeanRepeatsThePointForMissingNeighbours) {
    Record r(32);
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    r.at(0, 0) = 8000;
    r.at(1, 0) = r.at(0, 1) = r.at(1, 1) = 2000;
    // The corner counts once for itself and five times for missing neighbours: (48000 + 6000) / 9
    // = 6000 exactly, so the integer division loses nothing. Pixel (10, 10) then holds the raw
    // mean expected at the corner.
    r.at(10, 10) = (8000 * 6 + 2000 * 3) / 9;  // the five missing neighbours count as the corner
    EXPECT_FLOAT_EQ(GetNeighborPointTempArbor(&r.rec, kSize, &neutral, {0, 0}),
                    GetPointTempArbor(&r.rec, kSize, &neutral, {10, 10}));
}

TEST(OlderTemperature, UniformRectangleAtEachLevel) {
    const std::vector<float> table = older::LinearTable();
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    // Right and bottom are exclusive: the rectangle covers x 10 to 13 and y 20 to 22, so its last
    // pixel is (13, 22) and its first (10, 20).
    const IRF_ROI_RECT_T rect{10, 20, 14, 23};
    struct Case {
        uint8_t level, model;
        int posX, posY;  // where both extremes are reported
    };
    // Up to level 32 the scan keeps the last of equal values, from the slot the first.
    const Case cases[] = {{16, 0, 13, 22}, {20, 1, 13, 22}, {32, 0x20, 13, 22}, {33, 0x20, 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        Record r(c.level, c.model);
        r.raw.assign(r.raw.size(), 6000);
        if (c.level >= 33) r.Load();
        IRF_ROI_TEMP_T t;
        // Position pairs hold x, then y. Starting from -1 shows that the call really writes them.
        int lo[2] = {-1, -1}, hi[2] = {-1, -1};
        ASSERT_EQ(GetROITemp(&r.rec, kSize, table.data(), &neutral, &rect, &t, lo, hi), 1);
        EXPECT_EQ(t.minimum, t.maximum);
        EXPECT_FLOAT_EQ(t.mean, t.minimum);
        EXPECT_EQ(t.deviation, 0.0f);
        EXPECT_EQ(lo[0], c.posX);
        EXPECT_EQ(lo[1], c.posY);
        EXPECT_EQ(hi[0], c.posX);
        EXPECT_EQ(hi[1], c.posY);
    }
}

TEST(OlderTemperature, LinearLevelsReplaceValuesOutsideTheirRange) {
    const std::vector<float> table = older::LinearTable();
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    Record r(20, 1);
    r.at(0, 0) = 6000;   // 30 degrees
    r.at(1, 0) = 20000;  // 170: outside -30..130, counts as 30 again
    r.at(2, 0) = 7000;   // 40
    const IRF_ROI_RECT_T rect{0, 0, 3, 1};
    IRF_ROI_TEMP_T t;
    int lo[2], hi[2];
    ASSERT_EQ(GetROITemp(&r.rec, kSize, table.data(), &neutral, &rect, &t, lo, hi), 1);
    EXPECT_NEAR(t.minimum, 30.0f, 0.01f);
    EXPECT_NEAR(t.maximum, 40.0f, 0.01f);
    // The replaced pixel stays in the count: (30 + 30 + 40) / 3 = 33.33.
    EXPECT_NEAR(t.mean, 100.0f / 3, 0.01f);
    EXPECT_EQ(lo[0], 1) << "the replaced pixel is the last minimum";
    // The squared distances from the mean are 11.111 twice and 44.444, together 66.67. They are
    // divided by n - 1 = 2, not by 3, which gives a deviation of about 5.77.
    EXPECT_NEAR(t.deviation, std::sqrt((2 * 11.111 + 44.444) / 2), 0.01f);
}

TEST(OlderTemperature, Refusals) {
    const std::vector<float> table = older::LinearTable();
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    // These values only serve as marks: after the refused calls they must still be there. They are
    // checked before the first successful call overwrites them.
    IRF_ROI_TEMP_T t{1, 2, 3, 4};
    int lo[2] = {7, 7}, hi[2] = {7, 7};
    Record slot(33);
    slot.Load();
    Record level32(32);

    // A rectangle without a pixel: -1001 and nothing written (the slot path divided by zero here).
    const IRF_ROI_RECT_T outside{kW + 5, 0, kW + 9, 4};
    // Left equals right, and right is exclusive, so the width is zero although the rectangle lies
    // inside the image.
    const IRF_ROI_RECT_T flat{3, 3, 3, 9};
    for (Record* r : {&slot, &level32}) {
        EXPECT_EQ(GetROITempArbor(&r->rec, kSize, &neutral, &outside, &t, lo, hi), IRF_ARGUMENT_ERROR);
        EXPECT_EQ(GetROITempArbor(&r->rec, kSize, &neutral, &flat, &t, lo, hi), IRF_ARGUMENT_ERROR);
    }
    EXPECT_EQ(t.minimum, 1.0f);
    EXPECT_EQ(lo[0], 7);
    // A negative left or top is limited to the image.
    const IRF_ROI_RECT_T negative{-4, -4, 2, 2};
    EXPECT_EQ(GetROITempArbor(&level32.rec, kSize, &neutral, &negative, &t, lo, hi), 1);
    // Limited to the image, the rectangle is the 2x2 block at the origin, and 1 is its right-hand
    // column.
    EXPECT_EQ(hi[0], 1);

    // Points outside the image: 0.0 from the slot, -1000.0 otherwise.
    EXPECT_EQ(GetPointTempArbor(&slot.rec, kSize, &neutral, {kW, 0}), 0.0f);
    EXPECT_EQ(GetPointTempArbor(&slot.rec, kSize, &neutral, {-1, 0}), 0.0f);
    EXPECT_EQ(GetPointTempArbor(&level32.rec, kSize, &neutral, {0, kH}), -1000.0f);
    EXPECT_EQ(GetNeighborPointTemp(&level32.rec, kSize, table.data(), &neutral, {-3, 2}), -1000.0f);

    // No slot, or a range index outside 0..3.
    Record unbound(33);
    Record badRange(33, 0x20, 4);
    badRange.Load();
    // Functions with a status return the handle error for both records. A point lookup returns
    // only a temperature, so there the failure appears as 0.0.
    for (Record* r : {&unbound, &badRange}) {
        EXPECT_EQ(GetROITempArbor(&r->rec, kSize, &neutral, &negative, &t, lo, hi), IRF_HANDLE_ERROR);
        EXPECT_EQ(GetPointTempArbor(&r->rec, kSize, &neutral, {1, 1}), 0.0f);
        std::vector<float> image(size_t(kW) * kH);
        EXPECT_EQ(GetRawToTempArbor(&r->rec, kSize, &neutral, image.data()), IRF_HANDLE_ERROR);
    }
    // A size beyond the slot's frame.
    EXPECT_EQ(GetPointTempArbor(&slot.rec, {1024, 1024}, &neutral, {1, 1}), 0.0f);

    // Null arguments and old levels.
    Record old(31);
    EXPECT_EQ(GetPointTemp(nullptr, kSize, table.data(), &neutral, {1, 1}), -1000.0f);
    // The table is required even at level 32, where the Arbor variant does the same work without
    // one.
    EXPECT_EQ(GetPointTemp(&level32.rec, kSize, nullptr, &neutral, {1, 1}), -1000.0f);
    EXPECT_EQ(GetPointTempArbor(&old.rec, kSize, &neutral, {1, 1}), -1.0f);
    EXPECT_EQ(GetROITemp(&level32.rec, kSize, nullptr, &neutral, &negative, &t, lo, hi), IRF_BUFFER_ERROR);
    EXPECT_EQ(GetROITempArbor(&old.rec, kSize, &neutral, &negative, &t, lo, hi), IRF_HANDLE_ERROR);
    EXPECT_EQ(GetRawToTempArbor(&level32.rec, kSize, &neutral, nullptr), IRF_BUFFER_ERROR);
    // The level is checked before the buffer: a null image gives the handle error here, but the
    // buffer error for level 32 just above.
    EXPECT_EQ(GetRawToTempArbor(&old.rec, kSize, &neutral, nullptr), IRF_HANDLE_ERROR);
}

}  // namespace
