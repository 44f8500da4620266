/*
 * Copies stored settings into the live records, one function per section of the document. Except
 * for GENERAL, each finds its member, leaves the record alone when that is absent, and lets
 * ReadFields walk the section's table, with the keys a table cannot express handled beside it.
 * GENERAL is the one section that is also written here, so its reader takes the document mutable.
 */
#include "app/foundation/settings_readers.h"

#include "app/foundation/settings_json.h"
#include "app/foundation/settings_sections.h"

#include <algorithm>

using namespace settings_json;
using namespace settings_sections;
using settings_fields::ReadFields;

namespace settings_readers {

void ReadEnvironment(const Json::Value& document, EnvironmentMan& environment) {
    const Json::Value* env = FindObject(document, kEnvironment);
    if (!env) return;
    ReadFields(*env, kEnvironmentFields, environment);
    CString outputPath;
    if (ReadText(*env, kOutputPath, outputPath)) environment.SetOutputPath(outputPath);
}

void ReadGeneral(Json::Value& camera, CameraSettingsTarget& target) {
    Json::Value& general = EnsureObject(camera, kGeneral);
    for (const GeneralField& f : kGeneralFields) {
        int value;
        // A value outside the range counts as missing: BOX_BLUR allows 0 to 15, so a stored 20
        // never reaches the camera and is overwritten with the camera's current value.
        if (ReadInt(general, f.key, value) && value >= f.range.minimum && value <= f.range.maximum)
            target.SetGeneral(f.field, value);
        else
            WriteInt(general, f.key, target.GetGeneral(f.field));
    }
}

void ReadIsotherm(const Json::Value& camera, int index, IsothermRecord& isotherm) {
    const Json::Value* object = FindObject(camera, IsothermMember(index));
    if (!object) return;
    int stored;
    // The index is taken only when it agrees with the member's name: ISO_THERM_3 is read with
    // index 2, so a stored INDEX of 5 is ignored and the record keeps its own.
    if (ReadInt(*object, kIsothermIndex, stored) && stored == index) isotherm.index = static_cast<uint32_t>(stored);
    ReadFields(*object, kIsothermFields, isotherm.config);
}

namespace {

// At most the record's 20 vertices; POINTS_CNT never counts more vertices
// than were read.
void ReadPoints(const Json::Value& object, EngineROIConfig& c) {
    int pointCount;
    bool hasCount = ReadInt(object, kPointCount, pointCount);
    int limit = kMaxROIPoints;
    // The isObject test comes first because find may only be called on an object or null; the end
    // pointer leaves out the terminating null of the key.
    const Json::Value* points = object.isObject() ? object.find(kPoints, kPoints + sizeof(kPoints) - 1) : nullptr;
    if (points && points->isArray()) {
        int read = std::min<int>(static_cast<int>(points->size()), kMaxROIPoints);
        for (int j = 0; j < read; ++j) {
            const Json::Value& item = (*points)[j];
            // An entry that is not a string still fills its place as 0,0, so the vertices after it
            // keep their positions.
            int xy[2] = {0, 0};
            if (item.isString()) settings_fields::SplitInts(FromAnsi(item.asString()), xy, 2);
            c.points[j] = EnginePoint{xy[0], xy[1]};
        }
        limit = read;
    }
    // With 4 entries in POINTS, a POINTS_CNT of 7 becomes 4 and -1 becomes 0.
    if (hasCount) c.pointCount = std::clamp(pointCount, 0, limit);
}

}  // namespace

void ReadROI(const Json::Value& camera, int slot, ROISlot& roi) {
    const Json::Value* object = FindObject(camera, ROIMember(slot));
    if (!object) return;
    // A stored ROI belongs to the slot it is stored under, whatever the record held before.
    roi.record.index = slot;
    ReadFields(*object, kROIFields, static_cast<ROIValues&>(roi.record));
    int indicator;
    if (ReadInt(*object, kIndicator, indicator) && (indicator == 0 || indicator == 1)) roi.record.flag = indicator;
    ReadPoints(*object, roi.record.config);
    if (const Json::Value* iso = FindObject(*object, kROIIsotherm))
        ReadFields(*iso, kROIIsothermFields, roi.record.config.iso);
    // The correction lives in the slot rather than in the engine config, hence roi itself is
    // passed.
    if (const Json::Value* corr = FindObject(*object, kROICorrection)) ReadFields(*corr, kROICorrectionFields, roi);
}

void ReadTempCorrection(const Json::Value& camera, ROISlot& whole) {
    if (const Json::Value* object = FindObject(camera, kTempCorrection))
        ReadFields(*object, kTempCorrectionFields, whole);
}

void ReadAlarm(const Json::Value& camera, int index, AlarmSlot& alarm) {
    const Json::Value* object = FindObject(camera, AlarmMember(index));
    if (!object) return;
    int enabled;
    if (ReadInt(*object, kAlarmEnabled, enabled)) alarm.enabled = alarm.configured = enabled;
    ReadFields(*object, kAlarmFields, alarm);
    for (int i = 0; i < 2; ++i) {
        if (const Json::Value* c = FindObject(*object, kAlarmConditions[i]))
            ReadFields(*c, kAlarmConditionFields, alarm.conditions[i]);
    }
    if (const Json::Value* s = FindObject(*object, kSchedule)) ReadFields(*s, kScheduleFields, alarm.schedule);
    if (const Json::Value* e = FindObject(*object, kAlarmEffect)) ReadFields(*e, kAlarmEffectFields, alarm.effect);
    if (const Json::Value* o = FindObject(*object, kAlarmOutput)) ReadFields(*o, kAlarmOutputFields, alarm);
}

}  // namespace settings_readers
