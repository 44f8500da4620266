// Service messages against the simulated camera over loopback TCP: the packets as the camera receives
// them, and the readers' results, kinds and stored bytes for every kind of reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camsim.h"
#include "protocol.h"
#include "qvlink/qvlink.h"
#include "replies.h"

namespace {

using namespace std::chrono_literals;
using camsim::Fault;
using camsim::ReceivedPacket;
using Bytes = std::vector<uint8_t>;

// Checks both ends of each exchange: the bytes that reach the camera and what the readers make of
// its answer. A test calls Connect, sends a request and reads the reply from the same socket, so
// an answer left unread would be taken by the next reader. Camera faults are set before the camera
// starts, so the tests of faulty replies open a new connection for each case. Socket and timer
// live in the fixture and each Connect overwrites them, so those loops close the connection before
// the next round.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 5);
    return b;
}

// One library connection to a fresh simulated camera.
class ServiceLink : public testing::Test {
protected:
    // The change is applied before the simulator is built from the settings. A failed ASSERT in
    // here ends only Connect, not the calling test, though the test is still marked as failed.
    void Connect(const std::function<void(camsim::Settings&)>& change = {}) {
        camsim::Settings s;
        if (change) change(s);
        camera = std::make_unique<camsim::CameraSimulator>(s);
        ASSERT_TRUE(camera->Start()) << camera->Error();
        const std::string port = std::to_string(camera->Port());
        ASSERT_EQ(OpenConnect(&sock, &timer, "127.0.0.1", port.c_str(), 2, 1), IRF_NO_ERROR);
        // The opening keep-alive must have arrived before the list is cleared. If it came later,
        // it would stand first in the list and shift the packets that a test looks up by index.
        ASSERT_TRUE(camera->WaitForPacket(camsim::id::kAlive, 1, 3s));
        camera->ClearPackets();
    }
    // Runs also when an ASSERT has left a test early, and before the fixture's members are
    // destroyed, so the connection is closed while the simulator still exists.
    void TearDown() override { CloseConnect(&sock, timer); }

    // The packets the camera got since the last clear, once the one with this id and its keep-alive came.
    std::vector<ReceivedPacket> PacketsUpTo(uint16_t id) {
        // A timeout is recorded as a failure but does not stop the test: the packets received so
        // far are still returned, so callers check the count before indexing.
        EXPECT_TRUE(camera->WaitFor(
            [id](const std::vector<ReceivedPacket>& p) {
                // Writing the bound as i + 1 < size keeps the look at the following packet inside
                // the list and also holds for an empty list, where size - 1 would wrap round.
                for (size_t i = 0; i + 1 < p.size(); ++i)
                    if (p[i].id == id && p[i + 1].id == camsim::id::kAlive) return true;
                return false;
            },
            3s));
        return camera->Packets();
    }

    std::unique_ptr<camsim::CameraSimulator> camera;
    SOCKET sock = INVALID_SOCKET;
    HANDLE timer = nullptr;
};

TEST_F(ServiceLink, SentPacketsAreByteExactAndFollowedByAKeepAlive) {
    const Bytes block = Pattern(2068, 1), reg = Pattern(8, 9), image = Pattern(8194, 3);
    // Builds the 16-byte little-endian header: first word at offset 0, total length at 4, id at 8,
    // the rest zero. The length counts the header too, so a 2068-byte block gives 2084 and an
    // 8-byte register 24.
    auto headerOf = [](uint32_t first, uint32_t length, uint16_t id) {
        Bytes h(16, 0);
        camsim::PutU32LE(h.data(), first);
        camsim::PutU32LE(h.data() + 4, length);
        camsim::PutU16LE(h.data() + 8, id);
        return h;
    };
    auto with = [](Bytes h, const Bytes& payload) {
        h.insert(h.end(), payload.begin(), payload.end());
        return h;
    };
    struct Case {
        const char* name;
        std::function<IRF_STATUS(SOCKET, HANDLE*)> send;
        uint16_t id;
        Bytes expect;
    };
    // The update and FPGA messages carry the caller's number in the first word, the two EEPROM
    // messages the fixed 0x4B455A02. The lambdas hold references to the payloads above, which
    // therefore have to outlive the table.
    const Case cases[] = {
        {"update block", [&](SOCKET s, HANDLE* t) { return SendUpdateMessage(s, t, 0x12345678, block.data()); }, 0x81,
         with(headerOf(0x12345678, 2084, 0x81), block)},
        {"FPGA register", [&](SOCKET s, HANDLE* t) { return SendFpgaRegMessage(s, t, 0xA1B2C3D4, reg.data()); }, 0x91,
         with(headerOf(0xA1B2C3D4, 24, 0x91), reg)},
        {"set EEPROM", [&](SOCKET s, HANDLE* t) { return SendSetEEPROM(s, t, image.data()); }, 0xC1,
         with(headerOf(0x4B455A02, 8210, 0xC1), image)},
        {"get EEPROM", [](SOCKET s, HANDLE* t) { return SendGetEEPROM(s, t); }, 0xC2, headerOf(0x4B455A02, 16, 0xC2)},
    };
    // One connection serves all cases, so their order on the line matters and each answer has to
    // be read before the next request.
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->ClearPackets();
        ASSERT_EQ(c.send(sock, &timer), IRF_NO_ERROR);
        const auto packets = PacketsUpTo(c.id);
        ASSERT_GE(packets.size(), 2u);
        EXPECT_EQ(packets[0].bytes, c.expect);
        EXPECT_EQ(packets[1].id, camsim::id::kAlive);
        // Drain the camera's answer so that it does not meet the next case's reader.
        if (c.id == 0x81) {
            IRF_UPDATE_REPLY_T r;
            EXPECT_EQ(GetUpdateData(sock, &timer, &r), 1);
        }
        if (c.id == 0x91) {
            IRF_FPGA_REPLY_T r{};
            EXPECT_EQ(GetFpgaRegData(sock, &timer, &r), 1);
        }
        // The answer to an EEPROM write is taken with the update reader here; the read-back test
        // below takes the same answer with RecvEEPROM.
        if (c.id == 0xC1) {
            IRF_UPDATE_REPLY_T r;
            EXPECT_EQ(GetUpdateData(sock, &timer, &r), 1);
        }
        if (c.id == 0xC2) {
            Bytes got(8194);
            EXPECT_EQ(RecvEEPROM(sock, nullptr, got.data()), 1);
        }
    }
    // A missing payload and a missing timer pointer are both refused with the argument error, even
    // on an open connection.
    EXPECT_EQ(SendUpdateMessage(sock, &timer, 1, nullptr), IRF_ARGUMENT_ERROR);
    EXPECT_EQ(SendGetEEPROM(sock, nullptr), IRF_ARGUMENT_ERROR);
}

TEST_F(ServiceLink, UpdateReaderResultsKindsAndStoredBytes) {
    const Bytes block = Pattern(2068, 40);
    struct Case {
        const char* name;
        Fault fault;
        int result;
        int kind;
        uint16_t v1, v2;
        bool stored;
    };
    // A NAK or ACK hands over its two values, the first being the id of the request it answers
    // (0x81). Where the reader fails without either, kind is -1 and both values are 0.
    const Case cases[] = {
        {"update reply", Fault::None, 1, IRF_KIND_UPDATE_REPLY, 0, 0, true},
        {"longer reply is read whole", Fault::LongPayload, 1, IRF_KIND_UPDATE_REPLY, 0, 0, true},
        {"shorter reply", Fault::ShortPayload, -1005, -1, 0, 0, false},
        {"NAK", Fault::Nak, -100, IRF_KIND_NAK, 0x81, 1, false},
        {"ACK before the reply", Fault::AckFirst, 1, IRF_KIND_ACK, 0x81, 0, false},
        {"bad magic", Fault::BadMagic, -12, -1, 0, 0, false},
        {"other packet", Fault::UnknownId, -20, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect([&](camsim::Settings& s) { s.updateFault = c.fault; });
        ASSERT_EQ(SendUpdateMessage(sock, &timer, 7, block.data()), 1);
        IRF_UPDATE_REPLY_T reply;
        // Filling the reply with 0xEE proves that the reader itself writes kind and both values,
        // even when it fails: a field left alone would show 0xEEEE instead of 0.
        std::memset(&reply, 0xEE, sizeof reply);
        EXPECT_EQ(GetUpdateData(sock, &timer, &reply), c.result);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.replyValue1, c.v1);
        EXPECT_EQ(reply.replyValue2, c.v2);
        // The camera's update reply returns the start of the block that was sent, so its first 16
        // bytes are compared with the request.
        if (c.stored) {
            EXPECT_TRUE(std::equal(reply.data, reply.data + 16, block.begin()));
        }
        if (c.fault == Fault::BadMagic) {
            ASSERT_TRUE(camera->WaitForPacket(camsim::id::kNak, 1, 3s));
            for (const ReceivedPacket& p : camera->Packets()) {
                if (p.id == camsim::id::kNak) {
                    // The two 16-bit values at offsets 16 and 18 are read as one little-endian
                    // word: 0x23 in the low half, 1 in the high half.
                    EXPECT_EQ(p.U32(16), 0x00010023u) << "NAK (0x23, 1)";
                }
            }
        }
        if (c.fault == Fault::LongPayload || c.fault == Fault::AckFirst) {
            // The reader left the line at a packet boundary: the next reply reads cleanly.
            if (c.fault == Fault::LongPayload) {
                // Only the long reply needs a new request. After AckFirst the update reply itself
                // is still waiting, and the next read fetches it.
                ASSERT_EQ(SendUpdateMessage(sock, &timer, 7, block.data()), 1);
            }
            IRF_UPDATE_REPLY_T next;
            EXPECT_EQ(GetUpdateData(sock, &timer, &next), 1);
            EXPECT_EQ(next.kind, IRF_KIND_UPDATE_REPLY);
        }
        CloseConnect(&sock, timer);
    }
}

// Unlike the update reader, this one leaves kind as the caller set it unless a register reply
// arrives. An ACK also returns 1, so a caller has to look at kind as well as the result.
TEST_F(ServiceLink, FpgaReaderKeepsItsKindUnlessTheRegisterComes) {
    const Bytes reg = Pattern(8, 77);
    struct Case {
        const char* name;
        Fault fault;
        int result;
        int kind;
        uint16_t v1, v2;
    };
    const Case cases[] = {
        {"register", Fault::None, 1, IRF_KIND_FPGA_REGISTER, 0, 0},
        {"longer register reply", Fault::LongPayload, 1, IRF_KIND_FPGA_REGISTER, 0, 0},
        {"shorter register reply", Fault::ShortPayload, -1005, 1234, 0, 0},
        {"NAK", Fault::Nak, -100, 1234, 0x91, 1},
        {"ACK", Fault::AckFirst, 1, 1234, 0x91, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect([&](camsim::Settings& s) { s.fpgaFault = c.fault; });
        ASSERT_EQ(SendFpgaRegMessage(sock, &timer, 0x55, reg.data()), 1);
        IRF_FPGA_REPLY_T reply;
        std::memset(&reply, 0xEE, sizeof reply);
        // 1234 marks a kind that was not written. The two values still hold 0xEEEE at this point,
        // so the zeros expected below must come from the reader.
        reply.kind = 1234;
        EXPECT_EQ(GetFpgaRegData(sock, &timer, &reply), c.result);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.replyValue1, c.v1);
        EXPECT_EQ(reply.replyValue2, c.v2);
        if (c.kind == IRF_KIND_FPGA_REGISTER) {
            EXPECT_TRUE(std::equal(reply.data, reply.data + 8, reg.begin()));
        }
        CloseConnect(&sock, timer);
    }
}

TEST_F(ServiceLink, EepromWrittenThenReadBack) {
    Connect();
    Bytes image(8194);
    ASSERT_EQ(SendGetEEPROM(sock, &timer), 1);
    ASSERT_EQ(RecvEEPROM(sock, nullptr, image.data()), 1);
    EXPECT_EQ(image, camsim::BuildEepromImage());

    // The pattern replaces the simulator's initial image, so reading it back shows that the write
    // was stored.
    const Bytes written = Pattern(8194, 11);
    ASSERT_EQ(SendSetEEPROM(sock, &timer, written.data()), 1);
    // RecvEEPROM returns 1 for an ACK as well as for an image, so the result alone does not say
    // that the buffer was filled.
    EXPECT_EQ(RecvEEPROM(sock, nullptr, image.data()), 1) << "the camera's ACK";
    ASSERT_EQ(SendGetEEPROM(sock, &timer), 1);
    ASSERT_EQ(RecvEEPROM(sock, nullptr, image.data()), 1);
    EXPECT_EQ(image, written);
    EXPECT_EQ(RecvEEPROM(sock, nullptr, nullptr), IRF_BUFFER_ERROR);
}

TEST_F(ServiceLink, EepromReaderFaults) {
    struct Case {
        const char* name;
        Fault fault;
        int result;
    };
    const Case cases[] = {
        {"longer image: first 8194 bytes", Fault::LongPayload, 1},
        {"shorter image", Fault::ShortPayload, -1005},
        {"NAK", Fault::Nak, -100},
        {"bad magic", Fault::BadMagic, -12},
        {"other packet", Fault::UnknownId, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect([&](camsim::Settings& s) { s.eepromFault = c.fault; });
        ASSERT_EQ(SendGetEEPROM(sock, &timer), 1);
        // Connect has emptied the list, so this waits for a keep-alive that arrived after it.
        ASSERT_TRUE(camera->WaitForPacket(camsim::id::kAlive, 1, 3s));
        Bytes image(8194 + 16, 0xEE);  // a guard past the image shows any overrun
        EXPECT_EQ(RecvEEPROM(sock, nullptr, image.data()), c.result);
        // Index 8194 is the first byte behind the image. The longer reply must leave it at 0xEE
        // although more bytes came in.
        EXPECT_EQ(image[8194], 0xEE);
        if (c.result == 1) {
            EXPECT_TRUE(std::equal(image.begin(), image.begin() + 8194, camsim::BuildEepromImage().begin()));
        }
        if (c.fault == Fault::BadMagic) {
            // Without a timer the reader answers nothing: only keep-alives reach the camera.
            Sleep(300);
            for (const ReceivedPacket& p : camera->Packets()) {
                EXPECT_NE(p.id, camsim::id::kNak);
            }
        }
        CloseConnect(&sock, timer);
    }
}

}  // namespace
