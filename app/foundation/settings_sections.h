#pragma once
// The layout of the settings file: member names and one table of keys per
// section. Reading and writing both walk these tables; what a table cannot
// say (a member removed while its thing is off, the ROI vertices, an alarm's
// enabled flag read into two fields) is written beside the walk.
#include "app/foundation/environment.h"
#include "app/foundation/settings_fields.h"

#include <string>

namespace settings_sections {

using settings_fields::at;
using settings_fields::Field;
using settings_fields::Format;
using settings_fields::Range;

inline constexpr char kEnvironment[] = "ENVIRONMENT";
inline constexpr char kThermalCamera[] = "THERMAL_CAMERA";
inline constexpr char kGeneral[] = "GENERAL";
inline constexpr char kTempCorrection[] = "TEMP_CORRECTION";
inline constexpr char kROIIsotherm[] = "ROI_ISOTHERM";
inline constexpr char kROICorrection[] = "ROI_USER_TEMP_CORR";
inline constexpr char kAlarmConditions[2][12] = {"CONDITION_1", "CONDITION_2"};
inline constexpr char kSchedule[] = "SCHEDULE";
inline constexpr char kAlarmEffect[] = "ALARM_EFFECT";
inline constexpr char kAlarmOutput[] = "OUTPUT";

// The numbered members: isotherm and alarm indexes count from 0, ROI slots
// are named by their own number 1..19.
inline std::string IsothermMember(int index) { return "ISO_THERM_" + std::to_string(index + 1); }
inline std::string ROIMember(int slot) { return "ROI_" + std::to_string(slot); }
inline std::string AlarmMember(int index) { return "ALARM_" + std::to_string(index + 1); }

// ENVIRONMENT. OUTPUT_PATH goes through the environment's accessors: the
// stored text is the path in use (the base path while the setting is empty).
inline constexpr char kOutputPath[] = "OUTPUT_PATH";
using Env = EnvironmentMan;
inline constexpr Field<Env> kEnvironmentFields[] = {
    {"LOG_LIMIT_DAY", at<&Env::LOG_LIMIT_DAY>, Format::Int},
    {"TEMP_FORMAT", at<&Env::TEMP_FORMAT>, Format::Int},
    {"OUTPUT_INTERVAL", at<&Env::OUTPUT_INTERVAL>, Format::Int},
    {"REFRESH_INTERVAL", at<&Env::REFRESH_INTERVAL>, Format::Int},
    {"TIMESTAMP_FORMAT", at<&Env::TIMESTAMP_FORMAT>, Format::Int},
    {"RAW_REC_FILE_SIZE", at<&Env::RAW_REC_FILE_SIZE>, Format::Int},
    {"LANGUAGE", at<&Env::LANGUAGE>, Format::Int},
    {"IMG_INC_TIMESTAMP", at<&Env::IMG_INC_TIMESTAMP>, Format::Int},
    {"IMG_TIMESTAMP_LOC", at<&Env::IMG_TIMESTAMP_LOC>, Format::Int},
    {"IMG_SIZE", at<&Env::IMG_SIZE>, Format::Int},
    {"IMG_INC_COLORBAR", at<&Env::IMG_INC_COLORBAR>, Format::Int},
    {"IMG_INC_INDICATOR", at<&Env::IMG_INC_INDICATOR>, Format::Int},
    {"IMG_INC_ROI", at<&Env::IMG_INC_ROI>, Format::Int},
    {"ALM_THRESHOLD", at<&Env::ALM_THRESHOLD>, Format::Int},
    {"ALM_DELAY", at<&Env::ALM_DELAY>, Format::Int},
    {"ALM_INTERVAL", at<&Env::ALM_INTERVAL>, Format::Int},
};

// GENERAL: single values the camera keeps itself, reached by key. newValue
// is what a camera seen for the first time gets.
struct GeneralField {
    const char* key;
    GeneralKey field;
    int newValue;
    Range range;
};
inline constexpr GeneralField kGeneralFields[] = {
    {"INVERT", GeneralKey::Invert, 0, {}},
    {"FLIP", GeneralKey::Flip, 0, {}},
    {"MIRROR", GeneralKey::Mirror, 0, {}},
    {"INDICATOR", GeneralKey::Indicator, 0, {}},
    {"ALARM_FUNCTION", GeneralKey::AlarmFunction, 0, {}},
    {"PALETTE", GeneralKey::Palette, 1, {0, kPaletteCount - 1}},
    {"3X3FILTER", GeneralKey::Filter3x3, 0, {0, 3}},
    // The filter dialog's choices: a hand-edited value past them would reach the engine unchecked.
    {"BOX_BLUR", GeneralKey::BoxBlur, 0, {0, 15}},
    {"SHARPENING_FILTER", GeneralKey::Sharpening, 0, {0, 1}},
};
// The key of a GENERAL field.
constexpr const char* GeneralKeyName(GeneralKey field) {
    for (const GeneralField& f : kGeneralFields)
        if (f.field == field) return f.key;
    return nullptr;
}
inline constexpr char kCameraAddress[] = "IP_ADDR";
inline constexpr char kBindTime[] = "DATE_TIME";

// An isotherm's bounds are grey levels while it tracks by colour, else
// temperatures; a ROI's own band shares the fields but not the type.
template <class Band>
bool ByLevel(const Band& b) {
    return b.trackByColor != 0;
}
template <class Band>
bool ByTemperature(const Band& b) {
    return b.trackByColor == 0;
}
template <class Band>
bool WithPalette(const Band& b) {
    return b.usePalette != 0;
}
template <class Band>
bool WithoutPalette(const Band& b) {
    return b.usePalette == 0;
}

// ISO_THERM_n, present while the isotherm is enabled. INDEX is the record's
// own list index; an INDEX other than the member's own would misplace it.
inline constexpr char kIsothermIndex[] = "INDEX";
using Iso = EngineIsothermConfigV2;
inline constexpr Field<Iso> kIsothermFields[] = {
    {"ENABLED", at<&Iso::enabled>, Format::Int},
    {"USE_PALETTE", at<&Iso::usePalette>, Format::Int},
    // Both are stored; only the one in use is read back.
    {"PAL_IDX", at<&Iso::paletteIndex>, Format::Int, {}, nullptr, WithPalette<Iso>},
    {"COLOR", at<&Iso::color>, Format::Int, {}, nullptr, WithoutPalette<Iso>},
    {"ALPHA", at<&Iso::alpha>, Format::Percent},
    {"TRACK_BY_COLOR", at<&Iso::trackByColor>, Format::Int},
    {"ISO_TYPE", at<&Iso::isoType>, Format::Int},
    {"MAX_VALUE", at<&Iso::levelMax>, Format::Int, {}, ByLevel<Iso>},
    {"MIN_VALUE", at<&Iso::levelMin>, Format::Int, {}, ByLevel<Iso>},
    {"MAX_VALUE", at<&Iso::tempMax>, Format::Float1, {}, ByTemperature<Iso>},
    {"MIN_VALUE", at<&Iso::tempMin>, Format::Float1, {}, ByTemperature<Iso>},
};

// ROI_n, present while the ROI is enabled. The vertices (POINTS_CNT, POINTS)
// and INDICATOR, a value kept for other readers of the file that this
// program never reads, are handled beside the walk.
inline constexpr char kPointCount[] = "POINTS_CNT";
inline constexpr char kPoints[] = "POINTS";
inline constexpr char kIndicator[] = "INDICATOR";
using ROI = ROIValues;
using ROIConfig = EngineROIConfig;
inline constexpr Field<ROI> kROIFields[] = {
    {"ENABLED", at<&ROI::config, &ROIConfig::enabled>, Format::Int},
    {"NAME", at<&ROI::name>, Format::Text},
    {"COLOR", at<&ROI::color>, Format::Int},
    {"TYPE", at<&ROI::config, &ROIConfig::type>, Format::Int, {0, 5}},
    {"X", at<&ROI::config, &ROIConfig::x>, Format::Int},
    {"Y", at<&ROI::config, &ROIConfig::y>, Format::Int},
    {"WIDTH", at<&ROI::config, &ROIConfig::width>, Format::Int},
    {"HEIGHT", at<&ROI::config, &ROIConfig::height>, Format::Int},
    {"ROI_RECT", at<&ROI::rect>, Format::Rect},
};

// ROI_ISOTHERM, present while the ROI's own band is enabled.
using Band = EngineIsothermCore;
inline constexpr Field<Band> kROIIsothermFields[] = {
    {"ISO_USE", at<&Band::enabled>, Format::Int},
    {"ISO_USE_PALETTE", at<&Band::usePalette>, Format::Int},
    {"ISO_COLOR", at<&Band::color>, Format::Int},
    {"ISO_PAL_IDX", at<&Band::paletteIndex>, Format::Int},
    {"ISO_ALPHA", at<&Band::alpha>, Format::Percent},
    {"ISO_TRACK_BY_COLOR", at<&Band::trackByColor>, Format::Int},
    {"ISO_TYPE", at<&Band::isoType>, Format::Int},
    {"ISO_MAX_VALUE", at<&Band::levelMax>, Format::Int, {}, ByLevel<Band>},
    {"ISO_MIN_VALUE", at<&Band::levelMin>, Format::Int, {}, ByLevel<Band>},
    {"ISO_MAX_VALUE", at<&Band::tempMax>, Format::Float1, {}, ByTemperature<Band>},
    {"ISO_MIN_VALUE", at<&Band::tempMin>, Format::Float1, {}, ByTemperature<Band>},
};

// ROI_USER_TEMP_CORR, present while the ROI has its own correction;
// TEMP_CORRECTION, the whole image's (slot 0), present while it is on.
using Corr = EngineThermalCorrection;
inline constexpr Field<ROISlot> kROICorrectionFields[] = {
    {"TEMP_CORR_ENABLED", at<&ROISlot::ownCorrection>, Format::Int},
    {"TEMP_CORR_EMI", at<&ROISlot::correction, &Corr::emissivity>, Format::Float2},
    {"TEMP_CORR_ATM_TEMP", at<&ROISlot::correction, &Corr::atmosphereTemp>, Format::Float1},
    {"TEMP_CORR_ATM_TRANS", at<&ROISlot::correction, &Corr::transmission>, Format::Float2},
    {"TEMP_CORR_ZERO_OFFSET", at<&ROISlot::correction, &Corr::zeroOffset>, Format::Float1},
};
inline constexpr Field<ROISlot> kTempCorrectionFields[] = {
    {"USER_CORR", at<&ROISlot::ownCorrection>, Format::Int},
    {"EMISSIVITY", at<&ROISlot::correction, &Corr::emissivity>, Format::Float2},
    {"ATM_TEMP", at<&ROISlot::correction, &Corr::atmosphereTemp>, Format::Float1},
    {"ATM_TRANS", at<&ROISlot::correction, &Corr::transmission>, Format::Float2},
    {"ZERO_OFFSET", at<&ROISlot::correction, &Corr::zeroOffset>, Format::Float1},
};

// ALARM_n, present while the alarm is enabled. Its ENABLED is read back into
// both the enabled and the configured flag.
inline constexpr char kAlarmEnabled[] = "ENABLED";
inline constexpr Field<AlarmSlot> kAlarmFields[] = {
    {"ALM_COND_OPER", at<&AlarmSlot::combineOperator>, Format::Int},
};
using Cond = AlarmCondition;
inline constexpr Field<Cond> kAlarmConditionFields[] = {
    {"ENABLED", at<&Cond::enabled>, Format::Int},
    {"ROI_IDX", at<&Cond::roiIndex>, Format::Int, {-1, kROISlotCount - 1}},
    {"ROI_NAME", at<&Cond::roiName>, Format::Text},
    {"ALM_TARGET", at<&Cond::target>, Format::Int},
    {"ALM_TYPE", at<&Cond::type>, Format::Int},
    {"ALM_TEMP_1", at<&Cond::temp1>, Format::Float1},
    {"ALM_TEMP_2", at<&Cond::temp2>, Format::Float1},
    {"ALM_TREND_COUNT", at<&Cond::trendCount>, Format::Int},
};
using Schedule = AlarmSchedule;
inline constexpr Field<Schedule> kScheduleFields[] = {
    {"USE_SCHEDULE", at<&Schedule::useSchedule>, Format::Int},
    {"SCHE_START_DATE", at<&Schedule::startDate>, Format::Date},
    {"SCHE_END_DATE", at<&Schedule::endDate>, Format::Date},
    {"PATTERN_TYPE", at<&Schedule::patternType>, Format::Int},
    {"PATT_START_TIME", at<&Schedule::patternStart>, Format::TimeOfDay},
    {"PATT_END_TIME", at<&Schedule::patternEnd>, Format::TimeOfDay},
    {"WEEK_MASK", at<&Schedule::weekMask>, Format::Int},
};
using Effect = AlarmEffect;
inline constexpr Field<Effect> kAlarmEffectFields[] = {
    {"EFFECT_FILL", at<&Effect::fill>, Format::Int},
    {"ALPHA", at<&Effect::alpha>, Format::Percent},
    {"THICKNESS", at<&Effect::thickness>, Format::Int},
    {"COLOR", at<&Effect::color>, Format::Int},
};
using Outputs = AlarmOutputs;
inline constexpr Field<AlarmSlot> kAlarmOutputFields[] = {
    {"USE_SOUND", at<&AlarmSlot::useSound>, Format::Int},
    {"SOUND_PATH", at<&AlarmSlot::soundPath>, Format::Text},
    {"DIGITAL_ALM_1", at<&AlarmSlot::outputs, &Outputs::digital1>, Format::Int},
    {"DIGITAL_ALM_2", at<&AlarmSlot::outputs, &Outputs::digital2>, Format::Int},
    {"USE_IMAGE", at<&AlarmSlot::outputs, &Outputs::image>, Format::Int},
    {"USE_CSV", at<&AlarmSlot::outputs, &Outputs::csv>, Format::Int},
    {"USE_ROI_CSV", at<&AlarmSlot::outputs, &Outputs::roiCsv>, Format::Int},
    {"USE_ROI_STAT_CSV", at<&AlarmSlot::outputs, &Outputs::roiStatCsv>, Format::Int},
    {"USE_REC_RAW", at<&AlarmSlot::outputs, &Outputs::recordQtf>, Format::Int},
    {"USE_REC_AVI", at<&AlarmSlot::outputs, &Outputs::recordAvi>, Format::Int},
};

}  // namespace settings_sections
