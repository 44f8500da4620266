// A bare TCP client for talking to the camera simulator without the SDK library, so that the simulator's own
// framing can be checked against the wire format itself.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol.h"
#include "socket.h"

namespace camsim::test {

// Connects to a port on the loopback address and exchanges raw bytes or whole packets with
// whatever listens there, decoding the header fields by hand. The receive calls wait in select
// before each recv, so a silent peer costs at most the time limit. ReceivePacket is built on
// ReceiveExactly, and WaitForClose on ReceiveSome; both readers record the end of the connection
// in one shared flag. Connecting happens in the constructor, so connected() should be checked
// before anything is sent or read.
struct WirePacket {
    uint32_t firstWord = 0, length = 0;
    uint16_t id = 0;
    std::vector<uint8_t> payload;
};

class WireClient {
public:
    explicit WireClient(uint16_t port) {
        sock_ = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        connected_ = sock_ && ::connect(sock_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        // Without Nagle's algorithm small writes go out at once instead of being held back to be
        // merged with later ones.
        BOOL noDelay = TRUE;
        if (connected_) {
            ::setsockopt(sock_.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                         sizeof noDelay);
        }
    }
    bool connected() const { return connected_; }

    bool Send(const std::vector<uint8_t>& bytes) {
        size_t sent = 0;
        // send may take only part of the buffer, so the loop continues from the first unsent byte.
        while (sent < bytes.size()) {
            const int n =
                ::send(sock_.get(), reinterpret_cast<const char*>(bytes.data() + sent), int(bytes.size() - sent), 0);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    bool SendPacket(uint16_t packetId, const std::vector<uint8_t>& payload = {}) {
        return Send(BuildPacket(packetId, payload));
    }

    // Waits at most timeout for readable data; returns what one recv gives (empty on timeout or close).
    std::vector<uint8_t> ReceiveSome(std::chrono::milliseconds timeout) {
        // A timeout leaves closedByPeer_ untouched, which is how WaitForClose tells a quiet peer
        // from a closed one.
        if (!WaitReadable(timeout)) return {};
        std::vector<uint8_t> buffer(1 << 16);
        const int n = ::recv(sock_.get(), reinterpret_cast<char*>(buffer.data()), int(buffer.size()), 0);
        if (n <= 0) {
            closedByPeer_ = true;
            return {};
        }
        buffer.resize(size_t(n));
        return buffer;
    }

    // Reads exactly count bytes within the time limit.
    std::optional<std::vector<uint8_t>> ReceiveExactly(size_t count, std::chrono::milliseconds timeout) {
        // One deadline covers all the reads, so data trickling in cannot extend the wait. On a
        // timeout the bytes already taken are dropped, and a later read starts in the middle of
        // the data.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitReadable(left)) return std::nullopt;
            const int n = ::recv(sock_.get(), reinterpret_cast<char*>(bytes.data() + got), int(count - got), 0);
            if (n <= 0) {
                closedByPeer_ = true;
                return std::nullopt;
            }
            got += size_t(n);
        }
        return bytes;
    }

    // The timeout applies to header and payload separately, so a call can take up to twice as
    // long.
    std::optional<WirePacket> ReceivePacket(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto header = ReceiveExactly(kHeaderSize, timeout);
        if (!header) return std::nullopt;
        WirePacket p;
        p.firstWord = GetU32LE(header->data());
        p.length = GetU32LE(header->data() + 4);
        p.id = GetU16LE(header->data() + 8);
        // The length field counts the header too. A smaller value would wrap around in the
        // subtraction below, so the packet is returned with its header fields and no payload.
        if (p.length < kHeaderSize) return p;
        auto payload = ReceiveExactly(p.length - kHeaderSize, timeout);
        if (!payload) return std::nullopt;
        p.payload = std::move(*payload);
        return p;
    }

    // True when the peer closed (EOF) within the time limit; data arriving first is discarded.
    bool WaitForClose(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!closedByPeer_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            ReceiveSome(left);
        }
        return true;
    }

    void Close() { sock_.reset(); }
    // An abortive close: the camera gets a reset instead of an end of stream.
    void Reset() {
        // Lingering switched on with zero seconds makes closing the socket discard unsent data and
        // send a reset.
        const linger now{1, 0};
        ::setsockopt(sock_.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
        sock_.reset();
    }

private:
    bool WaitReadable(std::chrono::milliseconds timeout) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(sock_.get(), &readable);
        // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
        timeval tv{long(timeout.count() / 1000), long((timeout.count() % 1000) * 1000)};
        // Winsock ignores the first argument of select. A closed connection also counts as
        // readable, and the recv that follows reports it.
        return ::select(0, &readable, nullptr, nullptr, &tv) > 0;
    }

    // Declared before sock_, so it is constructed first and destroyed after the socket.
    WinsockSession winsock_;
    Socket sock_;
    bool connected_ = false;
    // Set once recv returns zero or an error, and never cleared.
    bool closedByPeer_ = false;
};

}  // namespace camsim::test
