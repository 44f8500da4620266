#pragma once
// Copies out of the camera's published frame slot and latest raw frame for readers on other threads. The
// stream thread refills a slot two passes after publishing it (and the receive thread a raw buffer two
// receives after), so a writer first copies what it needs, checking the slot's sequence number, and then
// formats or composes from its copy: no file mixes two frames.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

#include <atomic>

// Calls copy(slot) on the published slot until the slot's sequence held still around it (at most a few
// tries); false when nothing is published yet or no stable copy could be had.
template <class Copy>
bool CopyPublishedSlot(ThermalCamera& camera, Copy&& copy) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const FrameSlot* slot = camera.m_published.load(std::memory_order_acquire);
        if (!slot) return false;
        const uint32_t before = slot->sequence.load(std::memory_order_acquire);
        if (before & 1u) {
            Sleep(0);
            continue;
        }
        copy(*slot);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot->sequence.load(std::memory_order_relaxed) == before) return true;
    }
    return false;
}

// The latest raw frame (pixels and the metadata row, words) and its frame number; false when none was
// received yet or no stable copy could be had.
bool CopyLatestRaw(ThermalCamera& camera, uint16_t* into, size_t words, uint32_t& frameNumber);

// The frame number of the latest raw frame, read under its buffer's sequence without copying the frame; false
// when none was received yet or no stable reading could be had.
bool LatestRawNumber(ThermalCamera& camera, uint32_t& frameNumber);

// The frame number stored after the pixels of a raw frame of width x height.
uint32_t RawFrameNumber(const uint16_t* frame, uint32_t width, uint32_t height);
