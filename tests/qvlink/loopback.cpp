/*
 * Gives tests a real TCP connection inside one process: the library code uses one end while the
 * test plays the camera on the other. The constructor connects the two through a short-lived
 * listener, and the camera methods then send, receive, close or reset. Setup and send failures
 * throw, whereas receiving returns whatever came before a timeout or a closed line. The free
 * functions build and patch wire bytes with the simulator's protocol code and help with log
 * folders and text.
 */
#include "loopback.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/le_bytes.h"
#include "protocol.h"
#include "replies.h"

namespace qvtest {

LoopbackPair::LoopbackPair() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. getsockname reads it back into addr, which connect
    // then uses, so parallel runs do not collide.
    addr.sin_port = 0;
    int len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || listen(listener, 1) != 0) {
        closesocket(listener);
        throw std::runtime_error("loopback listener failed");
    }
    library_ = socket(AF_INET, SOCK_STREAM, 0);
    // Connecting before accept works on one thread because the listening socket's backlog
    // completes the handshake.
    if (connect(library_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        closesocket(listener);
        throw std::runtime_error("loopback connect failed");
    }
    camera_ = accept(listener, nullptr, nullptr);
    closesocket(listener);
    BOOL on = TRUE;
    // Turns off Nagle's algorithm on both ends so that small writes go out at once instead of
    // waiting for an acknowledgement.
    setsockopt(camera_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    setsockopt(library_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

LoopbackPair::~LoopbackPair() {
    // INVALID_SOCKET marks an end that was handed over or already closed. Closing such a handle
    // again could hit a socket that has since been given the same number.
    if (library_ != INVALID_SOCKET) closesocket(library_);
    if (camera_ != INVALID_SOCKET) closesocket(camera_);
    WSACleanup();
}

SOCKET LoopbackPair::ReleaseLibrary() {
    SOCKET s = library_;
    library_ = INVALID_SOCKET;
    return s;
}

void LoopbackPair::CameraSends(const Bytes& bytes) const {
    size_t sent = 0;
    // send may accept only part of the data, so the rest is offered again.
    while (sent < bytes.size()) {
        int n = send(camera_, reinterpret_cast<const char*>(bytes.data() + sent), int(bytes.size() - sent), 0);
        if (n <= 0) throw std::runtime_error("camera send failed");
        sent += size_t(n);
    }
}

// The timeout applies to each wait, not to the whole call, so data trickling in can keep it going
// longer than timeoutMs.
Bytes LoopbackPair::CameraReceives(size_t n, DWORD timeoutMs) const {
    Bytes out;
    while (out.size() < n) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(camera_, &readable);
        timeval tv{long(timeoutMs / 1000), long(timeoutMs % 1000) * 1000};
        if (select(0, &readable, nullptr, nullptr, &tv) <= 0) break;
        char buf[65536];
        // Never asks for more than is still wanted, so bytes beyond n stay in the socket for the
        // next call.
        const size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
        int got = recv(camera_, buf, int(want), 0);
        // A closed connection also counts as readable; recv then returns 0 and ends the loop.
        if (got <= 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// Stops at the first read that brings nothing. A read that got data has usually waited quietMs
// itself, so the return comes about two quiet periods after the last byte.
Bytes LoopbackPair::CameraDrains(DWORD quietMs) const {
    Bytes out;
    for (;;) {
        Bytes more = CameraReceives(1 << 20, quietMs);
        if (more.empty()) return out;
        out.insert(out.end(), more.begin(), more.end());
    }
}

void LoopbackPair::CameraCloses() {
    shutdown(camera_, SD_BOTH);
    closesocket(camera_);
    camera_ = INVALID_SOCKET;
}

void LoopbackPair::CameraResets() {
    // Linger switched on with a time of zero makes closesocket drop the connection with a reset
    // instead of an orderly shutdown.
    const linger abort{1, 0};
    setsockopt(camera_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    closesocket(camera_);
    camera_ = INVALID_SOCKET;
}

Bytes Packet(uint16_t id, const Bytes& payload, uint32_t magic) { return camsim::BuildPacket(id, payload, magic); }

Bytes Header(uint16_t id, uint32_t totalLength, uint32_t magic) {
    Bytes h = camsim::BuildPacket(id, Bytes{}, magic);
    // The 32-bit length field sits at byte 4; the header built for an empty payload is overwritten
    // there.
    Put32(h, 4, totalLength);
    return h;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes r = a;
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

void Put16(Bytes& b, size_t at, uint16_t v) {
    if (at + 2 > b.size()) throw std::out_of_range("Put16");
    halvex::PutU16LE(b.data() + at, v);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    if (at + 4 > b.size()) throw std::out_of_range("Put32");
    halvex::PutU32LE(b.data() + at, v);
}

Bytes DataBlock(uint8_t level, uint8_t model, uint16_t mask) {
    camsim::Settings s;
    s.dataLevel = level;
    s.reportedModelCode = model;
    s.rangeMask = mask;
    return camsim::BuildDataBlock(s);
}

std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string MakeLogHome(const std::string& name) {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    const std::string home = std::string(cwd) + "\\" + name + "\\";
    CreateDirectoryA(home.c_str(), nullptr);
    // CreateDirectoryA creates only the last folder of a path, so the home folder has to come
    // first.
    CreateDirectoryA((home + "Log").c_str(), nullptr);
    return home;
}

int CountOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Continues after the whole match, so overlaps are not counted: "aa" occurs twice in "aaaa".
    // The searched text must not be empty, or the search would never advance.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace qvtest
