// Exported access to the camera-data slots and the fixed range bounds.
#include <cstring>

#include "frame_filters.h"
#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "slots.h"

using namespace qvlink;

namespace {

// The level picks the path in the functions below: from 33 up they work on the record's slot,
// while level 32 is served from built-in tables and bounds.
uint8_t DataLevel(const IRF_IR_CAM_DATA_T* record) { return block::DataLevel(record->dataBlock); }

// Cuts toward zero instead of rounding: -20.7 becomes -20 and 130.9 becomes 130.
short TruncateToShort(float v) { return short(int(v)); }

}  // namespace

extern "C" {

IRF_STATUS QVAPI_GetTempRangeValue(IRF_IR_CAM_DATA_T* record, IRF_DYNAMIC_RANGE_T range, float* tMin, float* tMax,
                                   uint16_t* rawMin, uint16_t* rawMax) {
    // The application asks for every set bit of the camera's mask, which may name ranges we do not have.
    const int r = int(range);
    IRCamDataSlot* slot = RecordSlot(record);
    // The range indexes the four entries of slot->ranges, so it is checked before use. A null or
    // unbound record gives a null slot and therefore the same status as a bad argument.
    if (!slot || r < 0 || r > 3 || !tMin || !tMax || !rawMin || !rawMax) return IRF_HANDLE_ERROR;
    const IRCamDataRange& d = slot->ranges[r];
    *tMin = d.tempMin;
    *tMax = d.tempMax;
    *rawMin = d.rawMin;
    *rawMax = d.rawMax;
    return IRF_NO_ERROR;
}

IRF_STATUS CreateIRCamDataArbor(IRF_IR_CAM_DATA_T* record) {
    if (!record) return IRF_UNKNOWN_PACKET;
    // Below level 33 there is nothing to bind, and that counts as success.
    if (DataLevel(record) < 33) return IRF_NO_ERROR;
    // The record's own address is the key, so the same record must be passed to
    // CloseIRCamDataArbor, not a copy. Nothing is released first: a second call takes a second
    // slot under the same key, and each close frees one.
    const int bound = BindSlot(record, reinterpret_cast<uintptr_t>(record), false);
    // Written even when no slot was free, since the mask comes from the data block alone.
    record->securityWord = block::RangeMask(record->dataBlock);
    return bound == 1 ? IRF_NO_ERROR : IRF_HANDLE_ERROR;
}

IRF_STATUS CloseIRCamDataArbor(IRF_IR_CAM_DATA_T* record) {
    if (!record) return IRF_UNKNOWN_PACKET;
    // Mirrors the level test at creation. The data block must still show level 33 or more here, or
    // the slot stays taken.
    if (DataLevel(record) >= 33) {
        SlotLockGuard lock;
        // The result is ignored, so closing a record that holds no slot succeeds. The record keeps
        // its old index and pointer, which RecordSlot then rejects.
        ReleaseCamDataSlot(reinterpret_cast<uintptr_t>(record));
    }
    return IRF_NO_ERROR;
}

IRF_STATUS LoadIRCamDataArbor(IRF_IR_CAM_DATA_T* record, const uint16_t* frame) {
    if (!record) return IRF_UNKNOWN_PACKET;
    if (DataLevel(record) < 33) return IRF_NO_ERROR;
    if (!frame) return IRF_BUFFER_ERROR;
    uint32_t width, height;
    // The size comes from the model in the data block, not from the caller, so `frame` must hold
    // width x height values for that model.
    if (!ModelSize(block::Model(record->dataBlock), width, height)) return IRF_UNSUPPORTED_MODEL;
    IRCamDataSlot* slot = RecordSlot(record);
    if (!slot) return IRF_HANDLE_ERROR;
    // The result goes to smoothBuffer, the buffer BindSlot stored in record->slotFrame, so the
    // record sees the new frame without another call. sumBuffer is only working space.
    BoxMean3x3(frame, slot->smoothBuffer, slot->sumBuffer, width, height);
    return IRF_NO_ERROR;
}

IRF_STATUS GetTempMapTableArbor(IRF_IR_CAM_DATA_T* record, float* table, int range) {
    if (!record) return IRF_ARGUMENT_ERROR;
    if (!table) return IRF_BUFFER_ERROR;
    const uint8_t level = DataLevel(record);
    if (level < 32) return IRF_UNSUPPORTED_MODEL;
    // Level 32 needs no slot: its two tables are built in, and the caller's buffer must have room
    // for the whole table.
    if (level == 32) {
        if (range == 0)
            std::memcpy(table, DefaultNormalTable, sizeof DefaultNormalTable);
        else if (range == 1)
            std::memcpy(table, DefaultHighTable, sizeof DefaultHighTable);
        else
            return IRF_ARGUMENT_ERROR;
        return IRF_NO_ERROR;
    }
    // Tables exist for ranges 0 to 2 only, while GetTempRangeValueArbor also gives bounds for
    // range 3.
    if (range < 0 || range > 2) return IRF_ARGUMENT_ERROR;
    IRCamDataSlot* slot = RecordSlot(record);
    if (!slot) return IRF_HANDLE_ERROR;
    CopyRangeTable(slot, range, table);
    return IRF_NO_ERROR;
}

IRF_STATUS GetTempRangeValueArbor(IRF_IR_CAM_DATA_T* record, int range, short* tMin, short* tMax) {
    if (!record || DataLevel(record) < 32 || !tMin || !tMax) return IRF_ARGUMENT_ERROR;
    if (DataLevel(record) == 32) {
        if (range == 0) {
            *tMin = -20;
            *tMax = 120;
            return IRF_NO_ERROR;
        }
        if (range == 1) {
            *tMin = 0;
            *tMax = 650;
            return IRF_NO_ERROR;
        }
        return IRF_ARGUMENT_ERROR;
    }
    // Above level 32 the bounds come from the slot, cut to whole degrees.
    if (range < 0 || range >= 4) return IRF_ARGUMENT_ERROR;
    IRCamDataSlot* slot = RecordSlot(record);
    if (!slot) return IRF_HANDLE_ERROR;
    *tMin = TruncateToShort(slot->ranges[range].tempMin);
    *tMax = TruncateToShort(slot->ranges[range].tempMax);
    return IRF_NO_ERROR;
}

// Works without a record, so the bounds are fixed. Range 0 ends at 130 here, but at 120 for level
// 32 in GetTempRangeValueArbor.
IRF_STATUS GetTempRangeValue(int range, short* tMin, short* tMax) {
    if (!tMin || !tMax) return IRF_ARGUMENT_ERROR;
    if (range == 0) {
        *tMin = -20;
        *tMax = 130;
        return IRF_NO_ERROR;
    }
    if (range == 1) {
        *tMin = 0;
        *tMax = 650;
        return IRF_NO_ERROR;
    }
    return IRF_HANDLE_ERROR;
}

IRF_STATUS GetCameraTempRangeValue(int cameraType, int range, short* tMin, short* tMax) {
    if (!tMin || !tMax) return IRF_ARGUMENT_ERROR;
    if (cameraType == 0) {
        if (range == 0) {
            *tMin = -20;
            *tMax = 120;
            return IRF_NO_ERROR;
        }
        if (range == 1) {
            *tMin = 0;
            *tMax = 120;
            return IRF_NO_ERROR;
        }
        return IRF_ARGUMENT_ERROR;
    }
    if (cameraType == 1) {
        if (range == 0 || range == 1) {
            *tMin = 0;
            *tMax = 650;
            return IRF_NO_ERROR;
        }
        return IRF_ARGUMENT_ERROR;
    }
    if (cameraType == 2) return IRF_HANDLE_ERROR;
    // Types other than 0, 1 and 2 leave both outputs untouched, so the caller should preset them.
    return IRF_NO_ERROR;
}

}  // extern "C"
