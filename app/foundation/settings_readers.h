#pragma once
// Readers of the settings document, the mirror of settings_writers.h. Each
// takes the object that holds its member (under the document lock) and sets
// the fields of each present key; an absent member or key leaves the record
// as it is.
#include "app/records/camera_records.h"

#include <json/json.h>

class EnvironmentMan;

namespace settings_readers {

// The keys of the document's ENVIRONMENT.
void ReadEnvironment(const Json::Value& document, EnvironmentMan& environment);
// GENERAL: a key that is missing (or out of range) is completed in the
// document from the camera's current value, so that every key is present
// afterwards; nothing is saved here.
void ReadGeneral(Json::Value& camera, CameraSettingsTarget& target);
// ISO_THERM_<index + 1>.
void ReadIsotherm(const Json::Value& camera, int index, IsothermRecord& isotherm);
// ROI_<slot>, slot 1..19.
void ReadROI(const Json::Value& camera, int slot, ROISlot& roi);
// TEMP_CORRECTION into slot 0.
void ReadTempCorrection(const Json::Value& camera, ROISlot& whole);
// ALARM_<index + 1>.
void ReadAlarm(const Json::Value& camera, int index, AlarmSlot& alarm);

}  // namespace settings_readers
