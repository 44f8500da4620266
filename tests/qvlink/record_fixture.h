// A camera record with its own buffers, bound to one loopback pair, and a helper that lets the camera
// end write while the library reads (frames are larger than the socket buffers).
#pragma once

#include <cstring>
#include <thread>
#include <vector>

#include "loopback.h"
#include "qvlink/qvlink.h"
#include "slots.h"

namespace qvtest {

struct CameraRecord {
    explicit CameraRecord(size_t rawValues = 1024 * 769) : raw(rawValues), staging(8192) {
        std::memset(&rec, 0, sizeof rec);
        rec.rawBuffer = raw.data();
        rec.rawCapacity = uint32_t(raw.size());
        rec.stagingBuffer = staging.data();
    }
    std::vector<uint16_t> raw;
    std::vector<uint8_t> staging;
    IRF_IR_CAM_DATA_T rec;
};

// Releases every slot keyed by the socket when the test ends.
struct SlotRelease {
    explicit SlotRelease(SOCKET s) : key(uintptr_t(s)) {}
    ~SlotRelease() {
        qvlink::SlotLockGuard lock;
        while (qvlink::ReleaseCamDataSlot(key)) {}
    }
    uintptr_t key;
};

class AsyncSend {
public:
    AsyncSend(const LoopbackPair& pair, Bytes bytes)
        : thread_([&pair, b = std::move(bytes)] { pair.CameraSends(b); }) {}
    ~AsyncSend() { thread_.join(); }

private:
    std::thread thread_;
};

// One frame payload of width x (height + 1) values: a ramp and a metadata row with layout A.
inline Bytes FramePayload(uint32_t width, uint32_t height, uint32_t frameNumber = 1) {
    Bytes p(size_t(width) * (height + 1) * 2);
    for (size_t i = 0; i < size_t(width) * height; ++i) Put16(p, 2 * i, uint16_t(2000 + (i * 13) % 12000));
    const size_t row = size_t(width) * height * 2;
    if (width >= 148) {  // the metadata fields need a real sensor's row
        Put32(p, row, 0x4B455A02);
        Put32(p, row + 292, frameNumber);
    }
    return p;
}

}  // namespace qvtest
