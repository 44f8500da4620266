// Reading one camera packet into a record.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>

#include "qvlink/qvlink.h"

namespace qvlink {

// Longest wait for the reply to a request (connect sequence, system data, temperature tables): a camera
// that accepts TCP and never answers must not hold the caller for ever. Frames of the stream are awaited
// without a limit; closing the socket ends that wait.
constexpr DWORD kReplyWaitMs = 5000;

// GetIRImages2 with a time limit for the whole packet (INFINITE for the stream).
int ReceivePacket(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record, DWORD timeoutMs);

// Re-packs a block of data level 16 or below into the current layout.
void RepackOldDataBlock(uint8_t* block);

}  // namespace qvlink
