// Winsock before windows.h (the SDK header brings both).
#include <winsock2.h>

#include "app/dialogs/alarm_page_model.h"

#include "app/foundation/settings_fields.h"
#include "qvlink/qvlink.h"

#include <cmath>
#include <cwchar>

namespace {

// wcstod stops at the first character that cannot belong to a number, so "36.5 C" reads 36.5 and
// an empty field reads 0.
double ReadDecimal(const CString& text) { return std::wcstod(text.GetString(), nullptr); }
// Base 10 is fixed, so a leading zero does not turn the text octal: "010" reads 10. Reading ends
// at a decimal point, so "3.7" reads 3.
int ReadInteger(const CString& text) { return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10)); }

// The text keeps one decimal, so a stored 36.54 is shown as 36.5, and applying the filled page
// stores 36.5.
CString Decimal1(float value) {
    CString text;
    text.Format(L"%.1f", value);
    return text;
}

CString Integer(int value) {
    CString text;
    text.Format(L"%d", value);
    return text;
}

// These two predicates decide what the single second field of a condition means, both when it is
// written and when it is read. No type satisfies both. AlarmPageEnables repeats their union as the
// range 2 to 5, so a new type has to be added there as well.
bool UsesSecondTemperature(int type) { return type == 2 || type == 3; }
bool UsesTrendCount(int type) { return type == 4 || type == 5; }

}  // namespace

float AlarmDisplayTemperature(float celsius, int tempFormat) {
    switch (tempFormat) {
        case 0: return celsius;
        case 1: return ConvertCelsToFah(celsius);
        default: return 0.0f;
    }
}

float AlarmTypedTemperature(const CString& text, int tempFormat) {
    const float typed = static_cast<float>(ReadDecimal(text));
    return tempFormat == 1 ? ConvertFahToCels(typed) : typed;
}

int AlarmAlphaPercent(float alpha) { return settings_fields::AlphaPercent(alpha); }

int32_t WeekMaskOf(const int weekdays[7]) {
    int32_t mask = 0;
    // Switch 0 (Monday) sets bit 2, value 4; switch 5 (Saturday) sets bit 7, value 128; switch 6
    // (Sunday) sets bit 1, value 2. All seven together give 254, and bit 0 stays clear.
    for (int i = 0; i < 7; ++i)
        if (weekdays[i]) mask |= 1 << (i == 6 ? 1 : i + 2);
    return mask;
}

bool WeekdayInMask(int32_t weekMask, int weekdaySwitch) {
    const int bit = weekdaySwitch == 6 ? 1 : weekdaySwitch + 2;
    // The range tests come before the shift because && stops at the first false operand: a switch
    // number of -5 would make bit -3, and shifting by a negative count is undefined.
    return weekdaySwitch >= 0 && weekdaySwitch < 7 && (weekMask & (1 << bit)) != 0;
}

COleDateTime AlarmDateAt(const COleDateTime& date, int hour, int minute, int second) {
    COleDateTime result;
    if (date.GetStatus() != COleDateTime::valid) {
        // A default-constructed COleDateTime is a valid zero date, so the invalid status has to be
        // set explicitly to carry over to the result.
        result.SetStatus(COleDateTime::invalid);
        return result;
    }
    result.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), hour, minute, second);
    return result;
}

COleDateTime AlarmTimeOfDay(const COleDateTime& time) {
    COleDateTime result;
    if (time.GetStatus() != COleDateTime::valid) {
        result.SetStatus(COleDateTime::invalid);
        return result;
    }
    // Dropping the date and the seconds leaves values that differ only by time of day: 08:15:42 on
    // any date becomes 08:15:00.
    result.SetTime(time.GetHour(), time.GetMinute(), 0);
    return result;
}

void ResetAlarmConfiguration(AlarmSlot& slot) {
    // These two fields are copied out before Reset and put back after it. A caller that needs
    // another old value, as ApplyAlarmPage does with configured and enabled, must read it before
    // calling.
    int32_t working[2], counters[2];
    for (int c = 0; c < 2; ++c) {
        working[c] = slot.conditions[c].workingRoiIndex;
        counters[c] = slot.conditions[c].trendCounter;
    }
    slot.Reset();
    for (int c = 0; c < 2; ++c) {
        slot.conditions[c].workingRoiIndex = working[c];
        slot.conditions[c].trendCounter = counters[c];
    }
}

void ApplyAlarmPage(const AlarmPage& page, AlarmSlot& slot, int tempFormat,
                    const std::function<int(const CString&)>& findRoi, const COleDateTime& now) {
    // Both flags are read before the reset, because the choice of the new enabled value below
    // depends on what the slot held earlier.
    const int32_t configured = slot.configured;
    const int32_t enabled = slot.enabled;
    ResetAlarmConfiguration(slot);
    slot.schedule.startDate = slot.schedule.endDate = now;
    slot.schedule.patternStart = slot.schedule.patternEnd = now;
    slot.configured = 1;
    // A configured slot that was switched off stays off after an edit, while a slot configured for
    // the first time starts switched on.
    slot.enabled = configured ? enabled : 1;

    for (int c = 0; c < 2; ++c) {
        const AlarmConditionPage& in = page.conditions[c];
        AlarmCondition& out = slot.conditions[c];
        out.enabled = in.enabled ? 1 : 0;
        // A condition that is off keeps its reset values even if its page fields still hold text.
        if (!out.enabled) continue;
        out.roiName = in.roiName;
        // Name and index are both stored, but FillAlarmPage finds the ROI again by the index.
        // Without a lookup function the index is 0.
        out.roiIndex = findRoi ? findRoi(in.roiName) : 0;
        out.target = in.target;
        out.type = in.type;
        out.temp1 = AlarmTypedTemperature(in.temp1Text, tempFormat);
        // The same text goes to one of two members by type: "5" is a count of 5 for type 4, but
        // for type 2 with unit 1 it is 5 degrees Fahrenheit, stored as -15 Celsius. Other types
        // leave both members reset.
        if (UsesSecondTemperature(in.type)) out.temp2 = AlarmTypedTemperature(in.secondText, tempFormat);
        if (UsesTrendCount(in.type)) out.trendCount = ReadInteger(in.secondText);
    }
    // The operator joins two conditions, so it is stored only when both are on.
    if (slot.conditions[0].enabled && slot.conditions[1].enabled) slot.combineOperator = page.combineOperator;

    AlarmSchedule& s = slot.schedule;
    s.useSchedule = page.useSchedule ? 1 : 0;
    if (s.useSchedule) {
        s.startDate = AlarmDateAt(page.startDate, 0, 0, 0);
        // The end is the last second of the chosen day, so a schedule with equal start and end
        // dates still spans that whole day.
        s.endDate = AlarmDateAt(page.endDate, 23, 59, 59);
        s.patternType = page.patternType;
        // For other pattern types the two times keep the value of now set above.
        if (s.patternType == 1 || s.patternType == 2) {
            s.patternStart = AlarmTimeOfDay(page.patternStart);
            s.patternEnd = AlarmTimeOfDay(page.patternEnd);
        }
        s.weekMask = WeekMaskOf(page.weekdays);
    }

    slot.effect.fill = page.fill;
    slot.effect.color = page.color;
    // Only the value belonging to the chosen effect mode is stored; the other keeps its reset
    // value. A slider at 53 becomes 0.53.
    if (page.fill)
        slot.effect.alpha = static_cast<float>(page.alphaPercent) / 100.0f;
    else
        slot.effect.thickness = ReadInteger(page.thicknessText);

    slot.outputs.digital1 = page.digital1 ? 1 : 0;
    slot.outputs.digital2 = page.digital2 ? 1 : 0;
    slot.useSound = page.useSound ? 1 : 0;
    if (slot.useSound) slot.soundPath = page.soundPath;
    // The order must match page.files and the array in FillAlarmPage, since the entries are paired
    // by position alone.
    int32_t* files[6] = {&slot.outputs.image,      &slot.outputs.csv,       &slot.outputs.roiCsv,
                         &slot.outputs.roiStatCsv, &slot.outputs.recordQtf, &slot.outputs.recordAvi};
    for (int i = 0; i < 6; ++i) *files[i] = page.files[i] ? 1 : 0;
}

int FindLastItem(const std::vector<CString>& items, const CString& text) {
    // Searching from the end makes the last duplicate win: "A" in {A, B, A} gives 2. The signed
    // index starts at -1 for an empty list, so the loop does not run.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        if (items[i] == text) return i;
    return -1;
}

CString AlarmSecondFieldText(const AlarmCondition& c, int tempFormat) {
    if (UsesSecondTemperature(c.type)) return Decimal1(AlarmDisplayTemperature(c.temp2, tempFormat));
    if (UsesTrendCount(c.type)) return Integer(c.trendCount);
    return L"-";
}

AlarmPageFill FillAlarmPage(const AlarmSlot& slot, int tempFormat, const std::vector<CString>& roiNames,
                            const std::function<CString(int roi)>& roiNameAt, const COleDateTime& now) {
    AlarmPageFill fill;
    AlarmPage& p = fill.page;
    for (int c = 0; c < 2; ++c) {
        const AlarmCondition& in = slot.conditions[c];
        AlarmConditionPage& out = p.conditions[c];
        out.enabled = in.enabled ? 1 : 0;
        if (!out.enabled) {
            // A condition that is off selects the first ROI item, instead of leaving the selection
            // as -1 would.
            fill.roiItem[c] = 0;
            out.temp1Text = L"0.0";
            out.secondText = L"-";
            continue;
        }
        // An index from the settings outside the ROI slots names no ROI: the drop-down keeps its selection.
        if (in.roiIndex >= 0 && in.roiIndex < kROISlotCount && roiNameAt) {
            // The index is checked before the callback is asked. An empty name or one without a
            // matching item leaves roiItem at -1.
            const CString name = roiNameAt(in.roiIndex);
            if (!name.IsEmpty()) fill.roiItem[c] = FindLastItem(roiNames, name);
        }
        out.target = in.target;
        out.type = in.type;
        out.temp1Text = Decimal1(AlarmDisplayTemperature(in.temp1, tempFormat));
        out.secondText = AlarmSecondFieldText(in, tempFormat);
    }
    p.combineOperator = p.conditions[1].enabled ? slot.combineOperator : 0;

    const AlarmSchedule& s = slot.schedule;
    p.useSchedule = s.useSchedule ? 1 : 0;
    // A slot the camera has held since it was opened was never reset, so its dates are still the zero date.
    const bool fresh = !slot.configured;
    p.startDate = fresh ? now : s.startDate;
    p.endDate = fresh ? now : s.endDate;
    p.patternType = p.useSchedule ? s.patternType : 0;
    p.patternStart = fresh ? now : s.patternStart;
    p.patternEnd = fresh ? now : s.patternEnd;
    // With the schedule off, all seven days show as on regardless of the stored mask, so switching
    // it on starts from every day.
    for (int i = 0; i < 7; ++i) p.weekdays[i] = !p.useSchedule || WeekdayInMask(s.weekMask, i);

    p.fill = slot.effect.fill ? 1 : 0;
    p.color = slot.effect.color;
    p.alphaPercent = AlarmAlphaPercent(slot.effect.alpha);
    p.thicknessText = Integer(slot.effect.thickness);
    p.digital1 = slot.outputs.digital1 ? 1 : 0;
    p.digital2 = slot.outputs.digital2 ? 1 : 0;
    p.useSound = slot.useSound ? 1 : 0;
    p.soundPath = slot.soundPath;
    const int32_t files[6] = {slot.outputs.image,      slot.outputs.csv,       slot.outputs.roiCsv,
                              slot.outputs.roiStatCsv, slot.outputs.recordQtf, slot.outputs.recordAvi};
    for (int i = 0; i < 6; ++i) p.files[i] = files[i] ? 1 : 0;
    return fill;
}

// This is the common table the other two functions draw on. kAlarmCond1 has no entry, so no rule
// disables the switch that brings the other controls back.
std::map<int, bool> AlarmPageEnables(const AlarmPageState& s) {
    const bool c1 = s.cond1 != 0, c2 = s.cond2 != 0, sched = c1 && s.schedule != 0;
    std::map<int, bool> on;
    for (int id : {kAlarmRoi1, kAlarmTarget1, kAlarmType1, kAlarmTempA1, kAlarmCond2, kAlarmUseSchedule, kAlarmFill,
                   kAlarmColor, kAlarmDigital1, kAlarmDigital2, kAlarmUseSound})
        on[id] = c1;
    on[kAlarmSecond1] = c1 && s.type1 >= 2 && s.type1 <= 5;
    for (int id : {kAlarmRoi2, kAlarmTarget2, kAlarmType2, kAlarmTempA2, kAlarmOperator}) on[id] = c2;
    on[kAlarmSecond2] = c2 && s.type2 >= 2 && s.type2 <= 5;
    for (int id : {kAlarmStartDate, kAlarmEndDate, kAlarmPattern}) on[id] = sched;
    // The times need condition 1, the schedule and a pattern other than 0 together.
    on[kAlarmStartTime] = on[kAlarmEndTime] = sched && s.pattern != 0;
    for (int id = kAlarmMonday; id <= kAlarmSunday; ++id) on[id] = sched;
    // Opacity and thickness are never enabled together, matching the one value ApplyAlarmPage
    // stores for the mode.
    on[kAlarmAlpha] = c1 && s.fill != 0;
    on[kAlarmThickness] = c1 && s.fill == 0;
    for (int id : {kAlarmBrowse, kAlarmSoundPath, kAlarmPlay, kAlarmStop}) on[id] = c1 && s.sound != 0;
    for (int id = kAlarmFileFirst; id <= kAlarmFileLast; ++id) on[id] = c1;
    return on;
}

// It differs from AlarmPageEnables when condition 1 is on and sound is off: Browse, the path, Play
// and Stop are disabled there but enabled here.
std::map<int, bool> AlarmFilledPageEnables(const AlarmPageState& s) {
    std::map<int, bool> on = AlarmPageEnables(s);
    // A shown page offers the sound row with condition 1, whatever the sound switch.
    for (int id : {kAlarmUseSound, kAlarmBrowse, kAlarmSoundPath, kAlarmPlay, kAlarmStop}) on[id] = s.cond1 != 0;
    return on;
}

// The full table is computed first and the switch only selects which entries to hand back, so a
// rule cannot disagree with AlarmPageEnables, apart from the sound switch, which returns its own
// states.
std::vector<std::pair<int, bool>> AlarmSwitchRule(int switchId, const AlarmPageState& s) {
    const std::map<int, bool> on = AlarmPageEnables(s);
    std::vector<int> ids;
    switch (switchId) {
        case kAlarmCond1:
            ids = {kAlarmRoi1,      kAlarmTarget1,     kAlarmType1,     kAlarmTempA1,   kAlarmSecond1,
                   kAlarmCond2,     kAlarmUseSchedule, kAlarmStartDate, kAlarmEndDate,  kAlarmPattern,
                   kAlarmStartTime, kAlarmEndTime,     kAlarmFill,      kAlarmColor,    kAlarmAlpha,
                   kAlarmThickness, kAlarmDigital1,    kAlarmDigital2,  kAlarmUseSound, kAlarmBrowse,
                   kAlarmSoundPath, kAlarmPlay,        kAlarmStop};
            for (int id = kAlarmMonday; id <= kAlarmSunday; ++id) ids.push_back(id);
            for (int id = kAlarmFileFirst; id <= kAlarmFileLast; ++id) ids.push_back(id);
            break;
        case kAlarmCond2:
            ids = {kAlarmRoi2, kAlarmTarget2, kAlarmType2, kAlarmTempA2, kAlarmOperator, kAlarmSecond2};
            break;
        case kAlarmUseSchedule:
            ids = {kAlarmStartDate, kAlarmEndDate, kAlarmPattern, kAlarmStartTime, kAlarmEndTime};
            for (int id = kAlarmMonday; id <= kAlarmSunday; ++id) ids.push_back(id);
            break;
        case kAlarmUseSound: {
            // Stop waits for a preview to be played.
            const bool sound = s.sound != 0;
            return {{kAlarmBrowse, sound}, {kAlarmSoundPath, sound}, {kAlarmPlay, sound}, {kAlarmStop, false}};
        }
        // A control without a rule, such as kAlarmFill, yields an empty list, so nothing changes.
        default: return {};
    }
    std::vector<std::pair<int, bool>> result;
    // at() throws for an id missing from the table, so an id added to a list above also needs an
    // entry in AlarmPageEnables.
    for (int id : ids) result.emplace_back(id, on.at(id));
    return result;
}
