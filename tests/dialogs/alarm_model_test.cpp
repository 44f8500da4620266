// The alarm dialog's computations without a window: page -> slot -> ALARM_<n>, slot -> page, the enable
// rules, the cards' geometry and summaries, and the language-text formatter.
#include <winsock2.h>

#include "app/dialogs/alarm_card_model.h"
#include "app/dialogs/alarm_page_model.h"
#include "app/foundation/settings_writers.h"
#include "app/foundation/text_format.h"

#include <gtest/gtest.h>

#include <string>

// Readable failures: the text, narrowed.
void PrintTo(const CString& text, std::ostream* os) {
    // Goes through the text unit by unit up to the terminator. Anything outside ASCII, such as the
    // degree sign, comes out as '?', so two texts that differ only there look alike in a failure
    // message.
    for (const wchar_t* p = text.GetString(); *p; ++p) *os << (*p < 128 ? static_cast<char>(*p) : '?');
}

namespace {

// A value that is not a JSON string comes back in angle brackets, so comparing with "1" also
// checks the stored type: a number 1 or a missing key fails the comparison instead of being
// converted.
std::string S(const Json::Value& v) { return v.isString() ? v.asString() : "<" + v.toStyledString() + ">"; }

// Passed wherever the model asks for the current time, so a date that falls back to "now" has a
// known text.
const COleDateTime kNow(2026, 12, 12, 10, 11, 12);

// Stands in for the ROI lookup. An unknown name gives 0, which differs from the -1 of a reset
// condition, so a test can tell a failed lookup from a condition that was never applied.
int FindRoi(const CString& name) {
    if (name == L"Spot 1") return 1;
    if (name == L"Box") return 4;
    return 0;
}

// A page with condition 1 on and everything else as the page starts.
AlarmPage ConditionPage() {
    AlarmPage p;
    p.conditions[0].enabled = 1;
    p.conditions[0].roiName = L"Spot 1";
    // Target 2 is the maximum and type 0 the "above" rule, as the card summary tests below spell
    // out. Type 0 takes one temperature, so the second field is left alone.
    p.conditions[0].target = 2;
    p.conditions[0].type = 0;
    p.conditions[0].temp1Text = L"80.5";
    return p;
}

// Takes the slot by value, so applying the page changes a copy and the caller's slot stays as it
// was. The section is written at position 0 whatever the slot's own index, which is why the result
// is read from ALARM_1.
Json::Value Saved(const AlarmPage& page, AlarmSlot slot = AlarmSlot(0), int tempFormat = 0) {
    ApplyAlarmPage(page, slot, tempFormat, &FindRoi, kNow);
    Json::Value camera(Json::objectValue);
    settings_writers::WriteAlarm(camera, 0, slot);
    return camera["ALARM_1"];
}

// Stands in for the language table. An id without a fixed text answers with its own number, such
// as T20189, so an expected text shows which id the summary asked for.
CString Texts(UINT id) {
    switch (id) {
        case 20237: return L"%d frames";
        case 20055: return L"Min";
        case 20056: return L"Max";
        case 20057: return L"Mean";
        default: {
            CString t;
            t.Format(L"T%u", id);
            return t;
        }
    }
}

// Applying a page to an unconfigured slot sets both flags. Once a slot is configured, another
// apply leaves enabled alone, so editing an alarm that is switched off does not turn it back on.
TEST(AlarmPageModel, FirstOkConfiguresAndEnablesLaterOksKeepTheSwitch) {
    AlarmSlot fresh(2);
    ApplyAlarmPage(ConditionPage(), fresh, 0, &FindRoi, kNow);
    EXPECT_EQ(fresh.configured, 1);
    EXPECT_EQ(fresh.enabled, 1);
    EXPECT_EQ(fresh.index, 2) << "the slot keeps its place";

    AlarmSlot off(0);
    off.configured = 1;
    off.enabled = 0;
    ApplyAlarmPage(ConditionPage(), off, 0, &FindRoi, kNow);
    EXPECT_EQ(off.configured, 1);
    EXPECT_EQ(off.enabled, 0) << "the card's switch decides, not the page";
    Json::Value saved = Saved(ConditionPage(), off);
    EXPECT_EQ(S(saved["ENABLED"]), "0") << "a switched-off alarm is still written";
}

// A slot holds both configuration and run-time state. Applying a page or resetting the
// configuration replaces the first and must leave workingRoiIndex and trendCounter, or the camera
// would no longer know which ROI it had marked.
TEST(AlarmPageModel, RebuildingKeepsTheRunTimeFieldsForTheCameraToEnd) {
    AlarmSlot s(1);
    s.configured = s.enabled = 1;
    s.conditions[0].enabled = 1;
    // Both indices start at 4 so that they can be seen to part: after the apply roiIndex is 1,
    // found through "Spot 1", while workingRoiIndex is still 4.
    s.conditions[0].roiIndex = s.conditions[0].workingRoiIndex = 4;
    s.conditions[0].trendCounter = 3;
    s.conditions[1].workingRoiIndex = 2;
    AlarmPage p = ConditionPage();
    ApplyAlarmPage(p, s, 0, &FindRoi, kNow);
    EXPECT_EQ(s.conditions[0].roiIndex, 1) << "the page's ROI is stored";
    EXPECT_EQ(s.conditions[0].workingRoiIndex, 4) << "the marked ROI stays known until the camera clears it";
    EXPECT_EQ(s.conditions[0].trendCounter, 3);
    EXPECT_EQ(s.conditions[1].workingRoiIndex, 2);
    ResetAlarmConfiguration(s);
    EXPECT_EQ(s.configured, 0);
    EXPECT_EQ(s.index, 1);
    EXPECT_EQ(s.conditions[0].roiIndex, -1);
    EXPECT_EQ(s.conditions[0].workingRoiIndex, 4);
}

// Condition 2 is never touched on the page, so its values show what the reset leaves. They are
// written out in full rather than omitted.
TEST(AlarmPageModel, ConditionsAreWrittenAndAnOffConditionWithItsResetValues) {
    const Json::Value a = Saved(ConditionPage());
    const Json::Value& c1 = a["CONDITION_1"];
    EXPECT_EQ(S(c1["ENABLED"]), "1");
    EXPECT_EQ(S(c1["ROI_IDX"]), "1");
    EXPECT_EQ(S(c1["ROI_NAME"]), "Spot 1");
    EXPECT_EQ(S(c1["ALM_TARGET"]), "2");
    EXPECT_EQ(S(c1["ALM_TEMP_1"]), "80.5");
    const Json::Value& c2 = a["CONDITION_2"];
    EXPECT_EQ(S(c2["ENABLED"]), "0");
    EXPECT_EQ(S(c2["ROI_IDX"]), "-1");
    EXPECT_EQ(S(c2["ROI_NAME"]), "Image");
    EXPECT_EQ(S(c2["ALM_TARGET"]), "0");
    EXPECT_EQ(S(c2["ALM_TYPE"]), "0");
    EXPECT_EQ(S(c2["ALM_TEMP_1"]), "0.0");
    EXPECT_EQ(S(c2["ALM_TEMP_2"]), "0.0");
    EXPECT_EQ(S(c2["ALM_TREND_COUNT"]), "5");
    EXPECT_EQ(S(a["ALM_COND_OPER"]), "0") << "the operator needs both conditions";
}

// One text field serves two meanings. Types 2 and 3 read it as a temperature, types 4 and 5 as a
// frame count, and type 0 ignores it. The value that is not read keeps its reset state, 0.0 for
// temp2 and 5 for trendCount.
TEST(AlarmPageModel, SecondFieldIsReadByTheConditionType) {
    struct Case {
        const char* name;
        int type;
        const wchar_t* second;
        float temp2;
        int trend;
    } cases[] = {
        {"above ignores it", 0, L"99", 0.0f, 5},  {"between reads T2", 2, L"120.5", 120.5f, 5},
        {"outside reads T2", 3, L"-4", -4.0f, 5}, {"trend reads a count", 4, L"3", 0.0f, 3},
        {"falling trend", 5, L"x", 0.0f, 0},      {"not a number reads 0", 2, L"abc", 0.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmPage p = ConditionPage();
        p.conditions[0].type = c.type;
        p.conditions[0].secondText = c.second;
        AlarmSlot s;
        ApplyAlarmPage(p, s, 0, &FindRoi, kNow);
        EXPECT_FLOAT_EQ(s.conditions[0].temp2, c.temp2);
        EXPECT_EQ(s.conditions[0].trendCount, c.trend);
    }
}

TEST(AlarmPageModel, FahrenheitIsTypedAndStoredInCelsius) {
    AlarmPage p = ConditionPage();
    // With format 1 the text is converted before storing: (212 - 32) * 5 / 9 = 100. With format 0
    // the same text is stored unchanged as 212.0.
    p.conditions[0].temp1Text = L"212.0";
    EXPECT_EQ(S(Saved(p, AlarmSlot(0), 1)["CONDITION_1"]["ALM_TEMP_1"]), "100.0");
    EXPECT_EQ(S(Saved(p, AlarmSlot(0), 0)["CONDITION_1"]["ALM_TEMP_1"]), "212.0");
}

// The schedule is normalised when applied. The start date is moved to 00:00:00 and the end date to
// 23:59:59, so both days count in full. Pattern times keep hour and minute, lose their seconds and
// move to 1899-12-30, the zero day of OLE dates.
TEST(AlarmPageModel, ScheduleDatesTimesAndWeekMask) {
    AlarmPage p = ConditionPage();
    p.useSchedule = 1;
    p.startDate = COleDateTime(2024, 5, 1, 13, 14, 15);
    p.endDate = COleDateTime(2024, 5, 31, 7, 0, 0);
    p.patternType = 1;
    p.patternStart = COleDateTime(2026, 1, 2, 8, 30, 45);
    p.patternEnd = COleDateTime(1899, 12, 30, 17, 0, 0);
    const Json::Value s = Saved(p)["SCHEDULE"];
    EXPECT_EQ(S(s["USE_SCHEDULE"]), "1");
    EXPECT_EQ(S(s["SCHE_START_DATE"]), "2024,05,01,00,00,00");
    EXPECT_EQ(S(s["SCHE_END_DATE"]), "2024,05,31,23,59,59");
    EXPECT_EQ(S(s["PATTERN_TYPE"]), "1");
    EXPECT_EQ(S(s["PATT_START_TIME"]), "1899,12,30,08,30,00");
    EXPECT_EQ(S(s["PATT_END_TIME"]), "1899,12,30,17,00,00");

    // An invalid date does not stop the save; its text is written in place of the six numbers.
    p.startDate.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(S(Saved(p)["SCHEDULE"]["SCHE_START_DATE"]), "Invalid DateTime");

    // The page still holds pattern type 1 and the invalid start date. With the schedule off
    // neither is used: the pattern becomes 0, the mask covers every day and the start date is the
    // clock passed in.
    p.useSchedule = 0;
    const Json::Value off = Saved(p)["SCHEDULE"];
    EXPECT_EQ(S(off["PATTERN_TYPE"]), "0");
    EXPECT_EQ(S(off["WEEK_MASK"]), "254");
    EXPECT_EQ(S(off["SCHE_START_DATE"]), "2026,12,12,10,11,12") << "an unused date is now";

    struct Case {
        const char* name;
        // Days run from Monday at index 0 to Sunday at index 6, but in the mask Sunday is bit 1
        // and Monday to Saturday are bits 2 to 7. Sunday alone is 2, the other six add up to 252,
        // the whole week is 254, and bit 0 stays clear.
        int days[7];
        int mask;
    } cases[] = {
        {"Sunday only", {0, 0, 0, 0, 0, 0, 1}, 2},
        {"Monday to Saturday", {1, 1, 1, 1, 1, 1, 0}, 252},
        {"every day", {1, 1, 1, 1, 1, 1, 1}, 254},
        {"none", {0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeekMaskOf(c.days), c.mask);
        // Reads each mask back by day index, so both directions must agree on the order of the
        // days.
        for (int d = 0; d < 7; ++d) EXPECT_EQ(WeekdayInMask(c.mask, d), c.days[d] != 0) << d;
    }
}

// Fill and outline each use one of the two inputs. A filled effect takes the slider and stores
// thickness 6 whatever was typed; an outline takes the typed thickness and stores alpha 100
// whatever the slider says. The colour is written as a decimal COLORREF with red in the low byte,
// so 0x00FF00 becomes 65280.
TEST(AlarmPageModel, EffectColourAlphaAndThickness) {
    struct Case {
        const char* name;
        int fill, color, slider;
        const wchar_t* thickness;
        const char *alpha, *thick, *colour;
    } cases[] = {
        {"red fill 53", 1, 0x0000FF, 53, L"9", "53", "6", "255"},
        {"green fill 59", 1, 0x00FF00, 59, L"9", "59", "6", "65280"},
        {"fill 100", 1, 0xFF0000, 100, L"9", "100", "6", "16711680"},
        {"outline keeps the reset alpha", 0, 255, 20, L"7", "100", "7", "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmPage p = ConditionPage();
        p.fill = c.fill;
        p.color = c.color;
        p.alphaPercent = c.slider;
        p.thicknessText = c.thickness;
        const Json::Value e = Saved(p)["ALARM_EFFECT"];
        EXPECT_EQ(S(e["ALPHA"]), c.alpha);
        EXPECT_EQ(S(e["THICKNESS"]), c.thick);
        EXPECT_EQ(S(e["COLOR"]), c.colour);
    }
    // Hundredths such as 0.53 have no exact float form, so each whole percent is checked to
    // survive the division and the way back.
    for (int v = 0; v <= 100; ++v) EXPECT_EQ(AlarmAlphaPercent(static_cast<float>(v) / 100.0f), v);
}

TEST(AlarmPageModel, OutputsAndTheSoundPathOnlyWithSound) {
    AlarmPage p = ConditionPage();
    p.digital2 = 1;
    // Index 0 is the image switch and index 5 the AVI recording; USE_CSV is checked below to stay
    // off.
    p.files[0] = p.files[5] = 1;
    p.soundPath = L"C:\\a.wav";
    Json::Value o = Saved(p)["OUTPUT"];
    EXPECT_EQ(S(o["USE_SOUND"]), "0");
    EXPECT_EQ(S(o["SOUND_PATH"]), "");
    EXPECT_EQ(S(o["DIGITAL_ALM_1"]), "0");
    EXPECT_EQ(S(o["DIGITAL_ALM_2"]), "1");
    EXPECT_EQ(S(o["USE_IMAGE"]), "1");
    EXPECT_EQ(S(o["USE_REC_AVI"]), "1");
    EXPECT_EQ(S(o["USE_CSV"]), "0");
    // The path was on the page all along; turning the sound on is enough to have it written.
    p.useSound = 1;
    o = Saved(p)["OUTPUT"];
    EXPECT_EQ(S(o["SOUND_PATH"]), "C:\\a.wav");
}

TEST(AlarmPageModel, RemovingASectionThatIsThereOnly) {
    Json::Value camera(Json::objectValue);
    // Position 2 is written under the one-based key ALARM_3. Removal takes the same zero-based
    // position and reports whether the section existed.
    settings_writers::WriteAlarm(camera, 2, AlarmSlot(2));
    EXPECT_TRUE(camera.isMember("ALARM_3"));
    EXPECT_FALSE(settings_writers::RemoveAlarm(camera, 1));
    EXPECT_TRUE(settings_writers::RemoveAlarm(camera, 2));
    EXPECT_FALSE(camera.isMember("ALARM_3"));
}

// The way back from slot to page: temperatures are converted to the display unit, 100 to 212.0 and
// 0 to 32.0 for format 1, and the second field shows a temperature or a count according to the
// type.
TEST(AlarmPageModel, FillingShowsTheSlotInTheDisplayUnit) {
    AlarmSlot s;
    s.configured = s.enabled = 1;
    s.conditions[0].enabled = 1;
    s.conditions[0].roiIndex = 2;
    s.conditions[0].type = 2;
    s.conditions[0].temp1 = 100.0f;
    s.conditions[0].temp2 = 0.0f;
    s.conditions[1].enabled = 1;
    s.conditions[1].type = 4;
    s.conditions[1].trendCount = 7;
    s.combineOperator = 1;
    s.effect.alpha = 0.53f;
    // "Spot" appears twice so that the choice between equal names shows: item 2 is expected, not
    // item 0.
    const std::vector<CString> items = {L"Spot", L"Line", L"Spot"};
    auto nameAt = [](int roi) { return roi == 2 ? CString(L"Spot") : CString(); };
    const AlarmPageFill f = FillAlarmPage(s, 1, items, nameAt, kNow);
    EXPECT_EQ(f.page.conditions[0].temp1Text, L"212.0");
    EXPECT_EQ(f.page.conditions[0].secondText, L"32.0");
    EXPECT_EQ(f.page.conditions[1].secondText, L"7");
    EXPECT_EQ(f.roiItem[0], 2) << "the last item with the name";
    EXPECT_EQ(f.roiItem[1], -1) << "ROI 0 names nothing in use: the selection stays";
    EXPECT_EQ(f.page.combineOperator, 1);
    EXPECT_EQ(f.page.alphaPercent, 53);
    EXPECT_EQ(FillAlarmPage(s, 7, items, nameAt, kNow).page.conditions[0].temp1Text, L"0.0") << "unknown unit";

    struct Case {
        const char* name;
        int roi;
    } outside[] = {{"minus one", -1}, {"past the slots", 20}, {"far away", 1000}};
    // An ROI index outside the slots must select nothing and must not reach the name callback. The
    // callback answers "Spot", which is in the list, so a call would also show up as a selected
    // item.
    for (const Case& c : outside) {
        SCOPED_TRACE(c.name);
        s.conditions[0].roiIndex = c.roi;
        EXPECT_EQ(FillAlarmPage(s, 0, items,
                                [](int roi) -> CString {
                                    if (roi < 0 || roi >= kROISlotCount) ADD_FAILURE() << "asked for ROI " << roi;
                                    return L"Spot";
                                },
                                kNow)
                      .roiItem[0],
                  -1);
    }

    // The ROI index is still 1000 from the loop above, yet a condition that is off selects item 0
    // and shows reset texts, not what the slot holds.
    s.conditions[0].enabled = 0;
    s.schedule.useSchedule = 0;
    // Pattern 2 and a mask of Sunday alone are left in the slot on purpose, to show that the page
    // ignores both while the schedule is off.
    s.schedule.patternType = 2;
    s.schedule.weekMask = 2;
    const AlarmPageFill off = FillAlarmPage(s, 0, items, nameAt, kNow);
    EXPECT_EQ(off.roiItem[0], 0);
    EXPECT_EQ(off.page.conditions[0].temp1Text, L"0.0");
    EXPECT_EQ(off.page.conditions[0].secondText, L"-");
    EXPECT_EQ(off.page.patternType, 0) << "no pattern without a schedule";
    for (int d = 0; d < 7; ++d) EXPECT_EQ(off.page.weekdays[d], 1) << "every day without a schedule";
}

// The configured flag decides which dates are shown. An unconfigured slot offers the passed clock
// in all four fields; a configured one shows its stored values, including the 23:59:59 end of the
// last day.
TEST(AlarmPageModel, ANewAlarmOffersTodayAndAStoredOneItsOwnDates) {
    const std::vector<CString> none;
    auto noName = [](int) { return CString(); };
    const AlarmSlot fresh(1);
    const AlarmPage p = FillAlarmPage(fresh, 0, none, noName, kNow).page;
    for (const COleDateTime& d : {p.startDate, p.endDate, p.patternStart, p.patternEnd})
        EXPECT_EQ(d.Format(L"%Y-%m-%d %H:%M:%S"), L"2026-12-12 10:11:12");

    AlarmSlot stored(1);
    stored.configured = 1;
    stored.schedule.startDate = COleDateTime(2024, 5, 1, 0, 0, 0);
    stored.schedule.endDate = COleDateTime(2024, 5, 31, 23, 59, 59);
    stored.schedule.patternStart = COleDateTime(2024, 5, 1, 8, 30, 0);
    stored.schedule.patternEnd = COleDateTime(2024, 5, 1, 17, 0, 0);
    const AlarmPage q = FillAlarmPage(stored, 0, none, noName, kNow).page;
    EXPECT_EQ(q.startDate.Format(L"%Y-%m-%d"), L"2024-05-01");
    EXPECT_EQ(q.endDate.Format(L"%Y-%m-%d %H:%M:%S"), L"2024-05-31 23:59:59");
    EXPECT_EQ(q.patternStart.Format(L"%H:%M"), L"08:30");
    EXPECT_EQ(q.patternEnd.Format(L"%H:%M"), L"17:00");
}

TEST(AlarmPageModel, EnableRules) {
    // Looking up with at() makes an id that has no rule fail the test instead of passing as
    // disabled.
    auto on = [](const AlarmPageState& s, int id) { return AlarmPageEnables(s).at(id); };
    AlarmPageState off;
    for (int id : {1201, 1202, 1203, 1204, 1206, 1214, 1215, 1216, 1217, kAlarmStartTime, 1220, 1226, 1227, 1228,
                   1229, 1230, 1231, 1232, 1233, 1234, 1237, 1238, 1243})
        EXPECT_FALSE(on(off, id)) << id << " with condition 1 off";

    // Condition 1 is the master switch. Turning it on frees the basic controls, while those that
    // depend on another switch or on the condition type stay disabled until that is set too.
    AlarmPageState c1;
    c1.cond1 = 1;
    for (int id : {1201, 1202, 1203, 1204, 1206, 1214, 1227, 1228, 1230, 1231, 1232, 1233, 1238, 1243})
        EXPECT_TRUE(on(c1, id)) << id;
    for (int id : {1210, 1215, 1216, 1217, kAlarmStartTime, kAlarmEndTime, 1220, 1226, 1229, 1234, 1237})
        EXPECT_FALSE(on(c1, id)) << id;

    AlarmPageState all = c1;
    all.schedule = 1;
    all.pattern = 1;
    all.fill = 1;
    all.sound = 1;
    // Type 4 needs a second value, its frame count, so 1210 becomes enabled. Type 1 for condition
    // 2 needs none, so 1211 stays disabled even with everything else on.
    all.type1 = 4;
    all.cond2 = 1;
    all.type2 = 1;
    for (int id : {1210, 1215, 1216, 1217, kAlarmStartTime, kAlarmEndTime, 1220, 1226, 1229, 1234, 1235, 1236, 1237,
                   1207, 1205, 1212})
        EXPECT_TRUE(on(all, id)) << id;
    EXPECT_FALSE(on(all, 1230)) << "thickness belongs to the outline";
    EXPECT_FALSE(on(all, 1211)) << "type 1 has no second value";

    // A shown page offers the sound row with condition 1 alone; the switch's own rule ties it to the switch and
    // never offers stop.
    EXPECT_TRUE(AlarmFilledPageEnables(c1).at(1236));
    EXPECT_TRUE(AlarmFilledPageEnables(c1).at(1237));
    for (auto [id, enabled] : AlarmSwitchRule(1233, all)) EXPECT_EQ(enabled, id != 1237) << id;

    // Each switch sets the controls it names and no others.
    const auto rule2 = AlarmSwitchRule(1206, all);
    // The size is asserted first so that a rule that gained or lost a control is caught, not just
    // one with a wrong state. An id that is no switch yields an empty rule.
    ASSERT_EQ(rule2.size(), 6u);
    for (auto [id, enabled] : rule2) EXPECT_NE(id, 1201);
    EXPECT_TRUE(AlarmSwitchRule(1999, all).empty());
}

TEST(AlarmCardModel, GeometryOfTheCardsAndTheAnimation) {
    // Three margins of 10 leave 1170 of the 1200 width, so each of the two columns is 585 wide: 10
    // to 595 and 605 to 1190. Both rows are 400 high, and the full rectangle spans all four cards.
    const AlarmDialogGeometry g = ComputeAlarmGeometry(RECT{0, 0, 1200, 960}, 40);
    auto expect = [](const RectF& r, float l, float t, float rr, float b) {
        EXPECT_FLOAT_EQ(r.left, l);
        EXPECT_FLOAT_EQ(r.top, t);
        EXPECT_FLOAT_EQ(r.right, rr);
        EXPECT_FLOAT_EQ(r.bottom, b);
    };
    expect(g.cards[0], 10, 100, 595, 500);
    expect(g.cards[1], 605, 100, 1190, 500);
    expect(g.cards[2], 10, 550, 595, 950);
    expect(g.cards[3], 605, 550, 1190, 950);
    expect(g.full, 10, 100, 1190, 950);

    // The arguments after the geometry are the opened card, the panel asked for, the step, the
    // step count and 1 for opening. Halfway, card 0 has its right edge at (595 + 1190) / 2 = 892.5
    // and its bottom at (500 + 950) / 2 = 725.
    expect(AlarmPanelRectAt(g, 0, 0, 5, 10, 1), 10, 100, 892.5f, 725);
    // The other panels shrink away from the growing card. A neighbour in the same row loses its
    // width towards the outer edge, one in the same column loses its height, and the diagonal one
    // collapses into its outer corner.
    expect(AlarmPanelRectAt(g, 0, 1, 10, 10, 1), 1190, 100, 1190, 500);
    expect(AlarmPanelRectAt(g, 0, 1, 5, 10, 1), 897.5f, 100, 1190, 500);
    expect(AlarmPanelRectAt(g, 0, 2, 10, 10, 1), 10, 950, 595, 950);
    expect(AlarmPanelRectAt(g, 0, 3, 10, 10, 1), 1190, 950, 1190, 950);
    // Opening card 3 mirrors this: panel 0 collapses into the top left corner and panel 1 up to
    // the top edge.
    expect(AlarmPanelRectAt(g, 3, 0, 10, 10, 1), 10, 100, 10, 100);
    expect(AlarmPanelRectAt(g, 3, 1, 10, 10, 1), 605, 100, 1190, 100);
    // Closing starts full and ends where the card lives.
    expect(AlarmPanelRectAt(g, 0, 1, 10, 10, 0), 605, 100, 1190, 500);
    expect(AlarmPanelRectAt(g, 0, 0, 0, 10, 0), 10, 100, 1190, 950);

    int alarm = 0, n = 0;
    // A card control id is (alarm + 1) * 100000 + n, so 300004 is alarm 2, control 4. Rejected are
    // ids below the first card, a control number of 0 or 38, a fifth card and negative ids.
    EXPECT_TRUE(SplitAlarmCardId(300004, alarm, n));
    EXPECT_EQ(alarm, 2);
    EXPECT_EQ(n, 4);
    for (int bad : {0, 1244, 100000, 100038, 500001, -100001}) EXPECT_FALSE(SplitAlarmCardId(bad, alarm, n)) << bad;
}

// The tilde marks the open side of the range: after the value for above, before it for below.
// Trend types use the same forms and append the frame count; an unknown type or a condition that
// is off gives an empty text.
TEST(AlarmCardModel, ConditionSummary) {
    struct Case {
        const char* name;
        int enabled, type, format;
        float t1, t2;
        int trend;
        const wchar_t *unit, *text;
    } cases[] = {
        {"above in Fahrenheit", 1, 0, 1, 100.0f, 0.0f, 5, L"\u00B0F", L"212.0\u00B0F ~"},
        {"below", 1, 1, 0, 50.0f, 0.0f, 5, L"\u00B0C", L"~ 50.0\u00B0C"},
        {"between", 1, 2, 0, 10.0f, 20.0f, 5, L"\u00B0C", L"10.0\u00B0C ~ 20.0\u00B0C"},
        {"outside", 1, 3, 0, 10.0f, 20.0f, 5, L"\u00B0C", L"~ 10.0\u00B0C or 20.0\u00B0C ~"},
        {"rising trend", 1, 4, 0, 30.0f, 0.0f, 3, L"\u00B0C", L"30.0\u00B0C ~, 3 frames"},
        {"falling trend", 1, 5, 0, 30.0f, 0.0f, 8, L"\u00B0C", L"~ 30.0\u00B0C, 8 frames"},
        {"unknown type", 1, 9, 0, 30.0f, 0.0f, 8, L"\u00B0C", L""},
        {"off", 0, 0, 0, 30.0f, 0.0f, 8, L"\u00B0C", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmCondition cond;
        cond.enabled = c.enabled;
        cond.type = c.type;
        cond.temp1 = c.t1;
        cond.temp2 = c.t2;
        cond.trendCount = c.trend;
        // The unit text is printed as given and does not drive the conversion; the format number
        // does, turning the stored 100 into 212.0.
        EXPECT_EQ(FormatAlarmConditionText(cond, L"%d frames", c.unit, c.format), CString(c.text));
    }
    AlarmCondition trend;
    trend.enabled = 1;
    trend.type = 4;
    trend.trendCount = 3;
    // Handed to a formatter with an integer argument, %s would take the count for a pointer, so a
    // text like this has to be copied, not used as a pattern.
    EXPECT_EQ(FormatAlarmConditionText(trend, L"%s frames %n", L"C", 0), L"0.0C ~, %s frames %n")
        << "a count text that does not take the count prints as written";

    // Target numbers do not follow the order of the text ids: target 0 is Mean with id 20057,
    // while Min and Max have 20055 and 20056. An unknown target gives an empty name.
    for (auto [target, text] : {std::pair<int, const wchar_t*>{0, L"Mean"}, {1, L"Min"}, {2, L"Max"}, {7, L""}})
        EXPECT_EQ(PickAlarmTargetName(target, &Texts), text) << target;
}

TEST(AlarmCardModel, CardSummaryOfScheduleAndOutputs) {
    AlarmSlot s;
    s.configured = s.enabled = 1;
    // With condition 1 off its item still shows the ROI and target, whereas the items of condition
    // 2 and the operator fall back to a dash and are disabled.
    s.conditions[0].enabled = 0;
    AlarmCardFormat f{0, L"\u00B0C", L"%Y-%m-%d"};
    AlarmCardSummary off = SummarizeAlarmCard(s, &Texts, f);
    EXPECT_EQ(off.items[7].text, L"Image (Mean)") << "the reset ROI name with its target";
    EXPECT_EQ(off.items[13].text, L"-");
    EXPECT_EQ(off.items[15].text, L"-");
    for (int n : {8, 10, 11}) {
        EXPECT_EQ(off.items[n].text, L"-") << n;
        EXPECT_FALSE(off.items[n].enabled) << n;
    }
    for (int n = 12; n <= 26; ++n) EXPECT_FALSE(off.items[n].enabled) << n;

    s.schedule.useSchedule = 1;
    s.schedule.startDate = COleDateTime(2026, 3, 4, 0, 0, 0);
    s.schedule.patternType = 1;
    s.schedule.patternStart.SetTime(8, 30, 0);
    s.schedule.patternEnd.SetTime(17, 0, 0);
    // Bit 1 is Sunday, and the day items run from Monday at 20 to Sunday at 26, so item 26 alone
    // is highlighted.
    s.schedule.weekMask = 2;
    s.conditions[1].enabled = 1;
    s.conditions[1].roiName = L"Spot";
    s.conditions[1].target = 2;
    s.combineOperator = 1;
    s.effect.fill = 1;
    // Green is the middle byte of the COLORREF, so the swatch must get 255 in g.
    s.effect.color = 0x00FF00;
    s.outputs.digital2 = 1;
    s.outputs.roiCsv = 1;
    const AlarmCardSummary on = SummarizeAlarmCard(s, &Texts, f);
    EXPECT_EQ(on.items[12].text, L"T20192 T20238");
    EXPECT_EQ(on.items[13].text, L"2026-03-04");
    EXPECT_EQ(on.items[16].text, L"T20047");
    EXPECT_EQ(on.items[17].text, L"08:30");
    EXPECT_EQ(on.items[19].text, L"17:00");
    for (int d = 0; d < 7; ++d) EXPECT_EQ(on.items[20 + d].highlighted, d == 6) << "only Sunday, day " << d;
    EXPECT_EQ(on.items[8].text, L"Spot (Max)");
    EXPECT_EQ(on.items[11].text, L"T20189");
    EXPECT_TRUE(on.swatchFilled);
    EXPECT_EQ(on.swatchColor.g, 255);
    // The two outputs set above light items 30 and 34. Items 29 and 31 beside the first must stay
    // off, which would reveal a mapping shifted by one.
    EXPECT_FALSE(on.items[29].enabled);
    EXPECT_TRUE(on.items[30].enabled);
    EXPECT_TRUE(on.items[34].enabled);
    EXPECT_FALSE(on.items[31].enabled);
}

}  // namespace
