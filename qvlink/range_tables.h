// Temperature ranges: the two default tables, a range's raw-to-temperature table built from its line, the
// ranges a data block describes, and the conversions through a slot's tables.
#pragma once

#include <cstddef>
#include <cstdint>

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

struct IRCamDataSlot;

extern float DefaultNormalTable[65536];
extern float DefaultHighTable[65536];

// Fills the two default tables; called once when the library loads.
void BuildDefaultTables();

// The table of one range from its raw and temperature bounds and slope. Returns 1.
int BuildRangeTable(IRCamDataRange& range);
// The ranges of a block of data level 33 and up: the mask from the block, one range per set bit of 0..3.
// A range whose raw bounds are equal is dropped from the mask.
void ReadDescribedRanges(const uint8_t* dataBlock, IRCamDataRange (&ranges)[4], uint16_t& rangeMask);
// Data level 32: NORMAL and HIGH from the default lines, mask 0.
void SetDefaultRanges(IRCamDataRange (&ranges)[4]);

float SlotRawToTemp(const IRCamDataSlot* slot, int range, uint16_t raw);
uint16_t SlotTempToRaw(const IRCamDataSlot* slot, int range, float t);
int CopyRangeTable(const IRCamDataSlot* slot, int range, float* out);

float DefaultNormalRawToTemp(uint16_t raw);
float DefaultHighRawToTemp(uint16_t raw);
uint16_t DefaultNormalTempToRaw(float t);
uint16_t DefaultHighTempToRaw(float t);

}  // namespace qvlink
