// The older temperature functions: point, 3x3 mean, rectangle statistics, whole image and single
// conversions, at every data level, with the emissivity and transmission correction.
#include <cmath>
#include <utility>
#include <vector>

#include "older_scale.h"
#include "qvlink/qvlink.h"
#include "radiometry.h"

using namespace qvlink;

namespace {

// Stands in for a temperature when a float function refuses its input, so callers must compare
// against it before using the result.
constexpr float kNullResult = -1000.0f;

bool Neutral(const IRF_TEMP_CORR_T& c) { return IsNeutralCorrection(c.emissivity, c.ambient, c.transmission); }

// CorrectTemperature takes transmission before ambient, while IsNeutralCorrection takes ambient
// before transmission. Keep the two orders apart when editing.
float Corrected(float t, const IRF_TEMP_CORR_T& c) {
    return CorrectTemperature(t, c.emissivity, c.transmission, c.ambient);
}

// The frame a record's temperatures come from, bound with its scale and correction.
class TempSource {
public:
    // 1; -1000 (no table up to level 16 or for the older correction, no raw frame, or a size larger than
    // it); -1 (no slot, range above 3, or a size larger than the slot's frame).
    int Bind(const IRF_IR_CAM_DATA_T& record, const float* table, IRF_IMAGE_SIZE_T size,
             const IRF_TEMP_CORR_T& correction, bool alwaysCorrectAt32) {
        // Must come first: the level and the choice between slot and raw buffer, on which the rest
        // depends, are known only once the scale is bound.
        const int st = scale_.Bind(record, table);
        if (st != IRF_NO_ERROR) return st;
        correction_ = correction;
        neutral_ = Neutral(correction);
        // At level 32 this applies the correction even when it is neutral. The table-based point
        // and whole-image functions ask for it; the rectangle and Arbor functions do not.
        alwaysCorrect_ = alwaysCorrectAt32 && scale_.level() == 32;
        width_ = size.width;
        height_ = size.height;
        const uint32_t pixels = uint32_t(width_) * height_;
        if (scale_.OnSlot()) {
            // Raw does no bounds check, so this comparison is what keeps later reads inside the
            // frame. A 384 x 288 image needs 110592 pixels.
            if (pixels > scale_.SmoothedPixels()) return IRF_HANDLE_ERROR;
            frame_ = scale_.SmoothedFrame();
            return IRF_NO_ERROR;
        }
        if (!record.rawBuffer || pixels > record.rawCapacity) return IRF_BUFFER_ERROR;
        frame_ = record.rawBuffer;
        // Below level 32 the correction is worked out once here and reused for each pixel by Temp.
        if (scale_.level() < 32 && !scale_.MakeOldCorrection(correction, BlockModelCode(record), old_))
            return IRF_BUFFER_ERROR;
        return IRF_NO_ERROR;
    }

    const LevelScale& scale() const { return scale_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The caller's width is also the row step, so it must match the frame's real width. With width
    // 384, point (10, 2) reads element 2 * 384 + 10 = 778. Callers check the coordinates first.
    uint16_t Raw(int x, int y) const { return frame_[size_t(y) * width_ + size_t(x)]; }

    // Three paths by level. From 32 up the raw value is converted and then corrected. From 17 to
    // 31 OldCorrected already yields the temperature. Up to 16 it yields a corrected raw value,
    // cut to an integer and then looked up through the scale.
    float Temp(uint16_t raw) const {
        if (scale_.level() >= 32) {
            const float t = scale_.RawToTemp(raw);
            return alwaysCorrect_ || !neutral_ ? Corrected(t, correction_) : t;
        }
        const float v = scale_.OldCorrected(old_, raw);
        return scale_.level() <= 16 ? scale_.RawToTemp(uint16_t(v)) : v;
    }

    // The 3x3 mean around a point; a neighbour outside the image counts as the point itself. The slot's
    // frame is already smoothed.
    uint16_t MeanAround(int x, int y) const {
        if (scale_.OnSlot()) return Raw(x, y);
        // The divisor stays 9 even at the edges, because the centre fills in for missing
        // neighbours. For a corner pixel of 1000 whose three neighbours are 1090, the sum is 6 *
        // 1000 + 3 * 1090 = 9270 and the mean 1030. Any fraction is dropped.
        const uint32_t centre = Raw(x, y);
        uint32_t sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += Inside(x + dx, y + dy) ? Raw(x + dx, y + dy) : centre;
        return uint16_t(sum / 9);
    }

private:
    LevelScale scale_;
    IRF_TEMP_CORR_T correction_{};
    bool neutral_ = true;
    bool alwaysCorrect_ = false;
    OldCorrection old_{1.0f, 0.0f};
    // Borrowed from the record or the scale and not copied, so that buffer must stay alive and
    // unchanged while this object is in use.
    const uint16_t* frame_ = nullptr;
    int width_ = 0, height_ = 0;
};

// What a refusal reads as, on the slot path and on the others.
float Refused(const IRF_IR_CAM_DATA_T& record) { return BlockDataLevel(record) >= 33 ? 0.0f : kNullResult; }

// Shared by the four point functions. `arbor` means that no table is given and the record must be
// at level 32 or above; `neighbour` selects the 3x3 mean. Refusals come back as values: -1 for too
// low a level with `arbor`, otherwise 0 or -1000 depending on the cause and the level.
float PointTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table, const IRF_TEMP_CORR_T* correction,
                IRF_POINT_T point, bool arbor, bool neighbour) {
    if (!record) return kNullResult;
    if (arbor && BlockDataLevel(*record) < 32) return -1.0f;
    if (!arbor && !table) return kNullResult;
    if (!correction) return Refused(*record);
    TempSource src;
    const int st = src.Bind(*record, table, size, *correction, !arbor);
    // A missing slot, or a size larger than its frame, reads as 0; the other binding failures read
    // as -1000.
    if (st != IRF_NO_ERROR) return st == IRF_HANDLE_ERROR ? 0.0f : kNullResult;
    if (!src.Inside(point.x, point.y)) return Refused(*record);
    // The mean is taken over raw values and converted once, so it can differ from a mean of nine
    // temperatures.
    return src.Temp(neighbour ? src.MeanAround(point.x, point.y) : src.Raw(point.x, point.y));
}

// Half-open on both axes: left 10 and right 20 cover columns 10 to 19, and equal edges cover
// nothing.
struct Rect {
    int left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

// Limited to the image and put in order; the rectangle excludes right and bottom.
Rect Normalised(const IRF_ROI_RECT_T& r, int width, int height) {
    // The upper limit is the width or height itself, not one less, because right and bottom are
    // excluded. At width 384, edges -5 and 700 become 0 and 384, while 400 and 500 both become 384
    // and leave the rectangle empty.
    auto limit = [](int v, int high) { return v < 0 ? 0 : v > high ? high : v; };
    Rect n{limit(r.left, width), limit(r.top, height), limit(r.right, width), limit(r.bottom, height)};
    // Corners may be given in either order: 20 and 10 become 10 and 20, which covers columns 10 to
    // 19.
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    return n;
}

struct RoiOut {
    IRF_ROI_TEMP_T* result;
    int* minPosition;
    int* maxPosition;
};

void Store(const RoiOut& out, float lo, float hi, float mean, float deviation, int minX, int minY, int maxX, int maxY) {
    *out.result = {lo, hi, mean, deviation};
    // Each position array needs room for two ints, x then y, in image coordinates and not relative
    // to the rectangle.
    out.minPosition[0] = minX;
    out.minPosition[1] = minY;
    out.maxPosition[0] = maxX;
    out.maxPosition[1] = maxY;
}

// Slot path: statistics of the raw values, first occurrences, then converted and limited to the range.
int SlotRoi(const TempSource& src, const Rect& r, const IRF_TEMP_CORR_T& c, const RoiOut& out) {
    // Starting from the first pixel requires a rectangle that is not empty, which RoiTemp ensures.
    // The strict comparisons below then keep the first place where an extreme occurs.
    int lo = src.Raw(r.left, r.top), hi = lo;
    int minX = r.left, minY = r.top, maxX = r.left, maxY = r.top;
    int64_t sum = 0, s1 = 0, s2 = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const int v = src.Raw(x, y);
            if (v < lo) {
                lo = v;
                minX = x;
                minY = y;
            }
            if (v > hi) {
                hi = v;
                maxX = x;
                maxY = y;
            }
            sum += v;
            // Taking 8000 off first keeps the squares small for values near it and does not change
            // the variance. Raw values 8010 and 8030 give s1 = 40 and s2 = 1000, so the variance
            // is (1000 - 1600 / 2) / 2 = 100 and the deviation 10 raw steps.
            s1 += v - 8000;
            s2 += int64_t(v - 8000) * (v - 8000);
        }
    }
    const int64_t n = int64_t(r.right - r.left) * (r.bottom - r.top);
    const IRCamDataRange& range = src.scale().SlotRange();
    double deviation = 0.0;
    if (n >= 2) {
        // Divides by n, whereas OlderRoi divides by n - 1, so the two paths differ slightly on the
        // same pixels.
        const double variance = (double(s2) - double(s1) * double(s1) / double(n)) / double(n);
        // Rounding can push the variance of a flat area just below zero, where sqrt would give
        // NaN. The slope turns raw steps into degrees; the emissivity correction is not applied to
        // the deviation.
        deviation = variance > 0.0 ? std::sqrt(variance) * range.slope : 0.0;
    }
    const bool neutral = Neutral(c);
    // Corrects first and limits afterwards, so a corrected value cannot leave the slot's range.
    auto temp = [&](int raw) {
        float t = src.scale().RawToTemp(uint16_t(raw));
        if (!neutral) t = Corrected(t, c);
        return t < range.tempMin ? range.tempMin : t > range.tempMax ? range.tempMax : t;
    };
    // The mean is the converted integer mean of the raw values, with its fraction dropped: 8000
    // and 8001 average to 8000.
    Store(out, temp(lo), temp(hi), temp(int(sum / n)), float(deviation), minX, minY, maxX, maxY);
    return IRF_NO_ERROR;
}

// Levels up to 32: statistics of the converted values, last occurrences, limits of the level.
int OlderRoi(const TempSource& src, const Rect& r, const RoiOut& out) {
    const int level = src.scale().level();
    const bool high = src.scale().range() == 1;
    std::vector<float> values;
    values.reserve(size_t(r.right - r.left) * size_t(r.bottom - r.top));
    // The extremes start far outside the usual temperatures so that the first pixel replaces both.
    // `previous` starts at 0, which is what a first pixel outside the formula's range counts as.
    float previous = 0.0f, lo = 10000.0f, hi = -10000.0f;
    int minX = r.left, minY = r.top, maxX = r.left, maxY = r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            float t = src.Temp(src.Raw(x, y));
            // The linear formulas of levels 17 to 31 say nothing outside their range: such a pixel counts
            // as the one before it.
            if (level >= 17 && level < 32 && !(high ? t >= 0.0f && t <= 650.0f : t >= -30.0f && t <= 130.0f))
                t = previous;
            // Keeps the value after any replacement, so a run of unusable pixels repeats the last
            // good one. In the normal range 25, 900, 30 counts as 25, 25, 30.
            previous = t;
            // With <= and >= the last equal pixel wins. In that same example the minimum is placed
            // on the second pixel, the replaced one.
            if (t <= lo) {
                lo = t;
                minX = x;
                minY = y;
            }
            if (t >= hi) {
                hi = t;
                maxX = x;
                maxY = y;
            }
            values.push_back(t);
        }
    }
    double sum = 0.0;
    for (float t : values) sum += t;
    const double mean = sum / double(values.size());
    double squares = 0.0;
    for (float t : values) squares += (t - mean) * (t - mean);
    // Divides by n - 1, and a single pixel gives 0 instead of a division by zero. For 20, 22 and
    // 24 the mean is 22 and the squares add up to 8, so the deviation is sqrt(8 / 2) = 2.
    const float deviation = values.size() < 2 ? 0.0f : float(std::sqrt(squares / double(values.size() - 1)));
    // Only the reported extremes are limited: a minimum of -42 in the normal range at level 32
    // reads -30, while mean, deviation and positions still reflect the pixel itself.
    if (level == 32) {
        lo = std::fmax(lo, high ? -10.0f : -30.0f);
        hi = std::fmin(hi, high ? 660.0f : 130.0f);
    } else if (level >= 17) {
        // The loop already held the values of these levels to the same bounds. Levels up to 16 get
        // no limits at all.
        lo = std::fmax(lo, high ? 0.0f : -30.0f);
        hi = std::fmin(hi, high ? 650.0f : 130.0f);
    }
    Store(out, lo, hi, float(mean), deviation, minX, minY, maxX, maxY);
    return IRF_NO_ERROR;
}

IRF_STATUS RoiTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                   const IRF_TEMP_CORR_T* correction, const IRF_ROI_RECT_T* rect, const RoiOut& out, bool arbor) {
    if (!record) return IRF_BUFFER_ERROR;
    if (arbor && BlockDataLevel(*record) < 32) return IRF_HANDLE_ERROR;
    // The table is required here even if the scale then comes from a slot; only the Arbor variants
    // go without one.
    if (!arbor && !table) return IRF_BUFFER_ERROR;
    if (!correction || !rect || !out.result || !out.minPosition || !out.maxPosition) return IRF_ARGUMENT_ERROR;
    TempSource src;
    const int st = src.Bind(*record, table, size, *correction, false);
    if (st != IRF_NO_ERROR) return IRF_STATUS(st);
    // An empty rectangle has no statistics: nothing is written.
    const Rect r = Normalised(*rect, src.width(), src.height());
    // Both statistics functions rely on this: one reads the first pixel unconditionally, the other
    // divides by the pixel count.
    if (r.Empty()) return IRF_ARGUMENT_ERROR;
    // SlotRoi gets the correction separately because it converts only the extremes and the mean;
    // OlderRoi converts each pixel through src.Temp, which already holds it.
    return IRF_STATUS(src.scale().OnSlot() ? SlotRoi(src, r, *correction, out) : OlderRoi(src, r, out));
}

IRF_STATUS RawToTempImage(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                          const IRF_TEMP_CORR_T* correction, float* image, bool arbor) {
    if (!record) return IRF_BUFFER_ERROR;
    if (arbor && BlockDataLevel(*record) < 32) return IRF_HANDLE_ERROR;
    if (!image || (!arbor && !table)) return IRF_BUFFER_ERROR;
    if (!correction) return IRF_ARGUMENT_ERROR;
    TempSource src;
    const int st = src.Bind(*record, table, size, *correction, !arbor);
    if (st != IRF_NO_ERROR) return IRF_STATUS(st);
    for (int y = 0; y < src.height(); ++y) {
        // Output rows are packed without padding, so `image` must hold width x height floats.
        float* row = image + size_t(y) * src.width();
        for (int x = 0; x < src.width(); ++x) row[x] = src.Temp(src.Raw(x, y));
    }
    return IRF_NO_ERROR;
}

}  // namespace

extern "C" {

float GetPointTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                   const IRF_TEMP_CORR_T* correction, IRF_POINT_T point) {
    return PointTemp(record, size, table, correction, point, false, false);
}

float GetPointTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                        IRF_POINT_T point) {
    return PointTemp(record, size, nullptr, correction, point, true, false);
}

float GetNeighborPointTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                           const IRF_TEMP_CORR_T* correction, IRF_POINT_T point) {
    return PointTemp(record, size, table, correction, point, false, true);
}

float GetNeighborPointTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                                IRF_POINT_T point) {
    return PointTemp(record, size, nullptr, correction, point, true, true);
}

IRF_STATUS GetROITemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                      const IRF_TEMP_CORR_T* correction, const IRF_ROI_RECT_T* rect, IRF_ROI_TEMP_T* result,
                      int* minPosition, int* maxPosition) {
    return RoiTemp(record, size, table, correction, rect, {result, minPosition, maxPosition}, false);
}

IRF_STATUS GetROITempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                           const IRF_ROI_RECT_T* rect, IRF_ROI_TEMP_T* result, int* minPosition, int* maxPosition) {
    return RoiTemp(record, size, nullptr, correction, rect, {result, minPosition, maxPosition}, true);
}

IRF_STATUS GetRawToTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                        const IRF_TEMP_CORR_T* correction, float* image) {
    return RawToTempImage(record, size, table, correction, image, false);
}

IRF_STATUS GetRawToTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                             float* image) {
    return RawToTempImage(record, size, nullptr, correction, image, true);
}

float ConvertRawToTempArbor(IRF_IR_CAM_DATA_T* record, const IRF_TEMP_CORR_T* correction, int raw) {
    if (!record || !correction) return kNullResult;
    if (BlockDataLevel(*record) < 32) return 0.0f;
    LevelScale scale;
    // No table is passed, so the scale has to come from the record itself; a failure reads as 0,
    // not as -1000.
    if (scale.Bind(*record, nullptr) != IRF_NO_ERROR) return 0.0f;
    // Limited before the cast, which would otherwise wrap: 70000 becomes 65535 instead of 4464.
    const float t = scale.RawToTemp(uint16_t(raw < 0 ? 0 : raw > 65535 ? 65535 : raw));
    return Neutral(*correction) ? t : Corrected(t, *correction);
}

uint16_t ConvertTempToRawArbor(IRF_IR_CAM_DATA_T* record, const IRF_TEMP_CORR_T* correction, float temperature) {
    constexpr uint16_t kNullRaw = 64536;  // -1000 as the unsigned result
    if (!record || !correction) return kNullRaw;
    if (BlockDataLevel(*record) < 32) return 0;
    LevelScale scale;
    if (scale.Bind(*record, nullptr) != IRF_NO_ERROR) return 0;
    const IRF_TEMP_CORR_T& c = *correction;
    // Reverses ConvertRawToTempArbor: the correction is undone first, then the scale is inverted.
    const float t =
        Neutral(c) ? temperature : UncorrectTemperature(temperature, c.emissivity, c.transmission, c.ambient);
    // The bounds are compared with the uncorrected temperature, because the slot's range describes
    // the scale before correction. Values beyond it give the raw value at that end; without a
    // slot, TempToRaw alone decides.
    if (scale.OnSlot()) {
        const IRCamDataRange& range = scale.SlotRange();
        if (t < range.tempMin) return range.rawMin;
        if (t > range.tempMax) return range.rawMax;
    }
    return scale.TempToRaw(t);
}

}  // extern "C"
