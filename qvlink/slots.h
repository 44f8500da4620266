// Camera-data slots: the camera's raw-to-temperature tables per connection or open file, their work
// buffers, and the two default tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvlink/qvlink.h"

namespace qvlink {

#pragma pack(push, 1)
struct IRCamDataRange {
    char name[24];
    uint16_t rawMin, rawMax, rawSpan;
    float tempMin, tempMax, tempSpan, slope;
    float table[65536];
};
#pragma pack(pop)
static_assert(sizeof(IRCamDataRange) == 262190);

struct IRCamDataSlot {
    uintptr_t key;             // 0 = free; a socket value, or the address of a file's record
    int32_t index;
    uint16_t* frameBuffer;     // frame being received
    uint16_t* smoothBuffer;    // 3x3-smoothed frame
    uint32_t* sumBuffer;       // intermediate sums of the filters
    uint16_t* lastFrameBuffer; // copy of the last complete frame
    uint16_t rangeMask;
    IRCamDataRange ranges[4];
};

constexpr int kSlotCount = 32;
constexpr size_t kFrameBufferBytes = 2u << 20;
constexpr size_t kSumBufferBytes = 4u << 20;

extern float DefaultNormalTable[65536];
extern float DefaultHighTable[65536];

// Load and unload of the library: default tables, slot buffers, slot lock, Winsock.
void LibraryStartup();
void LibraryShutdown();

// SlotLock: held for each release and each build.
void LockSlots();
void UnlockSlots();
struct SlotLockGuard {
    SlotLockGuard() { LockSlots(); }
    ~SlotLockGuard() { UnlockSlots(); }
    SlotLockGuard(const SlotLockGuard&) = delete;
    SlotLockGuard& operator=(const SlotLockGuard&) = delete;
};

IRCamDataSlot* SlotAt(int index);   // null outside 0..31
IRCamDataSlot* AllocCamDataSlot();
int BuildRangeTables(uintptr_t key, const uint8_t* dataBlock);
int BuildRangeTable(IRCamDataRange& range);
int ReleaseCamDataSlot(uintptr_t key);

// Builds (release first when releaseFirst) a slot keyed by key from the record's data block and binds
// it to the record: index, pointer, frame pointer. 1, or -1 with index -1 and null pointers.
int BindSlot(IRF_IR_CAM_DATA_T* record, uintptr_t key, bool releaseFirst);
// The record's slot after checking that it is one of ours; null otherwise.
IRCamDataSlot* RecordSlot(const IRF_IR_CAM_DATA_T* record);

float SlotRawToTemp(const IRCamDataSlot* slot, int range, uint16_t raw);
uint16_t SlotTempToRaw(const IRCamDataSlot* slot, int range, float t);
int CopyRangeTable(const IRCamDataSlot* slot, int range, float* out);

float DefaultNormalRawToTemp(uint16_t raw);
float DefaultHighRawToTemp(uint16_t raw);
uint16_t DefaultNormalTempToRaw(float t);
uint16_t DefaultHighTempToRaw(float t);

// Image size of a model code (data level 32 and up); false for an unknown code.
bool ModelSize(uint8_t model, uint32_t& width, uint32_t& height);

// 3x3 box mean with doubled edges, truncated; sums is a scratch buffer of width x height.
void BoxMean3x3(const uint16_t* src, uint16_t* dst, uint32_t* sums, uint32_t width, uint32_t height);

}  // namespace qvlink
