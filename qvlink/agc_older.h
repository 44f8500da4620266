// The older automatic gain: raw ranges from a frame's histogram, the grey mappings and the three
// histogram equalisations of 8-bit images. Pure functions over plain arrays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvlink {

constexpr int kRawBins = 65536;

// Bounds of the raw range: modes 0 (0.1 %) and 1 (clipFraction) by percentile, 2 mean +- k sigma,
// 3 the mean as upper bound (lower untouched); other modes leave both as they are.
void AgcRawRange(const uint32_t* histogram, uint32_t pixels, int mode, float clipFraction, float sigmaFactor,
                 int& lower, int& upper);
// Mean and variance of the raw values, the way the older functions compute them (variance below 10 is 0).
void HistogramMoments(const uint32_t* histogram, uint32_t pixels, float& mean, float& variance);

// Mode 4: the 2 % bounds and, between them, the first and last bin holding more than 100 pixels.
struct WideRange {
    int lower, upper, innerLow, innerHigh;
};
WideRange AgcRawRangeWide(const uint32_t* histogram, uint32_t pixels);

// One raw value to grey for the chosen mapping. Bounds that are not in order map every pixel to the
// offset; a value at or below the lower bound maps to the low end of the power law.
struct GreyMapping {
    int mapMode;
    float lower, upper;
    uint8_t offset;
    float exponent;
    bool threeSegments;  // corrected images, mapping 0 with automatic mode 4
    float innerLow, innerHigh;
    uint8_t Map(uint16_t v) const;
};

// Clip limits of the equalisations (clipState is the caller's carried limit).
float AdaptiveClip(const uint32_t* histogram256, uint32_t pixels, float spreadFactor, float smoothFactor,
                   float& clipState);
float ValleyClip(const uint32_t* histogram256, float smoothFactor, float& clipState);
// Equalisation with every bin limited to clip; an image whose limited bins hold nothing stays as it is.
void EqualizeClipped(uint8_t* grey, size_t pixels, float clip);

}  // namespace qvlink
