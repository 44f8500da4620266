// Raw-to-temperature range tables and the emissivity / transmission / atmosphere correction.
#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "cpu_features.h"
#include "ispvar.h"

namespace pixcore {
namespace {

constexpr float kCalibrationEmissivity = 0.95f;
constexpr float kRadianceIndexLimit = static_cast<float>(kRadianceEntries);

// The radiance function outside the table's domain, in single precision like the rest of the model.
float Radiance(float t) { return 1.0f / (std::exp(14387.752f / ((t + 273.15f) * 9.364f + 178.4f)) - 1.0f); }

float Clamp(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

float Classify(float v, float lo, float hi) {
    if (std::isnan(v)) return lo - 2.0f;
    if (std::isinf(v)) return v > 0 ? hi + 1.0f : lo - 1.0f;
    return Clamp(v, lo, hi);
}

bool CorrectionValid(const Correction& c) {
    // Written so that NaN fails as well.
    return c.emissivity > 0.0f && c.emissivity <= 1.0f && c.transmission > 0.0f && c.transmission <= 1.0f;
}

bool CorrectionIsDefault(const Correction& c) {
    return c.emissivity == 0.95f && c.transmission == 1.0f && c.atmosphereTemp == 20.0f;
}

// The radiance table index of t, when t lies in the table's domain. (t + 100) * 1000 truncates toward
// zero, so values just below -100 still land on entry 0.
bool RadianceIndex(float t, int32_t& index) {
    const float f = (t + 100.0f) * 1000.0f;
    if (!(f > -1.0f && f < kRadianceIndexLimit)) return false;
    index = static_cast<int32_t>(f);
    return true;
}

// Both atmosphere radiances a call can need: from the table (used with in-table pixels when the
// atmosphere's own index is in the table) and from the formula (used with out-of-table pixels).
struct Atmosphere {
    float inTable;
    float formula;
};

Atmosphere AtmosphereRadiance(float atmosphereTemp, const float* radiance) {
    Atmosphere a;
    a.formula = Radiance(atmosphereTemp);
    int32_t ia;
    a.inTable = RadianceIndex(atmosphereTemp, ia) ? radiance[ia] : a.formula;
    return a;
}

// Inverse of the radiance with the inverse table's constants, for radiances past the table's end.
float InverseRadiance(float po) {
    return 14.387752f / (std::log(1.0f / po + 1.0f) * 0.009364f) - 19.05168731311405f - 273.15f;
}

// correct() for one temperature, given the hoisted per-call constants.
struct ModelConstants {
    float et;
    float weightTable;    // (et - 0.95) / et * Pa, Pa from the table
    float weightFormula;  // (et - 0.95) / et * Pa, Pa from the formula
    float objectWeight;   // 0.95 / et
    float zeroOffset;
};

ModelConstants MakeModel(const Correction& c, const float* radiance) {
    ModelConstants m;
    m.et = c.emissivity * c.transmission;
    const Atmosphere a = AtmosphereRadiance(c.atmosphereTemp, radiance);
    const float atmosphereWeight = (m.et - kCalibrationEmissivity) / m.et;
    m.weightTable = atmosphereWeight * a.inTable;
    m.weightFormula = atmosphereWeight * a.formula;
    m.objectWeight = kCalibrationEmissivity / m.et;
    m.zeroOffset = c.zeroOffset;
    return m;
}

inline float CorrectOne(float t, const ModelConstants& m, const float* radiance, const float* inverse, float lo,
                        float hi) {
    int32_t i;
    float po;
    if (RadianceIndex(t, i)) {
        po = m.weightTable + m.objectWeight * radiance[i];
    } else {
        po = m.weightFormula + m.objectWeight * Radiance(t);
    }
    // A non-finite radiance would otherwise reach the index conversion below.
    if (std::isnan(po)) return lo - 2.0f;
    if (std::isinf(po)) return po > 0 ? hi + 1.0f : lo - 1.0f;

    const float s = po * 100000.0f;
    const float d = s - 176.0f;
    float result;
    if (d <= -1.0f) {
        result = m.zeroOffset - 50.0f;
    } else if (d < static_cast<float>(kInverseEntries - 1)) {
        const int32_t j = static_cast<int32_t>(d);
        const float f = s - static_cast<float>(j + 176);
        result = (1.0f - f) * inverse[j] + f * inverse[j + 1] + m.zeroOffset;
    } else {
        // Past the inverse table's end (tiny emissivity against a hot scene): the table's own formula.
        result = InverseRadiance(po) + m.zeroOffset;
    }
    return Classify(result, lo, hi);
}

// correct() over a block of pixels. The common case (both table lookups inside their tables) runs as
// short vectorisable passes around the two table reads; every other pixel is left to CorrectOne, so
// each result is exactly CorrectOne's.
constexpr int kBlock = 256;

void CorrectBlock(float* t, int n, const ModelConstants& m, const float* radiance, const float* inverse, float lo,
                  float hi) {
    // A non-finite zero offset makes every result non-finite, which only CorrectOne classifies.
    if (!std::isfinite(m.zeroOffset)) {
        for (int k = 0; k < n; ++k) t[k] = CorrectOne(t[k], m, radiance, inverse, lo, hi);
        return;
    }
    int32_t index[kBlock];
    float value[kBlock];
    float frac[kBlock];
    float upper[kBlock];
    int32_t slow[kBlock];
    for (int k = 0; k < n; ++k) {
        const float f = (t[k] + 100.0f) * 1000.0f;
        const bool ok = f > -1.0f && f < kRadianceIndexLimit;
        index[k] = static_cast<int32_t>(ok ? f : 0.0f);
        slow[k] = ok ? 0 : 1;
    }
    for (int k = 0; k < n; ++k) value[k] = radiance[index[k]];
    for (int k = 0; k < n; ++k) {
        const float po = m.weightTable + m.objectWeight * value[k];
        const float s = po * 100000.0f;
        const float d = s - 176.0f;
        const bool ok = d > -1.0f && d < static_cast<float>(kInverseEntries - 1);
        const int32_t j = static_cast<int32_t>(ok ? d : 0.0f);
        index[k] = j;
        frac[k] = s - static_cast<float>(j + 176);
        slow[k] |= ok ? 0 : 1;
    }
    for (int k = 0; k < n; ++k) {
        value[k] = inverse[index[k]];
        upper[k] = inverse[index[k] + 1];
    }
    for (int k = 0; k < n; ++k) {
        const float f = frac[k];
        float r = (1.0f - f) * value[k] + f * upper[k] + m.zeroOffset;
        r = r < lo ? lo : r;
        r = r > hi ? hi : r;
        t[k] = slow[k] ? t[k] : r;
    }
    for (int k = 0; k < n; ++k) {
        if (slow[k]) t[k] = CorrectOne(t[k], m, radiance, inverse, lo, hi);
    }
}

// correct() through the object's memo of results by radiance-table index. Inside the table a result
// depends on nothing but that index (and the call's constants), and a frame converted from raw values
// holds a few thousand distinct indexes spread over megabytes of the radiance table: read per pixel,
// nearly every pixel pulls a cache line from far memory. The memo keeps the results the frame needs
// close by. Direct-mapped by the index's low bits, tagged with its high bits. Each result is computed
// by CorrectOne, and pixels outside the table never enter the memo, so the output is exactly
// CorrectOne's for every pixel. The entries stay valid for as long as the call's constants stay the
// same (a live view corrects every frame alike); other constants empty the memo first.
constexpr uint8_t kEmptyTag = 0xFF;  // indexes stay below 2^21: their tags never reach 0xFF
static_assert((kRadianceEntries >> kCorrectionMemoBits) < kEmptyTag);

// Everything a memo entry depends on besides the index, compared bit for bit; the range names the raw
// grid of the memo by raw value.
struct MemoKey {
    ModelConstants model;
    float lo, hi;
    int32_t range;
};
static_assert(sizeof(MemoKey) <= sizeof(CorrectionMemoKey));

// Empties the memos when they were filled for other constants: no tag, and NaN (never a result kept) for
// every raw step of the grid.
void PrepareMemo(const ModelConstants& m, float lo, float hi, int32_t range, int32_t rawSteps, CorrectionMemoKey& key,
                 uint8_t* tags, float* byRaw) {
    CorrectionMemoKey wanted{};
    const MemoKey k{m, lo, hi, range};
    std::memcpy(wanted.bytes, &k, sizeof k);
    if (std::memcmp(wanted.bytes, key.bytes, sizeof wanted.bytes) != 0) {
        std::memset(tags, kEmptyTag, kCorrectionMemoSlots);
        const uint32_t nanBits = 0x7FC00000u;
        for (int32_t d = 0; d < rawSteps; ++d) std::memcpy(byRaw + d, &nanBits, sizeof nanBits);
        key = wanted;
    }
}

// correct() of one value through the memo by radiance-table index.
inline float CorrectThroughMemo(float t, const ModelConstants& m, const float* radiance, const float* inverse,
                                float lo, float hi, uint8_t* tags, float* values) {
    constexpr int32_t kSlotMask = kCorrectionMemoSlots - 1;
    const float f = (t + 100.0f) * 1000.0f;
    if (!(f > -1.0f && f < kRadianceIndexLimit)) return CorrectOne(t, m, radiance, inverse, lo, hi);
    const int32_t i = static_cast<int32_t>(f);
    const uint8_t tag = static_cast<uint8_t>(i >> kCorrectionMemoBits);
    if (tags[i & kSlotMask] == tag) return values[i & kSlotMask];
    const float r = CorrectOne(t, m, radiance, inverse, lo, hi);
    tags[i & kSlotMask] = tag;
    values[i & kSlotMask] = r;
    return r;
}

// The grid of a range's temperatures: step d (0..steps - 1) is the value d x slope + tempMin kept within
// tempMin..tempMax, as the range table has it for raw value rawMin + d.
struct RawGrid {
    float tempMin, tempMax, slope, stepsPerDegree;
    int32_t steps;  // 0: no grid
};

RawGrid GridOf(const RangeTable& r, bool present) {
    RawGrid g{r.tempMin, r.tempMax, r.slope, 0.0f, 0};
    if (present && r.rawSpan > 0 && std::isfinite(r.slope) && r.slope != 0.0f && std::isfinite(r.tempMin) &&
        std::isfinite(r.tempMax)) {
        g.stepsPerDegree = 1.0f / r.slope;
        g.steps = r.rawSpan + 1;
    }
    return g;
}

// correct() of a frame converted from raw values, eight pixels at a time: a value that is exactly its grid
// step's (bit for bit) takes the result kept for that step, and the step is found by arithmetic, so that
// a pixel costs one read of a table of a few thousand results instead of a memo probe by radiance index.
// A step's result is correct() of the step's own value and is kept only from a pixel of exactly that value;
// every other pixel (blurred, out of the grid, a step not yet computed) goes through the memo by index.
// Either way each result is CorrectOne's.
__attribute__((target("avx2"))) void CorrectByRawAvx2(float* t, int64_t n, const RawGrid& g, const ModelConstants& m,
                                                      const float* radiance, const float* inverse, float lo, float hi,
                                                      uint8_t* tags, float* values, float* byRaw) {
    const __m256 tempMin = _mm256_set1_ps(g.tempMin), tempMax = _mm256_set1_ps(g.tempMax);
    const __m256 slope = _mm256_set1_ps(g.slope), perDegree = _mm256_set1_ps(g.stepsPerDegree);
    const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(g.steps - 1);
    int64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 v = _mm256_loadu_ps(t + x);
        // The nearest step; any step found is checked against the value. A NaN or a value too far off the
        // grid for 32 bits converts to INT32_MIN and so lands on step 0, whose value it is not.
        const __m256 f = _mm256_mul_ps(_mm256_sub_ps(v, tempMin), perDegree);
        const __m256i d = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(f), zero), last);
        __m256 step = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(d), slope), tempMin);
        step = _mm256_min_ps(_mm256_max_ps(step, tempMin), tempMax);
        const __m256i exact = _mm256_cmpeq_epi32(_mm256_castps_si256(step), _mm256_castps_si256(v));
        // Eight plain loads: on some processors a gather costs more than the loads it stands for.
        const __m128i dLow = _mm256_castsi256_si128(d), dHigh = _mm256_extracti128_si256(d, 1);
        const uint64_t d01 = static_cast<uint64_t>(_mm_cvtsi128_si64(dLow));
        const uint64_t d23 = static_cast<uint64_t>(_mm_extract_epi64(dLow, 1));
        const uint64_t d45 = static_cast<uint64_t>(_mm_cvtsi128_si64(dHigh));
        const uint64_t d67 = static_cast<uint64_t>(_mm_extract_epi64(dHigh, 1));
        const __m256 kept = _mm256_setr_ps(
            byRaw[static_cast<uint32_t>(d01)], byRaw[d01 >> 32], byRaw[static_cast<uint32_t>(d23)], byRaw[d23 >> 32],
            byRaw[static_cast<uint32_t>(d45)], byRaw[d45 >> 32], byRaw[static_cast<uint32_t>(d67)], byRaw[d67 >> 32]);
        const __m256 known = _mm256_and_ps(_mm256_castsi256_ps(exact), _mm256_cmp_ps(kept, kept, _CMP_ORD_Q));
        if (_mm256_movemask_ps(known) == 0xFF) {
            _mm256_storeu_ps(t + x, kept);
            continue;
        }
        alignas(32) int32_t steps[8], exactLanes[8];
        alignas(32) float keptLanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(steps), d);
        _mm256_store_si256(reinterpret_cast<__m256i*>(exactLanes), exact);
        _mm256_store_ps(keptLanes, kept);
        for (int k = 0; k < 8; ++k) {
            const float kv = keptLanes[k];
            if (exactLanes[k] != 0 && kv == kv) {
                t[x + k] = kv;
                continue;
            }
            const float r = CorrectThroughMemo(t[x + k], m, radiance, inverse, lo, hi, tags, values);
            if (exactLanes[k] != 0) byRaw[steps[k]] = r;
            t[x + k] = r;
        }
    }
    for (; x < n; ++x) t[x] = CorrectThroughMemo(t[x], m, radiance, inverse, lo, hi, tags, values);
}

void CorrectMemo(float* t, int64_t n, const ModelConstants& m, const float* radiance, const float* inverse, float lo,
                 float hi, uint8_t* tags, float* values) {
    constexpr int32_t kSlotMask = kCorrectionMemoSlots - 1;
    int32_t index[kBlock];
    int32_t missed[kBlock];
    for (int64_t base = 0; base < n; base += kBlock) {
        const int count = n - base < kBlock ? static_cast<int>(n - base) : kBlock;
        float* block = t + base;
        for (int k = 0; k < count; ++k) {
            const float f = (block[k] + 100.0f) * 1000.0f;
            const bool ok = f > -1.0f && f < kRadianceIndexLimit;
            const int32_t i = static_cast<int32_t>(ok ? f : 0.0f);
            index[k] = ok ? i : -1;
        }
        int misses = 0;
        for (int k = 0; k < count; ++k) {
            const int32_t i = index[k];
            const int32_t slot = i & kSlotMask;
            if (i >= 0 && tags[slot] == static_cast<uint8_t>(i >> kCorrectionMemoBits)) {
                block[k] = values[slot];
            } else {
                missed[misses++] = k;
            }
        }
        for (int q = 0; q < misses; ++q) {
            const int k = missed[q];
            const float r = CorrectOne(block[k], m, radiance, inverse, lo, hi);
            block[k] = r;
            const int32_t i = index[k];
            if (i >= 0) {
                tags[i & kSlotMask] = static_cast<uint8_t>(i >> kCorrectionMemoBits);
                values[i & kSlotMask] = r;
            }
        }
    }
}

// The range table's line for eight raw values: (raw - rawMin) x slope + tempMin kept within
// tempMin..tempMax, the same two roundings in the same order, and the table's own values below rawMin
// and above rawMax.
struct RawLine {
    __m256i rawMin, rawMax;
    __m256 slope, tempMin, tempMax, below, above;
};

__attribute__((target("avx2"))) inline void LineOfEight(const RawLine& l, __m128i eight, float* out) {
    const __m256i v = _mm256_cvtepu16_epi32(eight);
    __m256 t = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(v, l.rawMin)), l.slope), l.tempMin);
    t = _mm256_max_ps(l.tempMin, t);  // t < tempMin ? tempMin : t, NaN kept
    t = _mm256_min_ps(l.tempMax, t);  // t > tempMax ? tempMax : t, NaN kept
    t = _mm256_blendv_ps(t, l.above, _mm256_castsi256_ps(_mm256_cmpgt_epi32(v, l.rawMax)));
    t = _mm256_blendv_ps(t, l.below, _mm256_castsi256_ps(_mm256_cmpgt_epi32(l.rawMin, v)));
    _mm256_storeu_ps(out, t);
}

// Raw2Temp sixteen raw values at a time by the table's arithmetic instead of its 256 KB, which a
// lookup per pixel would pull through the processor's cache on every frame.
__attribute__((target("avx2"))) void RawLineAvx2(float* out, const uint16_t* raw, int64_t n, const RangeTable& r) {
    const float* table = r.table.Data();
    const RawLine l{_mm256_set1_epi32(r.rawMin),    _mm256_set1_epi32(r.rawMax),  _mm256_set1_ps(r.slope),
                    _mm256_set1_ps(r.tempMin),      _mm256_set1_ps(r.tempMax),    _mm256_set1_ps(table[0]),
                    _mm256_set1_ps(table[65535])};
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i sixteen = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw + i));
        LineOfEight(l, _mm256_castsi256_si128(sixteen), out + i);
        LineOfEight(l, _mm256_extracti128_si256(sixteen, 1), out + i + 8);
    }
    for (; i < n; ++i) out[i] = table[raw[i]];
}

// The rows of a box as runs of pixels: a box as wide as the image is a single run.
struct BoxRuns {
    BoxRuns(const RoiBounds& b, int32_t width) {
        const int64_t rows = static_cast<int64_t>(b.bottom) - b.top + 1;
        const int64_t columns = static_cast<int64_t>(b.right) - b.left + 1;
        const bool whole = b.left == 0 && columns == width;
        count = whole ? 1 : rows;
        length = whole ? rows * columns : columns;
        first = static_cast<int64_t>(b.top) * width + b.left;
        stride = width;
    }
    int64_t Start(int64_t k) const { return first + k * stride; }

    int64_t count, length, first, stride;
};

}  // namespace

bool ISPVAR::RangePresent(int range) const {
    return range >= 0 && range < kRangeCount && (rangeMask & (1u << range)) != 0;
}

void ISPVAR::BuildRangeTables() {
    for (int i = 0; i < kRangeCount; ++i) {
        if (!RangePresent(i)) continue;
        RangeTable& r = ranges[i];
        const auto& src = config.ranges[i];
        r.rawMin = src.rawMin;
        r.rawMax = src.rawMax;
        r.tempMin = src.tempMin;
        r.tempMax = src.tempMax;
        r.rawSpan = static_cast<uint16_t>(r.rawMax - r.rawMin);
        r.tempSpan = r.tempMax - r.tempMin;
        // A camera that reports rawMax == rawMin gets a flat line instead of a table of NaN.
        r.slope = r.rawSpan != 0 ? r.tempSpan / static_cast<float>(r.rawSpan) : 0.0f;
        float* table = r.table.Data();
        const float below = r.tempMin - 0.1f;
        const float above = r.tempMax + 0.1f;
        for (int raw = 0; raw < 65536; ++raw) {
            if (raw < r.rawMin) {
                table[raw] = below;
            } else if (raw > r.rawMax) {
                table[raw] = above;
            } else {
                float v = static_cast<float>(raw - r.rawMin) * r.slope + r.tempMin;
                if (v < r.tempMin) v = r.tempMin;
                if (v > r.tempMax) v = r.tempMax;
                table[raw] = v;
            }
        }
    }
}

void ISPVAR::BuildCorrectionTables() {
    float* rad = radiance.Data();
    for (int i = 0; i < kRadianceEntries; ++i) {
        const double t = i * 0.001 - 100.0;
        rad[i] = static_cast<float>(1.0 / (std::exp(14.387752 / ((t + 273.15) * 0.009364 + 0.1784)) - 1.0));
    }
    float* inv = inverse.Data();
    for (int k = 0; k < kInverseEntries; ++k) {
        const double p = k * 0.00001 + 0.00176;
        inv[k] = static_cast<float>(14.387752 / (std::log(1.0 / p + 1.0) * 0.009364) - 19.05168731311405 - 273.15);
    }
}

void ISPVAR::Raw2Temp(float* out, const uint16_t* raw, int range) const {
    const int64_t n = PixelCount();
    if (!RangePresent(range)) {
        if (n > 0) std::memset(out, 0, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    if (HasAvx2()) {
        RawLineAvx2(out, raw, n, ranges[range]);
        return;
    }
    const float* table = ranges[range].table.Data();
    // Four raw values per load, taken apart in a register.
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, raw + i, sizeof four);
        out[i] = table[four & 0xFFFF];
        out[i + 1] = table[(four >> 16) & 0xFFFF];
        out[i + 2] = table[(four >> 32) & 0xFFFF];
        out[i + 3] = table[four >> 48];
    }
    for (; i < n; ++i) out[i] = table[raw[i]];
}

float ISPVAR::Correct(float t, const Correction& c, float lo, float hi) const {
    if (CorrectionIsDefault(c)) return Clamp(t + c.zeroOffset, lo, hi);
    const ModelConstants m = MakeModel(c, radiance.Data());
    return CorrectOne(t, m, radiance.Data(), inverse.Data(), lo, hi);
}

float ISPVAR::Uncorrect(float t, const Correction& c, float lo, float hi) const {
    const float u = t - c.zeroOffset;
    const float et = c.emissivity * c.transmission;
    int32_t iu;
    float pu;
    float pa;
    if (RadianceIndex(u, iu)) {
        pu = radiance.Data()[iu];
        pa = AtmosphereRadiance(c.atmosphereTemp, radiance.Data()).inTable;
    } else {
        pu = Radiance(u);
        pa = Radiance(c.atmosphereTemp);
    }
    const float pm = (et * pu - (et - kCalibrationEmissivity) * pa) / kCalibrationEmissivity;
    const float measured = 14387.752f / (std::log(1.0f / pm + 1.0f) * 9.364f) - 19.051685f - 273.15f;
    return Classify(measured, lo, hi);
}

float ISPVAR::Raw2TempSingle(uint16_t raw, const Correction& c, int range) const {
    const bool present = RangePresent(range);
    const float lo = present ? ranges[range].tempMin : 0.0f;
    const float hi = present ? ranges[range].tempMax : 0.0f;
    const float t = present ? ranges[range].table.Data()[raw] : 0.0f;
    return Correct(t, c, lo, hi);
}

uint16_t ISPVAR::Temp2RawSingle(float t, const Correction& c, int range) const {
    if (!RangePresent(range)) return 0;
    const RangeTable& r = ranges[range];
    const float m =
        CorrectionIsDefault(c) ? Clamp(t - c.zeroOffset, r.tempMin, r.tempMax) : Uncorrect(t, c, r.tempMin, r.tempMax);
    const float* table = r.table.Data();
    for (int raw = 0; raw < 65536; ++raw) {
        if (!(table[raw] < m)) return static_cast<uint16_t>(raw);
    }
    return r.rawMax;
}

void ISPVAR::TempCorr(float* temperatures, const Correction& c, int range) const {
    if (width <= 0 || height <= 0) return;
    TempCorrBox(temperatures, temperatures, c, range, RoiBounds{0, 0, width - 1, height - 1});
}

void ISPVAR::TempCorrBox(const float* source, float* destination, const Correction& c, int range,
                         const RoiBounds& box) const {
    if (box.left > box.right || box.top > box.bottom) return;
    const bool present = RangePresent(range);
    const float lo = present ? ranges[range].tempMin : 0.0f;
    const float hi = present ? ranges[range].tempMax : 0.0f;
    const BoxRuns runs(box, width);
    // Each run is copied just before it is corrected, while it is still in the cache.
    auto take = [&](int64_t k) {
        float* run = destination + runs.Start(k);
        if (source != destination) std::memcpy(run, source + runs.Start(k), static_cast<size_t>(runs.length) * 4);
        return run;
    };
    if (CorrectionIsDefault(c)) {
        const float offset = c.zeroOffset;
        for (int64_t k = 0; k < runs.count; ++k) {
            float* run = take(k);
            for (int64_t i = 0; i < runs.length; ++i) run[i] = Clamp(run[i] + offset, lo, hi);
        }
        return;
    }
    const ModelConstants m = MakeModel(c, radiance.Data());
    const float* rad = radiance.Data();
    const float* inv = inverse.Data();
    // The memo belongs to the object; a call that finds it in use on another thread goes without.
    bool idle = false;
    if (memoBusy.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
        const RawGrid grid = GridOf(ranges[present ? range : 0], present);
        PrepareMemo(m, lo, hi, present ? range : -1, grid.steps, memoKey, memoTags.Data(), memoByRaw.Data());
        const bool byRaw = grid.steps > 0 && HasAvx2();
        for (int64_t k = 0; k < runs.count; ++k) {
            if (byRaw) {
                CorrectByRawAvx2(take(k), runs.length, grid, m, rad, inv, lo, hi, memoTags.Data(), memoValues.Data(),
                                 memoByRaw.Data());
            } else {
                CorrectMemo(take(k), runs.length, m, rad, inv, lo, hi, memoTags.Data(), memoValues.Data());
            }
        }
        memoBusy.store(false, std::memory_order_release);
        return;
    }
    for (int64_t k = 0; k < runs.count; ++k) {
        float* run = take(k);
        for (int64_t i = 0; i < runs.length; i += kBlock) {
            const int count = runs.length - i < kBlock ? static_cast<int>(runs.length - i) : kBlock;
            CorrectBlock(run + i, count, m, rad, inv, lo, hi);
        }
    }
}

bool CorrectionAccepted(const Correction& c) { return CorrectionValid(c); }

}  // namespace pixcore
