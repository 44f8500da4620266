#include "app/camera/outputs/frame_copy.h"

#include "common/le_bytes.h"

#include <cstring>

uint32_t RawFrameNumber(const uint16_t* frame, uint32_t width, uint32_t height) {
    return halvex::GetU32LE(reinterpret_cast<const uint8_t*>(frame + size_t(width) * height + 146));
}

namespace {

// Calls read(raw) on the latest raw frame until its buffer's sequence held still around it (at most a few
// tries); false when none was received yet or no stable reading could be had.
template <class Read>
bool ReadLatestRaw(ThermalCamera& camera, Read&& read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const uint16_t* raw = camera.m_latestRaw.load(std::memory_order_acquire);
        if (!raw) return false;
        const int index = camera.RawIndexOf(raw);
        if (index < 0) return false;
        std::atomic<uint32_t>& sequence = camera.m_rawSequence[index];
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if (before & 1u) {
            Sleep(0);
            continue;
        }
        read(raw);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) return true;
    }
    return false;
}

}  // namespace

bool LatestRawNumber(ThermalCamera& camera, uint32_t& frameNumber) {
    const uint32_t w = camera.m_width, h = camera.m_height;
    if (size_t(w) * h + 148 > kRawCapacity) return false;
    uint32_t number = 0;
    if (!ReadLatestRaw(camera, [&](const uint16_t* raw) { number = RawFrameNumber(raw, w, h); })) return false;
    frameNumber = number;
    return true;
}

bool CopyLatestRaw(ThermalCamera& camera, uint16_t* into, size_t words, uint32_t& frameNumber) {
    if (!ReadLatestRaw(camera, [&](const uint16_t* raw) { std::memcpy(into, raw, words * sizeof(uint16_t)); }))
        return false;
    frameNumber = RawFrameNumber(into, camera.m_width, camera.m_height);
    return true;
}
