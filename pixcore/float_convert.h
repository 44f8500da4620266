// Float-to-int conversions of the engine. A C++ conversion of NaN, an infinity or an out-of-range
// value is undefined (x86 gives INT_MIN), so every truncation is bounded in the float domain first.
#pragma once

#include <cstdint>

namespace pixcore {

// trunc(v) lowered to hi and raised to lo; NaN gives nanValue.
inline int32_t TruncClamp(float v, int32_t lo, int32_t hi, int32_t nanValue) {
    if (v != v) return nanValue;
    if (v >= static_cast<float>(hi)) return hi;
    if (v <= static_cast<float>(lo)) return lo;
    return static_cast<int32_t>(v);
}

// trunc(v) into 0..255 with NaN as 0: the grey-level conversion.
inline uint8_t TruncToByte(float v) { return static_cast<uint8_t>(TruncClamp(v, 0, 255, 0)); }

// trunc(v) for values that must stay representable: NaN gives 0, the rest saturate at the int range.
inline int32_t TruncSaturate(float v) {
    if (v != v) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace pixcore
