/*
 * Builds the byte buffers that go out to the camera. A command or message type is first looked up
 * in one routing table, which yields a packet id or 0; the builders turn 0 into an empty packet,
 * which callers take as nothing to send. Otherwise the id decides the layout: a bare header, a
 * reply with two values, or the longer configuration packet. All of them start from MakePacket,
 * which zero-fills the buffer, so bytes that no field covers go out as zero.
 */
#include "packet.h"

#include <cstring>

#include "qvlink/qvlink.h"

namespace qvlink {

// The header fields end at byte 9, so totalLength must be at least 10; callers here pass
// kHeaderSize or more. The stored length counts the header too: a keep-alive of 16 bytes carries
// 16 at offset 4 and its id at offset 8.
Packet MakePacket(uint16_t id, size_t totalLength, uint32_t firstWord) {
    Packet p(totalLength, 0);
    PutU32LE(p.data(), firstWord);
    PutU32LE(p.data() + 4, uint32_t(totalLength));
    PutU16LE(p.data() + 8, id);
    return p;
}

namespace {

// Which packet each command or message type sends. Some types are commands only, some messages only:
// a type outside its own column sends nothing.
struct PacketRoute {
    eIR_COMMAND_TYPE type;
    uint16_t id;
    bool command;  // QVAPI_SendCommand, SendCameraMessage
    bool message;  // SendMessageToCamera
};
constexpr PacketRoute kRoutes[] = {
    {_IRF_ACK, kIdAck, true, true},
    {_IRF_NAK, kIdNak, true, true},
    {_IRF_ALIVE, kIdAlive, true, true},
    {_IRF_STREAM_START, kIdStreamStart, true, true},
    {_IRF_STREAM_STOP, kIdStreamStop, true, true},
    {_IRF_CMD_50, kIdCmd50, true, true},
    {_IRF_REQ_CAM_DATA, kIdReqCamData, true, true},
    {_IRF_MSG_25, kIdCamData, false, true},
    {_IRF_MSG_26, kIdMsg26, false, true},
    {_IRF_MSG_CAM_CONFIG, kIdCamConfig, false, true},
    {_IRF_REQ_SYS_DATA, kIdReqSysData, true, true},
    {_IRF_CMD_33, kIdCmd33, true, false},
    {_IRF_CMD_34, kIdCmd34, true, false},
    {_IRF_CMD_36, kIdCmd36, true, true},
    {_IRF_COREINFO, kIdCoreInfoReq, true, false},
    {_IRF_REQ_EEPROM, kIdGetEeprom, true, false},
};

// The member pointer picks the column, so both lookups share one loop. 0 can mean "no route"
// because no row uses it as an id; an unknown type simply matches no row.
uint16_t RouteOf(int type, bool PacketRoute::*column) {
    for (const PacketRoute& r : kRoutes)
        if (int(r.type) == type && r.*column) return r.id;
    return 0;
}

}  // namespace

uint16_t CommandPacketId(int command) { return RouteOf(command, &PacketRoute::command); }

uint16_t MessagePacketId(int type) { return RouteOf(type, &PacketRoute::message); }

// 20 bytes in all: the two values follow the header at offsets 16 and 18.
static Packet ReplyPacket(uint16_t id, uint16_t value1, uint16_t value2) {
    Packet p = MakePacket(id, kHeaderSize + 4);
    PutU16LE(p.data() + 16, value1);
    PutU16LE(p.data() + 18, value2);
    return p;
}

Packet BuildCommandPacket(int command, uint16_t value1, uint16_t value2) {
    const uint16_t id = CommandPacketId(command);
    if (id == 0) return {};
    // The two values travel in replies; for other commands they are ignored.
    if (id == kIdAck || id == kIdNak) return ReplyPacket(id, value1, value2);
    return MakePacket(id, kHeaderSize);
}

Packet BuildMessagePacket(int type, uint16_t value1, uint16_t value2, uint32_t value3, uint32_t value4,
                          uint32_t value5) {
    const uint16_t id = MessagePacketId(type);
    switch (id) {
        case 0: return {};
        case kIdAck:
        case kIdNak: return ReplyPacket(id, value1, value2);
        case kIdCamConfig: {
            // 16 header bytes and 32 of payload. The five values fill offsets 16 to 31, and 32 to
            // 47 stay zero.
            Packet p = MakePacket(id, 48);
            PutU16LE(p.data() + 16, value1);
            PutU16LE(p.data() + 18, value2);
            PutU32LE(p.data() + 20, value3);
            PutU32LE(p.data() + 24, value4);
            PutU32LE(p.data() + 28, value5);
            return p;
        }
        case kIdReqSysData:
            // The camera reads a non-zero second value as "the first word is a parameter".
            return MakePacket(id, kHeaderSize, value2 != 0 ? value3 : kMagic);
        default: return MakePacket(id, kHeaderSize);
    }
}

// The payload must have payloadLength readable bytes; they are copied, so the caller's buffer is
// free again on return. A 32-byte payload makes a 48-byte packet.
Packet BuildFixedMessage(uint16_t id, const void* payload, size_t payloadLength, uint32_t firstWord) {
    Packet p = MakePacket(id, kHeaderSize + payloadLength, firstWord);
    std::memcpy(p.data() + kHeaderSize, payload, payloadLength);
    return p;
}

}  // namespace qvlink
