// Temperature ranges: the default tables, a camera's range tables built from its data block, and the
// conversions through them.
#include <gtest/gtest.h>

#include "loopback.h"
#include "qvlink/data_block.h"
#include "range_tables.h"
#include "slots.h"

using namespace qvtest;

namespace {

// Both default tables run linearly from raw 2000 to 14000 and hold the end value beyond that. The
// lookup functions differ outside the span: they answer one degree past the end, so raw 1999 is
// -30 in the normal table but -31 through the lookup.
TEST(DefaultTables, Values) {
    struct Case {
        const char* name;
        float got, expect;
    };
    const Case cases[] = {
        {"normal 0", qvlink::DefaultNormalTable[0], -30.0f},
        {"normal 1999", qvlink::DefaultNormalTable[1999], -30.0f},
        {"normal 2000", qvlink::DefaultNormalTable[2000], -30.0f},
        {"normal 14000", qvlink::DefaultNormalTable[14000], 130.0f},
        {"normal 65535", qvlink::DefaultNormalTable[65535], 130.0f},
        {"high 2000", qvlink::DefaultHighTable[2000], -10.0f},
        {"high 14000", qvlink::DefaultHighTable[14000], 660.0f},
        {"normal lookup 1999", qvlink::DefaultNormalRawToTemp(1999), -31.0f},
        {"normal lookup 14001", qvlink::DefaultNormalRawToTemp(14001), 131.0f},
        {"high lookup 1999", qvlink::DefaultHighRawToTemp(1999), -11.0f},
        {"high lookup 14001", qvlink::DefaultHighRawToTemp(14001), 661.0f},
        {"normal 8000", qvlink::DefaultNormalTable[8000], 6000.0f * (160.0f / 12000.0f) - 30.0f},
    };
    // The comparison is exact, so the order of the float operations matters: the entry for 8000 is
    // written as offset times slope plus minimum.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.name;
    EXPECT_EQ(qvlink::DefaultHighTempToRaw(-50.0f), 2000);
    EXPECT_EQ(qvlink::DefaultHighTempToRaw(1000.0f), 14000);
    EXPECT_EQ(qvlink::DefaultNormalTempToRaw(-30.0f), 2000);
    // A temperature taken from the table must lead back to its own raw value, here about 10
    // degrees and raw 5000.
    EXPECT_EQ(qvlink::DefaultNormalTempToRaw(qvlink::DefaultNormalTable[5000]), 5000);
    EXPECT_EQ(160.0f / 12000.0f, 0.013333334f);
    EXPECT_EQ(670.0f / 12000.0f, 0.055833332f);
}

TEST(RangeTable, CameraRange) {
    Bytes block = DataBlock(33, 0x20, 0x0001);
    // Temperatures are stored in tenths of a degree, so this is -10.0 to 40.0 over raw 100 to 200:
    // a slope of 50 / 100 = 0.5, and raw 150 gives -10 + 50 * 0.5 = 15.
    qvlink::block::WriteRange(block.data(), 0, {-100, 400, 100, 200, {'T', 'E', 'S', 'T'}});
    qvlink::SlotLockGuard lock;
    const int index = qvlink::BuildRangeTables(0xA11, block.data());
    ASSERT_GE(index, 0);
    const qvlink::IRCamDataSlot* s = qvlink::SlotAt(index);
    const float* t = s->ranges[0].table;
    // Entries outside the raw span lie 0.1 degree beyond its ends, which sets them apart from a
    // true end value.
    EXPECT_FLOAT_EQ(t[99], -10.1f);
    EXPECT_FLOAT_EQ(t[100], -10.0f);
    EXPECT_FLOAT_EQ(t[150], 15.0f);
    EXPECT_FLOAT_EQ(t[200], 40.0f);
    EXPECT_FLOAT_EQ(t[201], 40.1f);
    EXPECT_FLOAT_EQ(s->ranges[0].slope, 0.5f);
    // Below the lowest entry, -10.1, the answer is raw 0 and not the range minimum; -10.05 lies
    // between -10.1 and -10.0 and gives 100. Above the range the answer stops at the raw maximum.
    EXPECT_EQ(qvlink::SlotTempToRaw(s, 0, -20.0f), 0);
    EXPECT_EQ(qvlink::SlotTempToRaw(s, 0, -10.05f), 100);
    EXPECT_EQ(qvlink::SlotTempToRaw(s, 0, 45.0f), 200);
    EXPECT_FLOAT_EQ(qvlink::SlotRawToTemp(s, 0, 50), -10.1f);
    EXPECT_FLOAT_EQ(qvlink::SlotRawToTemp(s, 0, 60000), 40.1f);
    EXPECT_EQ(qvlink::SlotRawToTemp(s, 1, 150), 0.0f) << "range not in the mask";
    EXPECT_EQ(qvlink::SlotRawToTemp(s, 4, 150), 0.0f);
    EXPECT_EQ(qvlink::SlotRawToTemp(s, -1, 150), 0.0f);
    qvlink::ReleaseCamDataSlot(0xA11);
}

TEST(RangeTable, MaskPicksFieldsInBitOrder) {
    // Mask 0x0005 has bits 0 and 2 set. A range keeps its bit number as its index, so ranges 1 and
    // 3 stay empty instead of the second one moving up.
    Bytes block = DataBlock(33, 0x20, 0x0005);
    qvlink::SlotLockGuard lock;
    const int index = qvlink::BuildRangeTables(0xB22, block.data());
    ASSERT_GE(index, 0);
    const qvlink::IRCamDataSlot* s = qvlink::SlotAt(index);
    EXPECT_STREQ(s->ranges[0].name, "NORMAL");
    EXPECT_FLOAT_EQ(s->ranges[0].tempMin, -20.0f);
    EXPECT_FLOAT_EQ(s->ranges[0].tempMax, 120.0f);
    EXPECT_STREQ(s->ranges[2].name, "HIGH");
    EXPECT_FLOAT_EQ(s->ranges[2].tempMin, 0.0f);
    EXPECT_FLOAT_EQ(s->ranges[2].tempMax, 650.0f);
    EXPECT_EQ(s->ranges[2].rawMax, 14000);
    for (int i : {1, 3}) {
        EXPECT_EQ(s->ranges[i].rawMax, 0);
        EXPECT_EQ(s->ranges[i].table[5000], 0.0f);
    }
    // With the defaults, raw 5000 is 15.0 degrees and 8000 is 50.0 in range 0.
    EXPECT_NEAR(qvlink::SlotRawToTemp(s, 0, 5000), 15.0f, 1e-4);
    EXPECT_NEAR(qvlink::SlotRawToTemp(s, 0, 8000), 50.0f, 1e-4);
    qvlink::ReleaseCamDataSlot(0xB22);
}

// Equal bounds would make the slope a division by zero, so the range's bit is cleared from the
// slot's mask, 0x0003 to 0x0001, while the build still succeeds.
TEST(RangeTable, EqualRawBoundsDropTheRange) {
    Bytes block = DataBlock(33, 0x20, 0x0003);
    Put16(block, qvlink::block::RangeRawMax(1), 2000);  // range 1: raw 2000..2000
    qvlink::SlotLockGuard lock;
    const int index = qvlink::BuildRangeTables(0xC33, block.data());
    ASSERT_GE(index, 0);
    EXPECT_EQ(qvlink::SlotAt(index)->rangeMask, 0x0001);
    qvlink::ReleaseCamDataSlot(0xC33);
}

}  // namespace
