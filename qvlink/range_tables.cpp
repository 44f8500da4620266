/*
 * Converts between 16-bit raw values and temperatures by way of tables with one float per raw
 * value. A range is first given its bounds and slope, from fixed defaults or from a data block,
 * and BuildRangeTable then expands that line into its table. The slot conversions read those
 * tables and answer 0 when the slot is null or the range's mask bit is clear. The two global
 * default tables are separate from any slot and hold zeros until BuildDefaultTables has run.
 */
#include "range_tables.h"

#include <cstring>

#include "qvlink/data_block.h"
#include "slots.h"

namespace qvlink {

float DefaultNormalTable[65536];
float DefaultHighTable[65536];

namespace {

// Degrees per raw step over the 12000 steps from raw 2000 to 14000. Raw 8000 is 6000 steps up, so
// it reads about 6000 * 160 / 12000 - 30 = 50 degrees.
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
            // The product is rounded, so the ends of the line could land just outside the bounds
            // without these clamps.
            if (t < low) t = low;
            if (t > high) t = high;
        }
        table[r] = t;
    }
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
    // The entries rise with the raw value, so the first one at or above t is the answer. A t at or
    // below the low bound gives 2000, and one above the high bound falls through to 14000.
    for (int r = 2000; r < 14000; ++r)
        if (t <= table[r]) return uint16_t(r);
    return 14000;
}

}  // namespace

void BuildDefaultTables() {
    BuildDefaultTable(DefaultNormalTable, kNormalLow, kNormalHigh, kNormalSlope);
    BuildDefaultTable(DefaultHighTable, kHighLow, kHighHigh, kHighSlope);
}

int BuildRangeTable(IRCamDataRange& range) {
    // Raw values outside the bounds get a temperature 0.1 beyond them, which keeps them distinct
    // from a clamped end. With bounds of -30 and 130 they read about -30.1 and 130.1.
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

void ReadDescribedRanges(const uint8_t* dataBlock, IRCamDataRange (&ranges)[4], uint16_t& rangeMask) {
    rangeMask = block::RangeMask(dataBlock);
    // Counts descriptions while i counts mask bits, because descriptions are stored without gaps.
    // For mask 0101, range 0 takes description 0 and range 2 takes description 1.
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(rangeMask & (1u << i))) continue;
        const block::RangeDescription d = block::ReadRange(dataBlock, k);
        IRCamDataRange& r = ranges[i];
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, d.name, sizeof d.name);
        r.rawMin = d.rawMin;
        r.rawMax = d.rawMax;
        r.rawSpan = uint16_t(r.rawMax - r.rawMin);
        r.tempMin = float(d.tempMinX10 / 10.0);
        r.tempMax = float(d.tempMaxX10 / 10.0);
        r.tempSpan = r.tempMax - r.tempMin;
        // Advances before the empty-span test, so a dropped range still uses up its description
        // and the later ones stay aligned.
        ++k;
        if (r.rawSpan == 0) {
            // No line through a single raw value: the range is treated as not described.
            std::memset(&r, 0, offsetof(IRCamDataRange, table));
            // The table keeps its previous content; the cleared bit is what makes the slot
            // conversions refuse this range.
            rangeMask = uint16_t(rangeMask & ~(1u << i));
            continue;
        }
        r.slope = r.tempSpan / float(r.rawSpan);
        BuildRangeTable(r);
    }
}

void SetDefaultRanges(IRCamDataRange (&ranges)[4]) {
    SetDefaultRange(ranges[0], "NORMAL", kNormalLow, kNormalHigh, 160.0f, kNormalSlope);
    SetDefaultRange(ranges[1], "HIGH", kHighLow, kHighHigh, 670.0f, kHighSlope);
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
    // Scans from 0, so a t below every entry gives 0 and not rawMin. With raw bounds 2000 and
    // 14000 and a top of 130 degrees, 130.05 gives 14001, the first entry above the range, while
    // 200 finds nothing and gives rawMax.
    for (int raw = 0; raw < 65536; ++raw)
        if (!(r.table[raw] < t)) return uint16_t(raw);
    return r.rawMax;
}

int CopyRangeTable(const IRCamDataSlot* slot, int range, float* out) {
    if (!slot || !out || range < 0 || range >= 4 || !(slot->rangeMask & (1u << range))) return 0;
    // The destination must have room for all 65536 floats.
    std::memcpy(out, slot->ranges[range].table, sizeof slot->ranges[range].table);
    return 1;
}

float DefaultNormalRawToTemp(uint16_t raw) {
    // Outside the raw bounds the answer is a full degree beyond the range, whereas the table
    // itself holds the clamped bound there.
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

}  // namespace qvlink
