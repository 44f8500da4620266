#pragma once
// Writers of the settings document, in the one layout that the readers
// (settings_readers.h) expect. Each takes the object that holds its member
// (under the document lock); a member for a thing that is off is removed.
#include "app/records/camera_records.h"

#include <json/json.h>

class EnvironmentMan;

namespace settings_writers {

// The 17 keys of the document's ENVIRONMENT.
void WriteEnvironment(Json::Value& document, const EnvironmentMan& environment);
// GENERAL replaced whole by the values of a camera seen for the first time.
void WriteGeneralDefaults(Json::Value& camera);
// One GENERAL key, written only when GENERAL exists; false when it does not.
bool WriteGeneralValue(Json::Value& camera, const char* key, int value);
bool WriteGeneralValue(Json::Value& camera, GeneralKey field, int value);
// ISO_THERM_<index + 1>, present while the isotherm is enabled.
void WriteIsotherm(Json::Value& camera, int index, const IsothermRecord& isotherm);
// ROI_<slot>, slot 1..19, present while the ROI is enabled. The indicator
// value is stored for other readers of the file; this program never reads it.
void WriteROI(Json::Value& camera, int slot, const ROISlot& roi, int indicator = 0);
// TEMP_CORRECTION from slot 0, present while the correction is on.
void WriteTempCorrection(Json::Value& camera, const ROISlot& whole);
// ALARM_<index + 1>: every field, the alarm on or off; a date that is not valid as "Invalid DateTime".
void WriteAlarm(Json::Value& camera, int index, const AlarmSlot& alarm);
// Removes ALARM_<index + 1>; false when there was none.
bool RemoveAlarm(Json::Value& camera, int index);

}  // namespace settings_writers
