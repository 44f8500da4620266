// Byte-exact packets built by the library, and what goes over the wire around a send.
#include <gtest/gtest.h>

#include <string>

#include "keepalive.h"
#include "loopback.h"
#include "packet.h"
#include "qvlink/qvlink.h"

using namespace qvtest;

namespace {

// Compares packets with hand-written bytes, first straight from the two builders and then as they
// arrive at the far end of a socket pair. The builders return an empty packet for numbers they do
// not know, so these cases need no connection. On the wire, a successful send is followed by a
// 16-byte keep-alive and leaves a timer in the caller's handle, which a test has to delete or hand
// to the disconnect call.
std::string Hex(const qvlink::Packet& p) {
    std::string s;
    // Room for two digits, the space and the terminating zero that snprintf adds.
    char b[4];
    for (uint8_t v : p) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    // An empty packet has to stay an empty string, which the unknown numbers expect, and pop_back
    // must not be called on one.
    if (!s.empty()) s.pop_back();
    return s;
}

// Little-endian throughout: the word 0x4B455A02, the length 0x10 = 16 for a packet that is all
// header, and id 0x20 at offset 8.
const std::string kAlive = "02 5A 45 4B 10 00 00 00 20 00 00 00 00 00 00 00";

TEST(Packets, ByteExactTable) {
    struct Case {
        const char* name;
        qvlink::Packet packet;
        std::string expect;
    };
    const std::string zeros16 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // Config messages are 0x30 = 48 bytes: header, 16 bytes of values and 16 zeros. For instance
    // 1041 is 0x0411 and appears as 11 04, and 262400 is 0x00040100 and appears as 00 01 04 00. In
    // the sys data request a nonzero second value puts the third value in the first header word,
    // and the length stays 16.
    const Case cases[] = {
        {"keep-alive command", qvlink::BuildCommandPacket(_IRF_ALIVE, 7, 9), kAlive},
        {"NAK after bad magic", qvlink::BuildCommandPacket(_IRF_NAK, 0x23, 1),
         "02 5A 45 4B 14 00 00 00 15 00 00 00 00 00 00 00 23 00 01 00"},
        {"ACK command carries values", qvlink::BuildCommandPacket(_IRF_ACK, 0x1234, 0xABCD),
         "02 5A 45 4B 14 00 00 00 06 00 00 00 00 00 00 00 34 12 CD AB"},
        {"stream start ignores values", qvlink::BuildCommandPacket(_IRF_STREAM_START, 5, 6),
         "02 5A 45 4B 10 00 00 00 21 00 00 00 00 00 00 00"},
        {"core info request", qvlink::BuildCommandPacket(_IRF_COREINFO, 0, 0),
         "02 5A 45 4B 10 00 00 00 A1 00 00 00 00 00 00 00"},
        {"config 1041 setup", qvlink::BuildMessagePacket(10, 1041, 1, 262400, 0, 0),
         "02 5A 45 4B 30 00 00 00 27 00 00 00 00 00 00 00 11 04 01 00 00 01 04 00 00 00 00 00 00 00 00 00 " + zeros16},
        {"config all values", qvlink::BuildMessagePacket(10, 1025, 2, 0x04030201, 0x08070605, 0x0C0B0A09),
         "02 5A 45 4B 30 00 00 00 27 00 00 00 00 00 00 00 01 04 02 00 01 02 03 04 05 06 07 08 09 0A 0B 0C " + zeros16},
        {"sys data request, second value 0", qvlink::BuildMessagePacket(12, 0, 0, 0xDEADBEEF, 0, 0),
         "02 5A 45 4B 10 00 00 00 29 00 00 00 00 00 00 00"},
        {"sys data request, second value set", qvlink::BuildMessagePacket(12, 0, 1, 0xDEADBEEF, 0, 0),
         "EF BE AD DE 10 00 00 00 29 00 00 00 00 00 00 00"},
        {"message NAK", qvlink::BuildMessagePacket(1, 0x23, 1, 0, 0, 0),
         "02 5A 45 4B 14 00 00 00 15 00 00 00 00 00 00 00 23 00 01 00"},
        {"unknown command", qvlink::BuildCommandPacket(5, 0, 0), ""},
        {"unknown message type", qvlink::BuildMessagePacket(22, 0, 0, 0, 0, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(c.packet), c.expect);
    }
}

TEST(Packets, CommandAndMessageIds) {
    const std::pair<int, uint16_t> commands[] = {{0, 0x06},  {1, 0x15},  {2, 0x20},  {3, 0x21},  {4, 0x22},
                                                 {6, 0x50},  {7, 0x24},  {12, 0x29}, {14, 0x33}, {15, 0x34},
                                                 {19, 0x36}, {22, 0xA1}, {25, 0xC2}};
    for (auto [command, id] : commands) {
        SCOPED_TRACE(command);
        const qvlink::Packet p = qvlink::BuildCommandPacket(command, 1, 2);
        // Only ACK (0x06) and NAK (0x15) carry their two 16-bit values, 4 bytes behind the header;
        // the other commands drop the values they are given.
        ASSERT_EQ(p.size(), id == 0x06 || id == 0x15 ? 20u : 16u);
        EXPECT_EQ(qvlink::GetU16LE(p.data() + 8), id);
    }
    // Commands and message types share many numbers but not all: 8, 9 and 10 exist only as message
    // types, while 22 is a command and no message type.
    const std::pair<int, uint16_t> messages[] = {{0, 0x06}, {1, 0x15}, {2, 0x20}, {3, 0x21},  {4, 0x22},  {6, 0x50},
                                                 {7, 0x24}, {8, 0x25}, {9, 0x26}, {10, 0x27}, {12, 0x29}, {19, 0x36}};
    for (auto [type, id] : messages) {
        SCOPED_TRACE(type);
        const qvlink::Packet p = qvlink::BuildMessagePacket(type, 1, 2, 3, 4, 5);
        ASSERT_GE(p.size(), 16u);
        EXPECT_EQ(qvlink::GetU16LE(p.data() + 8), id);
        // The length field must equal the real size, header included, because payload sizes differ
        // between the types.
        EXPECT_EQ(qvlink::GetU32LE(p.data() + 4), p.size());
    }
    for (int unknown : {5, 8, 9, 10, 11, 13, 16, 20, 21, 23, 24, 26, -1})
        EXPECT_TRUE(qvlink::BuildCommandPacket(unknown, 0, 0).empty()) << unknown;
}

// The totals include the 16-byte header, so the palette payload is 9244 - 16 = 9228 bytes, the
// firmware 1036, the mac 32 and the temp offsets 2056.
TEST(Packets, FixedMessagesOnTheWire) {
    struct Case {
        const char* name;
        size_t total;
        uint16_t id;
        bool callerWord;
        // A plain function pointer is enough because the lambdas capture nothing; each adapts one
        // send function to a common signature.
        IRF_STATUS (*send)(SOCKET, HANDLE*, const uint8_t*);
    };
    const Case cases[] = {
        {"palette", 9244, 0x28, false,
         [](SOCKET s, HANDLE* t, const uint8_t* p) { return SendPaletteMessage(s, t, p); }},
        {"firmware", 1052, 0x31, true,
         [](SOCKET s, HANDLE* t, const uint8_t* p) { return SendFirmwareMessage(s, t, 0x11223344, p); }},
        {"mac", 48, 0x32, true,
         [](SOCKET s, HANDLE* t, const uint8_t* p) { return SendMacMessage(s, t, 0x11223344, p); }},
        {"temp offsets", 2072, 0x38, false,
         [](SOCKET s, HANDLE* t, const uint8_t* p) { return SendTempOffsetTableMessage(s, t, p); }},
    };
    // Sized for the largest message, the palette. The shorter messages send only the front part of
    // the same buffer.
    Bytes payload(9228);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        HANDLE timer = nullptr;
        ASSERT_EQ(c.send(pair.library(), &timer, payload.data()), 1);
        const Bytes got = pair.CameraReceives(c.total + 16);
        // This has to be an ASSERT: the checks below read up to the keep-alive's id at total + 8,
        // beyond the end of a short buffer.
        ASSERT_EQ(got.size(), c.total + 16) << "the message, then the keep-alive";
        EXPECT_EQ(qvlink::GetU32LE(got.data()), c.callerWord ? 0x11223344u : 0x4B455A02u);
        EXPECT_EQ(qvlink::GetU32LE(got.data() + 4), c.total);
        EXPECT_EQ(qvlink::GetU16LE(got.data() + 8), c.id);
        EXPECT_TRUE(std::equal(got.begin() + 16, got.begin() + c.total, payload.begin()));
        EXPECT_EQ(qvlink::GetU16LE(got.data() + c.total + 8), 0x20);
        // No disconnect follows here, so the timer left by the send is deleted by hand before the
        // next case begins with a null handle.
        EXPECT_TRUE(qvlink::DeleteKeepAliveLocked(timer));
    }
    HANDLE timer = nullptr;
    EXPECT_EQ(SendPaletteMessage(INVALID_SOCKET, &timer, nullptr), IRF_ARGUMENT_ERROR);
}

TEST(Packets, CommandThenKeepAliveOnTheWire) {
    LoopbackPair pair;
    HANDLE timer = nullptr;
    ASSERT_EQ(QVAPI_SendCameraConfig(pair.library(), &timer, 1025, 0, 0, 0, 0), 1);
    Bytes got = pair.CameraReceives(48 + 16);
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(qvlink::GetU16LE(got.data() + 8), 0x27);
    EXPECT_EQ(qvlink::GetU16LE(got.data() + 16), 1025);
    EXPECT_EQ(qvlink::GetU16LE(got.data() + 48 + 8), 0x20);

    // The second send reuses the timer handle from the first, and it too must be followed by one
    // keep-alive: 16 + 16 = 32 bytes.
    ASSERT_EQ(QVAPI_SendCommand(pair.library(), &timer, _IRF_STREAM_START), 1);
    got = pair.CameraReceives(32);
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(qvlink::GetU16LE(got.data() + 8), 0x21);
    EXPECT_EQ(qvlink::GetU16LE(got.data() + 16 + 8), 0x20);
    EXPECT_TRUE(qvlink::IsKeepAliveTimer(timer));
    // Disconnect overwrites the handle with INVALID_HANDLE_VALUE, so a copy is kept to ask
    // afterwards whether that timer is still registered.
    const HANDLE live = timer;
    SOCKET s = pair.ReleaseLibrary();
    EXPECT_EQ(QVAPI_Disconnect(&s, &timer), 1);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_EQ(timer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(qvlink::IsKeepAliveTimer(live));
}

}  // namespace
