// Exported message senders.
#include "keepalive.h"
#include "packet.h"
#include "qvlink/qvlink.h"
#include "senders.h"

using namespace qvlink;

namespace {

// The packet is already built when the timer is checked, so a null timer costs only that work and
// nothing reaches the socket.
IRF_STATUS Send(SOCKET sock, HANDLE* timer, const Packet& packet) {
    if (!timer) return IRF_ARGUMENT_ERROR;
    return IRF_STATUS(SendWithKeepAlive(sock, timer, packet));
}

}  // namespace

IRF_STATUS qvlink::SendFixed(SOCKET sock, HANDLE* timer, uint16_t id, const uint8_t* payload, size_t length,
                             uint32_t firstWord) {
    // The payload is checked here because BuildFixedMessage is handed it with a length. The
    // buffer's real size cannot be checked, so the caller must supply at least `length` bytes.
    if (!timer || !payload) return IRF_ARGUMENT_ERROR;
    return IRF_STATUS(SendWithKeepAlive(sock, timer, BuildFixedMessage(id, payload, length, firstWord)));
}

extern "C" {

IRF_STATUS SendCameraMessage(SOCKET sock, HANDLE* timer, int command, uint16_t value1, uint16_t value2) {
    return Send(sock, timer, BuildCommandPacket(command, value1, value2));
}

IRF_STATUS SendMessageToCamera(SOCKET sock, HANDLE* timer, int type, uint16_t value1, uint16_t value2, uint32_t value3,
                               uint32_t value4, uint32_t value5) {
    return Send(sock, timer, BuildMessagePacket(type, value1, value2, value3, value4, value5));
}

IRF_STATUS SendPaletteMessage(SOCKET sock, HANDLE* timer, const uint8_t* palette) {
    // No first word is passed, so the header takes the default kMagic from the declaration.
    return SendFixed(sock, timer, kIdPalette, palette, kPalettePayload);
}

IRF_STATUS SendFirmwareMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* block) {
    // Here `value` takes the place of the magic as the first word of the header.
    return SendFixed(sock, timer, kIdFirmware, block, kFirmwarePayload, value);
}

IRF_STATUS SendMacMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* bytes) {
    return SendFixed(sock, timer, kIdMac, bytes, kMacPayload, value);
}

IRF_STATUS SendTempOffsetTableMessage(SOCKET sock, HANDLE* timer, const uint8_t* table) {
    return SendFixed(sock, timer, kIdTempTable38, table, kTempOffsetPayload);
}

IRF_STATUS QVAPI_SendCommand(SOCKET sock, HANDLE* timer, eIR_COMMAND_TYPE command) {
    const IRF_STATUS st = SendCameraMessage(sock, timer, int(command), 0, 0);
    // Only a closed connection reaches the caller. Other results, the argument error for a null
    // timer included, come back as IRF_NO_ERROR; SendCameraMessage gives the exact status.
    return st == IRF_CONNECTION_CLOSED ? st : IRF_NO_ERROR;
}

IRF_STATUS QVAPI_SendCameraConfig(SOCKET sock, HANDLE* timer, uint16_t item, uint16_t value, uint32_t value3,
                                  uint32_t value4, uint32_t value5) {
    const IRF_STATUS st = SendMessageToCamera(sock, timer, _IRF_MSG_CAM_CONFIG, item, value, value3, value4, value5);
    // Filtered as in QVAPI_SendCommand; call SendMessageToCamera where the exact status matters.
    return st == IRF_CONNECTION_CLOSED ? st : IRF_NO_ERROR;
}

}  // extern "C"
