/*
 * Keeps a static pool of slots whose large work buffers are allocated once and lent out by key, a
 * key of 0 marking a free slot. CreateSlotPool has to run before anything takes the lock, and
 * DestroySlotPool after the last use. Binding fills a free slot's ranges under the lock, then
 * writes its index, address and smoothed frame into the record. Later lookups compare record and
 * slot in both directions, so a stale record finds nothing.
 */
#include "slots.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "qvlink/data_block.h"

namespace qvlink {
namespace {

IRCamDataSlot gSlots[kSlotCount];
CRITICAL_SECTION gSlotLock;

// Leaves the four buffer pointers alone, so a released slot can be lent again without allocating.
void ClearSlot(IRCamDataSlot& s) {
    s.key = 0;
    s.index = 0;
    s.rangeMask = 0;
    std::memset(s.ranges, 0, sizeof s.ranges);
    s.record = nullptr;
}

bool HasBuffers(const IRCamDataSlot& s) { return s.frameBuffer && s.smoothBuffer && s.sumBuffer && s.lastFrameBuffer; }

template <class T>
T* AllocBuffer(size_t bytes) {
    void* p = std::malloc(bytes);
    // Only the first 8 bytes are cleared; the rest is undefined until a frame is written.
    if (p) std::memset(p, 0, 8);  // a failed allocation leaves the slot unusable, never crashes the load
    return static_cast<T*>(p);
}

}  // namespace

void CreateSlotPool() {
    std::memset(static_cast<void*>(gSlots), 0, sizeof gSlots);
    for (IRCamDataSlot& s : gSlots) {
        s.frameBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
        s.smoothBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
        s.sumBuffer = AllocBuffer<uint32_t>(kSumBufferBytes);
        s.lastFrameBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
    }
    InitializeCriticalSection(&gSlotLock);
}

void DestroySlotPool() {
    for (IRCamDataSlot& s : gSlots) {
        std::free(s.frameBuffer);
        std::free(s.smoothBuffer);
        std::free(s.sumBuffer);
        std::free(s.lastFrameBuffer);
        // With null buffers HasBuffers fails, so AllocCamDataSlot hands out nothing after this.
        s.frameBuffer = s.smoothBuffer = s.lastFrameBuffer = nullptr;
        s.sumBuffer = nullptr;
    }
    DeleteCriticalSection(&gSlotLock);
}

void LockSlots() { EnterCriticalSection(&gSlotLock); }
void UnlockSlots() { LeaveCriticalSection(&gSlotLock); }

IRCamDataSlot* SlotAt(int index) { return index >= 0 && index < kSlotCount ? &gSlots[index] : nullptr; }

// Returns the lowest free slot but does not mark it taken. The caller must hold the lock until it
// has set the key, or two threads could get the same slot.
IRCamDataSlot* AllocCamDataSlot() {
    for (int i = 0; i < kSlotCount; ++i) {
        IRCamDataSlot& s = gSlots[i];
        if (s.key != 0 || !HasBuffers(s)) continue;
        ClearSlot(s);
        s.index = i;
        return &s;
    }
    return nullptr;
}

int BuildRangeTables(uintptr_t key, const uint8_t* dataBlock) {
    const uint8_t level = block::DataLevel(dataBlock);
    if (level < 32) return -1;
    IRCamDataSlot* s = AllocCamDataSlot();
    if (!s) return -1;
    // Level 32 has no described ranges: it gets the defaults and keeps the zero rangeMask from
    // ClearSlot.
    if (level >= 33)
        ReadDescribedRanges(dataBlock, s->ranges, s->rangeMask);
    else
        SetDefaultRanges(s->ranges);
    // This marks the slot as taken, so the key must not be 0.
    s->key = key;
    return s->index;
}

int ReleaseCamDataSlot(uintptr_t key) {
    for (IRCamDataSlot& s : gSlots) {
        if (s.key != key) continue;
        ClearSlot(s);
        return 1;
    }
    return 0;
}

int BindSlot(IRF_IR_CAM_DATA_T* record, uintptr_t key, bool releaseFirst) {
    // Release and build take the lock separately, so the record may end up in a different slot
    // from the one it gave back.
    if (releaseFirst) {
        SlotLockGuard lock;
        ReleaseCamDataSlot(key);
    }
    IRCamDataSlot* s;
    {
        SlotLockGuard lock;
        // A failed build returns -1, which SlotAt turns into null, so one test covers both level
        // and pool failures.
        s = SlotAt(BuildRangeTables(key, record->dataBlock));
        if (s) s->record = record;
    }
    record->slotIndex = s ? s->index : -1;
    record->slot = s;
    record->slotFrame = s ? s->smoothBuffer : nullptr;
    return s ? 1 : -1;
}

IRCamDataSlot* RecordSlot(const IRF_IR_CAM_DATA_T* record) {
    if (!record) return nullptr;
    IRCamDataSlot* s = SlotAt(record->slotIndex);
    return s && record->slot == s && s->key != 0 && s->record == record ? s : nullptr;
}

}  // namespace qvlink
