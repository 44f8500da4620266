#include "packet.h"

#include <cstring>

namespace qvlink {

Packet MakePacket(uint16_t id, size_t totalLength, uint32_t firstWord) {
    Packet p(totalLength, 0);
    PutU32(p.data(), firstWord);
    PutU32(p.data() + 4, uint32_t(totalLength));
    PutU16(p.data() + 8, id);
    return p;
}

uint16_t CommandPacketId(int command) {
    switch (command) {
        case 0: return kIdAck;
        case 1: return kIdNak;
        case 2: return kIdAlive;
        case 3: return kIdStreamStart;
        case 4: return kIdStreamStop;
        case 6: return kIdCmd50;
        case 7: return kIdReqCamData;
        case 12: return kIdReqSysData;
        case 14: return kIdCmd33;
        case 15: return kIdCmd34;
        case 19: return kIdCmd36;
        case 22: return kIdCoreInfoReq;
        case 25: return kIdGetEeprom;
        default: return 0;
    }
}

uint16_t MessagePacketId(int type) {
    switch (type) {
        case 0: return kIdAck;
        case 1: return kIdNak;
        case 2: return kIdAlive;
        case 3: return kIdStreamStart;
        case 4: return kIdStreamStop;
        case 6: return kIdCmd50;
        case 7: return kIdReqCamData;
        case 8: return kIdCamData;
        case 9: return kIdMsg26;
        case 10: return kIdCamConfig;
        case 12: return kIdReqSysData;
        case 19: return kIdCmd36;
        default: return 0;
    }
}

static Packet ReplyPacket(uint16_t id, uint16_t value1, uint16_t value2) {
    Packet p = MakePacket(id, kHeaderSize + 4);
    PutU16(p.data() + 16, value1);
    PutU16(p.data() + 18, value2);
    return p;
}

Packet BuildCommandPacket(int command, uint16_t value1, uint16_t value2) {
    const uint16_t id = CommandPacketId(command);
    if (id == 0) return {};
    if (id == kIdAck || id == kIdNak) return ReplyPacket(id, value1, value2);
    return MakePacket(id, kHeaderSize);
}

Packet BuildMessagePacket(int type, uint16_t value1, uint16_t value2, uint32_t value3, uint32_t value4,
                          uint32_t value5) {
    const uint16_t id = MessagePacketId(type);
    switch (id) {
        case 0:
            return {};
        case kIdAck:
        case kIdNak:
            return ReplyPacket(id, value1, value2);
        case kIdCamConfig: {
            Packet p = MakePacket(id, 48);
            PutU16(p.data() + 16, value1);
            PutU16(p.data() + 18, value2);
            PutU32(p.data() + 20, value3);
            PutU32(p.data() + 24, value4);
            PutU32(p.data() + 28, value5);
            return p;
        }
        case kIdReqSysData:
            // The camera reads a non-zero second value as "the first word is a parameter".
            return MakePacket(id, kHeaderSize, value2 != 0 ? value3 : kMagic);
        default:
            return MakePacket(id, kHeaderSize);
    }
}

Packet BuildFixedMessage(uint16_t id, const void* payload, size_t payloadLength, uint32_t firstWord) {
    Packet p = MakePacket(id, kHeaderSize + payloadLength, firstWord);
    std::memcpy(p.data() + kHeaderSize, payload, payloadLength);
    return p;
}

}  // namespace qvlink
