// One packet per call into the record: the dispatch table, frames, failures and the other readers.
#include <gtest/gtest.h>

#include "frame_filters.h"
#include "keepalive.h"
#include "packet.h"
#include "protocol.h"
#include "qvlink/data_block.h"
#include "record_fixture.h"
#include "replies.h"
#include "slots.h"

using namespace qvtest;

namespace {

void DropTimer(HANDLE timer) { qvlink::DeleteKeepAliveLocked(timer); }

// What a row expects of the record beyond the status and the kind.
using RecordCheck = void (*)(const IRF_IR_CAM_DATA_T& rec, const Bytes& line);

// The payload starts at byte 16, after the header, with two little-endian 16-bit values: bytes 1,
// 0, 2, 0 give 1 and 2.
void RepliedValues(const IRF_IR_CAM_DATA_T& rec, const Bytes& line) {
    EXPECT_EQ(rec.replyValue1, qvlink::GetU16LE(line.data() + 16));
    EXPECT_EQ(rec.replyValue2, qvlink::GetU16LE(line.data() + 18));
}

void BoundSlot(const IRF_IR_CAM_DATA_T& rec, const Bytes&) {
    // These two are ASSERTs because the index is used for SlotAt right after; outside 0 to 31
    // there is no slot to look at.
    ASSERT_GE(rec.slotIndex, 0);
    ASSERT_LT(rec.slotIndex, 32);
    EXPECT_EQ(rec.slot, qvlink::SlotAt(rec.slotIndex));
    EXPECT_EQ(rec.slotFrame, qvlink::SlotAt(rec.slotIndex)->smoothBuffer);
    EXPECT_EQ(rec.securityWord, 3u) << "3 for level 32, the mask 0x0003 otherwise";
}

// A refused level still leaves the block in the record, but no slot may be bound to it.
void StoredWithoutSlot(const IRF_IR_CAM_DATA_T& rec, const Bytes& line) {
    EXPECT_EQ(qvlink::block::DataLevel(rec.dataBlock), qvlink::block::DataLevel(line.data() + 16))
        << "the block is stored";
    EXPECT_EQ(rec.slot, nullptr);
}

// The address is four bytes at offset 6 of the payload. Comparing it with the simulator's setting
// as well confirms that the offset is the right one.
void CameraAddress(const IRF_IR_CAM_DATA_T& rec, const Bytes& line) {
    EXPECT_EQ(rec.cameraAddress, qvlink::GetU32LE(line.data() + 16 + 6));
    EXPECT_EQ(rec.cameraAddress, camsim::Settings{}.ipv4);
}

void CoreInfo(const IRF_IR_CAM_DATA_T& rec, const Bytes&) {
    EXPECT_EQ(rec.coreWord, 0x00010203u);
    EXPECT_EQ(rec.coreValue1, 1);
    EXPECT_EQ(rec.coreValue2, 2);
}

// Every kind of packet a camera sends once connected, and what one read makes of it.
TEST(Dispatch, Table) {
    struct Case {
        const char* name;
        Bytes line;
        int result;
        int kind;
        bool payloadLeft;   // refused before its payload: the payload stays on the line (or staged)
        RecordCheck check;  // null: nothing more to check
    };
    // A wrong payload size gives -1005 and leaves the payload unread. Level 31 is refused while 32
    // and 33 are accepted. A NAK is a failure (-100) that still sets a kind, unlike the other
    // failures here, which show -1.
    const Case cases[] = {
        {"ACK", camsim::BuildReply(0x06, 0x21, 3), 1, 0, false, RepliedValues},
        {"ACK six bytes", Packet(0x06, {0x21, 0, 3, 0, 0, 0}), -1005, -1, true, nullptr},
        {"NAK", camsim::BuildReply(0x15, 0x27, 4), -100, 1, false, RepliedValues},
        {"data block", Packet(0x25, DataBlock(33, 0x20)), 1, 8, false, BoundSlot},
        {"data block level 31", Packet(0x25, DataBlock(31, 0x20)), -1003, -1, false, StoredWithoutSlot},
        {"data block level 32", Packet(0x25, DataBlock(32, 0x20)), 1, 8, false, BoundSlot},
        {"data block short", Packet(0x25, Bytes(511, 0)), -1005, -1, true, nullptr},
        {"system data", Packet(0x30, camsim::BuildSysData({})), 1, 13, false, CameraAddress},
        {"system data long", Packet(0x30, Bytes(65, 0)), -1005, -1, true, nullptr},
        {"core info", Packet(0xA2, camsim::BuildCoreInfo()), 1, 23, false, CoreInfo},
        {"unknown id", Packet(0x20, {}), -20, -1, true, nullptr},
        {"frame before any block", Packet(0x23, Bytes(8, 0)), -1003, -1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair and record for each row keep the rows independent; the frame before any block
        // must not find a slot from an earlier row.
        LoopbackPair pair;
        // Declared after the pair, so it is destroyed first, while the socket still exists.
        SlotRelease release(pair.library());
        CameraRecord r;
        HANDLE timer = nullptr;
        pair.CameraSends(c.line);
        EXPECT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), c.result);
        EXPECT_EQ(r.rec.lastKind, c.kind);
        if (c.check) c.check(r.rec, c.line);
        if (c.payloadLeft) {
            // Gives the rest of the packet time to arrive, since FIONREAD counts only what is
            // already there.
            Sleep(50);
            u_long onLine = 0;
            ioctlsocket(pair.library(), FIONREAD, &onLine);
            // The reader may have taken some of the payload into its staging buffer, so the two
            // parts are added: for the six-byte ACK they must come to 22 - 16 = 6.
            EXPECT_EQ(r.rec.stagedCount + onLine, c.line.size() - 16);
        }
    }
}

// The socket is invalid in all three calls, yet each code names the argument at fault, so
// arguments are checked before anything is read.
TEST(Dispatch, NullArguments) {
    CameraRecord r;
    HANDLE timer = nullptr;
    EXPECT_EQ(GetIRImages2(INVALID_SOCKET, nullptr, &r.rec), -1001);
    EXPECT_EQ(GetIRImages2(INVALID_SOCKET, &timer, nullptr), -1001);
    r.rec.stagingBuffer = nullptr;
    EXPECT_EQ(GetIRImages2(INVALID_SOCKET, &timer, &r.rec), -1000);
    EXPECT_EQ(r.rec.lastKind, -1);
}

TEST(Dispatch, FramesOfEverySensor) {
    struct Case {
        uint8_t model;
        uint32_t width, height;
        size_t total;
    };
    // The total is the 16-byte header plus two bytes per value for one row more than the image: 2
    // * 384 * 289 + 16 = 221968.
    const Case cases[] = {{0x20, 384, 288, 221968}, {0x21, 640, 480, 615696}, {0x22, 1024, 768, 1574928}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.model));
        LoopbackPair pair;
        SlotRelease release(pair.library());
        CameraRecord r;
        HANDLE timer = nullptr;
        const Bytes payload = FramePayload(c.width, c.height, 77);
        const Bytes frame = Packet(0x23, payload);
        ASSERT_EQ(frame.size(), c.total);
        {
            // Sent from another thread, because a large frame may not fit into the socket buffers
            // and sending here would then block before the first read.
            AsyncSend camera(pair, Concat(Packet(0x25, DataBlock(33, c.model)), Concat(frame, frame)));
            // This read takes the data block, whose model sets the frame size for the two frames
            // that follow.
            ASSERT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1);
            for (int i = 0; i < 2; ++i) {
                // Cleared each time, so the second frame cannot pass on what the first one left.
                std::fill(r.raw.begin(), r.raw.end(), 0);
                ASSERT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1);
                EXPECT_EQ(r.rec.lastKind, 5);
                EXPECT_EQ(std::memcmp(r.raw.data(), payload.data(), payload.size()), 0);
                // The extra row comes after width * height image values; 77 is the number given to
                // FramePayload above.
                EXPECT_EQ(r.raw[size_t(c.width) * c.height + 146], 77) << "frame number in the metadata row";
            }
        }
        EXPECT_EQ(r.rec.stagedCount, 0u);
    }
}

// A wrong length or model is refused before the payload is read, while a raw buffer that is too
// small is found with the packet consumed, so the stream stays aligned.
TEST(Dispatch, FrameLengthAndCapacityRules) {
    const uint32_t w = 384, h = 288, values = w * (h + 1);
    struct Case {
        const char* name;
        int valueDelta;  // payload length off by this many values
        uint32_t capacity;
        uint8_t model;
        int result;
        bool consumed;
    };
    const Case cases[] = {
        {"one value short", -1, values, 0x20, -1005, false},
        {"one value long", 1, values, 0x20, -1005, false},
        {"capacity one short", 0, values - 1, 0x20, -1004, true},
        {"unsupported model", 0, values, 0x23, -1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        SlotRelease release(pair.library());
        CameraRecord r;
        r.rec.rawCapacity = c.capacity;
        HANDLE timer = nullptr;
        Bytes payload = FramePayload(w, h);
        // For -1 the product turns into a huge unsigned value, and the sum wraps around to two
        // bytes less, as intended.
        payload.resize(payload.size() + 2 * c.valueDelta, 0);
        // A small ACK behind the frame shows whether the next read starts at a packet boundary.
        const Bytes next = Packet(0x06, {1, 0, 2, 0});
        AsyncSend camera(pair, Concat(Packet(0x25, DataBlock(33, c.model)), Concat(Packet(0x23, payload), next)));
        ASSERT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1);
        std::fill(r.raw.begin(), r.raw.end(), 0xEEEE);
        EXPECT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), c.result);
        EXPECT_EQ(r.raw[0], 0xEEEE) << "the raw buffer keeps what it had";
        if (c.consumed) {
            EXPECT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1) << "the next packet parses";
            EXPECT_EQ(r.rec.lastKind, 0);
        } else {
            // Drain what the failed call left so the sender can finish.
            size_t left = payload.size() + next.size() - r.rec.stagedCount;
            std::vector<char> sink(1 << 16);
            while (left > 0) {
                const int n = recv(pair.library(), sink.data(), int(std::min(left, sink.size())), 0);
                ASSERT_GT(n, 0);
                left -= size_t(n);
            }
        }
    }
}

// A header with a wrong magic number gives -12, and the library answers the camera by itself.
TEST(Dispatch, BadMagicIsAnsweredWithNak) {
    LoopbackPair pair;
    CameraRecord r;
    HANDLE timer = nullptr;
    pair.CameraSends(Header(0x23, 16, 0x12345678));
    EXPECT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), -12);
    // 20 bytes of NAK (header and two 16-bit values) and 16 bytes of keep-alive.
    const Bytes got = pair.CameraReceives(36);
    ASSERT_EQ(got.size(), 36u);
    // The NAK repeats the id of the refused packet, 0x23, followed by the value 1.
    const Bytes nak = Packet(0x15, {0x23, 0, 1, 0});
    EXPECT_TRUE(std::equal(nak.begin(), nak.end(), got.begin()));
    EXPECT_EQ(got[20 + 8], 0x20) << "then the keep-alive";
    // The answer started a keep-alive, which has to be stopped before the pair goes away.
    DropTimer(timer);
}

TEST(Dispatch, NoFreeSlotIsAnError) {
    std::vector<uintptr_t> taken;
    {
        qvlink::SlotLockGuard lock;
        const Bytes block = DataBlock(33, 0x20);
        // Takes slots under made-up keys until the call reports that none is left. The keys are
        // kept so that exactly these slots can be given back.
        for (uintptr_t key = 0x7000; qvlink::BuildRangeTables(key, block.data()) >= 0; ++key) taken.push_back(key);
    }
    // At most 32, not exactly: the loop can take only the slots that were free at the start.
    ASSERT_LE(taken.size(), 32u);
    LoopbackPair pair;
    CameraRecord r;
    HANDLE timer = nullptr;
    pair.CameraSends(Concat(Packet(0x25, DataBlock(33, 0x20)), Packet(0x23, FramePayload(8, 1))));
    EXPECT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), -1);
    EXPECT_EQ(r.rec.slotIndex, -1);
    EXPECT_EQ(r.rec.slot, nullptr);
    EXPECT_EQ(r.rec.slotFrame, nullptr);
    qvlink::SlotLockGuard lock;
    // Slots are shared by the whole process, so later tests need them back.
    for (uintptr_t key : taken) qvlink::ReleaseCamDataSlot(key);
}

TEST(Dispatch, FrameFiltersTouchOnlyTheImageRows) {
    const uint32_t w = 384, h = 288;
    for (int filter : {0, 1, 2, 3}) {
        SCOPED_TRACE(filter);
        LoopbackPair pair;
        SlotRelease release(pair.library());
        CameraRecord r;
        r.rec.frameFilter = filter;
        HANDLE timer = nullptr;
        Bytes payload = FramePayload(w, h);
        // Isolated high values give the smoothing something to change; every 97th value spreads
        // them over different columns.
        for (size_t i = 0; i < size_t(w) * h; i += 97) Put16(payload, 2 * i, 60000);  // spikes
        AsyncSend camera(pair, Concat(Packet(0x25, DataBlock(33, 0x20)), Packet(0x23, payload)));
        ASSERT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1);
        ASSERT_EQ(QVAPI_GetIRImages(pair.library(), &timer, &r.rec), 1);
        std::vector<uint16_t> src(size_t(w) * (h + 1)), expect(size_t(w) * h);
        std::memcpy(src.data(), payload.data(), payload.size());
        std::vector<uint32_t> scratch(size_t(w) * h);
        // Starts from the unfiltered image, so values a filter does not write are expected as
        // received.
        std::copy(src.begin(), src.begin() + expect.size(), expect.begin());
        // The expected image comes from the library's own filter. The test therefore checks that
        // the read applies the chosen filter to the image rows, not the filter's arithmetic.
        qvlink::ApplyFrameFilter(filter, src.data(), expect.data(), scratch.data(), w, h);
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), r.raw.begin()));
        EXPECT_TRUE(std::equal(src.begin() + expect.size(), src.end(), r.raw.begin() + expect.size()))
            << "metadata row as received";
    }
}

}  // namespace
