/*
 * Computes contrast settings from histograms and applies them to single raw values or whole 8-bit
 * images. AgcRawRange and AgcRawRangeWide read a histogram of kRawBins bins and give bounds of the
 * kind GreyMapping::Map uses to turn a raw value into grey. AdaptiveClip and ValleyClip read 256
 * bins and give a limit in the form EqualizeClipped takes. Nothing is kept here between calls: the
 * two clip functions carry their history in the caller's clipState, where 0 marks the first call.
 */
#include "agc_older.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qvlink {
namespace {

// Float to an index in 0..high: NaN and values beyond the ends pinned, never an undefined conversion.
int ToIndex(float v, int high) {
    // The negated comparison is what sends NaN to 0, because every ordered comparison with NaN is
    // false.
    if (!(v > 0.0f)) return 0;
    if (!(v < float(high))) return high;
    return int(v);
}

// Truncates instead of rounding, so 127.9 becomes 127; NaN becomes 0.
uint8_t ClampGrey(float v) {
    if (!(v >= 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(int(v));
}

// Counts inwards from each end until the share is reached: 1000 pixels at 0.02 need 20 from the
// bottom for lower and 20 from the top for upper. A threshold of 0 gives bins 0 and 65535. If no
// bin reaches it, the caller's values stay, so they must be initialised.
void PercentileBounds(const uint32_t* h, uint32_t pixels, float fraction, int& lower, int& upper) {
    const float threshold = float(pixels) * fraction;
    uint64_t run = 0;
    for (int i = 0; i < kRawBins; ++i) {
        run += h[i];
        if (float(run) >= threshold) {
            lower = i;
            break;
        }
    }
    run = 0;
    for (int i = kRawBins - 1; i >= 0; --i) {
        run += h[i];
        if (float(run) >= threshold) {
            upper = i;
            break;
        }
    }
}

// The highest bin whose cumulative count is at most pixels x fraction; 0 when none.
int CumulativeBin(const uint32_t* h, uint32_t pixels, double fraction) {
    int best = 0;
    uint64_t run = 0;
    for (int b = 0; b < 256; ++b) {
        run += h[b];
        // The scan goes on through empty bins: with 20 of 100 pixels in bin 10, 30 in bin 20 and a
        // fraction of 0.25, the answer is 19.
        if (double(run) <= double(pixels) * fraction) best = b;
    }
    return best;
}

}  // namespace

void HistogramMoments(const uint32_t* h, uint32_t pixels, float& mean, float& variance) {
    mean = variance = 0.0f;
    if (pixels == 0) return;
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < kRawBins; ++i) {
        if (!h[i]) continue;
        const double c = h[i] * 1e-5;
        s1 += i * c;
        s2 += double(i) * i * c;
    }
    // Kept in double because the variance is a small difference of large squares. Raw values 10
    // and 20 give mean 15 and variance 250 - 225 = 25.
    const double m = s1 / pixels * 100000.0;
    mean = float(m);
    variance = float(s2 / pixels * 100000.0 - m * m);
    // This also catches a slightly negative rounding result, which would make the square root in
    // AgcRawRange NaN.
    if (variance < 10.0f) variance = 0.0f;
}

void AgcRawRange(const uint32_t* h, uint32_t pixels, int mode, float clipFraction, float sigmaFactor, int& lower,
                 int& upper) {
    if (mode == 0 || mode == 1) {
        PercentileBounds(h, pixels, mode == 0 ? 0.001f : clipFraction, lower, upper);
        return;
    }
    if (mode != 2 && mode != 3) return;
    float mean, variance;
    HistogramMoments(h, pixels, mean, variance);
    if (mode == 3) {
        upper = ToIndex(mean, kRawBins - 1);
        return;
    }
    const float s = sigmaFactor * std::sqrt(variance);
    // Mean 100, variance 2500 and factor 3 give -50 and 250; the lower bound is pinned to 0.
    lower = ToIndex(mean - s, kRawBins - 1);
    upper = ToIndex(mean + s, kRawBins - 1);
}

WideRange AgcRawRangeWide(const uint32_t* h, uint32_t pixels) {
    WideRange r{0, 0, 0, 0};
    PercentileBounds(h, pixels, 0.02f, r.lower, r.upper);
    r.innerLow = r.lower;
    r.innerHigh = r.upper;
    bool found = false;
    // The upper bound's own bin is not examined. When no bin qualifies, the inner bounds stay
    // equal to the outer ones.
    for (int i = r.lower; i < r.upper; ++i) {
        if (h[i] <= 100) continue;
        if (!found) r.innerLow = i;
        r.innerHigh = i;
        found = true;
    }
    return r;
}

uint8_t GreyMapping::Map(uint16_t v) const {
    if (!(upper > lower)) return offset;
    const float x = float(v);
    const float o = float(offset);
    if (threeSegments) {
        const float L = lower, U = upper, a1 = innerLow, a2 = innerHigh;
        // t and b are the inner bounds on a straight 0..255 line, and f shrinks the two outer
        // segments to widen the middle. With bounds 0, 200, 600 and 1000, b is 51, t is 153 and f
        // is 0.6, so bp is 30.6 and tp 193.8; at offset 0 the value 400 maps to 112.
        const float t = (a2 - L) * 255.0f / (U - L);
        const float b = (a1 - L) * 255.0f / (U - L);
        const float f = 1.0f - (t - b) / 255.0f;
        const float tp = 255.0f - (255.0f - t) * f;
        const float bp = f * b;
        // A segment without width maps to its start.
        auto segment = [x](float from, float to, float start, float rise) {
            return to > from ? (x - from) * rise / (to - from) + start : start;
        };
        if (x <= a1) return ClampGrey(segment(L, a1, o, bp - o));
        if (x <= a2) return ClampGrey(segment(a1, a2, o + bp, tp - bp - o));
        return ClampGrey(segment(a2, U, o + tp, 255.0f - tp - o));
    }
    // For bounds 1000 and 2000, offset 55 and value 1500, mode 0 gives 155, while modes 2 to 4
    // ignore the offset and give 127.
    switch (mapMode) {
        case 0: return ClampGrey((x - lower) * (255.0f - o) / (upper - lower) + o);
        case 2:
        case 3:
        case 4: return ClampGrey((x - lower) * 255.0f / (upper - lower));
        default:
            // Keeps a negative base out of pow, which would return NaN for a fractional exponent.
            if (x <= lower) return 0;
            return ClampGrey(std::pow(x - lower, exponent) * 255.0f / std::pow(upper - lower, exponent));
    }
}

float AdaptiveClip(const uint32_t* h, uint32_t pixels, float spreadFactor, float smoothFactor, float& clipState) {
    int lo = 0, hi = 0;
    for (int i = 0; i < 256; ++i)
        if (h[i]) {
            lo = i;
            break;
        }
    for (int i = 255; i >= 0; --i)
        if (h[i]) {
            hi = i;
            break;
        }
    const int p1 = CumulativeBin(h, pixels, 0.01), p25 = CumulativeBin(h, pixels, 0.25);
    const int p75 = CumulativeBin(h, pixels, 0.75), p9999 = CumulativeBin(h, pixels, 0.9999);
    // Sums each bin with its neighbours, so that one stray bin does not pass for an edge; the end
    // bins have one neighbour.
    auto s = [h](int i) -> uint32_t {
        if (i == 0) return h[0] + h[1];
        if (i == 255) return h[254] + h[255];
        return h[i - 1] + h[i] + h[i + 1];
    };
    const float a = float(hi - lo) * spreadFactor;
    // A fall between neighbours counts as a very large rise: the difference is taken unsigned.
    auto rises = [&](int i) { return float(uint32_t(s(i) - s(i - 1))) > a; };
    // Searches outwards from the quartiles for a steep edge on each side; without one, the
    // starting value stands.
    int e = p25 == 0 ? 0 : p25 - 1;
    for (int i = p25 - 1; i >= 2; --i)
        if (rises(i)) {
            e = i;
            break;
        }
    int u = uint8_t(p75 - 1);
    for (int i = p75 + 1; i <= 254; ++i)
        if (rises(i)) {
            u = i;
            break;
        }
    uint64_t A = 0, B = 0;
    for (int i = lo; i < e; ++i) A += h[i];
    for (int i = u + 1; i <= hi; ++i) B += h[i];
    // Without pixels outside the edges, or without width between them, there is no new limit: the carried
    // one stays (or the pixel count, which clips nothing, on the first call).
    if (A + B == 0 || u == e) return clipState != 0.0f ? clipState : float(pixels);
    // Pixels between the edges over pixels outside, times the mean height of one tail spread over
    // the width: 1000 pixels, 100 in each tail and a width of 100 give 800 / 200 * 100 / 100 = 4.
    const float v =
        (float(pixels) - float(A) - float(B)) / float(A + B) * float(e - p1 < p9999 - u ? B : A) / float(u - e);
    const int d = p9999 - p1;
    float w = d == 0 ? 1.0f : d > 255 ? 1.0f - 255.0f / float(d) : 1.0f - float(d) / 255.0f;
    float q = (p25 == p1 || p75 == p1) ? 1.0f : 1.0f - float(p25 - p1) / float(p75 - p1);
    if (w < 0.1f) w = 0.1f;
    if (q < 0.1f) q = 0.1f;
    const float D = std::fmax(w * q, 0.3f) * v;
    if (clipState == 0.0f) clipState = D;
    // The state keeps the new value, not the blend: a carried 10, a new 20 and a factor of 0.25
    // return 12.5 and carry 20.
    const float c = (1.0f - smoothFactor) * clipState + smoothFactor * D;
    clipState = D;
    return c;
}

float ValleyClip(const uint32_t* h, float smoothFactor, float& clipState) {
    std::vector<int64_t> m;
    for (int i = 1; i <= 254; ++i) {
        const int64_t a = h[i - 1], b = h[i], c = h[i + 1];
        // The median of three removes lone spikes and gaps. Zero medians are dropped, so
        // neighbours in m need not be neighbouring grey levels.
        const int64_t median = std::max(std::min(a, b), std::min(std::max(a, b), c));
        if (median != 0) m.push_back(median);
    }
    auto d = [&m](size_t k) { return k == 0 ? int64_t(0) : m[k] - m[k - 1]; };
    std::vector<float> valleys;
    for (size_t k = 1; k + 1 < m.size(); ++k) {
        // A valley is a flat step between a fall and a rise: in 50, 20, 21, 60 the steps are -30,
        // 1 and 39, so 21 is taken.
        const int64_t before = d(k - 1), here = std::llabs(d(k)), after = d(k + 1);
        if (before < 0 && after > 0 && here < std::llabs(before) && here < std::llabs(after))
            valleys.push_back(float(m[k]));
    }
    float e = 10.0f;
    if (!valleys.empty()) {
        size_t c0 = 0;
        for (size_t i = 0; i < valleys.size(); ++i)
            if (valleys[i] >= valleys[c0]) c0 = i;
        // Takes the last of the highest valleys and half of those after it, sorts them downwards
        // and uses the smallest. From 40, 90, 60, 30, 20 the stretch is 90, 60, 30 and the result
        // 30.
        const size_t end = c0 + (valleys.size() - c0) / 2;
        for (size_t i = c0; i <= end; ++i)
            for (size_t j = i + 1; j <= end; ++j)
                if (valleys[j] >= valleys[i]) std::swap(valleys[i], valleys[j]);
        e = std::fmax(valleys[end], 10.0f);
    }
    if (clipState == 0.0f) clipState = e;
    // A jump of more than 50 from the carried limit is taken as noise of one frame.
    if (e > clipState + 50.0f || e < clipState - 50.0f) e = std::trunc(clipState);
    const float c = std::trunc((1.0f - smoothFactor) * clipState + smoothFactor * e);
    clipState = e;
    return c;
}

// Greys 10, 10, 10, 20 with clip 2 count as 2 and 1, so 10 becomes 2 * 255 / 3 = 170 and 20
// becomes 255. A clip of 0 or less empties all bins and leaves the image alone.
void EqualizeClipped(uint8_t* grey, size_t pixels, float clip) {
    uint32_t h[256] = {};
    for (size_t i = 0; i < pixels; ++i) ++h[grey[i]];
    const uint32_t limit = clip > 0.0f ? uint32_t(std::fmin(clip, 4294967295.0f)) : 0u;
    uint64_t cumulative[256];
    uint64_t run = 0;
    for (int g = 0; g < 256; ++g) {
        run += clip == clip && h[g] > limit ? limit : h[g];  // a NaN limit clips nothing
        cumulative[g] = run;
    }
    if (run == 0) return;
    for (size_t i = 0; i < pixels; ++i) grey[i] = uint8_t(ToIndex(float(cumulative[grey[i]] * 255u) / float(run), 255));
}

}  // namespace qvlink
