// The SDK library against the simulated camera over real loopback TCP: the connect sequence with its log
// lines, keep-alive timing, frames of every sensor size, and faults. What one read makes of each kind of
// packet is the unit tests' dispatch table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "camsim.h"
#include "protocol.h"
#include "qvlink/data_block.h"
#include "sdk_session.h"

namespace camsim {
namespace {

using namespace std::chrono_literals;
using test::NetLog;
using test::SdkConnection;
using Ms = std::chrono::milliseconds;

// Runs the SDK against a simulated camera over loopback TCP and compares what both ends saw: the
// library's status, record and log on one side, the packets with their arrival times on the other.
// The usual path is to start the camera, connect through SdkConnection, act, wait until the camera
// has received the last expected packet, and only then copy the packet list, because arrival lags
// behind the SDK call. Tests that look at one phase clear the list first. The log folder is shared
// by all tests and emptied before each.
const std::vector<uint8_t> kNakAfterBadMagic = {0x02, 0x5A, 0x45, 0x4B, 0x14, 0x00, 0x00, 0x00, 0x15, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, 0x00, 0x01, 0x00};

// A keep-alive this soon after a send is the restarted timer's first, never the 7 s rhythm's: far enough below
// the period that a loaded machine's scheduling cannot push it past.
constexpr Ms kAtOnce = 1500ms;

// Signed, so it is negative when b is earlier than a. Fractions are cut: a gap of 1500.9 ms counts
// as 1500.
Ms Between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration_cast<Ms>(b - a); }

std::vector<uint16_t> Ids(const std::vector<ReceivedPacket>& packets) {
    std::vector<uint16_t> ids;
    for (const auto& p : packets) ids.push_back(p.id);
    return ids;
}

// Text for failure messages. Times are relative to the first packet in the list, not to the start
// of the test.
std::string Describe(const std::vector<ReceivedPacket>& packets) {
    std::ostringstream s;
    // front() below needs at least one packet.
    if (packets.empty()) return "(none)";
    const auto t0 = packets.front().time;
    for (const auto& p : packets)
        s << std::hex << "0x" << p.id << std::dec << "@" << Between(t0, p.time).count() << "ms ";
    return s.str();
}

// The first packet with this id at or after index from; packets.size() when there is none.
size_t Find(const std::vector<ReceivedPacket>& packets, uint16_t packetId, size_t from = 0) {
    // A start at or beyond the end just returns size(). This lets calls be nested: when the inner
    // search finds nothing, the outer one finds nothing either.
    for (size_t i = from; i < packets.size(); ++i) {
        if (packets[i].id == packetId) return i;
    }
    return packets.size();
}

// Every packet but the keep-alives must be followed by a keep-alive at once: the send restarts the timer.
void ExpectKeepAliveAfterEach(const std::vector<ReceivedPacket>& packets, uint16_t packetId) {
    // Judges the first packet with this id; later ones with the same id are not looked at. The
    // ASSERT macros need a void function and leave only this helper, so the calling test goes on
    // after a failure.
    const size_t at = Find(packets, packetId);
    ASSERT_LT(at, packets.size()) << "no 0x" << std::hex << packetId << " in " << Describe(packets);
    const size_t alive = Find(packets, id::kAlive, at + 1);
    ASSERT_LT(alive, packets.size()) << "no keep-alive after 0x" << std::hex << packetId;
    EXPECT_LE(Between(packets[at].time, packets[alive].time), kAtOnce) << Describe(packets);
}

// Shared set-up of the wire tests. A test's SdkConnection is a local and is gone before these
// members are, so the library's end closes while the camera still exists.
class SdkWire : public testing::Test {
protected:
    // Several tests compare or count log lines, which works only from an empty log.
    void SetUp() override { log.Clear(); }

    // May be called again within a test: the previous simulator is destroyed when the new one
    // takes its place. Port() is meaningful only after this has returned true.
    bool StartCamera(Settings s = {}) {
        camera = std::make_unique<CameraSimulator>(s);
        return camera->Start();
    }
    uint16_t Port() const { return camera->Port(); }

    NetLog log;
    std::unique_ptr<CameraSimulator> camera;
};

TEST_F(SdkWire, ConnectSequenceAsTheCameraSeesItAndAsTheLogTellsIt) {
    ASSERT_TRUE(StartCamera());
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    EXPECT_NE(c.sock, INVALID_SOCKET);
    EXPECT_NE(c.timer, nullptr);
    EXPECT_NE(c.timer, INVALID_HANDLE_VALUE);
    // Connect returns before the keep-alive behind its last request has necessarily arrived, so
    // the list is copied only once that one is in.
    ASSERT_TRUE(camera->WaitFor(
        [](const auto& p) { return Find(p, id::kAlive, Find(p, id::kCoreInfoRequest)) < p.size(); }, 3s));

    const auto packets = camera->Packets();
    std::vector<uint16_t> requests;
    for (uint16_t i : Ids(packets)) {
        // How many keep-alives fall between the requests depends on timing, so they are left out
        // of the exact comparison.
        if (i != id::kAlive) requests.push_back(i);
    }
    EXPECT_EQ(requests, (std::vector<uint16_t>{id::kCamDataRequest, id::kCoreInfoRequest})) << Describe(packets);
    ExpectKeepAliveAfterEach(packets, id::kCamDataRequest);
    ExpectKeepAliveAfterEach(packets, id::kCoreInfoRequest);
    for (const auto& p : packets) {
        // Requests and keep-alives are bare 16-byte headers without a payload.
        EXPECT_EQ(p.length, 16u);
        EXPECT_EQ(p.firstWord, kMagic);
    }

    // What the record holds after the sequence.
    EXPECT_EQ(c.record.lastKind, IRF_KIND_COREINFO);
    EXPECT_EQ(c.record.coreWord, 0x00010203u);
    EXPECT_EQ(c.record.coreValue1, 1);
    EXPECT_EQ(c.record.coreValue2, 2);
    EXPECT_EQ(qvlink::block::DataLevel(c.record.dataBlock), 33);
    EXPECT_EQ(qvlink::block::Model(c.record.dataBlock), kAlder.code);
    EXPECT_GE(c.record.slotIndex, 0);
    // There are 32 slots, so valid indexes are 0 to 31.
    EXPECT_LT(c.record.slotIndex, 32);
    EXPECT_EQ(c.record.securityWord, 3u);
    // Nothing read ahead is left over: the next read starts at a packet boundary.
    EXPECT_EQ(c.record.stagedCount, 0u);

    // Compared as a whole, so an added, missing or reordered line fails the test. Only the port
    // varies between runs.
    const std::vector<std::string> expected = {
        "===== [ QVAPI_Connect2 ] Start. =====",
        "01. [ OpenConnect ] Start - pHandle[-1], pTimerID[-1], Dest[127.0.0.1], Port[" + std::to_string(Port()) +
            "], Protocol[2], Type[1]",
        "02. [ CSocketComm::ConnectTo ] Start.",
        "03. [ CSocketComm::ConnectTo ] socket() is OK.",
        "04. [ CSocketComm::ConnectTo ] Create Socket success.",
        "05. [ OpenConnect ] End - ConnectTo OK. Start Alive Packet.",
        "06. [ QVAPI_Connect2 ] OpenConnect OK",
        "07. [ QVAPI_Connect2 ] _IRF_REQ_CAM_DATA -> SendCameraMessage OK",
        "08. [ QVAPI_Connect2 ] GetIRImages2() OK",
        "09. [ QVAPI_Connect2 ] IsSupportModel OK",
        "10. [ QVAPI_Connect2 ] _IRF_COREINFO -> SendCameraMessage OK",
        "11. [ QVAPI_Connect2 ] GetIRImages2() OK",
        "12. [ QVAPI_Connect2 ] Connect success. -> Finish.",
        "===== [ QVAPI_Connect2 ] End. =====",
    };
    EXPECT_EQ(log.Lines(), expected) << log.Text();
}

TEST_F(SdkWire, WithoutALogFolderNothingIsLoggedAndTheConnectStillWorks) {
    ASSERT_TRUE(StartCamera());
    // RemoveDirectoryA removes only an empty folder, so the files must go first. The folder is
    // made again at the end, because later tests log into it.
    log.ClearAll();
    ASSERT_TRUE(::RemoveDirectoryA(log.Folder().c_str()));
    {
        // The connection ends with this scope, so logging during its clean-up would also be
        // noticed by the check below.
        SdkConnection c;
        EXPECT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    }
    EXPECT_EQ(::GetFileAttributesA(log.Folder().c_str()), INVALID_FILE_ATTRIBUTES) << "the library made the folder";
    ::CreateDirectoryA(log.Folder().c_str(), nullptr);
}

TEST_F(SdkWire, DisconnectClosesTheConnectionAndReleasesTheSlot) {
    ASSERT_TRUE(StartCamera());
    {
        SdkConnection c;
        ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
        EXPECT_EQ(QVAPI_Disconnect(&c.sock, &c.timer), IRF_NO_ERROR);
        EXPECT_EQ(c.sock, INVALID_SOCKET);
        EXPECT_EQ(c.timer, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(camera->WaitForConnections(1, 1, 3s)) << "the camera sees the close";
        // Disconnecting again with both handles already invalid is a successful no-op, so callers
        // need not remember whether they have disconnected.
        EXPECT_EQ(QVAPI_Disconnect(&c.sock, &c.timer), IRF_NO_ERROR);
        EXPECT_EQ(c.sock, INVALID_SOCKET);
        EXPECT_EQ(c.timer, INVALID_HANDLE_VALUE);
        // A send after the disconnect (the application's file mode does this) sends nothing and must not crash.
        EXPECT_EQ(QVAPI_SendCameraConfig(c.sock, &c.timer, 1025, 0, 0, 0, 0), IRF_NO_ERROR);
    }
    // More cycles than there are slots: each disconnect gives its slot back.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        SdkConnection c;
        ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
        // If no disconnect freed its slot, the first connection and passes 0 to 30 would use up
        // all 32, and pass 31 would fail here.
        ASSERT_GE(c.record.slotIndex, 0);
        QVAPI_Disconnect(&c.sock, &c.timer);
        // The connection before the loop counts too: after pass 0 the camera has seen two
        // connections opened and closed. Waiting keeps the cycles from overlapping.
        ASSERT_TRUE(camera->WaitForConnections(size_t(i + 2), size_t(i + 2), 3s));
    }
}

TEST_F(SdkWire, CommandsAndConfigurationAreFollowedByAKeepAlive) {
    ASSERT_TRUE(StartCamera(Settings{.baseFps = 5}));
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    // Drops the packets of the connect sequence, so the searches below start with the first
    // configuration.
    camera->ClearPackets();
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0);
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_SETUP, 1, 262400, 0, 0);
    QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
    // TCP keeps the order, so once the keep-alive after the last send has arrived, everything sent
    // earlier has too.
    ASSERT_TRUE(
        camera->WaitFor([](const auto& p) { return Find(p, id::kAlive, Find(p, id::kStreamStart)) < p.size(); }, 3s));
    const auto packets = camera->Packets();
    ExpectKeepAliveAfterEach(packets, id::kConfig);
    ExpectKeepAliveAfterEach(packets, id::kStreamStart);

    const size_t first = Find(packets, id::kConfig);
    // The search starts one past the first hit; from the same index it would return the first
    // packet again.
    const size_t second = Find(packets, id::kConfig, first + 1);
    ASSERT_LT(second, packets.size());
    const std::vector<uint8_t> expectSetup = {0x02, 0x5A, 0x45, 0x4B, 0x30, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x11, 0x04, 0x01, 0x00, 0x00, 0x01, 0x04, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(packets[second].bytes, expectSetup);
    // Byte 16 is the first one after the header, where the configuration item stands.
    EXPECT_EQ(packets[first].U16(16), IRF_CONFIG_DIGITAL_OUT_1);
    // The length field counts the 16 header bytes as well.
    EXPECT_EQ(packets[first].length, 48u);

    // The stream started by 0x21 reaches the reader.
    const auto r = c.ReadFrame();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_NO_ERROR);
    EXPECT_EQ(c.record.lastKind, IRF_KIND_IR_DATA);
}

// The slow one: the keep-alive rhythm of an idle connection, after two sends one second apart.
TEST_F(SdkWire, KeepAliveComesAtOnceAfterASendThenEverySevenSeconds) {
    ASSERT_TRUE(StartCamera());
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    // Gives the keep-alive of the connect sequence time to arrive before the list is cleared;
    // otherwise it could be counted in the measurement.
    std::this_thread::sleep_for(300ms);
    camera->ClearPackets();
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0);
    std::this_thread::sleep_for(1000ms);
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_DIGITAL_OUT_2, 0, 0, 0, 0);
    const auto enoughAlives = [](const std::vector<ReceivedPacket>& p) {
        // When either configuration is missing this is size(), the count stays 0 and the wait goes
        // on.
        const size_t second = Find(p, id::kConfig, Find(p, id::kConfig) + 1);
        size_t n = 0;
        for (size_t i = second; i < p.size(); ++i) n += p[i].id == id::kAlive;
        return n >= 3;
    };
    // Three keep-alives span two periods, about 14 s after the second send, so 20 s leaves room
    // for a slow machine.
    ASSERT_TRUE(camera->WaitFor(enoughAlives, 20s)) << Describe(camera->Packets());
    const auto packets = camera->Packets();

    const size_t first = Find(packets, id::kConfig);
    const size_t second = Find(packets, id::kConfig, first + 1);
    ASSERT_LT(second, packets.size());
    // About a second apart (later on a loaded machine), and well inside the 7 s period.
    EXPECT_GE(Between(packets[first].time, packets[second].time), 900ms) << Describe(packets);
    EXPECT_LT(Between(packets[first].time, packets[second].time), 5000ms) << Describe(packets);
    // Between the two sends: the keep-alive that follows the first, at once. A second one may slip out of a
    // timer that fired just as the send replaced it, but none comes later.
    std::vector<ReceivedPacket> between(packets.begin() + first + 1, packets.begin() + second);
    // At least one keep-alive is required: the first send must have restarted the timer by itself,
    // without help from the second.
    ASSERT_GE(between.size(), 1u) << Describe(packets);
    ASSERT_LE(between.size(), 2u) << Describe(packets);
    for (const auto& p : between) {
        EXPECT_EQ(p.id, id::kAlive);
        EXPECT_LE(Between(packets[first].time, p.time), kAtOnce) << Describe(packets);
    }

    std::vector<Clock::time_point> alives;
    for (size_t i = second + 1; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].id, id::kAlive);
        // A second keep-alive close behind the first is a leftover of the replaced timer and would
        // spoil the first gap. With arrivals at 5, 20, 7010 and 14015 ms the one at 20 is dropped
        // and the gaps are 7005 and 7005. Later ones are never dropped, so an irregular rhythm
        // still fails.
        const bool stray = alives.size() == 1 && Between(alives[0], packets[i].time) < kAtOnce;
        if (!stray) alives.push_back(packets[i].time);
    }
    ASSERT_GE(alives.size(), 3u);
    EXPECT_LE(Between(packets[second].time, alives[0]), kAtOnce);
    for (size_t i = 1; i < 3; ++i) {
        const auto gap = Between(alives[i - 1], alives[i]).count();
        // The period is 7000 ms with 5 percent allowed either way.
        EXPECT_GE(gap, 6650) << Describe(packets);
        EXPECT_LE(gap, 7350) << Describe(packets);
    }
}

// Two cameras: the first stops reading, so its sends stall until their deadline. The second keeps
// streaming, its sends go out at once and its keep-alive follows them on time.
TEST_F(SdkWire, ACameraThatStopsReadingHoldsUpNoOtherCamera) {
    CameraSimulator stalled, healthy(Settings{.scene = Scene::Flat});
    ASSERT_TRUE(stalled.Start());
    ASSERT_TRUE(healthy.Start());
    SdkConnection a, b;
    ASSERT_EQ(a.Connect(stalled.Port()), IRF_NO_ERROR);
    ASSERT_EQ(b.Connect(healthy.Port()), IRF_NO_ERROR);
    ASSERT_EQ(QVAPI_SendCommand(b.sock, &b.timer, _IRF_STREAM_START), IRF_NO_ERROR);
    // Set only after both connects, since a camera that does not read would never answer the
    // connect sequence.
    stalled.Update([](Settings& s) { s.stopReading = true; });

    std::atomic<int> frames{0};
    // The socket is copied because QVAPI_Disconnect overwrites b.sock while this thread still uses
    // it. b.timer belongs to the main thread, which sends with it at the same time.
    std::thread reader([&, sock = b.sock] {  // the second camera's receive thread, with a timer handle of its own
        HANDLE timer = nullptr;
        // Ends with the first failed read, which the disconnect at the end of the test brings
        // about.
        while (QVAPI_GetIRImages(sock, &timer, &b.record) == IRF_NO_ERROR)
            frames += b.record.lastKind == IRF_KIND_IR_DATA;
    });
    // Shared between the sender and the main thread, which judges from the age of the running send
    // whether it is stalled.
    std::atomic<int64_t> sendingSince{0};  // steady-clock milliseconds of the send under way; 0 when none
    std::atomic<int> stalledStatus{IRF_NO_ERROR};
    std::thread sender([&, sock = a.sock] {
        const std::vector<uint8_t> palette(9228, 0x11);
        IRF_STATUS st;
        // The first sends succeed while the socket buffers still have room. When these are full,
        // one send blocks until its deadline and its error ends the loop.
        do {
            // Set anew before each send, so the age measures a single send and not the whole loop.
            sendingSince = std::chrono::duration_cast<Ms>(Clock::now().time_since_epoch()).count();
            st = SendPaletteMessage(sock, &a.timer, palette.data());
        } while (st == IRF_NO_ERROR);
        sendingSince = 0;
        stalledStatus = st;
    });
    const auto stalledFor = [&] {
        // Read once into a local: between a test for zero and the subtraction the sender could
        // otherwise reset it.
        const int64_t since = sendingSince;
        return since ? Ms(std::chrono::duration_cast<Ms>(Clock::now().time_since_epoch()).count() - since) : Ms(0);
    };
    const auto waitStart = Clock::now();
    while (stalledFor() < 500ms && Clock::now() - waitStart < 30s) std::this_thread::sleep_for(10ms);
    // Half a second inside one send tells a blocked send from one that is merely slow, and leaves
    // most of the 5 s deadline for the checks that follow.
    ASSERT_GE(stalledFor(), 500ms) << "the first camera's send never stalled";

    // Removes the connect and stream-start packets, so the configuration found below is the one
    // sent next.
    healthy.ClearPackets();
    // A baseline, because frames have been arriving since before the stall.
    const int framesBefore = frames;
    const auto start = Clock::now();
    EXPECT_EQ(QVAPI_SendCameraConfig(b.sock, &b.timer, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0), IRF_NO_ERROR);
    // The first camera's send stalls until its 5 s deadline: the second's went out while that one still waits,
    // however slowly a loaded machine ran it.
    EXPECT_GT(stalledFor(), 0ms) << "the second camera's send waited for the first one ("
                                 << Between(start, Clock::now()).count() << " ms)";
    const auto configThenAlive = [](const std::vector<ReceivedPacket>& p) {
        return Find(p, id::kAlive, Find(p, id::kConfig) + 1) < p.size();
    };
    ASSERT_TRUE(healthy.WaitFor(configThenAlive, 3s)) << Describe(healthy.Packets());
    const auto packets = healthy.Packets();
    const size_t config = Find(packets, id::kConfig);
    EXPECT_LE(Between(packets[config].time, packets[Find(packets, id::kAlive, config + 1)].time), kAtOnce);
    // Ten more frames of the second camera while the first one's send is still stalled.
    bool stillStalled = true;
    while (frames - framesBefore < 10 && (stillStalled = stalledFor() > 0ms)) std::this_thread::sleep_for(10ms);
    // Counted from the baseline, so only frames received during the stall can satisfy this.
    EXPECT_GE(frames - framesBefore, 10) << "the second camera kept streaming";
    EXPECT_TRUE(stillStalled) << "all of this happened while the first camera's send was stalled";

    // The sender ends by itself at its deadline. The join also guarantees that its final status is
    // visible here.
    sender.join();
    EXPECT_EQ(stalledStatus, IRF_CONNECTION_CLOSED) << "the stalled send failed at its deadline";
    // The reader is blocked in a receive most of the time. Closing the connection makes that
    // receive fail, so this must come before the join.
    QVAPI_Disconnect(&b.sock, &b.timer);  // ends the second camera's reader
    reader.join();
}

TEST_F(SdkWire, FramesOfEverySensorSizeArriveWhole) {
    // The model is fixed when the camera starts, so each size gets its own camera and connection.
    for (const Model& m : {kAlder, kBirch, kCedar}) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(StartCamera(Settings{.model = m, .scene = Scene::Ramp}));
        SdkConnection c;
        ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
        EXPECT_EQ(qvlink::block::Model(c.record.dataBlock), m.code);
        QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
        uint32_t previous = 0;
        for (int i = 0; i < 3; ++i) {
            const auto r = c.ReadFrame();
            ASSERT_FALSE(r.timedOut);
            ASSERT_EQ(r.status, IRF_NO_ERROR);
            ASSERT_EQ(c.record.lastKind, IRF_KIND_IR_DATA);
            // Values before this index are pixels, and the metadata row begins at it.
            const size_t image = size_t(m.width) * m.height;
            // The ramp runs across each row, so the first and last columns hold its ends. The last
            // pixel of the image shows that the final row arrived too.
            EXPECT_EQ(c.raw[0], kRawMin);
            EXPECT_EQ(c.raw[m.width - 1], kRawMax);
            EXPECT_EQ(c.raw[image - 1], kRawMax);
            // For a width of 384 the middle column is 192: 12000 x 192 / 383 = 6015 above the
            // minimum, with the fraction cut. The same order of multiplication and division as in
            // the ramp is needed to match exactly.
            EXPECT_EQ(c.raw[size_t(m.width) / 2], uint16_t(kRawMin + (12000LL * (m.width / 2)) / (m.width - 1)));
            // The metadata row arrives unfiltered: layout tag, frame number, thermistor.
            EXPECT_EQ(c.raw[image] | (uint32_t(c.raw[image + 1]) << 16), 0x4B455A02u);
            // The frame number is 32 bits wide and spread over two 16-bit values, low half first.
            const uint32_t number = c.raw[image + 146] | (uint32_t(c.raw[image + 147]) << 16);
            // The start of the numbering is not assumed; what counts is that no frame is lost or
            // repeated between reads.
            if (i > 0) {
                EXPECT_EQ(number, previous + 1);
            }
            previous = number;
            EXPECT_EQ(GetThermistorEnvVal(c.raw.data(), m.width, m.height), kThermistorRaw);
        }
        QVAPI_Disconnect(&c.sock, &c.timer);
        camera->Stop();
    }
}

TEST_F(SdkWire, SplitAndCoalescedWritesParse) {
    // TCP does not preserve write boundaries. A header may come in pieces, or several packets may
    // come at once, and the reader has to find the same packets in both cases.
    for (WriteMode mode : {WriteMode::SplitHeader, WriteMode::Coalesced}) {
        SCOPED_TRACE(mode == WriteMode::SplitHeader ? "split" : "coalesced");
        ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat, .writes = mode}));
        SdkConnection c;
        ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
        EXPECT_EQ(c.record.lastKind, IRF_KIND_COREINFO);
        QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
        // Several frames, because an error in the leftover bytes of one packet shows only when the
        // next one is parsed.
        for (int i = 0; i < 4; ++i) {
            const auto r = c.ReadFrame();
            ASSERT_FALSE(r.timedOut);
            ASSERT_EQ(r.status, IRF_NO_ERROR);
            // After a misplaced packet boundary, header or metadata bytes would stand here instead
            // of the flat value.
            EXPECT_EQ(c.raw[0], kFlatRaw);
        }
        QVAPI_Disconnect(&c.sock, &c.timer);
        camera->Stop();
    }
}

TEST_F(SdkWire, AckAndFrameCoalescedInOneWriteAreTwoPackets) {
    ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat}));
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    std::vector<uint8_t> both = BuildReply(id::kAck, 0x27, 5);
    std::vector<uint8_t> frame = BuildPacket(id::kFrame, std::vector<uint8_t>(2 * FrameValues(kAlder), 0));
    // The value depends on the position, so a lost, repeated or shifted piece of the payload shows
    // in the comparison.
    for (size_t v = 0; v < FrameValues(kAlder); ++v) PutU16LE(frame.data() + 16 + 2 * v, uint16_t(3000 + v % 7));
    both.insert(both.end(), frame.begin(), frame.end());
    // A single write, so that the acknowledgement and the start of the frame can reach the library
    // in the same receive.
    ASSERT_TRUE(camera->Send(both));

    auto r = c.ReadOnce();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_NO_ERROR);
    EXPECT_EQ(c.record.lastKind, IRF_KIND_ACK);
    EXPECT_EQ(c.record.replyValue1, 0x27);
    EXPECT_EQ(c.record.replyValue2, 5);
    // The read took more than the acknowledgement from the socket. Those bytes must be kept,
    // because the socket will not deliver them again.
    EXPECT_GT(c.record.stagedCount, 0u) << "the frame's first bytes wait in the staging buffer";
    // The waiting bytes must lie entirely inside the staging buffer.
    EXPECT_LE(c.record.stagedOffset + c.record.stagedCount, uint32_t(IRF_STAGING_BUFFER_SIZE));

    r = c.ReadOnce();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_NO_ERROR);
    EXPECT_EQ(c.record.lastKind, IRF_KIND_IR_DATA);
    // The staged start was used up together with the rest, which came from the socket.
    EXPECT_EQ(c.record.stagedCount, 0u);
    EXPECT_EQ(c.raw[0], 3000);
    // The last value is right only if the staged part and the received part were joined without a
    // gap or overlap.
    EXPECT_EQ(c.raw[FrameValues(kAlder) - 1], uint16_t(3000 + (FrameValues(kAlder) - 1) % 7));
}

// A faulty reply during the connect sequence: the documented status, both handles -1, the connection closed,
// and "Connect Fail..." in the log. No hang, no crash.
TEST_F(SdkWire, FaultyRepliesFailTheConnectCleanly) {
    struct Case {
        const char* name;
        Settings settings;
        IRF_STATUS status;
        bool naks;             // the library answers the bad header with NAK (0x23, 1) before it gives up
        size_t emptyReceives;  // "size 0" log lines of a reader that met the close (0: not counted)
    };
    const Case cases[] = {
        {"block with bad magic", Settings{.camDataFault = Fault::BadMagic}, IRF_BAD_MAGIC, true, 0},
        {"block one value short", Settings{.camDataFault = Fault::ShortPayload}, IRF_PAYLOAD_LENGTH_ERROR, false, 0},
        {"block one value long", Settings{.camDataFault = Fault::LongPayload}, IRF_PAYLOAD_LENGTH_ERROR, false, 0},
        {"unknown id instead of block", Settings{.camDataFault = Fault::UnknownId}, IRF_UNKNOWN_PACKET, false, 0},
        {"NAK instead of block", Settings{.camDataFault = Fault::Nak}, IRF_CAMERA_NAK, false, 0},
        {"close in the block", Settings{.camDataFault = Fault::CloseMidPacket}, IRF_CONNECTION_CLOSED, false, 11},
        {"data level 31", Settings{.dataLevel = 31}, IRF_DATA_LEVEL_ERROR, false, 0},
        {"core info with bad magic", Settings{.coreInfoFault = Fault::BadMagic}, IRF_BAD_MAGIC, true, 0},
        {"core info cut short", Settings{.coreInfoFault = Fault::CloseMidPacket}, IRF_CONNECTION_CLOSED, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts and searches log lines of its own, so the lines of the previous one
        // must go.
        log.Clear();
        ASSERT_TRUE(StartCamera(c.settings));
        SdkConnection conn;
        const auto start = Clock::now();
        EXPECT_EQ(conn.Connect(Port()), c.status);
        // Clearly less than the wait for a silent camera: a faulty reply is refused when it
        // arrives, not when the time limit runs out.
        EXPECT_LT(Between(start, Clock::now()), 4s);
        EXPECT_EQ(conn.sock, INVALID_SOCKET);
        EXPECT_EQ(conn.timer, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(camera->WaitForConnections(1, 1, 3s)) << "the library closed its side";
        const auto lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), ">>> [E] [ QVAPI_Connect2 ] Connect Fail..."), lines.end())
            << log.Text();
        // The end line is written on failure as well, and after everything else.
        EXPECT_EQ(lines.back(), "===== [ QVAPI_Connect2 ] End. =====");
        if (c.naks) {
            // The NAK may still be on its way when Connect has returned, so the packet list is
            // read only after waiting for it.
            ASSERT_TRUE(camera->WaitForPacket(id::kNak, 1, 2s));
            const auto packets = camera->Packets();
            EXPECT_EQ(packets[Find(packets, id::kNak)].bytes, kNakAfterBadMagic);
        } else {
            // Only a bad header is answered with a NAK. Wrong lengths, unknown ids and early
            // closes fail without sending one.
            EXPECT_EQ(camera->Count(id::kNak), 0u);
        }
        // 0 means that the count is not checked, not that no such line is expected.
        if (c.emptyReceives) {
            EXPECT_EQ(log.Count("[receiveCameraMessage] size 0"), c.emptyReceives) << log.Text();
        }
        camera->Stop();
    }
}

TEST_F(SdkWire, SilentCameraFailsTheConnectAfterTheReplyTimeLimit) {
    for (bool atCoreInfo : {false, true}) {
        SCOPED_TRACE(atCoreInfo ? "no core info" : "no data block");
        // The fault goes to one reply at a time. In the second pass the block is answered
        // normally, so the wait happens at the core information.
        Settings s;
        (atCoreInfo ? s.coreInfoFault : s.camDataFault) = Fault::NeverAnswer;
        ASSERT_TRUE(StartCamera(s));
        SdkConnection conn;
        const auto start = Clock::now();
        // Silence is reported with the same status as a closed connection, so a caller cannot tell
        // the two apart by status.
        EXPECT_EQ(conn.Connect(Port()), IRF_CONNECTION_CLOSED);
        const auto took = Between(start, Clock::now());
        // The lower bound shows that the library really waited for a slow camera, the upper one
        // that it does give up.
        EXPECT_GE(took, 4000ms);
        EXPECT_LE(took, 12000ms);
        EXPECT_EQ(conn.sock, INVALID_SOCKET);
        EXPECT_TRUE(camera->WaitForConnections(1, 1, 3s));
        camera->Stop();
    }
}

TEST_F(SdkWire, CamerasTheApplicationRefusesStillConnect) {
    struct Case {
        const char* name;
        Settings settings;
        uint32_t securityWord;
        const char* modelLine;
    };
    // Each of these connects with IRF_NO_ERROR. An unsupported model leaves only an error line in
    // the log, so the application has to check model, level and mask itself.
    const Case cases[] = {
        {"data level 32", Settings{.dataLevel = 32}, 3, "09. [ QVAPI_Connect2 ] IsSupportModel OK"},
        {"model 0x23", Settings{.reportedModelCode = 0x23}, 3, ">>> [E] [ QVAPI_Connect2 ] IsSupportModel() Fail."},
        {"range mask 0", Settings{.rangeMask = 0}, 0, "09. [ QVAPI_Connect2 ] IsSupportModel OK"},
        {"ACK before the block", Settings{.camDataFault = Fault::AckFirst}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        ASSERT_TRUE(StartCamera(c.settings));
        SdkConnection conn;
        ASSERT_EQ(conn.Connect(Port()), IRF_NO_ERROR);
        // A null line marks the case in which the replies are shifted by one and the model check
        // did not see the block.
        if (c.modelLine) {
            EXPECT_EQ(conn.record.securityWord, c.securityWord);
            const auto lines = log.Lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.modelLine), lines.end()) << log.Text();
        } else {
            // The sequence takes whatever comes first as the reply, so everything shifts by one: the block answers
            // the core-information request and the core information is still to come.
            EXPECT_EQ(conn.record.lastKind, IRF_KIND_CAM_DATA);
            // One more read brings the late core information, which shows that the stream is only
            // displaced and not damaged.
            const auto r = conn.ReadOnce();
            EXPECT_EQ(r.status, IRF_NO_ERROR);
            EXPECT_EQ(conn.record.lastKind, IRF_KIND_COREINFO);
        }
        camera->Stop();
    }
}

// The older connect always dials port 15001, so this test needs that port and skips when it is taken.
TEST_F(SdkWire, OlderConnectDialsTheDefaultPortAndRefusesWhatItCannotServe) {
    struct Case {
        const char* name;
        Settings settings;
        IRF_STATUS status;
    };
    const Case cases[] = {
        {"supported camera", Settings{}, IRF_NO_ERROR},
        {"model 0x23", Settings{.reportedModelCode = 0x23}, IRF_UNSUPPORTED_MODEL},
        {"data level 31", Settings{.dataLevel = 31}, IRF_DATA_LEVEL_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StartCamera leaves the choice of port to the simulator, while this connect needs a fixed
        // one.
        camera = std::make_unique<CameraSimulator>(c.settings);
        // GTEST_SKIP leaves the whole test, so no further case is tried once the port turns out to
        // be taken.
        if (!camera->Start(15001)) GTEST_SKIP() << "port 15001 is taken: " << camera->Error();
        SdkConnection conn;
        EXPECT_EQ(QVAPI_Connect(&conn.sock, &conn.timer, "127.0.0.1", &conn.record), c.status);
        ASSERT_TRUE(camera->WaitForPacket(id::kCamDataRequest, 1, 3s));
        if (c.status == IRF_NO_ERROR) {
            EXPECT_NE(conn.sock, INVALID_SOCKET);
            EXPECT_EQ(conn.record.lastKind, IRF_KIND_CAM_DATA);
            EXPECT_GE(conn.record.slotIndex, 0);
            QVAPI_Disconnect(&conn.sock, &conn.timer);
        } else {
            // Model 0x23 ends in an error here, while QVAPI_Connect2 only logs it and stays
            // connected.
            EXPECT_EQ(conn.sock, INVALID_SOCKET);
            EXPECT_EQ(conn.timer, INVALID_HANDLE_VALUE);
        }
        EXPECT_TRUE(camera->WaitForConnections(1, 1, 3s)) << "the connection is closed";
        // This connect stops after the data block, which is also why the last kind above is the
        // camera data.
        EXPECT_EQ(camera->Count(id::kCoreInfoRequest), 0u) << "no core-information request";
        camera->Stop();
    }
}

TEST_F(SdkWire, RangeIndexesOutsideTheTablesAreRefused) {
    ASSERT_TRUE(StartCamera(Settings{.rangeMask = 0x0010}));
    SdkConnection conn;
    ASSERT_EQ(conn.Connect(Port()), IRF_NO_ERROR);
    // The word carries the camera's range mask unchanged, including a bit for which no table
    // exists.
    EXPECT_EQ(conn.record.securityWord, 0x10u);
    // No real range gives these start values, so an output that was written shows.
    float tMin = -999, tMax = -999;
    uint16_t rawMin = 1, rawMax = 1;
    // The application asks for every set mask bit up to bit 14; bit 4 has no table.
    EXPECT_EQ(QVAPI_GetTempRangeValue(&conn.record, IRF_DYNAMIC_RANGE_T(4), &tMin, &tMax, &rawMin, &rawMax),
              IRF_HANDLE_ERROR);
    EXPECT_EQ(tMin, -999);
    EXPECT_EQ(rawMax, 1);
    EXPECT_EQ(QVAPI_GetTempRangeValue(&conn.record, IRF_DYNAMIC_RANGE_T(14), &tMin, &tMax, &rawMin, &rawMax),
              IRF_HANDLE_ERROR);
}

TEST_F(SdkWire, FaultyFramesGiveTheDocumentedStatus) {
    struct Case {
        const char* name;
        Fault fault;
        IRF_STATUS status;
        bool naks;             // NAK (0x23, 1), and since that is a send, a keep-alive right after it
        size_t emptyReceives;  // "size 0" log lines of a reader that met the close (0: not counted)
    };
    const Case cases[] = {
        {"one value short", Fault::ShortPayload, IRF_PAYLOAD_LENGTH_ERROR, false, 0},
        {"one value long", Fault::LongPayload, IRF_PAYLOAD_LENGTH_ERROR, false, 0},
        {"bad magic", Fault::BadMagic, IRF_BAD_MAGIC, true, 0},
        {"unknown id", Fault::UnknownId, IRF_UNKNOWN_PACKET, false, 0},
        {"NAK", Fault::Nak, IRF_CAMERA_NAK, false, 0},
        {"closed mid-frame", Fault::CloseMidPacket, IRF_CONNECTION_CLOSED, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The fault strikes the second frame, so the connection is known to stream properly before
        // it.
        ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat, .frameFault = c.fault, .faultyFrame = 2}));
        SdkConnection conn;
        ASSERT_EQ(conn.Connect(Port()), IRF_NO_ERROR);
        QVAPI_SendCommand(conn.sock, &conn.timer, _IRF_STREAM_START);
        auto r = conn.ReadFrame();
        ASSERT_FALSE(r.timedOut);
        ASSERT_EQ(r.status, IRF_NO_ERROR) << "the first frame is sound";
        // A single read, so that the status of the faulty packet itself is seen.
        r = conn.ReadOnce();
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, c.status);
        if (c.emptyReceives) {
            EXPECT_EQ(log.Count("[receiveCameraMessage] size 0"), c.emptyReceives);
        }
        if (c.naks) {
            // The search for the keep-alive starts behind the NAK. Those that followed the connect
            // and the stream start do not count.
            const auto nakThenAlive = [](const std::vector<ReceivedPacket>& p) {
                return Find(p, id::kAlive, Find(p, id::kNak) + 1) < p.size();
            };
            ASSERT_TRUE(camera->WaitFor(nakThenAlive, 3s)) << Describe(camera->Packets());
            const auto packets = camera->Packets();
            EXPECT_EQ(packets[Find(packets, id::kNak)].bytes, kNakAfterBadMagic);
        }
        QVAPI_Disconnect(&conn.sock, &conn.timer);
        // The camera must see exactly one connection and its close, even if the camera ended it in
        // mid-frame.
        EXPECT_TRUE(camera->WaitForConnections(1, 1, 3s));
        camera->Stop();
    }
}

// The whole conversation of an application that connects, sets the camera up, streams and closes.
TEST_F(SdkWire, ApplicationSetUpStreamAndCloseAsTheCameraSeesThem) {
    ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat}));
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);

    SendMessageToCamera(c.sock, &c.timer, 12, 0, 0, 0, 0, 0);
    IRF_CAM_SYS_DATA_T sys{};
    // GetCamSysData blocks until a reply comes, so it runs on a thread of its own where a missing
    // answer can be noticed.
    auto reading = std::async(std::launch::async, [&] { return GetCamSysData(c.sock, &c.timer, &sys); });
    // Shutting the socket down makes the blocked read return. Without this, get() would hang the
    // test when no reply comes.
    if (reading.wait_for(5s) != std::future_status::ready) ::shutdown(c.sock, SD_BOTH);
    ASSERT_EQ(reading.get(), IRF_NO_ERROR);
    EXPECT_EQ(sys.kind, IRF_KIND_SYS_DATA);
    const uint8_t expectStart[14] = {0x00, 0x1B, 0x5A, 0x10, 0x20, 0x30, 10, 0, 168, 192, 0x45, 3, 2, 1};
    EXPECT_EQ(std::memcmp(sys.payload, expectStart, sizeof expectStart), 0);

    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_SETUP, 0, 262400, 0, 0);
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_SETUP, 1, 262400, 0, 0);
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_DIGITAL_OUT_1, 0, 0, 0, 0);
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_DIGITAL_OUT_2, 0, 0, 0, 0);
    QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
    for (int i = 0; i < 3; ++i) {
        const auto r = c.ReadFrame();
        ASSERT_FALSE(r.timedOut);
        ASSERT_EQ(r.status, IRF_NO_ERROR);
        EXPECT_EQ(c.raw[0], kFlatRaw);
    }
    QVAPI_SendCameraConfig(c.sock, &c.timer, IRF_CONFIG_FRAME_DIVIDER, 29, 0, 0, 0);
    QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
    QVAPI_Disconnect(&c.sock, &c.timer);
    // By the time the camera has seen the close it has also received everything sent before it, so
    // the packet list is complete.
    ASSERT_TRUE(camera->WaitForConnections(1, 1, 3s));

    std::vector<std::pair<uint16_t, uint16_t>> seen;  // (id, configuration item), keep-alives left out
    const auto packets = camera->Packets();
    for (const auto& p : packets) {
        // Only configuration packets carry an item at byte 16; the others are bare headers and get
        // 0.
        if (p.id != id::kAlive) seen.push_back({p.id, p.id == id::kConfig ? p.U16(16) : 0});
    }
    // The order is part of the check: the two set-up items share the id and item and differ only
    // in their values, and the stream start appears a second time after the frame divider.
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{0x24, 0},    {0xA1, 0},    {0x29, 0},    {0x27, 1041},
                                                                 {0x27, 1041}, {0x27, 1025}, {0x27, 1028}, {0x21, 0},
                                                                 {0x27, 2561}, {0x21, 0}};
    EXPECT_EQ(seen, expected) << Describe(packets);
    const size_t sysRequest = Find(packets, id::kSysDataRequest);
    EXPECT_EQ(packets[sysRequest].firstWord, kMagic);
    // The value given after the channel-like first argument stands at byte 20 of the packet.
    EXPECT_EQ(packets[Find(packets, id::kConfig)].U32(20), 262400u);
}

TEST_F(SdkWire, SystemDataRequestAndItsOddReplies) {
    struct Case {
        const char* name;
        Fault fault;
        IRF_STATUS status;
        int32_t kind;
    };
    // Unlike frames and data blocks, a system-data reply that is one value too long is accepted,
    // while one too short is refused. Where no system data was received the kind is -1.
    const Case cases[] = {
        {"system data", Fault::None, IRF_NO_ERROR, IRF_KIND_SYS_DATA},
        {"NAK", Fault::Nak, IRF_CAMERA_NAK, -1},
        {"bad magic", Fault::BadMagic, IRF_BAD_MAGIC, -1},
        {"one value long", Fault::LongPayload, IRF_NO_ERROR, IRF_KIND_SYS_DATA},
        {"one value short", Fault::ShortPayload, IRF_PAYLOAD_LENGTH_ERROR, -1},
        {"unknown id", Fault::UnknownId, IRF_UNKNOWN_PACKET, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartCamera(Settings{.sysDataFault = c.fault}));
        SdkConnection conn;
        ASSERT_EQ(conn.Connect(Port()), IRF_NO_ERROR);
        // With a second value the request carries the caller's value in place of the magic.
        SendMessageToCamera(conn.sock, &conn.timer, 12, 0, 1, 0xCAFE0001, 0, 0);
        IRF_CAM_SYS_DATA_T sys{};
        auto reading = std::async(std::launch::async, [&] { return GetCamSysData(conn.sock, &conn.timer, &sys); });
        if (reading.wait_for(5s) != std::future_status::ready) ::shutdown(conn.sock, SD_BOTH);
        EXPECT_EQ(reading.get(), c.status);
        EXPECT_EQ(sys.kind, c.kind);
        if (c.fault == Fault::Nak) {
            // A NAK names the request it refuses, and both of its values are passed on to the
            // caller.
            EXPECT_EQ(sys.replyValue1, id::kSysDataRequest);
            EXPECT_EQ(sys.replyValue2, 1);
        }
        const auto packets = camera->Packets();
        const size_t request = Find(packets, id::kSysDataRequest);
        ASSERT_LT(request, packets.size());
        // The caller's value replaces the magic in this one request, and the length stays that of
        // a bare header.
        EXPECT_EQ(packets[request].firstWord, 0xCAFE0001u);
        EXPECT_EQ(packets[request].length, 16u);
        camera->Stop();
    }
}

TEST_F(SdkWire, RawBufferOneValueShortConsumesTheFrameAndTheNextOneParses) {
    ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat}));
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    // Only the stated capacity shrinks. The real buffer keeps its size, so the refusal depends on
    // the number in the record.
    c.record.rawCapacity = uint32_t(FrameValues(kAlder) - 1);
    QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
    auto r = c.ReadOnce();
    ASSERT_FALSE(r.timedOut);
    // The frame is still read off the connection to its end. If its payload stayed there, the next
    // read would take pixels for a header.
    EXPECT_EQ(r.status, IRF_RAW_BUFFER_TOO_SMALL);
    // The same connection continues with the right capacity, without a new connect.
    c.record.rawCapacity = uint32_t(c.raw.size());
    r = c.ReadOnce();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_NO_ERROR);
    EXPECT_EQ(c.record.lastKind, IRF_KIND_IR_DATA);
    EXPECT_EQ(c.raw[0], kFlatRaw);
}

TEST_F(SdkWire, CurrentRangeIndexOutsideTheTablesOnlyStopsTheOffsetCorrection) {
    // The camera reports range 4 as the current one, while tables exist for 0 to 3 only.
    ASSERT_TRUE(StartCamera(Settings{.rangeIndex = 4, .scene = Scene::Flat}));
    SdkConnection c;
    ASSERT_EQ(c.Connect(Port()), IRF_NO_ERROR);
    QVAPI_SendCommand(c.sock, &c.timer, _IRF_STREAM_START);
    auto r = c.ReadFrame();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_NO_ERROR) << "without the correction the range index is not read";
    // The switch is read from the record at each frame, so it takes effect on a running stream.
    c.record.offsetCorrection = 1;
    r = c.ReadFrame();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, IRF_HANDLE_ERROR) << "range 4 has no table to correct with";
}

TEST_F(SdkWire, NoCameraAtThePortFailsWithinTheConnectWait) {
    ASSERT_TRUE(StartCamera());
    // Taken before the stop, because the number is needed when the camera no longer listens.
    const uint16_t port = Port();
    camera->Stop();  // the port is free again and nobody listens
    SdkConnection conn;
    const auto start = Clock::now();
    // A failed connection attempt has a status of its own, different from the one for a camera
    // that accepts and then stays silent.
    EXPECT_EQ(conn.Connect(port), IRF_HANDLE_ERROR);
    EXPECT_LT(Between(start, Clock::now()), 3000ms);
    EXPECT_EQ(conn.sock, INVALID_SOCKET);
    EXPECT_EQ(conn.timer, INVALID_HANDLE_VALUE);
    const auto lines = log.Lines();
    // This line differs from "Connect Fail...", which is written when the connection was made and
    // a later step failed.
    EXPECT_NE(std::find(lines.begin(), lines.end(), ">>> [E] [ QVAPI_Connect2 ] Fail."), lines.end()) << log.Text();
    EXPECT_NE(std::find(lines.begin(), lines.end(), ">>> [E] [ CSocketComm::ConnectTo ] FD_ISSET is fail"), lines.end())
        << log.Text();
    EXPECT_EQ(camera->Connections().size(), 0u);
}

TEST_F(SdkWire, StreamingReaderIsReleasedByTheRestartCommandAfterAStop) {
    // The application's close: stop (0x22), later restart (0x21) to release a reader blocked on a frame.
    ASSERT_TRUE(StartCamera(Settings{.scene = Scene::Flat}));
    SdkConnection conn;
    ASSERT_EQ(conn.Connect(Port()), IRF_NO_ERROR);
    QVAPI_SendCommand(conn.sock, &conn.timer, _IRF_STREAM_START);
    // One frame first, so the stop acts on a stream that is known to be running.
    ASSERT_EQ(conn.ReadFrame().status, IRF_NO_ERROR);
    QVAPI_SendCommand(conn.sock, &conn.timer, _IRF_STREAM_STOP);
    std::this_thread::sleep_for(300ms);
    // Frames sent before the stop may still be on their way; the reader takes those and then waits for one
    // that only the restart can bring (frame numbers count the frames this camera sent).
    const uint64_t sentBeforeRestart = camera->FramesSent();
    auto pending = std::async(std::launch::async, [&] {
        // Index of the first metadata value, from which the frame number is read.
        const size_t meta = size_t(kAlder.width) * kAlder.height;
        for (;;) {
            const IRF_STATUS st = QVAPI_GetIRImages(conn.sock, &conn.timer, &conn.record);
            // An error ends the loop too; otherwise a broken connection would keep it spinning.
            if (st != IRF_NO_ERROR) return st;
            const uint32_t number = conn.raw[meta + 146] | (uint32_t(conn.raw[meta + 147]) << 16);
            // If the camera had sent 12 frames before the restart, frames up to number 12 are
            // passed over and number 13 releases the reader. Packets of another kind are skipped.
            if (conn.record.lastKind == IRF_KIND_IR_DATA && number > sentBeforeRestart) return st;
        }
    });
    // Time for the reader to use up the late frames and block, so that the restart really finds it
    // waiting.
    std::this_thread::sleep_for(300ms);
    QVAPI_SendCommand(conn.sock, &conn.timer, _IRF_STREAM_START);
    if (pending.wait_for(5s) != std::future_status::ready) {
        ::shutdown(conn.sock, SD_BOTH);
        // The reader must have ended before the test returns, since it uses conn and the
        // destructor of the future would wait for it anyway.
        pending.wait();
        FAIL() << "the restart did not release the reader";
    }
    EXPECT_EQ(pending.get(), IRF_NO_ERROR);
}

}  // namespace
}  // namespace camsim
