// Little-endian fields of wire packets, data blocks and files, read and written byte by byte so
// that no unaligned access or host byte order is assumed.
#pragma once

#include <cstdint>
#include <cstring>

namespace halvex {

// The 16- and 32-bit functions shift single bytes into place, and the 64-bit, signed and float
// ones are built on them. No length is checked: the caller must supply as many bytes at p as the
// field is wide.
inline uint16_t GetU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Bytes are widened before the shift, since one of 0x80 or more shifted by 24 would overflow a
// signed int. Bytes 78 56 34 12 give 0x12345678.
inline uint32_t GetU32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t GetU64LE(const uint8_t* p) {
    return static_cast<uint64_t>(GetU32LE(p)) | static_cast<uint64_t>(GetU32LE(p + 4)) << 32;
}
inline int16_t GetI16LE(const uint8_t* p) { return static_cast<int16_t>(GetU16LE(p)); }
inline int32_t GetI32LE(const uint8_t* p) { return static_cast<int32_t>(GetU32LE(p)); }
// memcpy carries the bit pattern over unchanged; a pointer cast would break the aliasing rules.
inline float GetF32LE(const uint8_t* p) {
    const uint32_t bits = GetU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void PutU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32LE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU64LE(uint8_t* p, uint64_t v) {
    PutU32LE(p, static_cast<uint32_t>(v));
    PutU32LE(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void PutI16LE(uint8_t* p, int16_t v) { PutU16LE(p, static_cast<uint16_t>(v)); }
inline void PutI32LE(uint8_t* p, int32_t v) { PutU32LE(p, static_cast<uint32_t>(v)); }
inline void PutF32LE(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32LE(p, bits);
}

}  // namespace halvex
