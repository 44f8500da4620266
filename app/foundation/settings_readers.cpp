// The camera section readers of DataLoader. Values that index arrays elsewhere
// are range-checked here; an out-of-range value counts as absent.
#include "app/foundation/data_loader.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/string_list_ex.h"

#include <algorithm>

using namespace settings_json;

namespace {

struct GeneralField {
    const char* key;
    GeneralKey field;
    int newValue;
    int minimum, maximum;  // accepted range when read
};

const GeneralField kGeneralFields[] = {
    {"INVERT", GeneralKey::Invert, 0, INT_MIN, INT_MAX},
    {"FLIP", GeneralKey::Flip, 0, INT_MIN, INT_MAX},
    {"MIRROR", GeneralKey::Mirror, 0, INT_MIN, INT_MAX},
    {"INDICATOR", GeneralKey::Indicator, 0, INT_MIN, INT_MAX},
    {"ALARM_FUNCTION", GeneralKey::AlarmFunction, 0, INT_MIN, INT_MAX},
    {"PALETTE", GeneralKey::Palette, 1, 0, kPaletteCount - 1},
    {"3X3FILTER", GeneralKey::Filter3x3, 0, 0, 3},
    {"BOX_BLUR", GeneralKey::BoxBlur, 0, INT_MIN, INT_MAX},
    {"SHARPENING_FILTER", GeneralKey::Sharpening, 0, INT_MIN, INT_MAX},
};

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

bool ReadIntIn(const Json::Value& parent, const char* key, int minimum, int maximum, int& out) {
    int value;
    if (!ReadInt(parent, key, value) || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

template <class Field>
void ReadIntInto(const Json::Value& parent, const char* key, Field& field) {
    int value;
    if (ReadInt(parent, key, value)) field = static_cast<Field>(value);
}

void ReadFloatInto(const Json::Value& parent, const char* key, float& field) {
    float value;
    if (ReadFloat(parent, key, value)) field = value;
}

void ReadAlphaInto(const Json::Value& parent, const char* key, float& field) {
    int value;
    if (ReadInt(parent, key, value)) field = static_cast<float>(value) / 100.0f;
}

// Levels ("%d") when tracking by colour, else temperatures ("%.1f").
// An isotherm record and a ROI's own band share these fields but not a type.
template <class Band>
void ReadBounds(const Json::Value& parent, const char* maxKey, const char* minKey, Band& iso) {
    if (iso.trackByColor) {
        ReadIntInto(parent, maxKey, iso.levelMax);
        ReadIntInto(parent, minKey, iso.levelMin);
    } else {
        ReadFloatInto(parent, maxKey, iso.tempMax);
        ReadFloatInto(parent, minKey, iso.tempMin);
    }
}

int SplitInts(const CString& text, int* values, int count) {
    CStringListEx parts;
    MyHelper::Split(text, L",", parts);
    for (int i = 0; i < count; ++i) values[i] = _wtoi(CStringListEx::GetAtIndex(parts, i));
    return parts.GetCount();
}

void ReadDate(const Json::Value& parent, const char* key, COleDateTime& date) {
    CString text;
    if (!ReadText(parent, key, text)) return;
    int v[6];
    SplitInts(text, v, 6);
    date.SetDateTime(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void ReadTimeOfDay(const Json::Value& parent, const char* key, COleDateTime& time) {
    CString text;
    if (!ReadText(parent, key, text)) return;
    int v[6];
    SplitInts(text, v, 6);
    time.SetDateTime(1899, 12, 30, v[3], v[4], v[5]);
}

void ReadCondition(const Json::Value& object, AlarmCondition& c) {
    ReadIntInto(object, "ENABLED", c.enabled);
    ReadIntIn(object, "ROI_IDX", -1, kROISlotCount - 1, c.roiIndex);
    ReadText(object, "ROI_NAME", c.roiName);
    ReadIntInto(object, "ALM_TARGET", c.target);
    ReadIntInto(object, "ALM_TYPE", c.type);
    ReadFloatInto(object, "ALM_TEMP_1", c.temp1);
    ReadFloatInto(object, "ALM_TEMP_2", c.temp2);
    ReadIntInto(object, "ALM_TREND_COUNT", c.trendCount);
}

void ReadROI(const Json::Value& object, ROISlot& slot) {
    ROIRecord& r = slot.record;
    EngineROIConfig& c = r.config;
    ReadIntInto(object, "ENABLED", c.enabled);
    ReadText(object, "NAME", r.name);
    ReadIntInto(object, "COLOR", r.color);
    int type;
    if (ReadIntIn(object, "TYPE", 0, 5, type)) c.type = static_cast<uint32_t>(type);
    ReadIntInto(object, "X", c.x);
    ReadIntInto(object, "Y", c.y);
    ReadIntInto(object, "WIDTH", c.width);
    ReadIntInto(object, "HEIGHT", c.height);
    int pointCount;
    bool hasCount = ReadInt(object, "POINTS_CNT", pointCount);
    int limit = kMaxROIPoints;
    const Json::Value* points = nullptr;
    if (object.isObject()) points = object.find("POINTS", "POINTS" + 6);
    if (points && points->isArray()) {
        int read = std::min<int>(static_cast<int>(points->size()), kMaxROIPoints);
        for (int j = 0; j < read; ++j) {
            const Json::Value& item = (*points)[j];
            int xy[2] = {0, 0};
            if (item.isString()) SplitInts(FromAnsi(item.asString()), xy, 2);
            c.points[j] = EnginePoint{xy[0], xy[1]};
        }
        limit = read;
    }
    if (hasCount) c.pointCount = std::clamp(pointCount, 0, limit);
    CString rectText;
    if (ReadText(object, "ROI_RECT", rectText)) {
        int v[4];
        SplitInts(rectText, v, 4);
        r.rect = ROIRect{v[0], v[1], v[2], v[3]};
    }
    if (const Json::Value* iso = FindObject(object, "ROI_ISOTHERM")) {
        EngineIsothermCore& i = c.iso;
        ReadIntInto(*iso, "ISO_USE", i.enabled);
        ReadIntInto(*iso, "ISO_USE_PALETTE", i.usePalette);
        ReadIntInto(*iso, "ISO_COLOR", i.color);
        ReadIntInto(*iso, "ISO_PAL_IDX", i.paletteIndex);
        ReadAlphaInto(*iso, "ISO_ALPHA", i.alpha);
        ReadIntInto(*iso, "ISO_TRACK_BY_COLOR", i.trackByColor);
        ReadIntInto(*iso, "ISO_TYPE", i.isoType);
        ReadBounds(*iso, "ISO_MAX_VALUE", "ISO_MIN_VALUE", i);
    }
    if (const Json::Value* corr = FindObject(object, "ROI_USER_TEMP_CORR")) {
        ReadIntInto(*corr, "TEMP_CORR_ENABLED", slot.ownCorrection);
        ReadFloatInto(*corr, "TEMP_CORR_EMI", slot.correction.emissivity);
        ReadFloatInto(*corr, "TEMP_CORR_ATM_TEMP", slot.correction.atmosphereTemp);
        ReadFloatInto(*corr, "TEMP_CORR_ATM_TRANS", slot.correction.transmission);
        ReadFloatInto(*corr, "TEMP_CORR_ZERO_OFFSET", slot.correction.zeroOffset);
    }
}

}  // namespace

void DataLoader::WriteGeneralDefaults(Json::Value& camera) {
    Json::Value& general = camera["GENERAL"];
    general = Json::Value(Json::objectValue);
    for (const GeneralField& f : kGeneralFields) WriteInt(general, f.key, f.newValue);
}

void DataLoader::ReadGeneral() {
    ScopedLock guard(documentLock_);
    if (!CameraObject()) return;
    Json::Value& cameraObject = EnsureObject(EnsureObject(document_, "THERMAL_CAMERA"), ToAnsi(cameraKey_));
    Json::Value& general = EnsureObject(cameraObject, "GENERAL");
    for (const GeneralField& f : kGeneralFields) {
        int value;
        if (ReadIntIn(general, f.key, f.minimum, f.maximum, value)) {
            camera_->SetGeneral(f.field, value);
        } else {
            // Completed from the camera, written with the next save.
            WriteInt(general, f.key, camera_->GetGeneral(f.field));
        }
    }
}

void DataLoader::ReadIsotherms() {
    ScopedLock guard(documentLock_);
    const Json::Value* cameraObject = CameraObject();
    if (!cameraObject) return;
    for (int n = 1; n <= kIsothermCount; ++n) {
        const Json::Value* object = FindObject(*cameraObject, Numbered("ISO_THERM_", n));
        if (!object) continue;
        IsothermRecord& record = camera_->GetIsotherm(n - 1);
        EngineIsothermConfigV2& c = record.config;
        // An index other than the member's own would misplace the record.
        int index;
        if (ReadIntIn(*object, "INDEX", n - 1, n - 1, index)) record.index = static_cast<uint32_t>(index);
        ReadIntInto(*object, "ENABLED", c.enabled);
        ReadIntInto(*object, "USE_PALETTE", c.usePalette);
        if (c.usePalette)
            ReadIntInto(*object, "PAL_IDX", c.paletteIndex);
        else
            ReadIntInto(*object, "COLOR", c.color);
        ReadAlphaInto(*object, "ALPHA", c.alpha);
        ReadIntInto(*object, "TRACK_BY_COLOR", c.trackByColor);
        ReadIntInto(*object, "ISO_TYPE", c.isoType);
        ReadBounds(*object, "MAX_VALUE", "MIN_VALUE", c);
    }
}

void DataLoader::ReadROIs() {
    ScopedLock guard(documentLock_);
    const Json::Value* cameraObject = CameraObject();
    if (!cameraObject) return;
    for (int n = 1; n < kROISlotCount; ++n) {
        if (const Json::Value* object = FindObject(*cameraObject, Numbered("ROI_", n)))
            ReadROI(*object, camera_->GetROISlot(n));
    }
}

void DataLoader::ReadTempCorrection() {
    ScopedLock guard(documentLock_);
    const Json::Value* cameraObject = CameraObject();
    if (!cameraObject) return;
    const Json::Value* object = FindObject(*cameraObject, "TEMP_CORRECTION");
    if (!object) return;
    ROISlot& whole = camera_->GetROISlot(0);
    ReadIntInto(*object, "USER_CORR", whole.ownCorrection);
    ReadFloatInto(*object, "EMISSIVITY", whole.correction.emissivity);
    ReadFloatInto(*object, "ATM_TEMP", whole.correction.atmosphereTemp);
    ReadFloatInto(*object, "ATM_TRANS", whole.correction.transmission);
    ReadFloatInto(*object, "ZERO_OFFSET", whole.correction.zeroOffset);
}

void DataLoader::ReadAlarms() {
    ScopedLock guard(documentLock_);
    const Json::Value* cameraObject = CameraObject();
    if (!cameraObject) return;
    for (int n = 1; n <= kAlarmCount; ++n) {
        const Json::Value* object = FindObject(*cameraObject, Numbered("ALARM_", n));
        if (!object) continue;
        AlarmSlot& alarm = camera_->GetAlarmSlot(n - 1);
        int enabled;
        if (ReadInt(*object, "ENABLED", enabled)) alarm.enabled = alarm.configured = enabled;
        if (const Json::Value* c = FindObject(*object, "CONDITION_1")) ReadCondition(*c, alarm.conditions[0]);
        if (const Json::Value* c = FindObject(*object, "CONDITION_2")) ReadCondition(*c, alarm.conditions[1]);
        ReadIntInto(*object, "ALM_COND_OPER", alarm.combineOperator);
        if (const Json::Value* s = FindObject(*object, "SCHEDULE")) {
            ReadIntInto(*s, "USE_SCHEDULE", alarm.schedule.useSchedule);
            ReadDate(*s, "SCHE_START_DATE", alarm.schedule.startDate);
            ReadDate(*s, "SCHE_END_DATE", alarm.schedule.endDate);
            ReadIntInto(*s, "PATTERN_TYPE", alarm.schedule.patternType);
            ReadTimeOfDay(*s, "PATT_START_TIME", alarm.schedule.patternStart);
            ReadTimeOfDay(*s, "PATT_END_TIME", alarm.schedule.patternEnd);
            ReadIntInto(*s, "WEEK_MASK", alarm.schedule.weekMask);
        }
        if (const Json::Value* e = FindObject(*object, "ALARM_EFFECT")) {
            ReadIntInto(*e, "EFFECT_FILL", alarm.effect.fill);
            ReadAlphaInto(*e, "ALPHA", alarm.effect.alpha);
            ReadIntInto(*e, "THICKNESS", alarm.effect.thickness);
            ReadIntInto(*e, "COLOR", alarm.effect.color);
        }
        if (const Json::Value* o = FindObject(*object, "OUTPUT")) {
            ReadIntInto(*o, "USE_SOUND", alarm.useSound);
            ReadText(*o, "SOUND_PATH", alarm.soundPath);
            ReadIntInto(*o, "DIGITAL_ALM_1", alarm.outputs.digital1);
            ReadIntInto(*o, "DIGITAL_ALM_2", alarm.outputs.digital2);
            ReadIntInto(*o, "USE_IMAGE", alarm.outputs.image);
            ReadIntInto(*o, "USE_CSV", alarm.outputs.csv);
            ReadIntInto(*o, "USE_ROI_CSV", alarm.outputs.roiCsv);
            ReadIntInto(*o, "USE_ROI_STAT_CSV", alarm.outputs.roiStatCsv);
            ReadIntInto(*o, "USE_REC_RAW", alarm.outputs.recordQtf);
            ReadIntInto(*o, "USE_REC_AVI", alarm.outputs.recordAvi);
        }
    }
}
