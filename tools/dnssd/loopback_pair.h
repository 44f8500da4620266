// A connected pair of TCP sockets on 127.0.0.1, the stand-in's channel between its "daemon" and the client:
// real Winsock sockets, so the client can select them for events the way it would the system library's socket.
#pragma once

#include "common/owned_socket.h"

namespace dnssd_standin {

// Winsock must be started. False (both owners empty) when any step fails.
bool MakeLoopbackPair(halvex::SocketOwner& client, halvex::SocketOwner& daemon);

}  // namespace dnssd_standin
