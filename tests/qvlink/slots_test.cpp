// Camera-data slots and the range exports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "loopback.h"
#include "qvlink/data_block.h"
#include "record_fixture.h"
#include "slots.h"

using namespace qvtest;

namespace {

// Exercises the shared table of camera-data slots, first through the internal build and release
// calls, then through the exported calls that reach a slot by way of a camera record. A slot
// belongs to a key: the record's address when it was created by hand, the socket when a read from
// a connection made it. The table outlives each test and one test expects it to start empty, so
// whatever a test takes it must give back. Builds and releases run with SlotLockGuard held, while
// the exports are called without it.
struct Record {
    explicit Record(const Bytes& block) {
        std::memset(&rec, 0, sizeof rec);
        // Copies 512 bytes whatever the vector's size, so the block must be at least that long.
        std::memcpy(rec.dataBlock, block.data(), 512);
    }
    ~Record() {
        qvlink::SlotLockGuard lock;
        // One call frees one slot, and a record may own several, so this repeats until no slot has
        // the key.
        while (qvlink::ReleaseCamDataSlot(reinterpret_cast<uintptr_t>(&rec))) {}
    }
    IRF_IR_CAM_DATA_T rec;
};

TEST(Slots, Level32UsesDefaultRanges) {
    Record r(DataBlock(32, 0x20, 0x0000));
    // Declared after r and therefore destroyed first: the lock is free again when ~Record takes
    // it.
    qvlink::SlotLockGuard lock;
    const int index = qvlink::BuildRangeTables(0xD44, r.rec.dataBlock);
    ASSERT_GE(index, 0);
    const qvlink::IRCamDataSlot* s = qvlink::SlotAt(index);
    EXPECT_STREQ(s->ranges[0].name, "NORMAL");
    EXPECT_STREQ(s->ranges[1].name, "HIGH");
    // The mask stays 0 as the block gave it, although both default ranges were built.
    EXPECT_EQ(s->rangeMask, 0);
    EXPECT_FLOAT_EQ(s->ranges[1].table[14000], 660.0f);
    EXPECT_EQ(qvlink::SlotRawToTemp(s, 0, 5000), 0.0f);
    // This key is not the record's address, so ~Record would not free the slot.
    qvlink::ReleaseCamDataSlot(0xD44);
    // Level 31 is refused and takes no slot, so 0xD45 needs no release.
    EXPECT_EQ(qvlink::BuildRangeTables(0xD45, DataBlock(31).data()), -1);
}

TEST(Slots, ThirtyThirdBuildFails) {
    std::vector<uintptr_t> keys;
    qvlink::SlotLockGuard lock;
    const Bytes block = DataBlock();
    // Keys 0x1000 to 0x101F take indexes 0 to 31 and 0x1020 finds the table full. The index check
    // holds only when no earlier test left a slot taken.
    for (uintptr_t key = 0x1000; key < 0x1000 + 33; ++key) {
        const int index = qvlink::BuildRangeTables(key, block.data());
        if (key < 0x1000 + 32) {
            EXPECT_EQ(index, int(key - 0x1000)) << "slots are taken in index order";
        } else {
            EXPECT_EQ(index, -1);
        }
    }
    // Key 0x1005 held index 5. The second release finds no such key and returns 0, and the next
    // build then lands on 5.
    EXPECT_EQ(qvlink::ReleaseCamDataSlot(0x1005), 1);
    EXPECT_EQ(qvlink::ReleaseCamDataSlot(0x1005), 0);
    EXPECT_EQ(qvlink::BuildRangeTables(0x2000, block.data()), 5) << "the freed slot is found again";
    // Key 0x1005 is already gone, and releasing it again just returns 0.
    for (uintptr_t key = 0x1000; key < 0x1000 + 32; ++key) qvlink::ReleaseCamDataSlot(key);
    qvlink::ReleaseCamDataSlot(0x2000);
}

TEST(SlotExports, CreateTwiceAndClose) {
    Record r(DataBlock());
    ASSERT_EQ(CreateIRCamDataArbor(&r.rec), 1);
    const int first = r.rec.slotIndex;
    // A second create on the same record does not reuse or free the first slot; the record simply
    // points at the newer one.
    ASSERT_EQ(CreateIRCamDataArbor(&r.rec), 1);
    const int second = r.rec.slotIndex;
    EXPECT_NE(first, second);
    EXPECT_EQ(r.rec.securityWord, 3u);
    EXPECT_EQ(r.rec.slotFrame, qvlink::SlotAt(second)->smoothBuffer);
    EXPECT_EQ(CloseIRCamDataArbor(&r.rec), 1);
    // Close looks for the key from index 0 upwards, so it may free a slot other than the one the
    // record names. A key of 0 marks a free slot; the remaining one is left to ~Record.
    EXPECT_EQ(qvlink::SlotAt(std::min(first, second))->key, 0u) << "the lower index goes first";
    EXPECT_NE(qvlink::SlotAt(std::max(first, second))->key, 0u);
    EXPECT_EQ(CreateIRCamDataArbor(nullptr), -20);
    EXPECT_EQ(CloseIRCamDataArbor(nullptr), -20);
    EXPECT_EQ(LoadIRCamDataArbor(nullptr, nullptr), -20);
}

TEST(SlotExports, LoadSmoothsByModel) {
    Record r(DataBlock(33, 0x21));
    ASSERT_EQ(CreateIRCamDataArbor(&r.rec), 1);
    // 480 image rows plus one metadata row, the size this model's load reads.
    std::vector<uint16_t> frame(640 * 481, 90);
    // One dark pixel in a flat image makes the smoothing visible at the corner and nowhere near
    // the far end.
    frame[0] = 0;
    ASSERT_EQ(LoadIRCamDataArbor(&r.rec, frame.data()), 1);
    // Corner: row sums 2*0 + 90 (twice, the edge row doubled) and 3*90 below: (90 + 90 + 270) / 9.
    EXPECT_EQ(r.rec.slotFrame[0], 50);
    EXPECT_EQ(r.rec.slotFrame[640 * 480 - 1], 90);
    // The model is taken from the record's own block at each load, so changing that byte is enough
    // to change the answer.
    r.rec.dataBlock[qvlink::block::kModel] = 0x23;
    EXPECT_EQ(LoadIRCamDataArbor(&r.rec, frame.data()), -1002);
    r.rec.dataBlock[qvlink::block::kModel] = 0x21;
    IRF_IR_CAM_DATA_T unbound = r.rec;
    unbound.slotIndex = -1;
    unbound.slot = nullptr;
    EXPECT_EQ(LoadIRCamDataArbor(&unbound, frame.data()), -1);
    // The level is looked at before the slot: the same unbound record fails at 33 and succeeds at
    // 32.
    unbound.dataBlock[qvlink::block::kDataLevel] = 32;
    EXPECT_EQ(LoadIRCamDataArbor(&unbound, frame.data()), 1) << "nothing to do below level 33";
}

TEST(SlotExports, RangeValues) {
    Record r(DataBlock(33, 0x20, 0x0003));
    ASSERT_EQ(CreateIRCamDataArbor(&r.rec), 1);
    // Four different start values, none equal to an expected result, so an output left unwritten
    // shows.
    float tMin = 1, tMax = 2;
    uint16_t rawMin = 3, rawMax = 4;
    ASSERT_EQ(QVAPI_GetTempRangeValue(&r.rec, IRF_RANGE_HIGH, &tMin, &tMax, &rawMin, &rawMax), 1);
    EXPECT_FLOAT_EQ(tMin, 0.0f);
    EXPECT_FLOAT_EQ(tMax, 650.0f);
    EXPECT_EQ(rawMin, 2000);
    EXPECT_EQ(rawMax, 14000);
    // Ranges outside 0..3 (the application asks for every set bit of the mask) and missing slots.
    tMin = 1;
    EXPECT_EQ(QVAPI_GetTempRangeValue(&r.rec, IRF_DYNAMIC_RANGE_T(4), &tMin, &tMax, &rawMin, &rawMax), -1);
    EXPECT_EQ(QVAPI_GetTempRangeValue(&r.rec, IRF_DYNAMIC_RANGE_T(-1), &tMin, &tMax, &rawMin, &rawMax), -1);
    EXPECT_EQ(tMin, 1.0f) << "outputs untouched";
    IRF_IR_CAM_DATA_T noSlot = r.rec;
    noSlot.slotIndex = -1;
    noSlot.slot = nullptr;
    EXPECT_EQ(QVAPI_GetTempRangeValue(&noSlot, IRF_RANGE_NORMAL, &tMin, &tMax, &rawMin, &rawMax), -1);
    EXPECT_EQ(QVAPI_GetTempRangeValue(nullptr, IRF_RANGE_NORMAL, &tMin, &tMax, &rawMin, &rawMax), -1);

    short sMin = 0, sMax = 0;
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 1, &sMin, &sMax), 1);
    EXPECT_EQ(sMax, 650);
    // The same bad index gives -1001 here but -1 from QVAPI_GetTempRangeValue.
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 4, &sMin, &sMax), -1001);
    std::vector<float> table(65536, -7.0f);
    // Mask 0x0003 contains neither range 3 nor range 2, yet 3 is an error and 2 succeeds without
    // copying. The index limit is separate from the mask, and a result of 1 does not prove that
    // the table was filled.
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, table.data(), 3), -1001);
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, table.data(), 2), 1);
    EXPECT_EQ(table[100], -7.0f) << "range 2 is not in the mask: nothing copied";
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, table.data(), 0), 1);
    EXPECT_FLOAT_EQ(table[14000], 120.0f);
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, nullptr, 0), -1000);
    EXPECT_EQ(GetTempMapTableArbor(nullptr, table.data(), 0), -1001);
}

TEST(SlotExports, Level32Bounds) {
    // No slot is created here: at level 32 the bounds and tables are available without one.
    Record r(DataBlock(32, 0x20));
    short tMin = 0, tMax = 0;
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 0, &tMin, &tMax), 1);
    EXPECT_EQ(tMin, -20);
    EXPECT_EQ(tMax, 120);
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 1, &tMin, &tMax), 1);
    EXPECT_EQ(tMin, 0);
    EXPECT_EQ(tMax, 650);
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 2, &tMin, &tMax), -1001);
    std::vector<float> table(65536);
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, table.data(), 1), 1);
    // The entry at raw 14000 is 660 although the reported maximum is 650, so the bounds cannot be
    // derived from the table.
    EXPECT_EQ(table[14000], 660.0f);
    r.rec.dataBlock[qvlink::block::kDataLevel] = 31;
    // Below level 32 the two exports refuse with different codes.
    EXPECT_EQ(GetTempMapTableArbor(&r.rec, table.data(), 0), -1002);
    EXPECT_EQ(GetTempRangeValueArbor(&r.rec, 0, &tMin, &tMax), -1001);
}

TEST(SlotExports, FixedBounds) {
    struct Case {
        int type, range;  // type -1: GetTempRangeValue
        int result;
        short tMin, tMax;
    };
    // 99 is the start value of both outputs, so a row with 99, 99 expects them untouched. That
    // includes type 7, which returns 1 without writing anything.
    const Case cases[] = {
        {-1, 0, 1, -20, 130},  {-1, 1, 1, 0, 650}, {-1, 2, -1, 99, 99}, {0, 0, 1, -20, 120},
        {0, 1, 1, 0, 120},     {1, 0, 1, 0, 650},  {1, 1, 1, 0, 650},   {0, 2, -1001, 99, 99},
        {1, 3, -1001, 99, 99}, {2, 0, -1, 99, 99}, {7, 0, 1, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.range);
        short tMin = 99, tMax = 99;
        const int got = c.type < 0 ? GetTempRangeValue(c.range, &tMin, &tMax)
                                   : GetCameraTempRangeValue(c.type, c.range, &tMin, &tMax);
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(tMin, c.tMin);
        EXPECT_EQ(tMax, c.tMax);
    }
}

TEST(Status, GetError) {
    // The text serves as a marker: a non-null buffer gives 1 and keeps its content.
    char buffer[8] = "abc";
    EXPECT_EQ(GetError(-10, nullptr), -1000);
    EXPECT_EQ(GetError(-10, buffer), 1);
    EXPECT_STREQ(buffer, "abc");
}

}  // namespace

namespace {

// A record whose connection was closed still names its old slot; once another camera has taken that slot,
// every call that finds a slot through the record must refuse it instead of reading the other camera's.
TEST(SlotExports, ARecordOfAClosedConnectionReachesNoOtherCamerasSlot) {
    LoopbackPair first, second;
    CameraRecord closed, live;
    HANDLE firstTimer = nullptr, secondTimer = nullptr;
    first.CameraSends(Packet(0x25, DataBlock(33, 0x20)));
    ASSERT_EQ(QVAPI_GetIRImages(first.library(), &firstTimer, &closed.rec), 1);
    // Takes the socket out of the pair, because the disconnect below closes it and invalidates the
    // variable.
    SOCKET s = first.ReleaseLibrary();
    ASSERT_EQ(QVAPI_Disconnect(&s, &firstTimer), 1);
    second.CameraSends(Packet(0x25, DataBlock(33, 0x20)));
    // Slots made by a read are keyed by the socket. Set up before the read, so the slot is freed
    // even when an assertion leaves the test early.
    SlotRelease release(second.library());
    ASSERT_EQ(QVAPI_GetIRImages(second.library(), &secondTimer, &live.rec), 1);
    // The test means something only if both records name the same slot; otherwise the refusals
    // below could have another cause.
    ASSERT_EQ(live.rec.slotIndex, closed.rec.slotIndex) << "the freed slot is taken again";
    ASSERT_EQ(live.rec.slot, closed.rec.slot);

    const std::vector<uint16_t> frame(384 * 289, 5000);
    struct Call {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers, which lets one
        // table hold four different signatures.
        int (*run)(IRF_IR_CAM_DATA_T* rec, const uint16_t* frame, float* out);
    };
    const Call calls[] = {
        {"QVAPI_GetTempRangeValue",
         [](IRF_IR_CAM_DATA_T* rec, const uint16_t*, float* out) {
             uint16_t rawMin = 0, rawMax = 0;
             return int(QVAPI_GetTempRangeValue(rec, IRF_RANGE_NORMAL, out, out + 1, &rawMin, &rawMax));
         }},
        {"GetTempRangeValueArbor",
         [](IRF_IR_CAM_DATA_T* rec, const uint16_t*, float* out) {
             short tMin = 0, tMax = 0;
             const int st = GetTempRangeValueArbor(rec, 0, &tMin, &tMax);
             // Written only on success, so a refused call leaves the fill value in place like the
             // others.
             if (st == 1) out[0] = tMin;
             return st;
         }},
        {"GetTempMapTableArbor",
         [](IRF_IR_CAM_DATA_T* rec, const uint16_t*, float* out) { return int(GetTempMapTableArbor(rec, out, 0)); }},
        {"LoadIRCamDataArbor",
         [](IRF_IR_CAM_DATA_T* rec, const uint16_t* f, float*) { return int(LoadIRCamDataArbor(rec, f)); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // Refilled for each call and large enough for a whole temperature table, the largest thing
        // a call could leak.
        std::vector<float> out(65536, -99.0f);
        EXPECT_EQ(c.run(&closed.rec, frame.data(), out.data()), IRF_HANDLE_ERROR);
        EXPECT_EQ(out, std::vector<float>(65536, -99.0f)) << "nothing of the other camera is handed out";
        // The same slot answers its own record, so the refusal above comes from the stale record
        // and not from the slot's state.
        EXPECT_EQ(c.run(&live.rec, frame.data(), out.data()), IRF_NO_ERROR) << "the slot's own record";
    }
}

}  // namespace
