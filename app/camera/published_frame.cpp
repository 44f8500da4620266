#include "app/camera/published_frame.h"

#include "app/camera/thermal_camera.h"
#include "common/le_bytes.h"

#include <cstring>

FramePin& FramePin::operator=(FramePin&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = nullptr;
    }
    return *this;
}

void FramePin::Release() {
    if (slot_) const_cast<FrameSlot*>(slot_)->readers.fetch_sub(1, std::memory_order_release);
    slot_ = nullptr;
}

const FrameSlot* PublishedFrame::Published() const { return camera_.m_published.load(std::memory_order_acquire); }

bool PublishedFrame::Ready() const { return Published() != nullptr; }

FramePin PublishedFrame::Pin() const {
    // The reader announces itself before it looks at the sequence, and the writer makes the sequence odd before
    // it looks at the readers (both sequentially consistent): one of the two always sees the other.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const FrameSlot* slot = Published();
        if (!slot) return FramePin();
        FrameSlot& held = const_cast<FrameSlot&>(*slot);
        held.readers.fetch_add(1, std::memory_order_seq_cst);
        if ((held.sequence.load(std::memory_order_seq_cst) & 1u) == 0) return FramePin(slot);
        held.readers.fetch_sub(1, std::memory_order_release);
        Sleep(0);
    }
    return FramePin();
}

bool BeginSlotWrite(FrameSlot& slot) {
    slot.sequence.fetch_add(1, std::memory_order_seq_cst);
    if (slot.readers.load(std::memory_order_seq_cst) == 0) return true;
    // Even again, but another number: a copy that began before this still starts over.
    slot.sequence.fetch_add(1, std::memory_order_release);
    return false;
}

void EndSlotWrite(FrameSlot& slot) { slot.sequence.fetch_add(1, std::memory_order_release); }

uint32_t RawFrameNumber(const uint16_t* frame, uint32_t width, uint32_t height) {
    return halvex::GetU32LE(reinterpret_cast<const uint8_t*>(frame + size_t(width) * height + 146));
}

// Calls read(raw) on the latest raw frame until its buffer's sequence held still around it (at most a few
// tries); false when none was received yet or no stable reading could be had.
template <class Read>
bool PublishedFrame::ReadLatestRaw(Read&& read) const {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const uint16_t* raw = camera_.m_latestRaw.load(std::memory_order_acquire);
        if (!raw) return false;
        const int index = camera_.RawIndexOf(raw);
        if (index < 0) return false;
        const std::atomic<uint32_t>& sequence = camera_.m_rawSequence[index];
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

bool PublishedFrame::LatestRawNumber(uint32_t& frameNumber) const {
    const uint32_t w = camera_.Width(), h = camera_.Height();
    if (size_t(w) * h + 148 > kRawCapacity) return false;
    uint32_t number = 0;
    if (!ReadLatestRaw([&](const uint16_t* raw) { number = RawFrameNumber(raw, w, h); })) return false;
    frameNumber = number;
    return true;
}

HANDLE PublishedFrame::RawHandedOverEvent() const { return camera_.m_latestRaw.HandedOverEvent(); }

void PublishedFrame::Listen(HANDLE event) const { camera_.m_frameBell.Listen(event); }

void PublishedFrame::StopListening(HANDLE event) const { camera_.m_frameBell.StopListening(event); }

bool PublishedFrame::CopyLatestRaw(uint16_t* into, size_t words, uint32_t& frameNumber) const {
    if (!ReadLatestRaw([&](const uint16_t* raw) { std::memcpy(into, raw, words * sizeof(uint16_t)); })) return false;
    frameNumber = RawFrameNumber(into, camera_.Width(), camera_.Height());
    return true;
}

bool ThermalCamera::ClaimSlot(int& k) {
    // Paints run one at a time on the window thread, so a paint holds one slot at most and another is free;
    // the wait is for a paint of some other thread, and a frame it outlasts waits for the next pass.
    for (int wait = 0; wait < 100; ++wait) {
        for (int step = 0; step < 3; ++step) {
            const int candidate = (m_slotIndex + step) % 3;
            FrameSlot& slot = *m_slots[candidate];
            if (&slot == m_published.load(std::memory_order_relaxed)) continue;
            if (BeginSlotWrite(slot)) {
                k = m_slotIndex = candidate;
                return true;
            }
        }
        Sleep(1);
    }
    return false;
}
