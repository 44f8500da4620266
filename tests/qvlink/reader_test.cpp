// The bounded payload reader: staging, split and coalesced input, and every length rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "loopback.h"
#include "netlog.h"
#include "reader.h"

using namespace qvtest;

namespace {

// Receive state that belongs to the caller: count is the number of unread bytes and offset is
// where they start. The reader holds only pointers to these, so a Staging must outlive the readers
// that use it.
struct Staging {
    uint8_t buffer[8192] = {};
    uint32_t count = 0;
    uint32_t offset = 0;
};

TEST(Reader, HeaderSplitAcrossTwoWrites) {
    LoopbackPair pair;
    Staging st;
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset);
    const Bytes ack = Packet(0x06, {0x24, 0x00, 0x07, 0x00});
    // The header is 16 bytes, so cutting at 7 leaves it incomplete. The pause makes the two parts
    // arrive in separate receives, and the reader has to keep the first part while it waits.
    std::thread camera([&] {
        pair.CameraSends(Bytes(ack.begin(), ack.begin() + 7));
        Sleep(100);
        pair.CameraSends(Bytes(ack.begin() + 7, ack.end()));
    });
    qvlink::PacketHeader h;
    ASSERT_EQ(rd.ReadHeader(h), 1);
    camera.join();
    EXPECT_EQ(h.magic, 0x4B455A02u);
    EXPECT_EQ(h.length, 20u);
    EXPECT_EQ(h.id, 0x06);
    uint8_t p[4];
    ASSERT_EQ(rd.ReadExact(h, p, 4), 1);
    EXPECT_EQ(p[0], 0x24);
    EXPECT_EQ(p[2], 0x07);
    EXPECT_EQ(st.count, 0u);
}

TEST(Reader, CoalescedPacketsStayStaged) {
    LoopbackPair pair;
    Staging st;
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset);
    const Bytes first = Packet(0x06, {1, 0, 2, 0});
    const Bytes second = Packet(0xA2, Bytes(24, 9));
    pair.CameraSends(Concat(first, second));
    // Both packets must have arrived before the first receive, or the counts below would depend on
    // timing.
    Sleep(100);
    qvlink::PacketHeader h;
    ASSERT_EQ(rd.ReadHeader(h), 1);
    // One receive took both packets: what is not consumed stays in the staging buffer.
    EXPECT_EQ(st.count + 16, first.size() + second.size());
    EXPECT_EQ(st.offset, 16u);
    uint8_t p[4];
    ASSERT_EQ(rd.ReadExact(h, p, 4), 1);
    EXPECT_EQ(st.count, second.size());
    ASSERT_EQ(rd.ReadHeader(h), 1);
    EXPECT_EQ(h.id, 0xA2);
    uint8_t core[24];
    ASSERT_EQ(rd.ReadExact(h, core, 24), 1);
    EXPECT_EQ(core[23], 9);
    EXPECT_EQ(st.count, 0u);
    // Once the buffer is drained the offset returns to 0, so the next receive has the whole buffer
    // to fill.
    EXPECT_EQ(st.offset, 0u);
}

TEST(Reader, LargeReadsBypassStagingWithoutOverreading) {
    LoopbackPair pair;
    Staging st;
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset);
    // Far more than the 8192 staging bytes. The read must still stop exactly at the end of this
    // block, or the header of the next packet would be lost.
    Bytes big(100000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31);
    const Bytes next = Packet(0x06, {5, 0, 6, 0});
    // Sending from a second thread keeps a full socket buffer from blocking the test before it
    // starts to read.
    std::thread camera([&] { pair.CameraSends(Concat(big, next)); });
    Bytes got(big.size());
    ASSERT_EQ(rd.Read(got.data(), got.size()), 1);
    EXPECT_EQ(got, big);
    qvlink::PacketHeader h;
    ASSERT_EQ(rd.ReadHeader(h), 1);
    EXPECT_EQ(h.id, 0x06);
    camera.join();
}

// The length in the header counts the 16 header bytes, so 20 means a payload of 4. ReadExact wants
// precisely the bytes needed; ReadPrefix accepts more, keeps the first ones and drops the rest, up
// to a cap of 16 MiB.
TEST(Reader, LengthRules) {
    struct Case {
        const char* name;
        uint32_t totalLength;
        bool exact;
        size_t need;
        int expect;
        size_t consumed;  // payload bytes taken from the line
    };
    const Case cases[] = {
        {"exact fits", 20, true, 4, 1, 4},
        {"exact one long", 22, true, 4, -1005, 0},
        {"exact one short", 19, true, 4, -1005, 0},
        {"total below header", 15, true, 0, -1005, 0},
        {"total zero", 0, false, 0, -1005, 0},
        {"prefix keeps first bytes", 16 + 80, false, 64, 1, 80},
        {"prefix too short", 16 + 63, false, 64, -1005, 0},
        {"prefix over the cap", 16 + (16u << 20) + 1, false, 64, -1005, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        Staging st;
        qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset);
        Bytes line = Header(0x30, c.totalLength);
        Bytes payload(200, 0x5A);
        line.insert(line.end(), payload.begin(), payload.end());
        pair.CameraSends(line);
        qvlink::PacketHeader h;
        ASSERT_EQ(rd.ReadHeader(h), 1);
        uint8_t dest[200] = {};
        const int got = c.exact ? rd.ReadExact(h, dest, c.need) : rd.ReadPrefix(h, dest, c.need);
        EXPECT_EQ(got, c.expect);
        if (got != 1) continue;
        // The bytes left on the line are exactly the ones after the payload.
        Sleep(50);
        u_long onLine = 0;
        ioctlsocket(pair.library(), FIONREAD, &onLine);
        // Staged and unreceived bytes are added together, because how much one receive took ahead
        // does not matter. For the first case this is 200 - 4 = 196.
        EXPECT_EQ(size_t(st.count) + onLine, payload.size() - c.consumed);
    }
}

TEST(Reader, ExactReaderNeverTakesTheNextPacket) {
    LoopbackPair pair;
    // Without staging there is nowhere to keep surplus bytes, so the reader may receive only what
    // it was asked for. A second, unrelated reader can then start at the next header.
    qvlink::PacketReader rd(pair.library());
    pair.CameraSends(Concat(Packet(0x30, Bytes(64, 1)), Packet(0x06, {7, 0, 8, 0})));
    Sleep(100);
    qvlink::PacketHeader h;
    uint8_t p[64];
    ASSERT_EQ(rd.ReadHeader(h), 1);
    ASSERT_EQ(rd.ReadExact(h, p, 64), 1);
    qvlink::PacketReader again(pair.library());
    ASSERT_EQ(again.ReadHeader(h), 1);
    EXPECT_EQ(h.id, 0x06);
}

TEST(Reader, PeerClosingMidPacketGivesMinus10AfterElevenEmptyReceives) {
    const std::string home = MakeLogHome("reader_close");
    qvlink::SetNetLogBaseFolder(home);
    // The log is counted below, so lines from an earlier run must go first.
    DeleteFileA(qvlink::NetLogPath().c_str());
    LoopbackPair pair;
    Staging st;
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset);
    pair.CameraSends(Bytes(100, 1));
    pair.CameraCloses();
    uint8_t dest[1000];
    // The 100 bytes sent before the close do not complete the read; each receive after them
    // returns 0 and is logged before the reader gives up.
    EXPECT_EQ(rd.Read(dest, sizeof dest), -10);
    const std::string log = ReadFileText(qvlink::NetLogPath());
    EXPECT_EQ(CountOccurrences(log, "[receiveCameraMessage] size 0"), 11);
    EXPECT_EQ(CountOccurrences(log, "[receiveCameraMessage] size 0\n"), 0) << "no line end of its own";
    qvlink::SetNetLogBaseFolder("");
}

TEST(Reader, TimeLimitEndsTheWait) {
    LoopbackPair pair;
    Staging st;
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset, 300);
    const DWORD start = GetTickCount();
    uint8_t dest[16];
    EXPECT_EQ(rd.Read(dest, sizeof dest), -10);
    const DWORD took = GetTickCount() - start;
    // The lower bound is below the 300 ms limit to allow for the coarse steps of GetTickCount, and
    // the upper one is wide for a busy machine.
    EXPECT_GE(took, 200u);
    EXPECT_LT(took, 3000u);
}

TEST(Reader, TimeLimitCoversTheWholeRead) {
    LoopbackPair pair;
    Staging st;
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        // One byte each 100 ms for up to 4 seconds. No gap reaches 500 ms, so a limit restarted by
        // each receive would not fire before the 3000 ms bound; and 40 bytes cannot fill the 64
        // asked for.
        for (int i = 0; i < 40 && !stop; ++i) {
            pair.CameraSends(Bytes(1, 0x02));
            Sleep(100);
        }
    });
    qvlink::PacketReader rd(pair.library(), st.buffer, &st.count, &st.offset, 500);
    const DWORD start = GetTickCount();
    uint8_t dest[64];
    EXPECT_EQ(rd.Read(dest, sizeof dest), -10) << "a dribbling peer does not extend the limit";
    EXPECT_LT(GetTickCount() - start, 3000u);
    // Lets the sender leave its loop early, so the join does not wait for all 40 bytes.
    stop = true;
    trickle.join();
}

// A missing staging buffer and a missing destination are both refused with -1000, before any wait
// on the silent peer.
TEST(Reader, NullBuffersAreRefused) {
    LoopbackPair pair;
    uint32_t count = 0, offset = 0;
    qvlink::PacketReader noStaging(pair.library(), nullptr, &count, &offset);
    uint8_t dest[4];
    EXPECT_EQ(noStaging.Read(dest, 4), -1000);
    qvlink::PacketReader rd(pair.library());
    EXPECT_EQ(rd.Read(nullptr, 4), -1000);
}

}  // namespace
