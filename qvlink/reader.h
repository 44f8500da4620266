// The one bounded reader behind every packet reader of the library.
//
// Every length comes from the peer, so it is checked before use: a total length below the header
// is refused, a fixed payload must be exactly as long as its packet id says, and a payload of which
// only a prefix is kept is drained in bounded chunks up to an overall cap.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace qvlink {

constexpr size_t kMaxDrainedPayload = 16u << 20;

struct PacketHeader {
    uint32_t magic;
    uint32_t length;
    uint16_t id;
};

class PacketReader {
public:
    // Through the record's staging buffer: one receive of up to 8192 bytes may serve several packets,
    // and surplus bytes stay staged for the next call. A time limit (not INFINITE) bounds all the
    // reads of this reader together, from its construction.
    PacketReader(SOCKET sock, uint8_t* staging, uint32_t* stagedCount, uint32_t* stagedOffset,
                 DWORD timeoutMs = INFINITE);
    // Without staging: receives exactly the bytes asked for, so nothing of a following packet is lost.
    explicit PacketReader(SOCKET sock, DWORD timeoutMs = INFINITE);

    // Exactly count bytes into dest: 1, -1000 (null dest or staging), -11 (socket error),
    // -10 (more than 10 empty receives in this call, or the time limit passed).
    int Read(void* dest, size_t count);
    // Reads and throws away count bytes.
    int Skip(size_t count);
    int ReadHeader(PacketHeader& header);

    // Payload rules. The payload length is header.length - 16 (the caller has refused lengths below 16).
    // Exact: anything but `need` bytes gives -1005 and leaves the payload unread.
    int ReadExact(const PacketHeader& header, void* dest, size_t need);
    // Prefix: keeps the first `need` bytes and drains the rest; shorter than `need` or longer than
    // the cap gives -1005 and leaves the payload unread.
    int ReadPrefix(const PacketHeader& header, void* dest, size_t need);

private:
    int ReadDirect(uint8_t* dest, size_t count);
    DWORD TimeLeft() const;
    int ReadStaged(uint8_t* dest, size_t count);

    SOCKET sock_;
    uint8_t* staging_;
    uint32_t* stagedCount_;
    uint32_t* stagedOffset_;
    DWORD timeoutMs_;
    ULONGLONG deadline_;
};

inline size_t PayloadLength(const PacketHeader& h) { return h.length - 16u; }

}  // namespace qvlink
