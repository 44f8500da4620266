#pragma once
// The alarm page as plain values, apart from any window: what the page's controls hold, how they are
// written into an AlarmSlot and filled from one, and which controls a page state enables (the slot's ALARM_<n>
// member is written by settings_writers::WriteAlarm). The dialog only copies control states in and out of
// AlarmPage.
#include "app/records/camera_records.h"
#include "mfc/cstring.h"
#include "mfc/ole_datetime.h"

#include <functional>
#include <map>
#include <vector>

// Control ids of the page.
enum AlarmPageId : int {
    kAlarmGroupConditions = 1100,
    kAlarmGroupSchedule = 1101,
    kAlarmGroupEffect = 1102,
    kAlarmGroupOutputs = 1103,
    kAlarmGroupSound = 1104,
    kAlarmCond1 = 1200,
    kAlarmRoi1 = 1201,
    kAlarmTarget1 = 1202,
    kAlarmType1 = 1203,
    kAlarmTempA1 = 1204,
    kAlarmTempA2 = 1205,
    kAlarmCond2 = 1206,
    kAlarmRoi2 = 1207,
    kAlarmTarget2 = 1208,
    kAlarmType2 = 1209,
    kAlarmSecond1 = 1210,
    kAlarmSecond2 = 1211,
    kAlarmOperator = 1212,
    kAlarmNote = 1213,
    kAlarmUseSchedule = 1214,
    kAlarmStartDate = 1215,
    kAlarmEndDate = 1216,
    kAlarmPattern = 1217,
    kAlarmTimePicker = 1218,
    kAlarmMonday = 1220,
    kAlarmSunday = 1226,
    kAlarmFill = 1227,
    kAlarmColor = 1228,
    kAlarmAlpha = 1229,
    kAlarmThickness = 1230,
    kAlarmDigital1 = 1231,
    kAlarmDigital2 = 1232,
    kAlarmUseSound = 1233,
    kAlarmBrowse = 1234,
    kAlarmSoundPath = 1235,
    kAlarmPlay = 1236,
    kAlarmStop = 1237,
    kAlarmFileFirst = 1238,
    kAlarmFileLast = 1243,
    C_ALM_OK = 1244,
    C_ALM_CANCEL = 1245,
};
// The two time pickers share the toolkit's id 1218; the rules name them apart by these.
constexpr int kAlarmStartTime = -1218;
constexpr int kAlarmEndTime = -1219;

// The page's controls as values. Texts are what the value fields show, read as the page would read them.
struct AlarmConditionPage {
    int enabled = 0;
    CString roiName;  // the ROI drop-down's text
    int target = 0;
    int type = 0;
    CString temp1Text{L"0"};
    CString secondText{L"0"};  // temperature 2 or trend count
};

struct AlarmPage {
    AlarmConditionPage conditions[2];
    int combineOperator = 0;
    int useSchedule = 0;
    COleDateTime startDate;
    COleDateTime endDate;
    int patternType = 0;
    COleDateTime patternStart;
    COleDateTime patternEnd;
    int weekdays[7] = {1, 1, 1, 1, 1, 1, 1};  // switches 1220..1226: Monday .. Saturday, Sunday
    int fill = 0;
    int color = 255;
    int alphaPercent = 100;  // the slider
    CString thicknessText{L"4"};
    int digital1 = 0;
    int digital2 = 0;
    int useSound = 0;
    CString soundPath;
    int files[6] = {};  // image, CSV, ROI CSV, ROI statistics CSV, raw recording, AVI recording
};

// A temperature in degrees Celsius as the page shows it: 0 as stored, 1 in Fahrenheit, any other unit 0.0.
float AlarmDisplayTemperature(float celsius, int tempFormat);
// A typed temperature (not a number reads 0) in degrees Celsius: converted from Fahrenheit for unit 1.
float AlarmTypedTemperature(const CString& text, int tempFormat);
// The stored percentage of an opacity: a float that holds 0.53 is read as 53, not 52.
int AlarmAlphaPercent(float alpha);
// Week mask <-> the seven switches (Monday .. Saturday, Sunday): Sunday is bit 1, Monday..Saturday bits 2..7.
int32_t WeekMaskOf(const int weekdays[7]);
bool WeekdayInMask(int32_t weekMask, int weekdaySwitch);
// The date of a picker at the given time of day; a date that is not valid stays invalid.
COleDateTime AlarmDateAt(const COleDateTime& date, int hour, int minute, int second);
// The hour and minute of a time picker on day 0, seconds 0.
COleDateTime AlarmTimeOfDay(const COleDateTime& time);

// The slot's stored part back to its reset values. The run-time fields beside it stay: the camera's reset of
// the alarm's run-time state still needs the ROI that its mark is on.
void ResetAlarmConfiguration(AlarmSlot& slot);

// Writes the page into the slot. The slot goes back to its reset values first (dates = now), so what the
// page does not set (a condition or schedule that is off, the other effect mode) is stored reset. A slot that
// was not configured becomes configured and enabled; a configured one keeps its enabled flag.
// findRoi: the ROI slot of a name (the camera's FindROIByName).
void ApplyAlarmPage(const AlarmPage& page, AlarmSlot& slot, int tempFormat,
                    const std::function<int(const CString&)>& findRoi, const COleDateTime& now);

// The page shown for a slot. roiNames: the ROI drop-down's items; the slot's ROI is chosen by the name of the
// ROI slot at its stored index (roiNameAt), and the drop-down keeps currentRoi when the index names no ROI
// in use or no item matches. now: the dates a slot that was never configured offers, as a reset slot holds them.
struct AlarmPageFill {
    AlarmPage page;
    int roiItem[2] = {-1, -1};  // item to select in each ROI drop-down; -1 keeps the selection
};
AlarmPageFill FillAlarmPage(const AlarmSlot& slot, int tempFormat, const std::vector<CString>& roiNames,
                            const std::function<CString(int roi)>& roiNameAt, const COleDateTime& now);
// The last item with exactly that text, -1 when none.
int FindLastItem(const std::vector<CString>& items, const CString& text);
// What field 1210/1211 shows for a condition type: temperature 2, the trend count, or "-".
CString AlarmSecondFieldText(const AlarmCondition& c, int tempFormat);

// Which controls a page state enables. Keys are control ids (and kAlarmStartTime / kAlarmEndTime).
struct AlarmPageState {
    int cond1 = 0;
    int cond2 = 0;
    int type1 = 0;
    int type2 = 0;
    int schedule = 0;
    int pattern = 0;
    int fill = 0;
    int sound = 0;
};
std::map<int, bool> AlarmPageEnables(const AlarmPageState& s);
// The controls a switch's rule sets (1200, 1206, 1214, 1233), with their new state; filling a page sets
// every control of AlarmPageEnables except the sound row, which follows condition 1 alone.
std::vector<std::pair<int, bool>> AlarmSwitchRule(int switchId, const AlarmPageState& s);
std::map<int, bool> AlarmFilledPageEnables(const AlarmPageState& s);

