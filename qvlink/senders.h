// The sending of the fixed-length messages, shared by the exported senders.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "packet.h"
#include "qvlink/qvlink.h"

namespace qvlink {

// Header (magic or the caller's first word) and `length` bytes of the caller's payload: 1, or -1001
// for a null timer address or payload.
IRF_STATUS SendFixed(SOCKET sock, HANDLE* timer, uint16_t id, const uint8_t* payload, size_t length,
                     uint32_t firstWord = kMagic);

}  // namespace qvlink
