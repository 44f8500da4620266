#include "slots.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "packet.h"

namespace qvlink {

float DefaultNormalTable[65536];
float DefaultHighTable[65536];

namespace {

IRCamDataSlot gSlots[kSlotCount];
CRITICAL_SECTION gSlotLock;
bool gWinsockStarted = false;

constexpr float kNormalLow = -30.0f, kNormalHigh = 130.0f, kNormalSlope = 160.0f / 12000.0f;
constexpr float kHighLow = -10.0f, kHighHigh = 660.0f, kHighSlope = 670.0f / 12000.0f;

void BuildDefaultTable(float* table, float low, float high, float slope) {
    for (int r = 0; r < 65536; ++r) {
        float t;
        if (r < 2000) {
            t = low;
        } else if (r > 14000) {
            t = high;
        } else {
            t = float(r - 2000) * slope + low;
            if (t < low) t = low;
            if (t > high) t = high;
        }
        table[r] = t;
    }
}

void ClearSlot(IRCamDataSlot& s) {
    s.key = 0;
    s.index = 0;
    s.rangeMask = 0;
    std::memset(s.ranges, 0, sizeof s.ranges);
}

bool HasBuffers(const IRCamDataSlot& s) {
    return s.frameBuffer && s.smoothBuffer && s.sumBuffer && s.lastFrameBuffer;
}

template <class T>
T* AllocBuffer(size_t bytes) {
    void* p = std::malloc(bytes);
    if (p) std::memset(p, 0, 8);   // a failed allocation leaves the slot unusable, never crashes the load
    return static_cast<T*>(p);
}

void SetDefaultRange(IRCamDataRange& r, const char* name, float low, float high, float span, float slope) {
    std::memset(r.name, 0, sizeof r.name);
    std::strcpy(r.name, name);
    r.rawMin = 2000;
    r.rawMax = 14000;
    r.rawSpan = 12000;
    r.tempMin = low;
    r.tempMax = high;
    r.tempSpan = span;
    r.slope = slope;
    BuildRangeTable(r);
}

uint16_t FirstRawNotBelow(const float* table, float t) {
    for (int r = 2000; r < 14000; ++r)
        if (t <= table[r]) return uint16_t(r);
    return 14000;
}

}  // namespace

void LibraryStartup() {
    BuildDefaultTable(DefaultNormalTable, kNormalLow, kNormalHigh, kNormalSlope);
    BuildDefaultTable(DefaultHighTable, kHighLow, kHighHigh, kHighSlope);
    std::memset(static_cast<void*>(gSlots), 0, sizeof gSlots);
    for (IRCamDataSlot& s : gSlots) {
        s.frameBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
        s.smoothBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
        s.sumBuffer = AllocBuffer<uint32_t>(kSumBufferBytes);
        s.lastFrameBuffer = AllocBuffer<uint16_t>(kFrameBufferBytes);
    }
    InitializeCriticalSection(&gSlotLock);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 0), &wsa) == 0) {
        gWinsockStarted = true;
    } else {
        WSACleanup();   // loading goes on; the first socket call reports the failure
    }
}

void LibraryShutdown() {
    for (IRCamDataSlot& s : gSlots) {
        std::free(s.frameBuffer);
        std::free(s.smoothBuffer);
        std::free(s.sumBuffer);
        std::free(s.lastFrameBuffer);
        s.frameBuffer = s.smoothBuffer = s.lastFrameBuffer = nullptr;
        s.sumBuffer = nullptr;
    }
    if (gWinsockStarted && WSACleanup() != 0) WSAGetLastError();
    gWinsockStarted = false;
    DeleteCriticalSection(&gSlotLock);
}

void LockSlots() { EnterCriticalSection(&gSlotLock); }
void UnlockSlots() { LeaveCriticalSection(&gSlotLock); }

IRCamDataSlot* SlotAt(int index) {
    return index >= 0 && index < kSlotCount ? &gSlots[index] : nullptr;
}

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

int BuildRangeTable(IRCamDataRange& range) {
    const float below = range.tempMin - 0.1f;
    const float above = range.tempMax + 0.1f;
    for (int r = 0; r < 65536; ++r) {
        float t;
        if (r < range.rawMin) {
            t = below;
        } else if (r > range.rawMax) {
            t = above;
        } else {
            t = float(r - range.rawMin) * range.slope + range.tempMin;
            if (t < range.tempMin) t = range.tempMin;
            if (t > range.tempMax) t = range.tempMax;
        }
        range.table[r] = t;
    }
    return 1;
}

int BuildRangeTables(uintptr_t key, const uint8_t* block) {
    const uint8_t level = block[4];
    if (level < 32) return -1;
    IRCamDataSlot* s = AllocCamDataSlot();
    if (!s) return -1;
    if (level >= 33) {
        s->rangeMask = GetU16(block + 339);
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            if (!(s->rangeMask & (1u << i))) continue;
            IRCamDataRange& r = s->ranges[i];
            std::memset(r.name, 0, sizeof r.name);
            std::memcpy(r.name, block + 363 + 10 * k, 10);
            r.rawMin = GetU16(block + 355 + 4 * k);
            r.rawMax = GetU16(block + 357 + 4 * k);
            r.rawSpan = uint16_t(r.rawMax - r.rawMin);
            r.tempMin = float(GetI16(block + 347 + 4 * k) / 10.0);
            r.tempMax = float(GetI16(block + 349 + 4 * k) / 10.0);
            r.tempSpan = r.tempMax - r.tempMin;
            ++k;
            if (r.rawSpan == 0) {
                // No line through a single raw value: the range is treated as not described.
                std::memset(&r, 0, offsetof(IRCamDataRange, table));
                s->rangeMask = uint16_t(s->rangeMask & ~(1u << i));
                continue;
            }
            r.slope = r.tempSpan / float(r.rawSpan);
            BuildRangeTable(r);
        }
    } else {
        SetDefaultRange(s->ranges[0], "NORMAL", kNormalLow, kNormalHigh, 160.0f, kNormalSlope);
        SetDefaultRange(s->ranges[1], "HIGH", kHighLow, kHighHigh, 670.0f, kHighSlope);
    }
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
    if (releaseFirst) {
        SlotLockGuard lock;
        ReleaseCamDataSlot(key);
    }
    int index;
    {
        SlotLockGuard lock;
        index = BuildRangeTables(key, record->dataBlock);
    }
    IRCamDataSlot* s = SlotAt(index);
    record->slotIndex = s ? index : -1;
    record->slot = s;
    record->slotFrame = s ? s->smoothBuffer : nullptr;
    return s ? 1 : -1;
}

IRCamDataSlot* RecordSlot(const IRF_IR_CAM_DATA_T* record) {
    if (!record) return nullptr;
    IRCamDataSlot* s = SlotAt(record->slotIndex);
    return s && record->slot == s ? s : nullptr;
}

float SlotRawToTemp(const IRCamDataSlot* slot, int range, uint16_t raw) {
    if (!slot || range < 0 || range >= 4 || !(slot->rangeMask & (1u << range))) return 0.0f;
    const IRCamDataRange& r = slot->ranges[range];
    if (raw < r.rawMin) return r.tempMin - 0.1f;
    if (raw > r.rawMax) return r.tempMax + 0.1f;
    return r.table[raw];
}

uint16_t SlotTempToRaw(const IRCamDataSlot* slot, int range, float t) {
    if (!slot || range < 0 || range >= 4 || !(slot->rangeMask & (1u << range))) return 0;
    const IRCamDataRange& r = slot->ranges[range];
    for (int raw = 0; raw < 65536; ++raw)
        if (!(r.table[raw] < t)) return uint16_t(raw);
    return r.rawMax;
}

int CopyRangeTable(const IRCamDataSlot* slot, int range, float* out) {
    if (!slot || !out || range < 0 || range >= 4 || !(slot->rangeMask & (1u << range))) return 0;
    std::memcpy(out, slot->ranges[range].table, sizeof slot->ranges[range].table);
    return 1;
}

float DefaultNormalRawToTemp(uint16_t raw) {
    if (raw < 2000) return -31.0f;
    if (raw > 14000) return 131.0f;
    return DefaultNormalTable[raw];
}

float DefaultHighRawToTemp(uint16_t raw) {
    if (raw < 2000) return -11.0f;
    if (raw > 14000) return 661.0f;
    return DefaultHighTable[raw];
}

uint16_t DefaultNormalTempToRaw(float t) { return FirstRawNotBelow(DefaultNormalTable, t); }
uint16_t DefaultHighTempToRaw(float t) { return FirstRawNotBelow(DefaultHighTable, t); }

bool ModelSize(uint8_t model, uint32_t& width, uint32_t& height) {
    switch (model) {
        case IRF_MODEL_ALDER: width = 384; height = 288; return true;
        case IRF_MODEL_BIRCH: width = 640; height = 480; return true;
        case IRF_MODEL_CEDAR: width = 1024; height = 768; return true;
        default: return false;
    }
}

void BoxMean3x3(const uint16_t* src, uint16_t* dst, uint32_t* sums, uint32_t width, uint32_t height) {
    if (width < 2 || height < 2) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = src + size_t(y) * width;
        uint32_t* out = sums + size_t(y) * width;
        out[0] = 2u * s[0] + s[1];
        for (uint32_t x = 1; x + 1 < width; ++x) out[x] = uint32_t(s[x - 1]) + s[x] + s[x + 1];
        out[width - 1] = uint32_t(s[width - 2]) + 2u * s[width - 1];
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* up = sums + size_t(y == 0 ? 0 : y - 1) * width;
        const uint32_t* mid = sums + size_t(y) * width;
        const uint32_t* down = sums + size_t(y + 1 == height ? y : y + 1) * width;
        uint16_t* out = dst + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) out[x] = uint16_t((up[x] + mid[x] + down[x]) / 9u);
    }
}

}  // namespace qvlink
