// A connected pair of loopback TCP sockets: the library's end and a scripted camera end.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

using Bytes = std::vector<uint8_t>;

class LoopbackPair {
public:
    LoopbackPair();
    ~LoopbackPair();
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    SOCKET library() const { return library_; }
    SOCKET camera() const { return camera_; }
    // Hands the library's socket over (to code that closes it); the pair no longer closes it.
    SOCKET ReleaseLibrary();

    // The camera writes these bytes in one send call.
    void CameraSends(const Bytes& bytes) const;
    // The camera reads exactly n bytes, or fewer when nothing more comes within timeoutMs.
    Bytes CameraReceives(size_t n, DWORD timeoutMs = 2000) const;
    // Everything the camera receives until the line is quiet for quietMs.
    Bytes CameraDrains(DWORD quietMs = 300) const;
    void CameraCloses();
    // An abortive close (RST): the library's next send on the line fails.
    void CameraResets();

private:
    SOCKET library_ = INVALID_SOCKET;
    SOCKET camera_ = INVALID_SOCKET;
};

// The camera's side of the line is built by the camera simulator's own protocol code, the camera's view
// of the wire that the library must agree with.
Bytes Packet(uint16_t id, const Bytes& payload, uint32_t magic = 0x4B455A02);
// A bare header whose length field says totalLength, whatever follows it.
Bytes Header(uint16_t id, uint32_t totalLength, uint32_t magic = 0x4B455A02);
Bytes Concat(const Bytes& a, const Bytes& b);
void Put16(Bytes& b, size_t at, uint16_t v);
void Put32(Bytes& b, size_t at, uint32_t v);

// The simulator's data block: ranges -20..120 and 0..650 over raw 2000..14000 for the first two set bits.
Bytes DataBlock(uint8_t level = 33, uint8_t model = 0x20, uint16_t mask = 0x0003);

// Reads the whole file (empty when missing).
std::string ReadFileText(const std::string& path);
// A fresh folder under the working folder, with a "Log" folder inside, used as the net log's home.
std::string MakeLogHome(const std::string& name);
int CountOccurrences(const std::string& text, const std::string& what);

}  // namespace qvtest
