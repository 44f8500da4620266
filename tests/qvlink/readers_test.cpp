// The readers outside the stream path: system data, temperature tables and the older frame reader.
#include <gtest/gtest.h>

#include "frame_filters.h"
#include "keepalive.h"
#include "packet.h"
#include "reception.h"
#include "record_fixture.h"

using namespace qvtest;

namespace {

// Each case sends one reply and checks the result together with kind, which stays -1 unless system
// data was stored. The reply values are filled for both ACK and NAK, though only the NAK is a
// failure.
TEST(SysData, Replies) {
    Bytes payload(80);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i + 1);
    struct Case {
        const char* name;
        Bytes line;
        int result;
        int kind;
        uint16_t v1, v2;
    };
    const Case cases[] = {
        {"system data", Packet(0x30, Bytes(payload.begin(), payload.begin() + 64)), 1, 13, 0, 0},
        {"longer system data keeps 64", Packet(0x30, payload), 1, 13, 0, 0},
        {"shorter system data", Packet(0x30, Bytes(63, 1)), -1005, -1, 0, 0},
        {"ACK", Packet(0x06, {0x29, 0, 5, 0}), 1, -1, 0x29, 5},
        {"NAK", Packet(0x15, {0x29, 0, 6, 0}), -100, -1, 0x29, 6},
        {"NAK without magic still a NAK", Packet(0x15, {0x29, 0, 6, 0}, 0x11111111), -100, -1, 0x29, 6},
        {"unknown id", Packet(0x25, Bytes(512, 0)), -20, -1, 0, 0},
        {"length below header", Header(0x30, 8), -1005, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        HANDLE timer = nullptr;
        IRF_CAM_SYS_DATA_T sys;
        // The fill shows that kind and the reply values are set by the call even when it fails,
        // not left over from the caller.
        std::memset(&sys, 0xCC, sizeof sys);
        // A following packet must survive the read untouched.
        pair.CameraSends(Concat(c.line, Packet(0x06, {0x42, 0, 0, 0})));
        Sleep(50);
        EXPECT_EQ(GetCamSysData(pair.library(), &timer, &sys), c.result);
        EXPECT_EQ(sys.kind, c.kind);
        EXPECT_EQ(sys.replyValue1, c.v1);
        EXPECT_EQ(sys.replyValue2, c.v2);
        if (c.kind == 13) {
            // Payload bytes are i + 1, so the 80-byte reply must have kept its first 64 and not
            // its last.
            EXPECT_TRUE(std::equal(sys.payload, sys.payload + 64, payload.begin()));
            CameraRecord r;
            // Reading the next packet proves that the 16 surplus bytes of the longer reply were
            // taken off the line as well.
            ASSERT_EQ(GetIRImages2(pair.library(), &timer, &r.rec), 1);
            EXPECT_EQ(r.rec.replyValue1, 0x42);
        }
    }
}

TEST(SysData, BadMagicSendsNak) {
    LoopbackPair pair;
    HANDLE timer = nullptr;
    IRF_CAM_SYS_DATA_T sys;
    pair.CameraSends(Header(0x30, 80, 0));
    EXPECT_EQ(GetCamSysData(pair.library(), &timer, &sys), -12);
    // The answer is a full packet of 20 bytes: the id sits at byte 8 and the payload starts at
    // byte 16.
    const Bytes got = pair.CameraReceives(20);
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got[8], 0x15);
    EXPECT_EQ(got[16], 0x23);
    // The timer was passed by address, so the call may have filled it in; it is given back here.
    qvlink::DeleteKeepAliveLocked(timer);
}

TEST(SysData, SilentCameraEndsTheWait) {
    // The application asks for system data right after connecting; a camera that never answers must not
    // hold its set-up for ever.
    LoopbackPair pair;
    HANDLE timer = nullptr;
    IRF_CAM_SYS_DATA_T sys;
    // Seven bytes make the wait start inside a header, so bytes that have already arrived must not
    // keep the call from ending.
    pair.CameraSends(Bytes(7, 0x02));  // part of a header, then nothing
    const DWORD start = GetTickCount();
    EXPECT_EQ(GetCamSysData(pair.library(), &timer, &sys), -10);
    const DWORD took = GetTickCount() - start;
    // The bounds are wide on purpose: they show that the call waits some seconds and then returns,
    // without fixing the exact limit.
    EXPECT_GE(took, 4000u);
    EXPECT_LT(took, 15000u);
    EXPECT_EQ(sys.kind, -1);
}

TEST(TempTable, BothTablesInOneCall) {
    LoopbackPair pair;
    HANDLE timer = nullptr;
    IRF_CAM_TEMP_TABLE_T t;
    std::memset(&t, 0, sizeof t);
    // Each table is filled with its own packet id, so swapped tables would show. One call reads
    // both packets before it returns 1.
    pair.CameraSends(Concat(Packet(0x37, Bytes(2056, 0x37)), Packet(0x38, Bytes(2056, 0x38))));
    EXPECT_EQ(GetCamTempTable(pair.library(), &timer, &t), 1);
    EXPECT_EQ(t.kind, 19u);
    EXPECT_EQ(t.table37[2055], 0x37);
    EXPECT_EQ(t.table38[0], 0x38);

    // The line is empty again at this point, so a NAK sent now is the first thing the next call
    // sees.
    pair.CameraSends(Packet(0x15, {0x36, 0, 1, 0}));
    EXPECT_EQ(GetCamTempTable(pair.library(), &timer, &t), -100);
    EXPECT_EQ(t.replyValue1, 0x36);
    pair.CameraSends(Packet(0x37, Bytes(100, 0)));
    EXPECT_EQ(GetCamTempTable(pair.library(), &timer, &t), -1005) << "shorter than a table";
}

// Each input byte holds its own offset, so an expected value tells which old byte ended up there:
// byte 6 expects 11, the old byte 11. Offsets repeat after 256, so 74 at byte 330 is what was
// there before (330 - 256).
TEST(OlderReader, RepacksOldBlocks) {
    Bytes old(512, 0);
    for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(i);
    old[4] = 10;  // level 10: also sets u16@128 = 256 and range 0
    // The repacking works in place, so it gets a copy.
    uint8_t block[512];
    std::memcpy(block, old.data(), 512);
    qvlink::RepackOldDataBlock(block);
    struct Expect {
        int at;
        uint8_t value;
    };
    const Expect expect[] = {{0, 0},     {4, 10},    {5, 0},    {6, 11},  {7, 0},   {8, 5},   {9, 6},   {10, 7},
                             {11, 8},    {12, 9},    {14, 12},  {17, 15}, {18, 16}, {27, 25}, {28, 26}, {31, 28},
                             {34, 31},   {47, 44},   {49, 46},  {53, 50}, {55, 53}, {61, 59}, {62, 60}, {63, 61},
                             {64, 0},    {69, 64},   {70, 0},   {71, 65}, {72, 66}, {78, 69}, {128, 0}, {129, 1},
                             {130, 130}, {133, 133}, {330, 74}, {331, 75}};
    for (const Expect& e : expect) EXPECT_EQ(block[e.at], e.value) << "byte " << e.at;
}

TEST(OlderReader, RawBlockIsCappedByCapacity) {
    LoopbackPair pair;
    // Room for 1000 values, against the 307840 / 2 = 153920 that the camera sends.
    CameraRecord r(1000);
    HANDLE timer = nullptr;
    Bytes block(512, 0);
    block[4] = 20;
    block[5] = 1;
    Bytes raw(307840, 0x5A);
    AsyncSend camera(pair, Concat(Packet(0x25, block), Concat(Packet(0x35, raw), Packet(0x06, {1, 0, 2, 0}))));
    // The data block comes in first, as a packet of its own; each call to this reader handles one
    // packet.
    ASSERT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1);
    EXPECT_EQ(r.rec.lastKind, 8);
    // The result is an error, yet the first 1000 values are stored and the rest is read and
    // dropped. Stopping at the capacity would leave pixel data where the next header is expected.
    EXPECT_EQ(GetIRImages(pair.library(), &timer, &r.rec), -1004);
    EXPECT_EQ(r.raw[999], 0x5A5A);
    EXPECT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1) << "the block was consumed in full";
    EXPECT_EQ(r.rec.replyValue2, 2);
}

TEST(OlderReader, OldFrameSizesAndSmoothing) {
    LoopbackPair pair;
    SlotRelease release(pair.library());
    CameraRecord r(320 * 240);
    HANDLE timer = nullptr;
    Bytes old(512, 0);
    old[4] = 16;
    // Old byte 11 moves to byte 6 in the repacking, so the variant has to be set at its old place.
    old[11] = 0;  // sensor variant 0 after re-packing: 320 x 240, no metadata row
    Bytes frame(320 * 240 * 2, 0);
    // The index wraps at 65536, so the last value is 76799 - 65536 = 11263, and the check below
    // uses the same cast.
    for (size_t i = 0; i < 320 * 240; ++i) Put16(frame, 2 * i, uint16_t(i));
    AsyncSend camera(pair, Concat(Packet(0x25, old), Concat(Packet(0x23, frame), Packet(0x20, {}))));
    ASSERT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1);
    ASSERT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1);
    EXPECT_EQ(r.rec.lastKind, 5);
    EXPECT_EQ(r.raw[320 * 240 - 1], uint16_t(320 * 240 - 1));
    // The empty packet has an id this reader does not accept. Getting -20 for it also shows that
    // the frame ended exactly after its 153600 bytes.
    EXPECT_EQ(GetIRImages(pair.library(), &timer, &r.rec), -20);
}

TEST(OlderReader, LevelAbove32SmoothsIntoTheSlot) {
    LoopbackPair pair;
    SlotRelease release(pair.library());
    CameraRecord r;
    HANDLE timer = nullptr;
    const Bytes payload = FramePayload(384, 288);
    AsyncSend camera(pair, Concat(Packet(0x25, DataBlock(33, 0x20)), Packet(0x23, payload)));
    ASSERT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1);
    ASSERT_EQ(GetIRImages(pair.library(), &timer, &r.rec), 1);
    // The payload has 289 rows, one more than the image. Only the first 288 are smoothed, so the
    // extra row must not affect the result.
    std::vector<uint16_t> src(384 * 289), smooth(384 * 288);
    std::memcpy(src.data(), payload.data(), payload.size());
    std::vector<uint32_t> sums(384 * 288);
    qvlink::BoxMean3x3(src.data(), smooth.data(), sums.data(), 384, 288);
    EXPECT_TRUE(std::equal(smooth.begin(), smooth.end(), r.rec.slotFrame));
    // The caller's buffer keeps the unsmoothed values, extra row included; only the slot's frame
    // is smoothed.
    EXPECT_EQ(std::memcmp(r.raw.data(), payload.data(), payload.size()), 0);
}

}  // namespace
