// Owner of a Winsock socket. Kept apart from owned.h because winsock2.h must come before windows.h.
#pragma once

#include <winsock2.h>

#include "common/owned.h"

namespace halvex {

struct SocketTraits {
    using Value = SOCKET;
    static Value Empty() { return INVALID_SOCKET; }
    static bool IsEmpty(Value v) { return v == INVALID_SOCKET; }
    static void Close(Value v) { ::closesocket(v); }
};
using SocketOwner = Owned<SocketTraits>;

}  // namespace halvex
