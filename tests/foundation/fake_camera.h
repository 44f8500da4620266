/*
 * Implements CameraSettingsTarget in plain memory, so that settings code can read and write camera
 * records without a camera. The getters hand out references into the arrays, so a change made
 * through them stays in the fake.
 */
#pragma once
#include "app/records/camera_records.h"

#include <array>
#include <map>

// The records of a camera, as the settings store sees them.
struct FakeCamera : CameraSettingsTarget {
    FakeCamera() {
        // Each record carries its own index, which must match its place in the array.
        for (int i = 0; i < kIsothermCount; ++i) isotherms[i].index = static_cast<uint32_t>(i);
        for (int i = 0; i < kROISlotCount; ++i) rois[i].record.index = i;
        for (int i = 0; i < kAlarmCount; ++i) alarms[i].index = i;
    }
    int GetGeneral(GeneralKey key) const override {
        auto it = general.find(key);
        // A key that was never set reads as 0, and reading does not add it to the map.
        return it == general.end() ? 0 : it->second;
    }
    void SetGeneral(GeneralKey key, int value) override { general[key] = value; }
    // The index is not checked here or in the next two getters: it must lie from 0 to the count
    // minus 1.
    IsothermRecord& GetIsotherm(int index) override { return isotherms[static_cast<size_t>(index)]; }
    ROISlot& GetROISlot(int index) override { return rois[static_cast<size_t>(index)]; }
    AlarmSlot& GetAlarmSlot(int index) override { return alarms[static_cast<size_t>(index)]; }

    std::map<GeneralKey, int> general;
    std::array<IsothermRecord, kIsothermCount> isotherms;
    std::array<ROISlot, kROISlotCount> rois;
    std::array<AlarmSlot, kAlarmCount> alarms;
};
