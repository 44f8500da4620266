// Reading one camera packet into a record.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "qvlink/qvlink.h"
#include "reader.h"

namespace qvlink {

// Longest wait for the reply to a request (connect sequence, system data, temperature tables): a camera
// that accepts TCP and never answers must not hold the caller for ever. Frames of the stream are awaited
// without a limit; closing the socket ends that wait.
constexpr DWORD kReplyWaitMs = 5000;

// GetIRImages2 with a time limit for the whole packet (INFINITE for the stream).
int ReceivePacket(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record, DWORD timeoutMs);

// A header without the magic is answered with NAK (0x23, 1); the rest of that packet is not skipped.
// Returns -12.
int RefuseBadMagic(SOCKET sock, HANDLE* timer);
// The two u16 values of an ACK or NAK (payload of exactly 4 bytes, else -1005).
int ReadReply(PacketReader& rd, const PacketHeader& h, uint16_t& value1, uint16_t& value2);
// Re-packs a block of data level 16 or below into the current layout.
void RepackOldDataBlock(uint8_t* block);

}  // namespace qvlink
