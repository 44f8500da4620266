#pragma once
// The latest raw frame as the receive thread (or a file read) hands it over: its buffer, and an auto-reset
// event set at every hand-over, so that the one reader that wants every frame (the raw recorder) waits for the
// next instead of looking again every millisecond. The buffer's pointer reads and writes as an atomic's.
#include <windows.h>

#include "common/owned.h"

#include <atomic>
#include <cstdint>

class RawFrameLatch {
public:
    RawFrameLatch() : handedOver_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    RawFrameLatch(const RawFrameLatch&) = delete;
    RawFrameLatch& operator=(const RawFrameLatch&) = delete;

    uint16_t* load(std::memory_order order = std::memory_order_seq_cst) const { return raw_.load(order); }
    void store(uint16_t* raw, std::memory_order order = std::memory_order_seq_cst) {
        raw_.store(raw, order);
        if (raw && handedOver_) SetEvent(handedOver_.get());
    }
    // Set after each frame handed over; one waiter.
    HANDLE HandedOverEvent() const { return handedOver_.get(); }

private:
    std::atomic<uint16_t*> raw_{nullptr};
    halvex::HandleOwner handedOver_;
};
