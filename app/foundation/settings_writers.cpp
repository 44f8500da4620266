/*
 * Stores the live records in the settings document, using the same section tables as the readers.
 * EnsureObject supplies the member to fill and WriteFields walks the table into it; the isotherm,
 * ROI and whole-image correction writers first check whether their subject is on and otherwise
 * drop the member. The functions change only the JSON tree in memory; nothing here saves it to
 * disk.
 */
#include "app/foundation/settings_writers.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_sections.h"

using namespace settings_json;
using namespace settings_sections;
using settings_fields::WriteFields;

namespace settings_writers {

void WriteEnvironment(Json::Value& document, const EnvironmentMan& environment) {
    Json::Value& env = EnsureObject(document, kEnvironment);
    WriteFields(env, kEnvironmentFields, environment);
    WriteText(env, kOutputPath, environment.GetOutputPath());
}

void WriteGeneralDefaults(Json::Value& camera) {
    if (!camera.isObject()) camera = Json::Value(Json::objectValue);
    Json::Value& general = camera[kGeneral];
    // Starting from an empty object drops any key that the table does not list, whereas
    // EnsureObject would keep an object that is already there.
    general = Json::Value(Json::objectValue);
    for (const GeneralField& f : kGeneralFields) WriteInt(general, f.key, f.newValue);
}

bool WriteGeneralValue(Json::Value& camera, const char* key, int value) {
    // Checked first because camera[kGeneral] would create the member, leaving a GENERAL with a
    // single key.
    if (!FindObject(camera, kGeneral)) return false;
    WriteInt(camera[kGeneral], key, value);
    return true;
}

bool WriteGeneralValue(Json::Value& camera, GeneralKey field, int value) {
    // A field without a row in kGeneralFields would give a null key here, so each GeneralKey
    // passed in needs one.
    return WriteGeneralValue(camera, GeneralKeyName(field), value);
}

void WriteIsotherm(Json::Value& camera, int index, const IsothermRecord& isotherm) {
    std::string key = IsothermMember(index);
    if (!isotherm.config.enabled) {
        RemoveMember(camera, key);
        return;
    }
    Json::Value& object = EnsureObject(camera, key);
    // ReadIsotherm accepts this value only when it equals the index that names the member.
    WriteInt(object, kIsothermIndex, static_cast<int>(isotherm.index));
    WriteFields(object, kIsothermFields, isotherm.config);
}

void WriteROI(Json::Value& camera, int slot, const ROISlot& roi, int indicator) {
    std::string key = ROIMember(slot);
    const EngineROIConfig& c = roi.record.config;
    if (!c.enabled) {
        RemoveMember(camera, key);
        return;
    }
    Json::Value& object = EnsureObject(camera, key);
    WriteFields(object, kROIFields, static_cast<const ROIValues&>(roi.record));
    WriteInt(object, kIndicator, indicator);
    // Held to 0..20, so the loop below stays inside the vertex array: 25 is stored as 20 and -1 as
    // 0.
    int count = c.pointCount < 0 ? 0 : (c.pointCount > kMaxROIPoints ? kMaxROIPoints : c.pointCount);
    WriteInt(object, kPointCount, count);
    // Built anew on each write, so a ROI reduced from 6 vertices to 4 leaves no old entries
    // behind.
    Json::Value points(Json::arrayValue);
    for (int j = 0; j < count; ++j) points.append(ToAnsi(FormatString(L"%d,%d", c.points[j].x, c.points[j].y)));
    object[kPoints] = points;

    if (c.iso.enabled)
        WriteFields(EnsureObject(object, kROIIsotherm), kROIIsothermFields, c.iso);
    else
        RemoveMember(object, kROIIsotherm);

    if (roi.HasOwnCorrection())
        WriteFields(EnsureObject(object, kROICorrection), kROICorrectionFields, roi);
    else
        RemoveMember(object, kROICorrection);
}

void WriteTempCorrection(Json::Value& camera, const ROISlot& whole) {
    if (!whole.ownCorrection) {
        RemoveMember(camera, kTempCorrection);
        return;
    }
    WriteFields(EnsureObject(camera, kTempCorrection), kTempCorrectionFields, whole);
}

void WriteAlarm(Json::Value& camera, int index, const AlarmSlot& alarm) {
    // A switched-off alarm keeps its member: the dialog shows it again as it was configured.
    Json::Value& object = EnsureObject(camera, AlarmMember(index));
    WriteInt(object, kAlarmEnabled, alarm.enabled);
    WriteFields(object, kAlarmFields, alarm);
    for (int i = 0; i < 2; ++i)
        WriteFields(EnsureObject(object, kAlarmConditions[i]), kAlarmConditionFields, alarm.conditions[i]);
    WriteFields(EnsureObject(object, kSchedule), kScheduleFields, alarm.schedule);
    WriteFields(EnsureObject(object, kAlarmEffect), kAlarmEffectFields, alarm.effect);
    WriteFields(EnsureObject(object, kAlarmOutput), kAlarmOutputFields, alarm);
}

bool RemoveAlarm(Json::Value& camera, int index) {
    const std::string key = AlarmMember(index);
    // The isObject test must come first, since isMember may not be called on a string, number or
    // array.
    if (!camera.isObject() || !camera.isMember(key)) return false;
    camera.removeMember(key);
    return true;
}

}  // namespace settings_writers
