// The older grey-image functions: level and span by hand or from the frame's histogram, the grey
// mappings and equalisations, with the emissivity correction of the corrected variants.
#include <vector>

#include "agc_older.h"
#include "older_scale.h"
#include "qvlink/qvlink.h"
#include "radiometry.h"

using namespace qvlink;

namespace {

// arbor demands data level 32 or higher; corrected demands a correction record and also opens
// automatic mode 4.
struct GreyRequest {
    bool arbor;
    bool corrected;
};

// Bounds and level/span of one frame.
struct Range {
    int lower = 0, upper = 0;
    float level = 0.0f, span = 0.0f;
    WideRange wide{};
    // Set only when the wide search ran; otherwise the inner limits in wide are zeros and mean
    // nothing.
    bool wideUsed = false;
};

void BoundsAround(const LevelScale& scale, Range& r) {
    r.lower = scale.TempToRaw(r.level - r.span / 2.0f);
    r.upper = scale.TempToRaw(r.level + r.span / 2.0f);
}

// The reverse of BoundsAround: bounds at 20 and 30 degrees give span 10 and level 25.
void SpanFromBounds(const LevelScale& scale, Range& r) {
    const float low = scale.RawToTemp(uint16_t(r.lower));
    r.span = scale.RawToTemp(uint16_t(r.upper)) - low;
    r.level = low + r.span / 2.0f;
}

// Manual mode takes the caller's level and span, automatic mode 3 takes the histogram's mean as
// level and keeps the caller's span, and the other modes take raw bounds from the histogram and
// derive level and span from them.
Range LevelAndSpan(const LevelScale& scale, const IRF_IMAGE_AGC_T& agc, const uint32_t* histogram, uint32_t pixels,
                   float level, float span, bool corrected) {
    Range r;
    r.level = level;
    r.span = span;
    if (agc.manual) {
        BoundsAround(scale, r);
    } else if (agc.autoMode == 3) {
        float mean, variance;
        HistogramMoments(histogram, pixels, mean, variance);
        r.level = scale.RawToTemp(uint16_t(TruncateClamped(mean, 0, 65535)));
        BoundsAround(scale, r);
    } else {
        if (agc.autoMode >= 0 && agc.autoMode <= 2) {
            AgcRawRange(histogram, pixels, agc.autoMode, agc.clipFraction, agc.sigmaFactor, r.lower, r.upper);
        } else if (agc.autoMode == 4 && corrected) {
            r.wide = AgcRawRangeWide(histogram, pixels);
            r.wideUsed = true;
            r.lower = r.wide.lower;
            r.upper = r.wide.upper;
        }
        // Equal bounds come from a frame without spread, or from a mode that set none and left
        // both at 0. A window is then opened around that one temperature with the caller's span.
        if (r.lower == r.upper) {
            r.level = scale.RawToTemp(uint16_t(r.upper));
            // At the bottom of the scale there is no half span below the level to look up, so the
            // lower bound comes from the range, a fixed value or the level itself.
            if (r.level <= scale.BottomTemp()) {
                r.lower = scale.level() >= 33   ? scale.SlotRange().rawMin
                          : scale.level() == 32 ? 2000
                                                : scale.TempToRaw(r.level);
            } else {
                r.lower = scale.TempToRaw(r.level - r.span / 2.0f);
            }
            r.upper = scale.TempToRaw(r.level + r.span / 2.0f);
        } else {
            SpanFromBounds(scale, r);
        }
    }
    scale.LimitBounds(r.lower, r.upper);
    // LimitBounds may have moved the bounds, so the automatic modes derive level and span again to
    // match. Manual mode keeps the caller's level.
    if (!agc.manual) SpanFromBounds(scale, r);
    // The self-comparison catches NaN, which the first test lets through. Only the reported span
    // is raised; the bounds stay as they are.
    if (r.span < 6.0f || r.span != r.span) r.span = 6.0f;
    return r;
}

// Equalisations 3 and 4 carry their clip limit in the caller's record from frame to frame.
void Equalize(IRF_IMAGE_AGC_T& agc, uint8_t* grey, uint32_t pixels) {
    uint32_t h[256] = {};
    for (uint32_t i = 0; i < pixels; ++i) ++h[grey[i]];
    float clip;
    float state = agc.clipState;  // the record is packed: no reference to its field
    switch (agc.mapMode) {
        case 2: clip = float(agc.clipLimit); break;
        case 3: clip = AdaptiveClip(h, pixels, agc.spreadFactor, agc.smoothFactor, state); break;
        case 4: clip = ValleyClip(h, agc.smoothFactor, state); break;
        default: return;
    }
    agc.clipState = state;
    EqualizeClipped(grey, pixels, clip);
}

IRF_STATUS GreyImage(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, const float* table,
                     const IRF_TEMP_CORR_T* correction, float* level, float* span, IRF_IMAGE_AGC_T* agc,
                     GreyRequest how) {
    if (!grey || !record) return IRF_BUFFER_ERROR;
    // Tested before the remaining pointers, so a low data level gives -1 even when level or span
    // is null.
    if (how.arbor && BlockDataLevel(*record) < 32) return IRF_HANDLE_ERROR;
    if (!record->rawBuffer || !level || !span || !agc || (how.corrected && !correction)) return IRF_BUFFER_ERROR;
    LevelScale scale;
    const int bound = scale.Bind(*record, table);
    if (bound != IRF_NO_ERROR) return IRF_STATUS(bound);

    // The histogram of the slot's smoothed frame covers the model's pixels at most.
    uint32_t pixels = pixelCount < 0 ? 0u : uint32_t(pixelCount);
    // Grey values past the reduced count are not written, and a negative pixelCount counts as 0.
    if (pixels > record->rawCapacity) pixels = record->rawCapacity;
    if (scale.OnSlot() && pixels > scale.SmoothedPixels()) pixels = scale.SmoothedPixels();

    const uint16_t* frame = record->rawBuffer;
    // Declared outside the block because frame may point into it until the mapping below is done.
    std::vector<uint16_t> corrected;
    // Below level 32 the pixels themselves are corrected, so the mapping works on corrected
    // values. From 33 the pixels stay raw and only the level is converted.
    if (how.corrected && scale.level() < 32) {
        OldCorrection old;
        if (!scale.MakeOldCorrection(*correction, BlockModelCode(*record), old)) return IRF_BUFFER_ERROR;
        corrected.resize(pixels);
        for (uint32_t i = 0; i < pixels; ++i) {
            const float v = scale.OldCorrected(old, frame[i]);
            // Up to level 16 the corrected value is already a raw one; from 17 to 31 it is a
            // temperature and goes back through the scale.
            corrected[i] = scale.level() <= 16 ? uint16_t(v) : scale.TempToRaw(v);
        }
        frame = corrected.data();
    }
    // On a slot the bounds come from the smoothed frame, while the grey values below are mapped
    // from the unsmoothed one.
    const uint16_t* source = scale.OnSlot() ? scale.SmoothedFrame() : frame;
    std::vector<uint32_t> histogram(kRawBins, 0);
    for (uint32_t i = 0; i < pixels; ++i) ++histogram[source[i]];

    // From level 33 the corrected variants work in the temperatures the camera itself would show.
    const bool correctLevel =
        how.corrected && scale.level() >= 33 &&
        !IsNeutralCorrection(correction->emissivity, correction->ambient, correction->transmission);
    float given = *level;
    // The caller's manual level is a corrected temperature, but the scale's bounds need the
    // uncorrected one. Automatic modes convert the other way before returning the level. The span
    // is never converted.
    if (correctLevel && agc->manual)
        given = UncorrectTemperature(given, correction->emissivity, correction->transmission, correction->ambient);
    const Range r = LevelAndSpan(scale, *agc, histogram.data(), pixels, given, *span, how.corrected);
    *span = r.span;
    // In manual mode r.level may be the uncorrected value, so the caller's level is left alone;
    // the span is written back in every mode.
    if (!agc->manual) {
        *level = correctLevel ? CorrectTemperature(r.level, correction->emissivity, correction->transmission,
                                                   correction->ambient)
                              : r.level;
    }

    GreyMapping map{agc->mapMode,           float(r.lower),
                    float(r.upper),         agc->greyOffset,
                    agc->exponent,          how.corrected && agc->mapMode == 0 && !agc->manual && r.wideUsed,
                    float(r.wide.innerLow), float(r.wide.innerHigh)};
    for (uint32_t i = 0; i < pixels; ++i) grey[i] = map.Map(frame[i]);
    // Must follow the mapping, since it builds its histogram from the grey values.
    Equalize(*agc, grey, pixels);
    return IRF_NO_ERROR;
}

}  // namespace

extern "C" {

IRF_STATUS GetImage(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, const float* table, float* level,
                    float* span, IRF_IMAGE_AGC_T* agc) {
    return GreyImage(grey, record, pixelCount, table, nullptr, level, span, agc, {false, false});
}

// Passes no table, so the scale has to come from the record; data levels below 32 are refused.
IRF_STATUS GetImageArbor(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, float* level, float* span,
                         IRF_IMAGE_AGC_T* agc) {
    return GreyImage(grey, record, pixelCount, nullptr, nullptr, level, span, agc, {true, false});
}

IRF_STATUS GetCorrectedImage(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, const float* table,
                             const IRF_TEMP_CORR_T* correction, float* level, float* span, IRF_IMAGE_AGC_T* agc) {
    return GreyImage(grey, record, pixelCount, table, correction, level, span, agc, {false, true});
}

IRF_STATUS GetCorrectedImageArbor(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount,
                                  const IRF_TEMP_CORR_T* correction, float* level, float* span, IRF_IMAGE_AGC_T* agc) {
    return GreyImage(grey, record, pixelCount, nullptr, correction, level, span, agc, {true, true});
}

// Adds to counts without clearing it, so the caller zeroes it first or gathers several frames. It
// needs an entry for every raw value that occurs, up to 65,536 in all. A pixelCount of 0 or less
// counts nothing and still returns 1.
IRF_STATUS GetIRHistogram(int* counts, const uint16_t* frame, int pixelCount) {
    if (!counts || !frame) return IRF_BUFFER_ERROR;
    for (int i = 0; i < pixelCount; ++i) ++counts[frame[i]];
    return IRF_NO_ERROR;
}

}  // extern "C"
