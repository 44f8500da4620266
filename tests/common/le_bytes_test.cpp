// Little-endian fields: the byte order on the wire, sign extension, and float bits kept exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/le_bytes.h"

using namespace halvex;

TEST(LeBytes, WritesLowByteFirstAndReadsItBack) {
    // Eight bytes serve all three widths; the 16-bit and 32-bit checks compare just the leading
    // bytes they wrote.
    std::array<uint8_t, 8> b{};
    PutU16LE(b.data(), 0xA1B2);
    EXPECT_EQ((std::array<uint8_t, 2>{b[0], b[1]}), (std::array<uint8_t, 2>{0xB2, 0xA1}));
    EXPECT_EQ(GetU16LE(b.data()), 0xA1B2);

    PutU32LE(b.data(), 0x11223344u);
    EXPECT_EQ((std::array<uint8_t, 4>{b[0], b[1], b[2], b[3]}), (std::array<uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(GetU32LE(b.data()), 0x11223344u);

    PutU64LE(b.data(), 0x0102030405060708ull);
    EXPECT_EQ(b, (std::array<uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(GetU64LE(b.data()), 0x0102030405060708ull);

    // Bytes with the top bit set must not sign-extend into the neighbouring bytes.
    const uint8_t high[8] = {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8};
    // Byte 0 is the low one: 0xFF | 0xFE << 8 gives 0xFEFF. A sign-extended 0xFF would set all the
    // bits above it and hide the 0xFE.
    EXPECT_EQ(GetU16LE(high), 0xFEFFu);
    EXPECT_EQ(GetU32LE(high), 0xFCFDFEFFu);
    EXPECT_EQ(GetU64LE(high), 0xF8F9FAFBFCFDFEFFull);
}

// Covers both limits of each width. A round trip alone would also pass with the bytes swapped in
// both directions; the order itself is pinned by the unsigned test above.
TEST(LeBytes, SignedValuesRoundTrip) {
    std::array<uint8_t, 4> b{};
    for (int16_t v : {int16_t{0}, int16_t{-1}, int16_t{-32768}, int16_t{32767}, int16_t{-300}}) {
        PutI16LE(b.data(), v);
        EXPECT_EQ(GetI16LE(b.data()), v);
    }
    for (int32_t v : {0, -1, INT32_MIN, INT32_MAX, -123456}) {
        PutI32LE(b.data(), v);
        EXPECT_EQ(GetI32LE(b.data()), v);
    }
}

TEST(LeBytes, FloatBitsRoundTripExactly) {
    const float cases[] = {0.0f,
                           -0.0f,
                           1.5f,
                           -273.15f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    // Bits are compared, not values: NaN is unequal to itself, and -0.0f equals 0.0f, so a lost
    // sign would go unnoticed.
    for (float v : cases) {
        std::array<uint8_t, 4> b{};
        PutF32LE(b.data(), v);
        const float back = GetF32LE(b.data());
        uint32_t in, out;
        std::memcpy(&in, &v, 4);
        std::memcpy(&out, &back, 4);
        EXPECT_EQ(out, in) << v;
        // The stored field is the float's own bit pattern, low byte first: 1.5f is 0x3FC00000,
        // stored as 00 00 C0 3F.
        EXPECT_EQ(GetU32LE(b.data()), in);
    }
}
