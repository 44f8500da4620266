// The camera simulator on its own, driven by a bare socket client: what it answers, what it never answers,
// its frames, its fault knobs and its capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "camsim.h"
#include "protocol.h"
#include "qvlink/data_block.h"
#include "wire_client.h"

namespace camsim {
namespace {

using namespace std::chrono_literals;
using test::WireClient;
using test::WirePacket;

// Runs the camera simulator inside the test process and talks to it over a real socket, so
// replies, frames and faults are checked as bytes on the wire. A test builds a Camera from
// Settings, asserts that it started, connects a WireClient to the port the simulator reports and
// then sends requests by id. What the client receives shows one side; the simulator's own capture,
// counters and Wait calls show the other, and waiting on them settles the races between the two.
// The client is declared after the camera and is therefore destroyed first, closing its socket
// while the simulator still exists.
struct Camera {
    explicit Camera(Settings s = {}) : sim(s) { started = sim.Start(); }
    CameraSimulator sim;
    // Holds the result of Start for the test body to assert, because gtest's fatal assertions
    // cannot be used in a constructor.
    bool started = false;
};

// Builds the 32-byte body of a configuration packet: item at offset 0, value at 2, v3 at 4, all
// little-endian, and the rest zero. With the 16-byte header the packet is 48 bytes long, which the
// capture test checks.
std::vector<uint8_t> ConfigPayload(uint16_t item, uint16_t value, uint32_t v3 = 0) {
    std::vector<uint8_t> p(32, 0);
    PutU16LE(p.data(), item);
    PutU16LE(p.data() + 2, value);
    PutU32LE(p.data() + 4, v3);
    return p;
}

// Reads the frame's number from the metadata that follows the image. The image takes two bytes per
// pixel, so for 384x288 the metadata starts at payload byte 221184 and the number is at 221476.
// The model must be the one that is streaming, or the offset lands in the wrong place, and the
// payload size is not checked here.
uint32_t FrameNumber(const WirePacket& frame, const Model& m) {
    return GetU32LE(frame.payload.data() + size_t(m.width) * m.height * 2 + 292);
}

TEST(CamsimReplies, EachRequestGetsExactlyItsReply) {
    struct Case {
        uint16_t request, reply;
        // Length of the whole packet as its header states it, so it includes the 16 header bytes.
        uint32_t length;
    };
    const Case cases[] = {
        {id::kCamDataRequest, id::kCamData, 528},
        {id::kCoreInfoRequest, id::kCoreInfo, 40},
        {id::kSysDataRequest, id::kSysData, 80},
    };
    Camera cam;
    ASSERT_TRUE(cam.started) << cam.sim.Error();
    WireClient client(cam.sim.Port());
    ASSERT_TRUE(client.connected());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request 0x" << std::hex << c.request);
        ASSERT_TRUE(client.SendPacket(c.request));
        auto reply = client.ReceivePacket();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->firstWord, kMagic);
        EXPECT_EQ(reply->id, c.reply);
        EXPECT_EQ(reply->length, c.length);
        // The length field counts the header, so a 528-byte reply carries 512 bytes of payload.
        EXPECT_EQ(reply->payload.size(), c.length - 16);
    }
    // A surplus reply to any of the three requests would still be in the socket and show up here.
    EXPECT_TRUE(client.ReceiveSome(300ms).empty()) << "one reply per request, nothing more";
}

TEST(CamsimReplies, DataBlockSystemDataAndCoreInfoCarryTheDocumentedFields) {
    Camera cam(Settings{.model = kBirch});
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kCamDataRequest);
    auto block = client.ReceivePacket();
    ASSERT_TRUE(block);
    namespace layout = qvlink::block;
    const uint8_t* b = block->payload.data();
    // The block is read through the qvlink layout helpers, so this also checks that the simulator
    // and the link library agree on the offsets.
    EXPECT_EQ(layout::DataLevel(b), 33);
    EXPECT_EQ(layout::Model(b), 0x21);
    EXPECT_EQ(layout::RangeIndex(b), 0);
    EXPECT_EQ(b[layout::kEmissivityX100], 95);
    EXPECT_EQ(b[layout::kTransmissionX100], 100);
    EXPECT_EQ(int16_t(GetU16LE(b + layout::kAtmosphereX10)), 200);
    // Bits 0 and 1 are set, one for each of the two ranges described below.
    EXPECT_EQ(layout::RangeMask(b), 0x0003);
    struct Range {
        int16_t tMin, tMax;
        uint16_t rawMin, rawMax;
        // Holds all ten bytes of the name field, padding included. The explicit length in the
        // initialisers keeps the zero bytes, which a plain C string conversion would cut off:
        // "NORMAL" is 6 characters plus 4 zeros.
        std::string name;
    };
    const Range ranges[] = {{-200, 1200, 2000, 14000, std::string("NORMAL\0\0\0\0", 10)},
                            {0, 6500, 2000, 14000, std::string("HIGH\0\0\0\0\0\0", 10)}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const layout::RangeDescription d = layout::ReadRange(b, k);
        // Temperatures are in tenths of a degree, so -200 to 1200 means -20.0 to 120.0 degrees.
        // They are signed, and reading them as unsigned would break the lower limit of the first
        // range.
        EXPECT_EQ(d.tempMinX10, ranges[k].tMin);
        EXPECT_EQ(d.tempMaxX10, ranges[k].tMax);
        EXPECT_EQ(d.rawMin, ranges[k].rawMin);
        EXPECT_EQ(d.rawMax, ranges[k].rawMax);
        // The name is copied by the size of its array, not up to a terminator, so the padding is
        // compared too.
        EXPECT_EQ(std::string(d.name, sizeof d.name), ranges[k].name);
    }

    client.SendPacket(id::kSysDataRequest);
    auto sys = client.ReceivePacket();
    ASSERT_TRUE(sys);
    const std::vector<uint8_t> expectStart = {0x00, 0x1B, 0x5A, 0x10, 0x20, 0x30, 10, 0, 168, 192, 0x45, 3, 2, 1};
    // Only the first 14 of the 64 payload bytes are compared.
    EXPECT_EQ(std::vector<uint8_t>(sys->payload.begin(), sys->payload.begin() + 14), expectStart);

    client.SendPacket(id::kCoreInfoRequest);
    auto core = client.ReceivePacket();
    ASSERT_TRUE(core);
    // The first field is a 32-bit little-endian value, so its bytes arrive as 03 02 01 00.
    EXPECT_EQ(GetU32LE(core->payload.data()), 0x00010203u);
    EXPECT_EQ(GetU16LE(core->payload.data() + 4), 1);
    EXPECT_EQ(GetU16LE(core->payload.data() + 6), 2);
}

TEST(CamsimReplies, DataBlockVariantsForFaultTests) {
    struct Case {
        const char* name;
        Settings settings;
        // Expected values as the client reads them. Each row changes one setting, and the other
        // columns keep the defaults: level 33, model 0x20, range 0, mask 3.
        uint8_t level, model, range;
        uint16_t mask;
    };
    const Case cases[] = {
        {"level 31", Settings{.dataLevel = 31}, 31, 0x20, 0, 3},
        {"level 32", Settings{.dataLevel = 32}, 32, 0x20, 0, 3},
        {"model 0x23", Settings{.reportedModelCode = 0x23}, 33, 0x23, 0, 3},
        {"mask 0", Settings{.rangeMask = 0}, 33, 0x20, 0, 0},
        {"mask bit 4", Settings{.rangeMask = 0x0010}, 33, 0x20, 0, 0x10},
        {"range index 4", Settings{.rangeIndex = 4}, 33, 0x20, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a simulator of its own, so no setting carries over from the row before.
        Camera cam(c.settings);
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kCamDataRequest);
        auto block = client.ReceivePacket();
        ASSERT_TRUE(block);
        namespace layout = qvlink::block;
        const uint8_t* b = block->payload.data();
        EXPECT_EQ(layout::DataLevel(b), c.level);
        EXPECT_EQ(layout::Model(b), c.model);
        EXPECT_EQ(layout::RangeIndex(b), c.range);
        // With mask 0x0010 only bit 4 is set, yet the first description is still filled in. With
        // mask 0 its name does not start with N.
        EXPECT_EQ(layout::RangeMask(b), c.mask);
        // The first set bit, whichever it is, takes the first description.
        EXPECT_EQ(layout::ReadRange(b, 0).name[0] == 'N', c.mask != 0);
    }
}

TEST(CamsimReplies, NeverAnswersKeepAliveStreamStopOrConfiguration) {
    Camera cam;
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kAlive);
    client.SendPacket(id::kStreamStop);
    for (uint16_t item : {item::kSetup, item::kDigitalOut1, item::kDigitalOut2, item::kFrameDivider}) {
        client.SendPacket(id::kConfig, ConfigPayload(item, 1, 262400));
    }
    // Sent last as a marker. Packets on one connection are taken in order, so once the capture
    // holds 0x50 the simulator has also read everything before it, and the silence is not just a
    // matter of unread requests.
    client.SendPacket(0x50);
    // The replies would share this one socket, so a single quiet wait covers all the packets sent
    // above.
    EXPECT_TRUE(client.ReceiveSome(500ms).empty());
    EXPECT_TRUE(cam.sim.WaitForPacket(0x50, 1, 2s));
}

TEST(CamsimFrames, EveryModelStreamsFullFramesWithIncreasingNumbers) {
    for (const Model& m : {kAlder, kBirch, kCedar}) {
        SCOPED_TRACE(m.name);
        Camera cam(Settings{.model = m});
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kStreamStart);
        uint32_t previous = 0;
        for (int i = 0; i < 3; ++i) {
            auto frame = client.ReceivePacket();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->id, id::kFrame);
            EXPECT_EQ(frame->length, FramePacketSize(m));
            // Counts 16-bit values, metadata included: the image plus one more row. For 384x288
            // that is 384 * 289 = 110976 values, or 221952 bytes. This has to be a fatal check,
            // because the reads below index into the payload without testing its size.
            ASSERT_EQ(frame->payload.size(), 2 * FrameValues(m));
            const uint8_t* meta = frame->payload.data() + size_t(m.width) * m.height * 2;
            EXPECT_EQ(GetU32LE(meta), 0x4B455A02u);
            EXPECT_EQ(GetU16LE(meta + 650), kThermistorRaw);
            const uint32_t number = FrameNumber(*frame, m);
            if (i > 0) {
                // The first frame only sets the starting point. From then on a gap or a repeat in
                // the numbering fails.
                EXPECT_EQ(number, previous + 1);
            }
            previous = number;
            // Start at the opposite extremes so that the first pixel replaces both. The loop
            // covers the image alone, since metadata values would distort the minimum and maximum.
            uint16_t lo = 0xFFFF, hi = 0;
            for (size_t v = 0; v < size_t(m.width) * m.height; ++v) {
                const uint16_t raw = GetU16LE(frame->payload.data() + 2 * v);
                lo = std::min(lo, raw);
                hi = std::max(hi, raw);
            }
            EXPECT_GE(lo, kRawMin);
            EXPECT_LE(hi, kRawMax);
            EXPECT_GT(hi - lo, 5000) << "a hot and a cold spot on a gradient";
        }
    }
}

TEST(CamsimFrames, ScenesHaveKnownValues) {
    struct Case {
        Scene scene;
        // Expected raw values at the first pixel of the image and at the end of a row.
        uint16_t first, last;
    };
    const Case cases[] = {{Scene::Flat, kFlatRaw, kFlatRaw}, {Scene::Ramp, kRawMin, kRawMax}};
    for (const Case& c : cases) {
        Camera cam(Settings{.scene = c.scene});
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kStreamStart);
        auto frame = client.ReceivePacket();
        ASSERT_TRUE(frame);
        EXPECT_EQ(GetU16LE(frame->payload.data()), c.first);
        // Pixel 383 ends the first row and pixel 384 * 287 + 383 = 110591 is the last of the
        // image. Both hold the same value, so the ramp runs along the row and not down the image.
        // The offsets are fixed for the default 384x288 model.
        EXPECT_EQ(GetU16LE(frame->payload.data() + 2 * 383), c.last);
        EXPECT_EQ(GetU16LE(frame->payload.data() + 2 * (384 * 287 + 383)), c.last);
    }
}

// The pulse scene is hot in its centre for the first half of each period and flat for the second, so an
// alarm on it is raised and cleared in turn.
TEST(CamsimFrames, PulseSceneTurnsItsHotSpotOnAndOff) {
    // The high frame rate keeps the test short, as it has to receive more than a whole pulse
    // period.
    Camera cam(Settings{.baseFps = 1000.0, .scene = Scene::Pulse});
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kStreamStart);
    // Byte offsets into the 384x288 image: row 144, column 192 for the centre and the first pixel
    // for the corner. The corner has to stay at the flat value in both halves, so only the spot
    // changes.
    const size_t centre = 2 * (384 * 144 + 192), corner = 0;
    std::vector<bool> hot;
    // One frame more than a period is read, which takes the sequence past the point where the spot
    // comes back.
    for (uint32_t n = 1; n <= kPulseFrames + 1; ++n) {
        auto frame = client.ReceivePacket();
        ASSERT_TRUE(frame) << "frame " << n;
        ASSERT_EQ(GetU16LE(frame->payload.data() + corner), kFlatRaw);
        hot.push_back(GetU16LE(frame->payload.data() + centre) > 10000);
    }
    // Frames are numbered from 1: frame n is hot while n % kPulseFrames < kPulseFrames / 2.
    EXPECT_TRUE(hot[0]);
    // Index k holds frame k + 1, so this is frame kPulseFrames / 2 - 1, the last hot one. The next
    // index is the first flat frame.
    EXPECT_TRUE(hot[kPulseFrames / 2 - 2]);
    EXPECT_FALSE(hot[kPulseFrames / 2 - 1]);
    EXPECT_FALSE(hot[kPulseFrames - 2]);
    // Frame kPulseFrames has remainder 0, which starts the next period and is hot again.
    EXPECT_TRUE(hot[kPulseFrames - 1]);
}

TEST(CamsimFrames, StopRestartAndDivider) {
    Camera cam(Settings{.baseFps = 50});
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kStreamStart);
    ASSERT_TRUE(client.ReceivePacket());
    client.SendPacket(id::kStreamStop);
    client.ReceiveSome(300ms);  // a frame may have been on its way
    // Drains until 300 ms pass without a byte, so that the count below is taken after the last
    // frame in flight.
    while (!client.ReceiveSome(300ms).empty()) {}
    const uint64_t sentWhileStopped = cam.sim.FramesSent();
    std::this_thread::sleep_for(400ms);
    // At 50 fps an unstopped stream would have sent about 20 frames in these 400 ms.
    EXPECT_EQ(cam.sim.FramesSent(), sentWhileStopped) << "no frames after 0x22";

    // 0x21 after 0x22 restarts at once: a client's close relies on it.
    client.SendPacket(id::kStreamStart);
    auto frame = client.ReceivePacket(2s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, id::kFrame);

    // Divider 24 at 50 fps: one frame every half second.
    client.SendPacket(id::kConfig, ConfigPayload(item::kFrameDivider, 24));
    client.ReceiveSome(100ms);
    // Counted on the simulator's side as a difference, so frames sent before the divider took
    // effect do not matter.
    const uint64_t before = cam.sim.FramesSent();
    std::this_thread::sleep_for(1500ms);
    const uint64_t slow = cam.sim.FramesSent() - before;
    // About three frames are due in 1.5 s, against 75 at the full rate. The wide bounds allow for
    // scheduling delays and still tell the two rates apart.
    EXPECT_GE(slow, 1u);
    EXPECT_LE(slow, 5u);
}

TEST(CamsimCapture, RecordsSplitAndCoalescedPacketsInOrderWithTimes) {
    Camera cam;
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    const auto before = Clock::now();
    std::vector<uint8_t> alive = BuildPacket(id::kAlive);
    // An alive packet is 16 bytes of header, so cutting it after 7 splits the header itself. The
    // simulator has to keep the piece until the other 9 bytes arrive.
    client.Send({alive.begin(), alive.begin() + 7});
    std::this_thread::sleep_for(50ms);
    client.Send({alive.begin() + 7, alive.end()});
    // Coalesced: a configuration packet and a firmware-style packet whose first word is the caller's value.
    std::vector<uint8_t> both = BuildPacket(id::kConfig, ConfigPayload(item::kDigitalOut1, 0));
    std::vector<uint8_t> custom = BuildPacket(0x91, std::vector<uint8_t>(8, 7), 0x12345678);
    // One send carries 48 + 24 = 72 bytes, which the simulator has to cut apart by the length
    // fields.
    both.insert(both.end(), custom.begin(), custom.end());
    client.Send(both);
    ASSERT_TRUE(cam.sim.WaitFor([](const auto& p) { return p.size() >= 3; }, 3s));
    const auto packets = cam.sim.Packets();
    // Checked before indexing, and exact: a split packet recorded twice or a merged pair would
    // change the count.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].id, id::kAlive);
    EXPECT_EQ(packets[0].bytes, alive);
    EXPECT_EQ(packets[1].id, id::kConfig);
    EXPECT_EQ(packets[1].length, 48u);
    // The offset counts from the start of the packet, so 16 is the first payload field, the
    // configuration item.
    EXPECT_EQ(packets[1].U16(16), item::kDigitalOut1);
    EXPECT_EQ(packets[2].id, 0x91);
    // The first word is recorded as sent. A packet that does not start with the usual magic is
    // still captured, not rejected.
    EXPECT_EQ(packets[2].firstWord, 0x12345678u);
    EXPECT_EQ(packets[2].length, 24u);
    EXPECT_GE(packets[0].time, before);
    // Equal times are allowed, since packets from one send can be read together.
    EXPECT_LE(packets[0].time, packets[1].time);
    EXPECT_EQ(cam.sim.Count(id::kConfig), 1u);
}

TEST(CamsimCapture, ImpossibleLengthDropsTheClient) {
    Camera cam;
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    std::vector<uint8_t> bad = BuildPacket(id::kAlive);
    // The length field is at offset 4 and includes the 16-byte header, so 8 is less than any
    // packet can be. No next packet boundary can be derived from it, and the connection is closed.
    PutU32LE(bad.data() + 4, 8);
    client.Send(bad);
    EXPECT_TRUE(client.WaitForClose(3s));
    EXPECT_EQ(cam.sim.FramingErrors(), 1u);
    // The arguments are connections opened and connections closed: one of each here.
    EXPECT_TRUE(cam.sim.WaitForConnections(1, 1, 1s));
}

// A client that stops the stream and closes with frames unread resets the connection, and the camera's next send
// fails. The stop came before the reset: the capture holds it. The camera reads nothing meanwhile, so its send
// fails before it read the stop, as it does when its thread is held up on a loaded machine.
TEST(CamsimCapture, KeepsWhatAClientSentBeforeItResetTheConnection) {
    Camera cam;
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    ASSERT_TRUE(client.SendPacket(id::kStreamStart));
    // The start has to be captured before reading is switched off, or the simulator would never
    // stream and no send could fail.
    ASSERT_TRUE(cam.sim.WaitForPacket(id::kStreamStart, 1, 10s));
    cam.sim.Update([](Settings& s) { s.stopReading = true; });
    ASSERT_TRUE(client.SendPacket(id::kStreamStop));
    client.Reset();
    // The stop is counted only after the connection is recorded as closed, because until then the
    // simulator may not have taken in what was left in the socket.
    ASSERT_TRUE(cam.sim.WaitForConnections(1, 1, 30s));
    EXPECT_EQ(cam.sim.Count(id::kStreamStop), 1u);
}

TEST(CamsimFaults, RepliesMisbehaveAsAsked) {
    struct Case {
        const char* name;
        Fault fault;
        // The length is again that of the whole packet. An intact block is 528, the short and long
        // ones are two bytes off, and a bare header is 16.
        uint32_t firstWord, length;
        uint16_t id;
        bool closes;
    };
    const Case cases[] = {
        {"bad magic", Fault::BadMagic, 0x4B455A03, 528, id::kCamData, false},
        {"short", Fault::ShortPayload, kMagic, 526, id::kCamData, false},
        {"long", Fault::LongPayload, kMagic, 530, id::kCamData, false},
        {"unknown id", Fault::UnknownId, kMagic, 16, id::kAlive, false},
        {"nak", Fault::Nak, kMagic, 20, id::kNak, false},
        {"ack first", Fault::AckFirst, kMagic, 20, id::kAck, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera cam(Settings{.camDataFault = c.fault});
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kCamDataRequest);
        auto reply = client.ReceivePacket();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->firstWord, c.firstWord);
        EXPECT_EQ(reply->length, c.length);
        EXPECT_EQ(reply->id, c.id);
        // The length field matches the bytes that follow even in a faulty reply, so the client can
        // still find the end of the packet.
        EXPECT_EQ(reply->payload.size(), c.length - 16);
        if (c.fault == Fault::Nak || c.fault == Fault::AckFirst) {
            // Ack and nak carry 4 bytes of payload, and the first two name the request they
            // answer.
            EXPECT_EQ(GetU16LE(reply->payload.data()), id::kCamDataRequest);
        }
        if (c.fault == Fault::AckFirst) {
            // The ack comes in addition to the data block, which follows as its own packet.
            auto block = client.ReceivePacket();
            ASSERT_TRUE(block);
            EXPECT_EQ(block->id, id::kCamData);
        }
    }
}

TEST(CamsimFaults, NeverAnswerAndCloseMidPacket) {
    {
        Camera cam(Settings{.coreInfoFault = Fault::NeverAnswer});
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kCoreInfoRequest);
        EXPECT_TRUE(client.ReceiveSome(500ms).empty());
        // Silence must not be a dropped connection: the client is still being served after the
        // wait.
        EXPECT_TRUE(cam.sim.ClientConnected());
    }
    {
        Camera cam(Settings{.sysDataFault = Fault::CloseMidPacket});
        ASSERT_TRUE(cam.started);
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kSysDataRequest);
        // Half of the 80-byte reply arrives, while its header still announces the full length. A
        // client that trusts the header waits for 40 bytes that never come and sees the close
        // instead.
        auto half = client.ReceiveExactly(40, 3s);
        ASSERT_TRUE(half);
        EXPECT_EQ(GetU32LE(half->data() + 4), 80u);
        EXPECT_TRUE(client.WaitForClose(3s));
    }
}

TEST(CamsimFaults, FaultyFrameIsTheChosenOne) {
    // Frames are counted from 1, so the fault hits the second frame and leaves its neighbours
    // whole.
    Settings s{.scene = Scene::Flat, .frameFault = Fault::ShortPayload, .faultyFrame = 2};
    Camera cam(s);
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kStreamStart);
    auto first = client.ReceivePacket();
    auto second = client.ReceivePacket();
    auto third = client.ReceivePacket();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->length, FramePacketSize(kAlder));
    // Two bytes less is one raw value. The third frame being read at its full size shows that the
    // stream stays aligned after the short one.
    EXPECT_EQ(second->length, FramePacketSize(kAlder) - 2);
    EXPECT_EQ(third->length, FramePacketSize(kAlder));
}

TEST(CamsimWrites, SplitHeaderArrivesInPieces) {
    Settings s{.writes = WriteMode::SplitHeader, .splitPause = 150ms};
    Camera cam(s);
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kCoreInfoRequest);
    // The 40-byte reply comes as 7 and 9 bytes of header and then 24 of payload. ReceiveSome hands
    // over what has arrived without waiting out its limit, and the 150 ms pause keeps the pieces
    // from merging.
    EXPECT_EQ(client.ReceiveSome(2s).size(), 7u);
    EXPECT_EQ(client.ReceiveSome(2s).size(), 9u);
    EXPECT_EQ(client.ReceiveSome(2s).size(), 24u);
}

TEST(CamsimWrites, InjectedBytesGoOutAsGivenAndCoalescedFramesStayWhole) {
    Settings s{.writes = WriteMode::Coalesced};
    Camera cam(s);
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    // A client can be connected before the simulator has accepted it, so wait for one open
    // connection before sending something unasked.
    ASSERT_TRUE(cam.sim.WaitForConnections(1, 0, 2s));
    std::vector<uint8_t> nak = BuildReply(id::kNak, 0x21, 1);
    // The nak is 20 bytes long and both cuts fall inside its 16-byte header, so the client has to
    // reassemble the header before it knows the length.
    ASSERT_TRUE(cam.sim.SendInPieces(nak, {3, 10}, 20ms));
    auto got = client.ReceivePacket();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, id::kNak);
    EXPECT_EQ(GetU16LE(got->payload.data()), 0x21);

    client.SendPacket(id::kStreamStart);
    uint32_t previous = 0;
    for (int i = 0; i < 4; ++i) {
        auto frame = client.ReceivePacket();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->length, FramePacketSize(kAlder));
        if (i > 0) {
            // Consecutive numbers show that no frame was lost or cut when writes were joined.
            EXPECT_EQ(FrameNumber(*frame, kAlder), previous + 1);
        }
        previous = FrameNumber(*frame, kAlder);
    }
}

TEST(CamsimLifecycle, SilentClientIsDroppedOnlyWhenAsked) {
    // The client sends nothing after connecting, so the 300 ms limit runs out and the simulator
    // closes the connection.
    Camera cam(Settings{.dropSilentClient = 300ms});
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    EXPECT_TRUE(client.WaitForClose(3s));
}

TEST(CamsimLifecycle, StopReturnsPromptlyWhileStreamingToAClientThatDoesNotRead) {
    Camera cam(Settings{.model = kCedar, .baseFps = 60});
    ASSERT_TRUE(cam.started);
    WireClient client(cam.sim.Port());
    client.SendPacket(id::kStreamStart);
    // Three frames of this model are about 4.7 MB, none of which the client reads. The simulator
    // may therefore be held up in a send when Stop is called, and Stop has to end that too.
    ASSERT_TRUE(cam.sim.WaitForFrames(3, 5s));
    const auto start = Clock::now();
    cam.sim.Stop();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_FALSE(cam.sim.ClientConnected());
    cam.sim.Stop();  // twice is harmless
}

TEST(CamsimLifecycle, ServesOneClientAfterAnother) {
    Camera cam;
    ASSERT_TRUE(cam.started);
    for (int i = 0; i < 3; ++i) {
        WireClient client(cam.sim.Port());
        client.SendPacket(id::kCoreInfoRequest);
        auto reply = client.ReceivePacket();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->id, id::kCoreInfo);
        client.Close();
        // Waits until the close has been counted before the next client connects, so that clients
        // never overlap. After the second round the simulator has seen two connections opened and
        // two closed.
        ASSERT_TRUE(cam.sim.WaitForConnections(size_t(i + 1), size_t(i + 1), 3s));
    }
}

TEST(CamsimOptions, ParsesModelsAndScenes) {
    EXPECT_EQ(ParseModel("384x288")->code, 0x20);
    EXPECT_EQ(ParseModel("640x480")->code, 0x21);
    EXPECT_EQ(ParseModel("1024x768")->code, 0x22);
    EXPECT_FALSE(ParseModel("320x240"));
    EXPECT_EQ(ParseScene("ramp"), Scene::Ramp);
    EXPECT_EQ(ParseScene("pulse"), Scene::Pulse);
    EXPECT_FALSE(ParseScene("snow"));
    // Header, image and one extra row of metadata: 16 + 384 * 288 * 2 + 384 * 2 = 221968. The
    // other two sizes follow the same sum.
    EXPECT_EQ(FramePacketSize(kAlder), 221968u);
    EXPECT_EQ(FramePacketSize(kBirch), 615696u);
    EXPECT_EQ(FramePacketSize(kCedar), 1574928u);
}

}  // namespace
}  // namespace camsim
