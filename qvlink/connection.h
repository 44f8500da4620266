// The life of a connection above the socket and its keep-alive.
#pragma once

#include <winsock2.h>
#include <windows.h>

namespace qvlink {

// Closes a connection: deletes the timer (waiting for a running keep-alive), releases the slot keyed
// by the socket, shuts the socket down, closes it, stops any other keep-alive of that socket and sets
// it to INVALID_SOCKET.
void CloseConnection(SOCKET* sock, HANDLE timer);

}  // namespace qvlink
