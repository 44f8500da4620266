#include "app/foundation/settings_writers.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/settings_json.h"

#include <cmath>
#include <string>

using namespace settings_json;

namespace settings_writers {

namespace {

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

template <class Band>
void WriteBounds(Json::Value& object, const char* maxKey, const char* minKey, const Band& iso) {
    if (iso.trackByColor) {
        WriteInt(object, maxKey, static_cast<int>(iso.levelMax));
        WriteInt(object, minKey, static_cast<int>(iso.levelMin));
    } else {
        WriteFloat(object, maxKey, iso.tempMax, 1);
        WriteFloat(object, minKey, iso.tempMin, 1);
    }
}

void WriteDate(Json::Value& object, const char* key, const COleDateTime& date) {
    WriteText(object, key, date.Format(L"%Y,%m,%d,%H,%M,%S"));
}

void WriteCondition(Json::Value& object, const AlarmCondition& c) {
    WriteInt(object, "ENABLED", c.enabled);
    WriteInt(object, "ROI_IDX", c.roiIndex);
    WriteText(object, "ROI_NAME", c.roiName);
    WriteInt(object, "ALM_TARGET", c.target);
    WriteInt(object, "ALM_TYPE", c.type);
    WriteFloat(object, "ALM_TEMP_1", c.temp1, 1);
    WriteFloat(object, "ALM_TEMP_2", c.temp2, 1);
    WriteInt(object, "ALM_TREND_COUNT", c.trendCount);
}

}  // namespace

int AlphaPercent(float alpha) { return static_cast<int>(std::lround(static_cast<double>(alpha) * 100.0)); }

void WriteIsotherm(Json::Value& camera, int index, const IsothermRecord& isotherm) {
    std::string key = Numbered("ISO_THERM_", index + 1);
    const EngineIsothermConfigV2& c = isotherm.config;
    if (!c.enabled) {
        RemoveMember(camera, key);
        return;
    }
    Json::Value& object = EnsureObject(camera, key);
    WriteInt(object, "INDEX", static_cast<int>(isotherm.index));
    WriteInt(object, "ENABLED", static_cast<int>(c.enabled));
    WriteInt(object, "USE_PALETTE", static_cast<int>(c.usePalette));
    WriteInt(object, "COLOR", static_cast<int>(c.color));
    WriteInt(object, "PAL_IDX", static_cast<int>(c.paletteIndex));
    WriteInt(object, "ALPHA", AlphaPercent(c.alpha));
    WriteInt(object, "TRACK_BY_COLOR", static_cast<int>(c.trackByColor));
    WriteInt(object, "ISO_TYPE", static_cast<int>(c.isoType));
    WriteBounds(object, "MAX_VALUE", "MIN_VALUE", c);
}

void WriteROI(Json::Value& camera, int slot, const ROISlot& roi, int indicator) {
    std::string key = Numbered("ROI_", slot);
    const ROIRecord& r = roi.record;
    const EngineROIConfig& c = r.config;
    if (!c.enabled) {
        RemoveMember(camera, key);
        return;
    }
    Json::Value& object = EnsureObject(camera, key);
    WriteInt(object, "ENABLED", static_cast<int>(c.enabled));
    WriteText(object, "NAME", r.name);
    WriteInt(object, "COLOR", r.color);
    WriteInt(object, "TYPE", static_cast<int>(c.type));
    WriteInt(object, "X", c.x);
    WriteInt(object, "Y", c.y);
    WriteInt(object, "WIDTH", c.width);
    WriteInt(object, "HEIGHT", c.height);
    WriteInt(object, "INDICATOR", indicator);
    int count = c.pointCount < 0 ? 0 : (c.pointCount > kMaxROIPoints ? kMaxROIPoints : c.pointCount);
    WriteInt(object, "POINTS_CNT", count);
    Json::Value points(Json::arrayValue);
    for (int j = 0; j < count; ++j)
        points.append(ToAnsi(FormatString(L"%d,%d", c.points[j].x, c.points[j].y)));
    object["POINTS"] = points;
    WriteText(object, "ROI_RECT", FormatString(L"%d,%d,%d,%d", r.rect.left, r.rect.top, r.rect.right, r.rect.bottom));

    const EngineIsothermCore& iso = c.iso;
    if (iso.enabled) {
        Json::Value& isoObject = EnsureObject(object, "ROI_ISOTHERM");
        WriteInt(isoObject, "ISO_USE", static_cast<int>(iso.enabled));
        WriteInt(isoObject, "ISO_USE_PALETTE", static_cast<int>(iso.usePalette));
        WriteInt(isoObject, "ISO_COLOR", static_cast<int>(iso.color));
        WriteInt(isoObject, "ISO_PAL_IDX", static_cast<int>(iso.paletteIndex));
        WriteInt(isoObject, "ISO_ALPHA", AlphaPercent(iso.alpha));
        WriteInt(isoObject, "ISO_TRACK_BY_COLOR", static_cast<int>(iso.trackByColor));
        WriteInt(isoObject, "ISO_TYPE", static_cast<int>(iso.isoType));
        WriteBounds(isoObject, "ISO_MAX_VALUE", "ISO_MIN_VALUE", iso);
    } else {
        RemoveMember(object, "ROI_ISOTHERM");
    }

    if (roi.HasOwnCorrection()) {
        Json::Value& corr = EnsureObject(object, "ROI_USER_TEMP_CORR");
        WriteInt(corr, "TEMP_CORR_ENABLED", roi.ownCorrection);
        WriteFloat(corr, "TEMP_CORR_EMI", roi.correction.emissivity, 2);
        WriteFloat(corr, "TEMP_CORR_ATM_TEMP", roi.correction.atmosphereTemp, 1);
        WriteFloat(corr, "TEMP_CORR_ATM_TRANS", roi.correction.transmission, 2);
        WriteFloat(corr, "TEMP_CORR_ZERO_OFFSET", roi.correction.zeroOffset, 1);
    } else {
        RemoveMember(object, "ROI_USER_TEMP_CORR");
    }
}

void WriteTempCorrection(Json::Value& camera, const ROISlot& whole) {
    if (!whole.ownCorrection) {
        RemoveMember(camera, "TEMP_CORRECTION");
        return;
    }
    Json::Value& object = EnsureObject(camera, "TEMP_CORRECTION");
    WriteInt(object, "USER_CORR", whole.ownCorrection);
    WriteFloat(object, "EMISSIVITY", whole.correction.emissivity, 2);
    WriteFloat(object, "ATM_TEMP", whole.correction.atmosphereTemp, 1);
    WriteFloat(object, "ATM_TRANS", whole.correction.transmission, 2);
    WriteFloat(object, "ZERO_OFFSET", whole.correction.zeroOffset, 1);
}

void WriteAlarm(Json::Value& camera, int index, const AlarmSlot& alarm) {
    std::string key = Numbered("ALARM_", index + 1);
    if (!alarm.enabled) {
        RemoveMember(camera, key);
        return;
    }
    Json::Value& object = EnsureObject(camera, key);
    WriteInt(object, "ENABLED", alarm.enabled);
    WriteCondition(EnsureObject(object, "CONDITION_1"), alarm.conditions[0]);
    WriteCondition(EnsureObject(object, "CONDITION_2"), alarm.conditions[1]);
    WriteInt(object, "ALM_COND_OPER", alarm.combineOperator);

    Json::Value& schedule = EnsureObject(object, "SCHEDULE");
    WriteInt(schedule, "USE_SCHEDULE", alarm.schedule.useSchedule);
    WriteDate(schedule, "SCHE_START_DATE", alarm.schedule.startDate);
    WriteDate(schedule, "SCHE_END_DATE", alarm.schedule.endDate);
    WriteInt(schedule, "PATTERN_TYPE", alarm.schedule.patternType);
    WriteDate(schedule, "PATT_START_TIME", alarm.schedule.patternStart);
    WriteDate(schedule, "PATT_END_TIME", alarm.schedule.patternEnd);
    WriteInt(schedule, "WEEK_MASK", alarm.schedule.weekMask);

    Json::Value& effect = EnsureObject(object, "ALARM_EFFECT");
    WriteInt(effect, "EFFECT_FILL", alarm.effect.fill);
    WriteInt(effect, "ALPHA", AlphaPercent(alarm.effect.alpha));
    WriteInt(effect, "THICKNESS", alarm.effect.thickness);
    WriteInt(effect, "COLOR", alarm.effect.color);

    Json::Value& output = EnsureObject(object, "OUTPUT");
    WriteInt(output, "USE_SOUND", alarm.useSound);
    WriteText(output, "SOUND_PATH", alarm.soundPath);
    WriteInt(output, "DIGITAL_ALM_1", alarm.outputs.digital1);
    WriteInt(output, "DIGITAL_ALM_2", alarm.outputs.digital2);
    WriteInt(output, "USE_IMAGE", alarm.outputs.image);
    WriteInt(output, "USE_CSV", alarm.outputs.csv);
    WriteInt(output, "USE_ROI_CSV", alarm.outputs.roiCsv);
    WriteInt(output, "USE_ROI_STAT_CSV", alarm.outputs.roiStatCsv);
    WriteInt(output, "USE_REC_RAW", alarm.outputs.recordQtf);
    WriteInt(output, "USE_REC_AVI", alarm.outputs.recordAvi);
}

void WriteGeneralValue(Json::Value& camera, const char* key, int value) {
    if (!camera.isObject()) return;
    const Json::Value* general = FindObject(camera, "GENERAL");
    if (!general) return;
    WriteInt(camera["GENERAL"], key, value);
}

}  // namespace settings_writers
