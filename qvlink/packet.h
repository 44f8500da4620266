// Packets the library builds: the 16-byte header, commands, messages and the fixed messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/le_bytes.h"

namespace qvlink {

// Packet ids on the wire.
enum PacketId : uint16_t {
    kIdAck = 0x06,
    kIdNak = 0x15,
    kIdAlive = 0x20,
    kIdStreamStart = 0x21,
    kIdStreamStop = 0x22,
    kIdFrame = 0x23,
    kIdReqCamData = 0x24,
    kIdCamData = 0x25,
    kIdMsg26 = 0x26,
    kIdCamConfig = 0x27,
    kIdPalette = 0x28,
    kIdReqSysData = 0x29,
    kIdSysData = 0x30,
    kIdFirmware = 0x31,
    kIdMac = 0x32,
    kIdCmd33 = 0x33,
    kIdCmd34 = 0x34,
    kIdRawBlock = 0x35,
    kIdCmd36 = 0x36,
    kIdTempTable37 = 0x37,
    kIdTempTable38 = 0x38,  // both a camera reply and the temperature-offset message
    kIdCmd50 = 0x50,
    kIdUpdate = 0x81,
    kIdFpga = 0x91,
    kIdCoreInfoReq = 0xA1,
    kIdCoreInfo = 0xA2,
    kIdSetEeprom = 0xC1,
    kIdGetEeprom = 0xC2,
};

constexpr uint32_t kMagic = 0x4B455A02;
constexpr size_t kHeaderSize = 16;

using Packet = std::vector<uint8_t>;

// Header with the magic (or a caller's value in its place), total length and id.
Packet MakePacket(uint16_t id, size_t totalLength, uint32_t firstWord = kMagic);

// Packet id of an eIR_COMMAND_TYPE, or 0 for a value outside the table.
uint16_t CommandPacketId(int command);
// Packet id of a SendMessageToCamera type, or 0 for a value outside the table.
uint16_t MessagePacketId(int type);

// An empty packet when the command or type is outside its table: nothing is sent then.
Packet BuildCommandPacket(int command, uint16_t value1, uint16_t value2);
Packet BuildMessagePacket(int type, uint16_t value1, uint16_t value2, uint32_t value3, uint32_t value4,
                          uint32_t value5);

// Fixed-length message: header plus payloadLength bytes copied from payload.
Packet BuildFixedMessage(uint16_t id, const void* payload, size_t payloadLength, uint32_t firstWord = kMagic);

// Payload lengths of the fixed messages.
constexpr size_t kPalettePayload = 9228;
constexpr size_t kFirmwarePayload = 1036;
constexpr size_t kMacPayload = 32;
constexpr size_t kTempOffsetPayload = 2056;
constexpr size_t kUpdatePayload = 2068;
constexpr size_t kFpgaPayload = 8;
constexpr size_t kSetEepromPayload = 8194;

// The byte order of every packet field.
using halvex::GetI16LE;
using halvex::GetI32LE;
using halvex::GetU16LE;
using halvex::GetU32LE;
using halvex::PutU16LE;
using halvex::PutU32LE;

}  // namespace qvlink
