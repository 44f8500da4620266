// Frame filters and the offset correction on small known frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <vector>

#include "frame_filters.h"
#include "loopback.h"
#include "packet.h"
#include "qvlink/data_block.h"
#include "slots.h"

using namespace qvtest;

namespace {

// Runs the frame filters on tiny frames and compares them with hand-worked numbers or a plain
// reference computation, then tests the temperature offset correction. The correction tests take a
// slot through CorrectionSlot, which builds the range tables under the slot lock and releases them
// when it goes out of scope. They write pixels and one metadata row into the slot's frame buffer,
// apply the correction and read the same buffer back.
TEST(FrameFilters, BoxMeanDoublesTheEdges) {
    const uint16_t src[3 * 3] = {9, 0, 0, 0, 0, 0, 0, 0, 18};
    uint16_t dst[9] = {};
    uint32_t sums[9];
    qvlink::BoxMean3x3(src, dst, sums, 3, 3);
    // Corner (0,0): rows 2*9+0 counted twice with the next row's 0 -> (18+18+0)/9 = 4.
    const uint16_t expect[9] = {4, 2, 0, 2, 3, 4, 0, 4, 8};
    // Repeated borders weigh the corners most: the 18 at the bottom right counts four times, 72 /
    // 9 = 8, while the centre sees each value once, 27 / 9 = 3.
    EXPECT_TRUE(std::equal(dst, dst + 9, expect));
}

TEST(FrameFilters, Median3x3MatchesSortingWithRepeatedBorders) {
    const uint32_t w = 7, h = 5;
    std::vector<uint16_t> src(w * h), dst(w * h);
    // 101 is prime and does not divide 7919, so the 35 pixels all differ and a wrongly chosen
    // neighbour changes the median more readily.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t((i * 7919) % 101);
    qvlink::Median3x3(src.data(), dst.data(), w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            std::vector<uint16_t> n;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Clamping the coordinates repeats the border pixels, so even a corner has
                    // nine values and n[4] is their median.
                    const int yy = std::clamp(int(y) + dy, 0, int(h) - 1), xx = std::clamp(int(x) + dx, 0, int(w) - 1);
                    n.push_back(src[yy * w + xx]);
                }
            std::sort(n.begin(), n.end());
            ASSERT_EQ(dst[y * w + x], n[4]) << x << "," << y;
        }
    }
}

TEST(FrameFilters, RowAndColumnMedians) {
    const uint16_t src[4 * 3] = {5, 1, 9, 3, 2, 8, 2, 7, 6, 6, 1, 1};
    uint16_t dst[12] = {};
    uint32_t scratch[12];
    qvlink::MedianRowsColumns(src, dst, scratch, 4, 3);
    // Rows: {1,5,3,3} {2,2,7,2} {6,6,1,1}; columns: first/last row the smaller of the two nearest.
    const uint16_t expect[12] = {1, 2, 3, 2, 2, 5, 3, 2, 2, 2, 1, 1};
    // The columns work on the row results, not on the source. Column 1 holds 5, 2, 6 after the row
    // pass and becomes min(5, 2) = 2, median 5, min(2, 6) = 2.
    EXPECT_TRUE(std::equal(dst, dst + 12, expect));
}

// A slot whose range 0 runs 100..2100 raw over 0..100 degrees (slope 0.05).
struct CorrectionSlot {
    CorrectionSlot() {
        block = DataBlock(33, 0x20, 0x0001);
        // Temperatures are stored in tenths, so 0 and 1000 mean 0 and 100 degrees, and the slope
        // is 100 / (2100 - 100) = 0.05.
        qvlink::block::WriteRange(block.data(), 0, {0, 1000, 100, 2100, {'T', 'E', 'S', 'T'}});
        qvlink::block::SetTempOffsetX10(block.data(), 25);  // +2.5 degrees -> +50 raw
        qvlink::SlotLockGuard lock;
        index = qvlink::BuildRangeTables(0xC0FFEE, block.data());
    }
    ~CorrectionSlot() {
        // Release goes by the key given to BuildRangeTables, not by index, and takes the same
        // lock.
        qvlink::SlotLockGuard lock;
        qvlink::ReleaseCamDataSlot(0xC0FFEE);
    }
    // Dereferences without a check, so tests assert that index is not negative first.
    qvlink::IRCamDataSlot& slot() { return *qvlink::SlotAt(index); }
    Bytes block;
    int index;
};

TEST(OffsetCorrection, ClampsInsteadOfWrapping) {
    CorrectionSlot c;
    ASSERT_GE(c.index, 0);
    const uint32_t w = 160, h = 2;
    uint16_t* f = c.slot().frameBuffer;
    // One row more than the image: the metadata row follows directly after the last pixel row.
    std::fill(f, f + w * (h + 1), 0);
    f[0] = 65530;  // hot stays hot
    f[1] = 500;
    f[2] = 50;  // below the range: raised to its minimum
    f[3] = 2090;
    uint8_t* row = reinterpret_cast<uint8_t*>(f + w * h);
    // Marks a metadata layout the correction knows; under the Strict rule an unknown one is
    // refused with -1002.
    qvlink::PutU32LE(row, 0x4B455A02);
    qvlink::PutU16LE(row + 148, 1000);
    qvlink::PutU16LE(row + 108, 2099);
    // A sum at 192 goes with a pixel count at 236, so it grows by count times delta: 10 + 3 * 50 =
    // 160. The pair at 152 and 196 works alike, adding 2 * 50.
    qvlink::PutU32LE(row + 192, 10);
    qvlink::PutU32LE(row + 236, 3);
    qvlink::PutU32LE(row + 152, 0x7FFFFFFF);  // products in 64 bits, stored wrapped
    qvlink::PutU32LE(row + 196, 2);
    qvlink::PutU16LE(row + 240, 65500);  // no clamp: wraps
    ASSERT_EQ(qvlink::ApplyOffsetCorrection(c.slot(), c.block.data(), w, h, qvlink::MetadataRule::Strict), 1);
    // 65530 + 50 would wrap to 44 in 16 bits, turning the hottest pixel into a cold one; it is
    // held at the range maximum instead.
    EXPECT_EQ(f[0], 2100);
    EXPECT_EQ(f[1], 550);
    EXPECT_EQ(f[2], 100);
    EXPECT_EQ(f[3], 2100);
    // An untouched zero pixel: 0 + 50 is still under the range, so it is raised to 100.
    EXPECT_EQ(f[4], 100);
    EXPECT_EQ(qvlink::GetU16LE(row + 148), 1050);
    EXPECT_EQ(qvlink::GetU16LE(row + 108), 2100);
    EXPECT_EQ(qvlink::GetI32LE(row + 192), 160);
    EXPECT_EQ(qvlink::GetU32LE(row + 152), uint32_t(0x7FFFFFFFu + 100u));
    // 65500 + 50 = 65550, which leaves 14 after wrapping at 65536.
    EXPECT_EQ(qvlink::GetU16LE(row + 240), 14);
}

TEST(OffsetCorrection, RefusalsLeaveTheFrameAlone) {
    CorrectionSlot c;
    ASSERT_GE(c.index, 0);
    const uint32_t w = 160, h = 2;
    uint16_t* f = c.slot().frameBuffer;
    std::fill(f, f + w * (h + 1), 700);
    Bytes badRange = c.block;
    badRange[qvlink::block::kRangeIndex] = 4;
    // The metadata layout is unknown here too, so -1 rather than -1002 shows that the range index
    // is checked first.
    EXPECT_EQ(qvlink::ApplyOffsetCorrection(c.slot(), badRange.data(), w, h, qvlink::MetadataRule::Strict), -1);
    EXPECT_EQ(qvlink::ApplyOffsetCorrection(c.slot(), c.block.data(), w, h, qvlink::MetadataRule::Strict), -1002)
        << "unknown metadata layout";
    EXPECT_EQ(f[0], 700);
    const float slope = c.slot().ranges[0].slope;
    c.slot().ranges[0].slope = 0.0f;
    // A zero slope is no error: the call returns 1 and leaves the pixels alone.
    EXPECT_EQ(qvlink::ApplyOffsetCorrection(c.slot(), c.block.data(), w, h, qvlink::MetadataRule::KeepUnknown), 1);
    EXPECT_EQ(f[0], 700) << "no delta from a zero slope";
    c.slot().ranges[0].slope = slope;
    EXPECT_EQ(qvlink::ApplyOffsetCorrection(c.slot(), c.block.data(), w, h, qvlink::MetadataRule::KeepUnknown), 1);
    EXPECT_EQ(f[0], 750);
    EXPECT_EQ(f[w * h], 700) << "metadata of an unknown layout is left as it is";
}

TEST(OffsetCorrection, DeltaTruncatesTowardZero) {
    int32_t d = 0;
    ASSERT_TRUE(qvlink::OffsetDelta(25, 0.05f, d));
    EXPECT_EQ(d, 50);
    ASSERT_TRUE(qvlink::OffsetDelta(-5, 0.05f, d));
    EXPECT_EQ(d, -10);
    ASSERT_TRUE(qvlink::OffsetDelta(1, 0.03f, d));
    // 0.1 degrees / 0.03 = 3.33, cut to 3.
    EXPECT_EQ(d, 3);
    // Zero and NaN slopes are refused, since neither gives a quotient that can be converted to an
    // integer.
    EXPECT_FALSE(qvlink::OffsetDelta(5, 0.0f, d));
    EXPECT_FALSE(qvlink::OffsetDelta(5, std::numeric_limits<float>::quiet_NaN(), d));
}

}  // namespace
