// Service messages of maintenance tools: firmware update blocks, FPGA register writes, EEPROM images,
// and the readers of the camera's replies.
#include "keepalive.h"
#include "packet.h"
#include "qvlink/qvlink.h"
#include "reader.h"
#include "reception.h"
#include "senders.h"

using namespace qvlink;

namespace {

constexpr uint16_t kIdUpdateReply = 0x82;
constexpr uint16_t kIdEepromImage = 0xC3;

// What one reader expects and where it puts it. Null pointers mark what a reader does not store.
struct ServiceReply {
    uint16_t id;  // the expected reply
    void* data;   // its first `keep` payload bytes
    size_t keep;
    int32_t* kind;
    int32_t kindReply;
    bool kindOnAckNak;  // ACK and NAK set the kind too (0 and 1)
    uint16_t* value1;   // values of an ACK or NAK, cleared once the header has come
    uint16_t* value2;
    HANDLE* timer;  // null: a bad magic is not answered
};

int ReadAckOrNak(PacketReader& rd, const PacketHeader& h, const ServiceReply& want) {
    uint16_t v1 = 0, v2 = 0;
    const int st = ReadReply(rd, h, v1, v2);
    if (st != IRF_NO_ERROR) return st;
    const bool nak = h.id == kIdNak;
    if (want.value1) {
        *want.value1 = v1;
        *want.value2 = v2;
    }
    if (want.kind && want.kindOnAckNak) *want.kind = nak ? IRF_KIND_NAK : IRF_KIND_ACK;
    return nak ? IRF_CAMERA_NAK : IRF_NO_ERROR;
}

// One reply through the bounded reader. Without staging of its own nothing of a following packet is
// taken off the socket, and a camera that never answers cannot hold the caller for ever.
int ReadServiceReply(SOCKET sock, const ServiceReply& want) {
    PacketReader rd(sock, kReplyWaitMs);
    PacketHeader h;
    const int st = rd.ReadHeader(h);
    if (st != IRF_NO_ERROR) return st;
    if (want.value1) *want.value1 = *want.value2 = 0;
    if (h.id == kIdNak) return ReadAckOrNak(rd, h, want);  // a NAK counts as one even without the magic
    if (h.magic != kMagic) return want.timer ? RefuseBadMagic(sock, want.timer) : IRF_BAD_MAGIC;
    if (h.length < kHeaderSize) return IRF_PAYLOAD_LENGTH_ERROR;
    if (h.id == kIdAck) return ReadAckOrNak(rd, h, want);
    if (h.id != want.id) return IRF_UNKNOWN_PACKET;
    const int read = rd.ReadPrefix(h, want.data, want.keep);
    if (read != IRF_NO_ERROR) return read;
    if (want.kind) *want.kind = want.kindReply;
    return IRF_NO_ERROR;
}

}  // namespace

extern "C" {

IRF_STATUS SendUpdateMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* block) {
    return SendFixed(sock, timer, kIdUpdate, block, kUpdatePayload, value);
}

IRF_STATUS SendFpgaRegMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* reg) {
    return SendFixed(sock, timer, kIdFpga, reg, kFpgaPayload, value);
}

IRF_STATUS SendSetEEPROM(SOCKET sock, HANDLE* timer, const uint8_t* image) {
    return SendFixed(sock, timer, kIdSetEeprom, image, kSetEepromPayload);
}

IRF_STATUS SendGetEEPROM(SOCKET sock, HANDLE* timer) {
    if (!timer) return IRF_ARGUMENT_ERROR;
    return IRF_STATUS(SendWithKeepAlive(sock, timer, BuildCommandPacket(_IRF_REQ_EEPROM, 0, 0)));
}

IRF_STATUS GetUpdateData(SOCKET sock, HANDLE* timer, IRF_UPDATE_REPLY_T* reply) {
    if (!timer || !reply) return IRF_ARGUMENT_ERROR;
    reply->kind = IRF_KIND_NONE;
    reply->replyValue1 = reply->replyValue2 = 0;
    const ServiceReply want{kIdUpdateReply,      reply->data,           sizeof reply->data,
                            &reply->kind,        IRF_KIND_UPDATE_REPLY, true,
                            &reply->replyValue1, &reply->replyValue2,   timer};
    return IRF_STATUS(ReadServiceReply(sock, want));
}

IRF_STATUS GetFpgaRegData(SOCKET sock, HANDLE* timer, IRF_FPGA_REPLY_T* reply) {
    if (!timer || !reply) return IRF_ARGUMENT_ERROR;
    // The kind changes only when the register comes: an ACK or NAK leaves the caller's value.
    const ServiceReply want{kIdFpga, reply->data,         sizeof reply->data,  &reply->kind, IRF_KIND_FPGA_REGISTER,
                            false,   &reply->replyValue1, &reply->replyValue2, timer};
    return IRF_STATUS(ReadServiceReply(sock, want));
}

IRF_STATUS RecvEEPROM(SOCKET sock, HANDLE*, uint8_t* image) {
    if (!image) return IRF_BUFFER_ERROR;
    const ServiceReply want{kIdEepromImage, image, kSetEepromPayload, nullptr, 0, false, nullptr, nullptr, nullptr};
    return IRF_STATUS(ReadServiceReply(sock, want));
}

}  // extern "C"
