#pragma once
// The one way to read a frame the camera has made. The stream thread fills one of three frame slots and then
// publishes it; the receive thread (or a file read) fills one of three raw buffers. Both are refilled while
// other threads may still be reading an earlier one, so every reader goes through here:
//   Copy    the reader takes what it needs (a few values, a histogram, a whole image) and learns afterwards
//           whether the stream thread moved the slot meanwhile; it then tries again, so nothing it keeps mixes
//           two frames.
//   Pin     a paint that draws straight from the slot holds it: the stream thread leaves a pinned slot alone
//           and fills another one. A pin lives for one paint, on the stack.
// Each slot and raw buffer carries a sequence number, odd while it is written.
#include <winsock2.h>

#include "app/camera/frame_records.h"
#include "app/camera/thermal_camera.h"

#include <atomic>
#include <cstdint>

// A published slot held for the length of a paint; empty when nothing is published.
class FramePin {
public:
    FramePin() = default;
    explicit FramePin(const FrameSlot* slot) : slot_(slot) {}
    FramePin(FramePin&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }
    FramePin& operator=(FramePin&& other) noexcept;
    FramePin(const FramePin&) = delete;
    FramePin& operator=(const FramePin&) = delete;
    ~FramePin() { Release(); }

    explicit operator bool() const { return slot_ != nullptr; }
    const FrameSlot* get() const { return slot_; }
    const FrameSlot& operator*() const { return *slot_; }
    const FrameSlot* operator->() const { return slot_; }

private:
    void Release();
    const FrameSlot* slot_ = nullptr;
};

class PublishedFrame {
public:
    explicit PublishedFrame(const ThermalCamera& camera) : camera_(camera) {}

    // Whether a frame was published since the source opened.
    bool Ready() const;
    // Calls take(slot) on the published slot until the slot's sequence held still around it (at most a few
    // tries); false when nothing is published yet or no stable copy could be had.
    template <class Take>
    bool Copy(Take&& take) const;
    // The published slot, held until the pin goes; empty when nothing is published.
    FramePin Pin() const;

    // The latest raw frame (pixels and the metadata row, words) and its frame number; false when none was
    // received yet or no stable copy could be had.
    bool CopyLatestRaw(uint16_t* into, size_t words, uint32_t& frameNumber) const;
    // The frame number of the latest raw frame, read under its buffer's sequence without copying the frame;
    // false when none was received yet or no stable reading could be had.
    bool LatestRawNumber(uint32_t& frameNumber) const;
    // Set each time a raw frame is handed over (auto-reset, for one waiter: the raw recorder).
    HANDLE RawHandedOverEvent() const;
    // A waiter's own auto-reset event, set with every frame published from now until StopListening.
    void Listen(HANDLE event) const;
    void StopListening(HANDLE event) const;

private:
    const FrameSlot* Published() const;
    template <class Read>
    bool ReadLatestRaw(Read&& read) const;

    const ThermalCamera& camera_;
};

// The frame number stored after the pixels of a raw frame of width x height.
uint32_t RawFrameNumber(const uint16_t* frame, uint32_t width, uint32_t height);

// The writer's side, for the stream thread. BeginSlotWrite makes the slot's sequence odd unless a reader holds
// the slot (false then, the sequence even again and the slot untouched); EndSlotWrite makes it even again,
// just before the slot is published.
bool BeginSlotWrite(FrameSlot& slot);
void EndSlotWrite(FrameSlot& slot);

template <class Take>
bool PublishedFrame::Copy(Take&& take) const {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const FrameSlot* slot = Published();
        if (!slot) return false;
        const uint32_t before = slot->sequence.load(std::memory_order_acquire);
        if (before & 1u) {
            Sleep(0);
            continue;
        }
        take(*slot);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot->sequence.load(std::memory_order_relaxed) == before) return true;
    }
    return false;
}

inline PublishedFrame ThermalCamera::Frame() const { return PublishedFrame(*this); }
