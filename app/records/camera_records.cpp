/*
 * Returns camera records to their starting values; the constructors of the isotherm, ROI record
 * and ROI slot types rely on these Reset functions too.
 */
#include "app/records/camera_records.h"

#include <cstring>

void IsothermRecord::Reset() { std::memset(&config, 0, sizeof(config)); }

ROIRecord::ROIRecord() : event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) { Reset(); }

void ROIRecord::Reset() {
    std::memset(&config, 0, sizeof(config));
    config.type = 2;
    index = -1;
    name.Empty();
    color = 0;
    rect = ROIRect{};
    flag = 1;
}

void ROISlot::Reset() {
    record.Reset();
    correction = EngineThermalCorrection{0.95f, 20.0f, 1.0f, 0.0f};
    ownCorrection = 0;
}

void AlarmSlot::Reset() {
    // The assignment below replaces index as well, so it is saved first.
    int32_t keep = index;
    *this = AlarmSlot(keep);
}
