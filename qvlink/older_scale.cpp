/*
 * Converts between raw camera values and degrees Celsius by the rule that a record's data level
 * selects. Bind comes first: it stores the level and range index and keeps pointers to the
 * caller's table and the record's slot, which must outlive the conversions. The other methods
 * branch on that stored state. Below level 32, MakeOldCorrection prepares a gain and an offset,
 * which OldCorrected then applies to raw values.
 */
#include "older_scale.h"

#include "radiometry.h"

namespace qvlink {

int TruncateClamped(float v, int low, int high) {
    if (!(v > float(low))) return low;  // NaN included
    if (!(v < float(high))) return high;
    return int(v);
}

int LevelScale::Bind(const IRF_IR_CAM_DATA_T& record, const float* table) {
    level_ = BlockDataLevel(record);
    range_ = BlockRangeIndex(record);
    table_ = table;
    slot_ = nullptr;
    if (level_ <= 16 && !table) return IRF_BUFFER_ERROR;
    if (level_ < 33) return IRF_NO_ERROR;
    uint32_t width, height;
    const IRCamDataSlot* slot = RecordSlot(&record);
    if (range_ > 3 || !slot || !ModelSize(BlockModelCode(record), width, height)) return IRF_HANDLE_ERROR;
    slot_ = slot;
    slotPixels_ = width * height;
    return IRF_NO_ERROR;
}

float LevelScale::RawToTemp(uint16_t raw) const {
    if (level_ >= 33) return SlotRawToTemp(slot_, range_, raw);
    if (level_ == 32) return range_ == 1 ? DefaultHighRawToTemp(raw) : DefaultNormalRawToTemp(raw);
    // With range index 1 the step is 0.1 degrees, otherwise 0.01: raw 550 and raw 5500 both give
    // 25.
    if (level_ >= 17) return float(raw) * LinearScale() - 30.0f;
    return table_[raw];
}

uint16_t LevelScale::TempToRaw(float t) const {
    if (level_ >= 33) return SlotTempToRaw(slot_, range_, t);
    if (level_ == 32) return range_ == 1 ? DefaultHighTempToRaw(t) : DefaultNormalTempToRaw(t);
    // The inverse of the linear formula, pinned before the cast: 25 degrees at factor 100 gives
    // 5500, and -40 gives -1000, which becomes 0.
    if (level_ >= 17) return uint16_t(TruncateClamped((t + 30.0f) * (range_ == 1 ? 10.0f : 100.0f), 0, 65535));
    return TableTempToRaw(table_, t);
}

void LevelScale::LimitBounds(int& lower, int& upper) const {
    auto limit = [&](int low, int high) {
        lower = lower < low ? low : lower > high ? high : lower;
        upper = upper < low ? low : upper > high ? high : upper;
    };
    if (level_ >= 33) {
        limit(SlotRange().rawMin, SlotRange().rawMax);
    } else if (level_ == 32) {
        limit(2000, 14000);
    } else if (level_ >= 17) {
        // In degrees these are 6470 for range index 1 and 120 otherwise. The lower bound stays as
        // given.
        const int high = range_ == 1 ? 65000 : 15000;
        if (upper > high) upper = high;
    }
}

float LevelScale::BottomTemp() const {
    if (level_ >= 33) return SlotRange().tempMin;
    if (level_ == 32) return range_ == 1 ? -10.0f : -30.0f;
    return -20.0f;
}

bool LevelScale::MakeOldCorrection(const IRF_TEMP_CORR_T& c, uint8_t model, OldCorrection& out) const {
    // Model 1 cameras measure against the ambient temperature itself and read 0.05 low in emissivity.
    const bool model1 = model == 1;
    if (!model1 && !table_) return false;
    const float ambientTerm = model1 ? c.ambient : float(TableTempToRaw(table_, c.ambient));
    const float gain = (c.emissivity + (model1 ? 0.05f : 0.0f)) * c.transmission;
    // This offset leaves a value equal to the ambient term unchanged: with gain 0.95 and ambient
    // 25 the offset is -1.25, and (25 - 1.25) / 0.95 is 25 again.
    out = {gain, (gain - 1.0f) * ambientTerm};
    return true;
}

float LevelScale::OldCorrected(const OldCorrection& c, uint16_t raw) const {
    if (level_ <= 16) return float(TruncateClamped((float(raw) + c.offset) / c.gain, 0, 65535));
    return (float(raw) * LinearScale() - 30.0f + c.offset) / c.gain;
}

}  // namespace qvlink
