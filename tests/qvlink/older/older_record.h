// A camera record for the older image and temperature functions, at any data level, with its own raw
// frame and, from level 33, its slot holding the smoothed frame.
#pragma once

#include <cstring>
#include <vector>

#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"

namespace older {

constexpr int kW = 384, kH = 288;  // model 0x20

// Ranges as a camera describes them: -20..120 and 0..650 degrees over raw 2000..14000.
inline void FillBlock(uint8_t* b, uint8_t level, uint8_t model, uint8_t range) {
    namespace block = qvlink::block;
    std::memset(b, 0, IRF_DATA_BLOCK_SIZE);
    b[block::kDataLevel] = level;
    b[block::kModel] = model;
    b[block::kRangeIndex] = range;
    block::SetRangeMask(b, 0x3);
    block::WriteRange(b, 0, {-200, 1200, 2000, 14000, {}});
    block::WriteRange(b, 1, {0, 6500, 2000, 14000, {}});
}

struct Record {
    Record(uint8_t level, uint8_t model = 0x20, uint8_t range = 0) : raw(size_t(kW) * (kH + 1), 5000) {
        std::memset(&rec, 0, sizeof rec);
        FillBlock(rec.dataBlock, level, model, range);
        rec.rawBuffer = raw.data();
        rec.rawCapacity = uint32_t(raw.size());
        rec.slotIndex = -1;
    }
    ~Record() { CloseIRCamDataArbor(&rec); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // From level 33: build the slot and smooth the raw frame into it, as reading a frame does.
    void Load() {
        CreateIRCamDataArbor(&rec);
        LoadIRCamDataArbor(&rec, raw.data());
    }
    uint16_t& at(int x, int y) { return raw[size_t(y) * kW + size_t(x)]; }

    IRF_IR_CAM_DATA_T rec;
    std::vector<uint16_t> raw;
};

// The caller's table of the oldest cameras: raw x 0.01 - 30 degrees.
inline std::vector<float> LinearTable() {
    std::vector<float> t(65536);
    for (size_t i = 0; i < t.size(); ++i) t[i] = float(i) * 0.01f - 30.0f;
    return t;
}

inline IRF_TEMP_CORR_T Neutral() { return {0.95f, 20.0f, 1.0f}; }

}  // namespace older
