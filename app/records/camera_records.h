#pragma once
// The records of ThermalCamera that the settings store reads and writes: ROI
// slots, isotherms, the whole-image correction, alarms and the single values
// of the GENERAL section. The camera object owns them; the store reaches them
// through CameraSettingsTarget.
#include "app/records/engine_layouts.h"
#include "common/owned.h"
#include "mfc/cstring.h"
#include "mfc/ole_datetime.h"

#include <windows.h>

constexpr int kROISlotCount = 20;
constexpr int kIsothermCount = 4;
constexpr int kAlarmCount = 4;
constexpr int kMaxROIPoints = 20;
constexpr int kPaletteCount = 13;

// The kind of a ROI, as its configuration's type holds it.
enum ROIKind : int32_t {
    kROISpot = 0,
    kROILine = 1,
    kROIRect = 2,
    kROIEllipse = 3,
    kROIPolygon = 4,
    kROISpot3x3 = 5,
};

constexpr int kROIKindCount = 6;

// An engine isotherm followed by the application's own list index.
struct IsothermRecord {
    IsothermRecord() { Reset(); }
    void Reset();

    EngineIsothermConfigV2 config;
    uint32_t index = 0;
};
static_assert(sizeof(IsothermRecord) == 304);

struct ROIRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A ROI record's values: everything but its change event, so that a copy of a record is a plain value.
struct ROIValues {
    EngineROIConfig config{};
    int32_t index = -1;
    CString name;
    int32_t color = 0;
    ROIRect rect;
    int32_t flag = 1;
    uint32_t alarmMask = 0;
};

class ROIRecord : public ROIValues {
public:
    ROIRecord();
    ROIRecord(const ROIRecord&) = delete;
    ROIRecord& operator=(const ROIRecord&) = delete;
    void Reset();
    // Takes the values of another record; the change event stays this record's own.
    void SetValues(const ROIValues& values) { static_cast<ROIValues&>(*this) = values; }

    halvex::HandleOwner event;  // auto-reset
};

inline bool IsDefaultCorrection(const EngineThermalCorrection& c) {
    return c.emissivity == 0.95f && c.atmosphereTemp == 20.0f && c.transmission == 1.0f && c.zeroOffset == 0.0f;
}

// The parts of a ROI slot that the settings store reaches; the frame
// pipeline's histogram and profile configurations join it with the camera.
struct ROISlot {
    ROISlot() { Reset(); }
    void Reset();
    // The correction counts as the ROI's own only while the flag is set and
    // the values differ from the calibration conditions.
    bool HasOwnCorrection() const { return ownCorrection != 0 && !IsDefaultCorrection(correction); }

    ROIRecord record;
    EngineThermalCorrection correction;
    int32_t ownCorrection = 0;
};

struct AlarmCondition {
    void Reset() { *this = AlarmCondition(); }

    int32_t enabled = 0;
    int32_t roiIndex = -1;
    int32_t workingRoiIndex = -1;
    CString roiName{L"Image"};
    int32_t target = 0;  // 0 mean, 1 minimum, 2 maximum
    int32_t type = 0;    // 0..5
    float temp1 = 0.0f;
    float temp2 = 0.0f;
    int32_t trendCount = 5;
    int32_t trendCounter = 0;
};

struct AlarmSchedule {
    int32_t useSchedule = 0;
    COleDateTime startDate;
    COleDateTime endDate;
    int32_t patternType = 0;
    COleDateTime patternStart;
    COleDateTime patternEnd;
    int32_t weekMask = 254;  // bit d + 1 for day-of-week d, Sunday = 0
};

struct AlarmEffect {
    int32_t fill = 0;
    float alpha = 1.0f;
    int32_t thickness = 6;
    int32_t color = 255;
};

// Output choices stored under OUTPUT.
struct AlarmOutputs {
    int32_t recordQtf = 0;   // USE_REC_RAW
    int32_t recordAvi = 0;   // USE_REC_AVI
    int32_t image = 0;       // USE_IMAGE
    int32_t csv = 0;         // USE_CSV
    int32_t roiCsv = 0;      // USE_ROI_CSV
    int32_t roiStatCsv = 0;  // USE_ROI_STAT_CSV
    int32_t digital1 = 0;    // DIGITAL_ALM_1
    int32_t digital2 = 0;    // DIGITAL_ALM_2
};

// The stored part of an alarm; run-time state joins it with the camera.
struct AlarmSlot {
    explicit AlarmSlot(int32_t slotIndex = 0) : index(slotIndex) {}
    void Reset();

    int32_t index;
    int32_t enabled = 0;
    int32_t configured = 0;
    AlarmCondition conditions[2];
    int32_t combineOperator = 0;
    AlarmSchedule schedule;
    AlarmEffect effect;
    int32_t useSound = 0;
    CString soundPath;
    AlarmOutputs outputs;
};

// The single values of the GENERAL section.
enum class GeneralKey { Invert, Flip, Mirror, Indicator, AlarmFunction, Palette, Filter3x3, BoxBlur, Sharpening };

// What the settings store needs of a camera: its current GENERAL values and
// its slots. ThermalCamera implements it.
class CameraSettingsTarget {
public:
    virtual ~CameraSettingsTarget() = default;
    // Held around the reading of the camera's sections, so that a frame processed meanwhile never mixes two
    // configurations.
    virtual void LockConfiguration() {}
    virtual void UnlockConfiguration() {}
    virtual int GetGeneral(GeneralKey key) const = 0;
    virtual void SetGeneral(GeneralKey key, int value) = 0;
    virtual IsothermRecord& GetIsotherm(int index) = 0;  // 0..3
    virtual ROISlot& GetROISlot(int index) = 0;          // 0..19
    virtual AlarmSlot& GetAlarmSlot(int index) = 0;      // 0..3
};
