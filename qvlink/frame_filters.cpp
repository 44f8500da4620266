/*
 * Adds a temperature offset to received raw frames and smooths frames with small 3x3 or 3-tap
 * filters. The offset path reads the range index and the offset from the data block, turns them
 * into a raw delta through the range's slope, and then changes the slot's frame in place, first
 * the image and then the metadata row behind it. The filters read src and write dst; two of them
 * finish a first pass into the caller's scratch buffer before they write any output. Nothing is
 * kept between calls.
 */
#include "frame_filters.h"

#include <algorithm>
#include <cmath>

#include "packet.h"
#include "qvlink/data_block.h"

namespace qvlink {
namespace {

constexpr uint32_t kLayoutA = 0x4B455A02;
constexpr uint32_t kLayoutB = 0x4B455A03;

// Byte offsets from the start of the metadata row. kB is kA moved up by 44 bytes with the same
// factorGap. In kA the sums fill bytes 152 to 195 and their factors 196 to 239, so correcting a
// sum never changes a factor.
struct MetadataLayout {
    uint32_t pair;         // u16 pair, clamped
    uint32_t scaled;       // i32 increased by delta x (i32 at scaled + factorGap)
    uint32_t rangePairs;   // ten u16 pairs from here, clamped
    uint32_t rangeScaled;  // ten i32 from here
    uint32_t factorGap;
    uint32_t plain;  // u16 increased without clamping
};
constexpr MetadataLayout kA{148, 192, 108, 152, 44, 240};
constexpr MetadataLayout kB{192, 236, 152, 196, 44, 284};

// A value already outside lo..hi is pulled to the bound even when delta is 0: 100 with lo 2000
// gives 2000.
uint16_t ClampAdd(uint16_t v, int32_t delta, uint16_t lo, uint16_t hi) {
    // Added in 32 bits and clamped: wrapping would turn hot pixels cold and cold ones hot.
    const int32_t r = int32_t(v) + delta;
    return uint16_t(r < lo ? lo : r > hi ? hi : r);
}

void AddClampedU16(uint8_t* p, int32_t delta, uint16_t lo, uint16_t hi) {
    PutU16LE(p, ClampAdd(GetU16LE(p), delta, lo, hi));
}

// Grows the field by delta times its factor: 1000 with factor 10 and delta 5 becomes 1050. The
// product is formed in 64 bits because it can exceed 32.
void AddScaledI32(uint8_t* p, const uint8_t* factor, int32_t delta) {
    const int64_t sum = int64_t(GetI32LE(p)) + int64_t(delta) * int64_t(GetI32LE(factor));
    PutU32LE(p, uint32_t(uint64_t(sum)));  // wraps like the camera's 32-bit field
}

void CorrectMetadata(uint8_t* row, const MetadataLayout& m, int32_t delta, uint16_t lo, uint16_t hi) {
    AddClampedU16(row + m.pair, delta, lo, hi);
    AddClampedU16(row + m.pair + 2, delta, lo, hi);
    AddScaledI32(row + m.scaled, row + m.scaled + m.factorGap, delta);
    for (uint32_t k = 0; k < 10; ++k) {
        AddClampedU16(row + m.rangePairs + 4 * k, delta, lo, hi);
        AddClampedU16(row + m.rangePairs + 4 * k + 2, delta, lo, hi);
        AddScaledI32(row + m.rangeScaled + 4 * k, row + m.rangeScaled + 4 * k + m.factorGap, delta);
    }
    // The unsigned sum is cut to 16 bits, so a negative delta still subtracts: 100 with delta -5
    // gives 95, while 3 gives 65534.
    PutU16LE(row + m.plain, uint16_t(GetU16LE(row + m.plain) + uint32_t(delta)));
}

inline void Sort2(uint16_t& a, uint16_t& b) {
    const uint16_t lo = a < b ? a : b, hi = a < b ? b : a;
    a = lo;
    b = hi;
}

// Median of nine by the classic 19-exchange network; equal to the fifth smallest.
inline uint16_t Median9(uint16_t p[9]) {
    Sort2(p[1], p[2]);
    Sort2(p[4], p[5]);
    Sort2(p[7], p[8]);
    Sort2(p[0], p[1]);
    Sort2(p[3], p[4]);
    Sort2(p[6], p[7]);
    Sort2(p[1], p[2]);
    Sort2(p[4], p[5]);
    Sort2(p[7], p[8]);
    Sort2(p[0], p[3]);
    Sort2(p[5], p[8]);
    Sort2(p[4], p[7]);
    Sort2(p[3], p[6]);
    Sort2(p[1], p[4]);
    Sort2(p[2], p[5]);
    Sort2(p[4], p[7]);
    // The smaller value goes to the first argument, so the order 4, 2 matters. These last three
    // exchanges leave the middle one of p[2], p[4] and p[6] in p[4].
    Sort2(p[4], p[2]);
    Sort2(p[6], p[4]);
    Sort2(p[4], p[2]);
    return p[4];
}

// For 5, 9, 7: the larger of 5 and min(9, 7) is 7.
inline uint32_t Median3(uint32_t a, uint32_t b, uint32_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

}  // namespace

bool OffsetDelta(int16_t offsetX10, float slope, int32_t& delta) {
    // The slope is in degrees per raw count: an offset of 25 (2.5 degrees) with slope 0.25 gives
    // 10 counts.
    const float d = float(offsetX10) * 0.1f / slope;
    if (!std::isfinite(d)) return false;
    // Beyond one raw span every value lands on a bound anyway; this keeps the conversion defined.
    delta = int32_t(std::clamp(d, -65536.0f, 65536.0f));
    return true;
}

int ApplyOffsetCorrection(IRCamDataSlot& slot, const uint8_t* dataBlock, uint32_t width, uint32_t height,
                          MetadataRule rule) {
    const uint8_t r = block::RangeIndex(dataBlock);
    if (r > 3) return -1;
    const IRCamDataRange& range = slot.ranges[r];
    int32_t delta;
    if (!OffsetDelta(block::TempOffsetX10(dataBlock), range.slope, delta)) return 1;
    // The buffer must hold width x (height + 1) values. Layout B is touched up to byte 285, so its
    // row needs at least 143 values.
    uint8_t* row = reinterpret_cast<uint8_t*>(slot.frameBuffer + size_t(width) * height);
    const uint32_t tag = GetU32LE(row);
    // Tested before the first pixel changes, so a refused frame stays as received. Under
    // KeepUnknown the image is corrected and an unknown row is left alone.
    if (tag != kLayoutA && tag != kLayoutB && rule == MetadataRule::Strict) return -1002;

    const uint16_t lo = range.rawMin, hi = range.rawMax;
    uint16_t* px = slot.frameBuffer;
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i) px[i] = ClampAdd(px[i], delta, lo, hi);
    if (tag == kLayoutA)
        CorrectMetadata(row, kA, delta, lo, hi);
    else if (tag == kLayoutB)
        CorrectMetadata(row, kB, delta, lo, hi);
    return 1;
}

void BoxMean3x3(const uint16_t* src, uint16_t* dst, uint32_t* sums, uint32_t width, uint32_t height) {
    // The edge formulas need two columns; a smaller image leaves dst unwritten.
    if (width < 2 || height < 2) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = src + size_t(y) * width;
        uint32_t* out = sums + size_t(y) * width;
        // Each edge pixel stands in for its missing neighbour: a row 10, 20, 40 gives the sums 40,
        // 70, 100.
        out[0] = 2u * s[0] + s[1];
        for (uint32_t x = 1; x + 1 < width; ++x) out[x] = uint32_t(s[x - 1]) + s[x] + s[x + 1];
        out[width - 1] = uint32_t(s[width - 2]) + 2u * s[width - 1];
    }
    // From here only sums is read, so dst may be the same buffer as src.
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* up = sums + size_t(y == 0 ? 0 : y - 1) * width;
        const uint32_t* mid = sums + size_t(y) * width;
        const uint32_t* down = sums + size_t(y + 1 == height ? y : y + 1) * width;
        uint16_t* out = dst + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) out[x] = uint16_t((up[x] + mid[x] + down[x]) / 9u);
    }
}

// Unlike the two filters with a scratch buffer, this one reads src while it writes dst. They must
// be different buffers, or later rows would see filtered values.
void Median3x3(const uint16_t* src, uint16_t* dst, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* up = src + size_t(y == 0 ? 0 : y - 1) * width;
        const uint16_t* mid = src + size_t(y) * width;
        const uint16_t* down = src + size_t(y + 1 == height ? y : y + 1) * width;
        uint16_t* out = dst + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t l = x == 0 ? 0 : x - 1, r = x + 1 == width ? x : x + 1;
            uint16_t p[9] = {up[l], up[x], up[r], mid[l], mid[x], mid[r], down[l], down[x], down[r]};
            out[x] = Median9(p);
        }
    }
}

// Cheaper than the true 3x3 median but not equal to it: rows 1 2 3, 1 8 9 and 1 7 9 have the
// medians 2, 8, 7 and so give 7, where Median3x3 gives 3.
void MedianRowsColumns(const uint16_t* src, uint16_t* dst, uint32_t* scratch, uint32_t width, uint32_t height) {
    if (width < 2 || height < 2) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = src + size_t(y) * width;
        uint32_t* t = scratch + size_t(y) * width;
        t[0] = std::min(s[0], s[1]);
        for (uint32_t x = 1; x + 1 < width; ++x) t[x] = Median3(s[x - 1], s[x], s[x + 1]);
        t[width - 1] = std::min(s[width - 2], s[width - 1]);
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* out = dst + size_t(y) * width;
        const uint32_t* mid = scratch + size_t(y) * width;
        // The outer rows have a neighbour on one side only; the pointers up and down below would
        // leave scratch here.
        if (y == 0 || y + 1 == height) {
            const uint32_t* other = scratch + size_t(y == 0 ? 1 : y - 1) * width;
            for (uint32_t x = 0; x < width; ++x) out[x] = uint16_t(std::min(mid[x], other[x]));
            continue;
        }
        const uint32_t* up = mid - width;
        const uint32_t* down = mid + width;
        for (uint32_t x = 0; x < width; ++x) out[x] = uint16_t(Median3(up[x], mid[x], down[x]));
    }
}

void ApplyFrameFilter(int filter, const uint16_t* src, uint16_t* dst, uint32_t* scratch, uint32_t width,
                      uint32_t height) {
    switch (filter) {
        case 1: BoxMean3x3(src, dst, scratch, width, height); break;
        case 2: MedianRowsColumns(src, dst, scratch, width, height); break;
        case 3: Median3x3(src, dst, width, height); break;
        default: break;
    }
}

}  // namespace qvlink
