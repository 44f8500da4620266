// How the older image and temperature functions read a camera record: the data-block fields they use,
// and the conversions between raw values and degrees Celsius that the record's data level calls for
// (the caller's table up to level 16, the linear formulas of levels 17 to 31, the default tables at
// level 32, the record's slot from level 33).
#pragma once

#include <cstdint>

#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "range_tables.h"
#include "slots.h"

namespace qvlink {

// The data-block fields of the older functions, read in this one place.
inline uint8_t BlockDataLevel(const IRF_IR_CAM_DATA_T& r) { return block::DataLevel(r.dataBlock); }
inline uint8_t BlockModelCode(const IRF_IR_CAM_DATA_T& r) { return block::Model(r.dataBlock); }
inline uint8_t BlockRangeIndex(const IRF_IR_CAM_DATA_T& r) { return block::RangeIndex(r.dataBlock); }

// The emissivity and transmission correction of levels below 32, made on raw (up to 16) or linear
// (17 to 31) values: value' = (value + offset) / gain.
struct OldCorrection {
    float gain;
    float offset;
};

class LevelScale {
public:
    // 1; -1000 for a level of 16 or below without table; -1 from level 33 for a range index above 3,
    // a record without its slot, or a model without image size.
    int Bind(const IRF_IR_CAM_DATA_T& record, const float* table);

    int level() const { return level_; }
    int range() const { return range_; }
    bool OnSlot() const { return slot_ != nullptr; }
    // The slot's smoothed frame and its pixel count (level 33 and up).
    const uint16_t* SmoothedFrame() const { return slot_->smoothBuffer; }
    uint32_t SmoothedPixels() const { return slotPixels_; }
    const IRCamDataRange& SlotRange() const { return slot_->ranges[range_]; }

    float RawToTemp(uint16_t raw) const;
    uint16_t TempToRaw(float t) const;
    // The raw bounds of the level applied to a pair of bounds.
    void LimitBounds(int& lower, int& upper) const;
    float BottomTemp() const;

    // Levels below 32 only. False when the correction needs the caller's table (models other than 1)
    // and there is none.
    bool MakeOldCorrection(const IRF_TEMP_CORR_T& c, uint8_t model, OldCorrection& out) const;
    // Up to level 16 the corrected raw value (limited to 0..65535), levels 17 to 31 the corrected
    // temperature.
    float OldCorrected(const OldCorrection& c, uint16_t raw) const;

private:
    float LinearScale() const { return range_ == 1 ? 0.1f : 0.01f; }

    int level_ = 0;
    int range_ = 0;
    const float* table_ = nullptr;
    const IRCamDataSlot* slot_ = nullptr;
    uint32_t slotPixels_ = 0;
};

// Float to int with the float's NaN and out-of-range values pinned: never an undefined conversion.
int TruncateClamped(float v, int low, int high);

}  // namespace qvlink
