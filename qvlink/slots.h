// Camera-data slots: 32 static slots, each holding the raw-to-temperature tables of one connection or open
// file and the work buffers of its frames, and the binding of a record to its slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvlink/qvlink.h"
#include "range_tables.h"

namespace qvlink {

struct IRCamDataSlot {
    uintptr_t key;  // 0 = free; a socket value, or the address of a file's record
    int32_t index;
    uint16_t* frameBuffer;      // frame being received
    uint16_t* smoothBuffer;     // 3x3-smoothed frame
    uint32_t* sumBuffer;        // intermediate sums of the filters
    uint16_t* lastFrameBuffer;  // copy of the last complete frame
    uint16_t rangeMask;
    IRCamDataRange ranges[4];
    const IRF_IR_CAM_DATA_T* record;  // the record bound to the slot; null when none is
};

constexpr int kSlotCount = 32;
constexpr size_t kFrameBufferBytes = 2u << 20;
constexpr size_t kSumBufferBytes = 4u << 20;

// At load: the work buffers of every slot (a slot whose allocation failed is never handed out) and the
// slot lock. At unload: the reverse.
void CreateSlotPool();
void DestroySlotPool();

// SlotLock: held for each release and each build.
void LockSlots();
void UnlockSlots();
struct SlotLockGuard {
    SlotLockGuard() { LockSlots(); }
    ~SlotLockGuard() { UnlockSlots(); }
    SlotLockGuard(const SlotLockGuard&) = delete;
    SlotLockGuard& operator=(const SlotLockGuard&) = delete;
};

IRCamDataSlot* SlotAt(int index);  // null outside 0..31
IRCamDataSlot* AllocCamDataSlot();
// Under the slot lock: a free slot filled from the data block and keyed by key; its index, or -1 (data level
// below 32, or no free slot).
int BuildRangeTables(uintptr_t key, const uint8_t* dataBlock);
int ReleaseCamDataSlot(uintptr_t key);

// Builds (release first when releaseFirst) a slot keyed by key from the record's data block and binds
// it to the record: index, pointer, frame pointer. 1, or -1 with index -1 and null pointers.
int BindSlot(IRF_IR_CAM_DATA_T* record, uintptr_t key, bool releaseFirst);
// The record's slot after checking that it is one of ours and still bound to this record; null otherwise
// (a record whose connection was closed may name a slot that another camera has taken since).
IRCamDataSlot* RecordSlot(const IRF_IR_CAM_DATA_T* record);

}  // namespace qvlink
