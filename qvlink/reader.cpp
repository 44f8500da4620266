/*
 * Turns the byte stream of a socket into reads of an exact length, on which header and payload
 * reading are built. A caller reads a header first and then its payload by one of the two length
 * rules, which leaves the stream at the next header. With staging, the buffer and its two counters
 * belong to the caller and are changed through pointers, so surplus bytes outlive the reader and
 * serve the next one built on them. One deadline, fixed at construction, covers all reads of a
 * reader.
 */
#include "reader.h"

#include <cstring>

#include "netlog.h"
#include "packet.h"
#include "qvlink/qvlink.h"
#include "transport.h"

namespace qvlink {
namespace {

constexpr size_t kStagingSize = IRF_STAGING_BUFFER_SIZE;
constexpr int kMaxEmptyReceives = 10;

// Outcome of one receive as the readers count it.
enum class Step { Data, Empty, Failed, TimedOut };

Step Classify(int n) {
    // Data and empty are sorted out first, so a remaining value is a failure unless it is the
    // time-out code.
    if (n > 0) return Step::Data;
    if (n == 0) return Step::Empty;
    return n == kWaitTimedOut ? Step::TimedOut : Step::Failed;
}

}  // namespace

PacketReader::PacketReader(SOCKET sock, uint8_t* staging, uint32_t* stagedCount, uint32_t* stagedOffset,
                           DWORD timeoutMs)
    : sock_(sock),
      staging_(staging),
      stagedCount_(stagedCount),
      stagedOffset_(stagedOffset),
      timeoutMs_(timeoutMs),
      deadline_(GetTickCount64() + timeoutMs) {}

PacketReader::PacketReader(SOCKET sock, DWORD timeoutMs)
    : sock_(sock),
      staging_(nullptr),
      stagedCount_(nullptr),
      stagedOffset_(nullptr),
      timeoutMs_(timeoutMs),
      deadline_(GetTickCount64() + timeoutMs) {}

DWORD PacketReader::TimeLeft() const {
    // With INFINITE the stored deadline has no meaning and must not be consulted.
    if (timeoutMs_ == INFINITE) return INFINITE;
    const ULONGLONG now = GetTickCount64();
    // The comparison keeps the unsigned subtraction from wrapping once the deadline has passed.
    // With a limit of 5000 ms and 1200 ms used, 3800 remain.
    return now >= deadline_ ? 0 : DWORD(deadline_ - now);
}

int PacketReader::Read(void* dest, size_t count) {
    if (!dest) return IRF_BUFFER_ERROR;
    if (stagedCount_ && !staging_) return IRF_BUFFER_ERROR;
    return stagedCount_ ? ReadStaged(static_cast<uint8_t*>(dest), count)
                        : ReadDirect(static_cast<uint8_t*>(dest), count);
}

int PacketReader::ReadDirect(uint8_t* dest, size_t count) {
    size_t got = 0;
    int empty = 0;
    while (got < count) {
        // Asks for no more than what is missing, since there is no place to keep surplus bytes.
        const int n = ReceiveOnce(sock_, dest + got, count - got, TimeLeft());
        switch (Classify(n)) {
            case Step::Data: got += size_t(n); break;
            case Step::Failed: return IRF_RECEIVE_ERROR;
            case Step::TimedOut: return IRF_CONNECTION_CLOSED;
            case Step::Empty:
                WriteNetLog("[receiveCameraMessage] size 0");
                // Data does not reset the counter: the eleventh empty receive within one call ends
                // it, however they are spread.
                if (++empty > kMaxEmptyReceives) return IRF_CONNECTION_CLOSED;
                break;
        }
    }
    return IRF_NO_ERROR;
}

int PacketReader::ReadStaged(uint8_t* dest, size_t count) {
    // References into the owner's state, so each change below is seen by the next reader.
    uint32_t& staged = *stagedCount_;
    uint32_t& offset = *stagedOffset_;
    // Written as a subtraction so that offset plus count cannot overflow; a bad pair is treated as
    // an empty buffer.
    if (staged > kStagingSize || offset > kStagingSize - staged) staged = offset = 0;  // owner's state is corrupt
    size_t got = 0;
    if (staged > count) {
        std::memcpy(dest, staging_ + offset, count);
        offset += uint32_t(count);
        staged -= uint32_t(count);
        return IRF_NO_ERROR;
    }
    // Here staged is at most count, so the whole buffer is used up. If it is exactly count, the
    // loop below does not run.
    std::memcpy(dest, staging_ + offset, staged);
    got = staged;
    // Must be cleared before receiving, because the next receive overwrites the buffer from its
    // start, and an error return then leaves no stale bytes marked as staged.
    staged = offset = 0;

    int empty = 0;
    while (got < count) {
        const size_t missing = count - got;
        // Large remainders go straight into the destination: never past the packet, one copy less.
        const bool direct = missing >= kStagingSize;
        const DWORD wait = TimeLeft();
        const int n =
            direct ? ReceiveOnce(sock_, dest + got, missing, wait) : ReceiveOnce(sock_, staging_, kStagingSize, wait);
        switch (Classify(n)) {
            case Step::Failed: return IRF_RECEIVE_ERROR;
            case Step::TimedOut: return IRF_CONNECTION_CLOSED;
            case Step::Empty:
                WriteNetLog("[receiveCameraMessage] size 0");
                if (++empty > kMaxEmptyReceives) return IRF_CONNECTION_CLOSED;
                continue;
            case Step::Data: break;
        }
        if (direct) {
            got += size_t(n);
        } else if (size_t(n) > missing) {
            // The receive ran into the following packet. With 16 bytes missing and 100 received,
            // 16 are delivered, offset becomes 16 and 84 stay staged.
            std::memcpy(dest + got, staging_, missing);
            got = count;
            offset = uint32_t(missing);
            staged = uint32_t(size_t(n) - missing);
        } else {
            std::memcpy(dest + got, staging_, size_t(n));
            got += size_t(n);
        }
    }
    return IRF_NO_ERROR;
}

int PacketReader::Skip(size_t count) {
    uint8_t scratch[4096];
    while (count > 0) {
        const size_t chunk = count < sizeof scratch ? count : sizeof scratch;
        // Goes through Read, so staged bytes are dropped before the socket is touched. Skipping
        // 10000 bytes takes chunks of 4096, 4096 and 1808.
        const int st = Read(scratch, chunk);
        if (st != IRF_NO_ERROR) return st;
        count -= chunk;
    }
    return IRF_NO_ERROR;
}

int PacketReader::ReadHeader(PacketHeader& header) {
    uint8_t raw[kHeaderSize];
    const int st = Read(raw, sizeof raw);
    if (st != IRF_NO_ERROR) return st;
    // Fields are decoded but not judged here; checking magic and length is left to the callers.
    header.magic = GetU32LE(raw);
    header.length = GetU32LE(raw + 4);
    header.id = GetU16LE(raw + 8);
    return IRF_NO_ERROR;
}

int PacketReader::ReadExact(const PacketHeader& header, void* dest, size_t need) {
    // The first test guards the second: PayloadLength subtracts 16 without sign, so a length of 10
    // would wrap to a huge value.
    if (header.length < kHeaderSize || PayloadLength(header) != need) return IRF_PAYLOAD_LENGTH_ERROR;
    return Read(dest, need);
}

int PacketReader::ReadPrefix(const PacketHeader& header, void* dest, size_t need) {
    if (header.length < kHeaderSize) return IRF_PAYLOAD_LENGTH_ERROR;
    const size_t length = PayloadLength(header);
    if (length < need || length > kMaxDrainedPayload) return IRF_PAYLOAD_LENGTH_ERROR;
    const int st = Read(dest, need);
    // Draining the rest puts the stream at the next header.
    return st == IRF_NO_ERROR ? Skip(length - need) : st;
}

}  // namespace qvlink
