// The camera's own view of the wire format. Kept apart from the SDK library on purpose: the simulator stands
// in for the camera, so it must not share code (or mistakes) with the client it is testing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/le_bytes.h"

namespace camsim {

inline constexpr uint32_t kMagic = 0x4B455A02;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kDataBlockSize = 512;
inline constexpr size_t kSysDataSize = 64;
inline constexpr size_t kCoreInfoSize = 24;
inline constexpr size_t kUpdateReplySize = 16;
inline constexpr size_t kFpgaRegisterSize = 8;
inline constexpr size_t kEepromSize = 8194;
// Longest packet a client sends (palette, 9244 bytes) is far below this; anything longer is a framing error.
inline constexpr uint32_t kMaxClientPacket = 1u << 20;

namespace id {
inline constexpr uint16_t kAck = 0x06;
inline constexpr uint16_t kNak = 0x15;
inline constexpr uint16_t kAlive = 0x20;
inline constexpr uint16_t kStreamStart = 0x21;
inline constexpr uint16_t kStreamStop = 0x22;
inline constexpr uint16_t kFrame = 0x23;
inline constexpr uint16_t kCamDataRequest = 0x24;
inline constexpr uint16_t kCamData = 0x25;
inline constexpr uint16_t kConfig = 0x27;
inline constexpr uint16_t kSysDataRequest = 0x29;
inline constexpr uint16_t kSysData = 0x30;
inline constexpr uint16_t kCoreInfoRequest = 0xA1;
inline constexpr uint16_t kCoreInfo = 0xA2;
inline constexpr uint16_t kUpdate = 0x81;
inline constexpr uint16_t kUpdateReply = 0x82;
inline constexpr uint16_t kFpgaRegister = 0x91;  // the write and the camera's read-back
inline constexpr uint16_t kSetEeprom = 0xC1;
inline constexpr uint16_t kGetEeprom = 0xC2;
inline constexpr uint16_t kEepromImage = 0xC3;
}  // namespace id

// Configuration items carried by 0x27.
namespace item {
inline constexpr uint16_t kDigitalOut1 = 1025;
inline constexpr uint16_t kDigitalOut2 = 1028;
inline constexpr uint16_t kSetup = 1041;
inline constexpr uint16_t kFrameDivider = 2561;
}  // namespace item

using halvex::GetU16LE;
using halvex::GetU32LE;
using halvex::PutU16LE;
using halvex::PutU32LE;

// A whole packet: header (first word, total length, id, six zero bytes) and payload.
inline std::vector<uint8_t> BuildPacket(uint16_t packetId, const void* payload, size_t payloadSize,
                                        uint32_t firstWord = kMagic) {
    std::vector<uint8_t> packet(kHeaderSize + payloadSize, 0);
    PutU32LE(packet.data(), firstWord);
    PutU32LE(packet.data() + 4, uint32_t(packet.size()));
    PutU16LE(packet.data() + 8, packetId);
    if (payloadSize) std::memcpy(packet.data() + kHeaderSize, payload, payloadSize);
    return packet;
}

inline std::vector<uint8_t> BuildPacket(uint16_t packetId, const std::vector<uint8_t>& payload = {},
                                        uint32_t firstWord = kMagic) {
    return BuildPacket(packetId, payload.data(), payload.size(), firstWord);
}

// ACK and NAK carry two u16 values: the packet id they answer and a second value.
inline std::vector<uint8_t> BuildReply(uint16_t packetId, uint16_t value1, uint16_t value2) {
    uint8_t payload[4];
    PutU16LE(payload, value1);
    PutU16LE(payload + 2, value2);
    return BuildPacket(packetId, payload, sizeof payload);
}

}  // namespace camsim
