// The camera's 512-byte data block (the reply to the camera-data request, also kept in a .qtf data header):
// named offsets of the fields that anyone reads or writes, small accessors over them, and the image size of
// each model code. A C++ helper beside qvlink.h for every reader of the block: the library, the camera
// simulator, the sample and the tests. Every field is little-endian and unaligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/le_bytes.h"

namespace qvlink {
namespace block {

inline constexpr size_t kSize = 512;

inline constexpr size_t kDataLevel = 4;           // u8: below 32 unusable, 32 default ranges, 33 up own ranges
inline constexpr size_t kModel = 5;               // u8: IRF_MODEL_... from data level 32 up
inline constexpr size_t kSensorVariant = 6;       // u8, data levels up to 16: 0 is 320x240, 1 is 384x288
inline constexpr size_t kRangeIndex = 7;          // u8: the camera's current range, 0..3
inline constexpr size_t kTempOffsetX10 = 118;     // i16: temperature offset, tenths of a degree
inline constexpr size_t kEmissivityX100 = 131;    // u8
inline constexpr size_t kTransmissionX100 = 132;  // u8
inline constexpr size_t kAtmosphereX10 = 133;     // i16: tenths of a degree
inline constexpr size_t kRangeMask = 339;         // u16: bit i set, range i is described

// The k-th described range (k counts the set bits of the mask from the lowest). The block has room for two
// descriptions: a third or fourth one lands on the fields of the first ones, and is read where it lands.
inline constexpr size_t RangeTempMinX10(int k) { return 347 + 4 * size_t(k); }  // i16
inline constexpr size_t RangeTempMaxX10(int k) { return 349 + 4 * size_t(k); }  // i16
inline constexpr size_t RangeRawMin(int k) { return 355 + 4 * size_t(k); }      // u16
inline constexpr size_t RangeRawMax(int k) { return 357 + 4 * size_t(k); }      // u16
inline constexpr size_t RangeName(int k) { return 363 + 10 * size_t(k); }       // char[10], unterminated when full
inline constexpr size_t kRangeNameSize = 10;

inline uint8_t DataLevel(const uint8_t* b) { return b[kDataLevel]; }
inline uint8_t Model(const uint8_t* b) { return b[kModel]; }
inline uint8_t SensorVariant(const uint8_t* b) { return b[kSensorVariant]; }
inline uint8_t RangeIndex(const uint8_t* b) { return b[kRangeIndex]; }
inline int16_t TempOffsetX10(const uint8_t* b) { return halvex::GetI16LE(b + kTempOffsetX10); }
inline uint8_t EmissivityX100(const uint8_t* b) { return b[kEmissivityX100]; }
inline uint8_t TransmissionX100(const uint8_t* b) { return b[kTransmissionX100]; }
inline int16_t AtmosphereX10(const uint8_t* b) { return halvex::GetI16LE(b + kAtmosphereX10); }
inline uint16_t RangeMask(const uint8_t* b) { return halvex::GetU16LE(b + kRangeMask); }

inline void SetTempOffsetX10(uint8_t* b, int16_t v) { halvex::PutI16LE(b + kTempOffsetX10, v); }
inline void SetRangeMask(uint8_t* b, uint16_t v) { halvex::PutU16LE(b + kRangeMask, v); }

struct RangeDescription {
    int16_t tempMinX10 = 0, tempMaxX10 = 0;
    uint16_t rawMin = 0, rawMax = 0;
    char name[kRangeNameSize] = {};
};

inline RangeDescription ReadRange(const uint8_t* b, int k) {
    RangeDescription d;
    d.tempMinX10 = halvex::GetI16LE(b + RangeTempMinX10(k));
    d.tempMaxX10 = halvex::GetI16LE(b + RangeTempMaxX10(k));
    d.rawMin = halvex::GetU16LE(b + RangeRawMin(k));
    d.rawMax = halvex::GetU16LE(b + RangeRawMax(k));
    std::memcpy(d.name, b + RangeName(k), kRangeNameSize);
    return d;
}

// Writes the fields in the order a camera lays them out, so that overlapping descriptions end the same way.
inline void WriteRange(uint8_t* b, int k, const RangeDescription& d) {
    halvex::PutI16LE(b + RangeTempMinX10(k), d.tempMinX10);
    halvex::PutI16LE(b + RangeTempMaxX10(k), d.tempMaxX10);
    halvex::PutU16LE(b + RangeRawMin(k), d.rawMin);
    halvex::PutU16LE(b + RangeRawMax(k), d.rawMax);
    std::memcpy(b + RangeName(k), d.name, kRangeNameSize);
}

}  // namespace block

// Image size of a model code (data level 32 and up); false for a code no camera of these levels has.
inline bool ModelSize(uint8_t model, uint32_t& width, uint32_t& height) {
    switch (model) {
        case 0x20:
            width = 384;
            height = 288;
            return true;  // IRF_MODEL_ALDER
        case 0x21:
            width = 640;
            height = 480;
            return true;  // IRF_MODEL_BIRCH
        case 0x22:
            width = 1024;
            height = 768;
            return true;  // IRF_MODEL_CEDAR
        default: return false;
    }
}

// Values per frame packet (image rows and the metadata row) for data level 32 and up; 0 for an unknown model.
inline uint32_t FrameValues(uint8_t model) {
    uint32_t w, h;
    return ModelSize(model, w, h) ? w * (h + 1) : 0;
}

}  // namespace qvlink
