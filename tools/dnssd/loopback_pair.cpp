#include "loopback_pair.h"

#include <ws2tcpip.h>

namespace dnssd_standin {

bool MakeLoopbackPair(halvex::SocketOwner& client, halvex::SocketOwner& daemon) {
    client.reset();
    daemon.reset();
    halvex::SocketOwner listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then writes its number into address for
    // the connect below.
    address.sin_port = 0;
    int length = sizeof(address);
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener.get(), 1) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    halvex::SocketOwner clientSide(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!clientSide || ::connect(clientSide.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // The connection already waits in the listener's backlog, so one thread can do both connect
    // and accept.
    halvex::SocketOwner daemonSide(::accept(listener.get(), nullptr, nullptr));
    if (!daemonSide) return false;
    // Another local program could have connected to the port first: the accepted end must be our own peer.
    sockaddr_in clientAddress{}, daemonPeer{};
    int clientLength = sizeof(clientAddress), peerLength = sizeof(daemonPeer);
    if (::getsockname(clientSide.get(), reinterpret_cast<sockaddr*>(&clientAddress), &clientLength) != 0 ||
        ::getpeername(daemonSide.get(), reinterpret_cast<sockaddr*>(&daemonPeer), &peerLength) != 0 ||
        clientAddress.sin_port != daemonPeer.sin_port) {
        return false;
    }
    // Announcements are single bytes, which send coalescing could otherwise hold back.
    BOOL on = TRUE;
    ::setsockopt(daemonSide.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    client = std::move(clientSide);
    daemon = std::move(daemonSide);
    return true;
}

}  // namespace dnssd_standin
