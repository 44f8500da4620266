// Winsock for the simulator: the start-up reference it holds while running, and its socket owner.
#pragma once

#include <winsock2.h>

#include "common/owned_socket.h"

namespace camsim {

class WinsockSession {
public:
    WinsockSession() { ok_ = ::WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~WinsockSession() {
        if (ok_) ::WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool ok() const { return ok_; }

private:
    WSADATA data_{};
    bool ok_ = false;
};

using Socket = halvex::SocketOwner;

}  // namespace camsim
