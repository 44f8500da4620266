/*
 * Works out, without touching a window, where the alarm cards stand and what they say. The
 * geometry half turns a client rectangle into four card rectangles and one full rectangle, then
 * blends between them step by step for the animation. The text half turns an alarm slot into texts
 * and flags indexed by control number, with the wording fetched through the caller's lookup.
 * Nothing is kept between calls, so the caller holds the geometry and passes it in again for each
 * step.
 */
#include "app/dialogs/alarm_card_model.h"

#include "app/dialogs/alarm_page_model.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/text_format.h"

// Undoes AlarmCardControlId by division and remainder: 200013 gives panel 2 and rest 13, so alarm
// 1, control 13. A panel's own id such as 200000 has rest 0 and is refused, as are ids below
// 100000. On false the outputs are left untouched.
bool SplitAlarmCardId(int id, int& alarm, int& n) {
    const int panel = id / kAlarmCardPanelStep;
    const int rest = id % kAlarmCardPanelStep;
    if (id <= 0 || panel < 1 || panel > kAlarmCount || rest < 1 || rest > kAlarmCardControls) return false;
    alarm = panel - 1;
    n = rest;
    return true;
}

// A 1200 x 960 client with a 40 px caption gives left 10, top 60, right 1190, bottom 950 and the
// centre 600, 505. The first card is then 10, 100 to 595, 500 and the one below it starts at 550:
// a 10 px gap plus 40 px for its caption.
AlarmDialogGeometry ComputeAlarmGeometry(const RECT& client, int captionHeight) {
    const float left = static_cast<float>(client.left + 10);
    const float top = static_cast<float>(client.top + captionHeight + 20);
    const float right = static_cast<float>(client.right - 10);
    const float bottom = static_cast<float>(client.bottom - 10);
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    AlarmDialogGeometry g;
    g.cards[0] = RectF(left, top + 40.0f, cx - 5.0f, cy - 5.0f);
    g.cards[1] = RectF(cx + 5.0f, top + 40.0f, right, cy - 5.0f);
    g.cards[2] = RectF(left, cy + 45.0f, cx - 5.0f, bottom);
    g.cards[3] = RectF(cx + 5.0f, cy + 45.0f, right, bottom);
    // Reaches from the first card's top left corner to the last card's bottom right one, so the
    // enlarged card keeps the same room for its caption.
    g.full = RectF(static_cast<float>(static_cast<int>(left)), static_cast<float>(static_cast<int>(top + 40.0f)),
                   static_cast<float>(static_cast<int>(right)), static_cast<float>(static_cast<int>(bottom)));
    return g;
}

// With card 0 shown, card 1 shrinks to its right edge, card 2 to its bottom edge and card 3 to its
// bottom right corner. A coordinate pair shared with the shown card stays as it is.
RectF AlarmCollapsedRect(int shown, int card, const RectF& r) {
    RectF collapsed = r;
    const int shownColumn = shown % 2, shownRow = shown / 2;
    const int column = card % 2, row = card / 2;
    if (column != shownColumn) collapsed.left = collapsed.right = column == 1 ? r.right : r.left;
    if (row != shownRow) collapsed.top = collapsed.bottom = row == 1 ? r.bottom : r.top;
    return collapsed;
}

RectF AlarmPanelRectAt(const AlarmDialogGeometry& g, int shown, int card, int k, int n, int expanded) {
    const RectF& nearRect = g.cards[card];
    const RectF farRect = card == shown ? g.full : AlarmCollapsedRect(shown, card, nearRect);
    // The step k counts upward in both directions, so closing swaps the two ends instead of
    // counting back.
    return expanded ? MyHelper::LerpRect(nearRect, farRect, k, n) : MyHelper::LerpRect(farRect, nearRect, k, n);
}

CString PickAlarmTargetName(int target, const AlarmTextLookup& texts) {
    switch (target) {
        case 0: return texts(20057);
        case 1: return texts(20055);
        case 2: return texts(20056);
        default: return CString();
    }
}

CString FormatAlarmConditionText(const AlarmCondition& c, const CString& countFormat, const CString& unit,
                                 int tempFormat) {
    if (!c.enabled) return CString();
    const float t1 = AlarmDisplayTemperature(c.temp1, tempFormat);
    const float t2 = AlarmDisplayTemperature(c.temp2, tempFormat);
    const CString u = unit;
    CString text;
    // With 30 and 40 degrees and the unit C, type 0 reads "30.0C ~", type 2 "30.0C ~ 40.0C" and
    // type 3 "~ 30.0C or 40.0C ~". An unknown type leaves the text empty.
    switch (c.type) {
        case 0: text.Format(L"%.1f%s ~", t1, u); break;
        case 1: text.Format(L"~ %.1f%s", t1, u); break;
        case 2: text.Format(L"%.1f%s ~ %.1f%s", t1, u, t2, u); break;
        case 3: text.Format(L"~ %.1f%s or %.1f%s ~", t1, u, t2, u); break;
        case 4: text.Format(L"%.1f%s ~, %s", t1, u, FormatText(countFormat, {c.trendCount})); break;
        case 5: text.Format(L"~ %.1f%s, %s", t1, u, FormatText(countFormat, {c.trendCount})); break;
        default: break;
    }
    return text;
}

CLR AlarmColorOf(int value) { return CLR(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
// Undoes AlarmColorOf while each channel is within 0 to 255: 64, 62, 77 gives 64 + 15872 + 5046272
// = 5062208.
int AlarmColorValue(const CLR& c) { return c.r + 256 * c.g + 65536 * c.b; }

// The indexes must agree with the numbers in the cards' control table. Items 3, 4 and 28 are not
// filled and keep their defaults.
AlarmCardSummary SummarizeAlarmCard(const AlarmSlot& slot, const AlarmTextLookup& texts, const AlarmCardFormat& f) {
    AlarmCardSummary s;
    AlarmCardItem* it = s.items;
    s.switchOn = slot.enabled != 0;
    it[1].text = texts(20179);
    it[2].text = texts(20046);
    it[5].text = texts(20181) + L" 1";
    it[6].text = texts(20181) + L" 2";
    const CString countFormat = texts(20237);
    const AlarmCondition& c1 = slot.conditions[0];
    const AlarmCondition& c2 = slot.conditions[1];
    it[7].text.Format(L"%s (%s)", c1.roiName, PickAlarmTargetName(c1.target, texts));
    it[9].text = FormatAlarmConditionText(c1, countFormat, f.unit, f.tempFormat);
    it[6].enabled = c2.enabled != 0;
    if (c2.enabled) {
        it[8].text.Format(L"%s (%s)", c2.roiName, PickAlarmTargetName(c2.target, texts));
        it[10].text = FormatAlarmConditionText(c2, countFormat, f.unit, f.tempFormat);
        it[11].text = texts(slot.combineOperator ? 20189 : 20188);
    } else {
        // A condition that is off also leaves the operator, item 11, with nothing to combine, so
        // it is dashed along with the condition's own two texts.
        for (int n : {8, 10, 11}) {
            it[n].text = L"-";
            it[n].enabled = false;
        }
    }

    const AlarmSchedule& sc = slot.schedule;
    const bool scheduled = sc.useSchedule != 0;
    it[12].text.Format(L"%s %s", texts(20192), texts(scheduled ? 20238 : 20239));
    it[12].enabled = scheduled;
    it[13].text = scheduled ? sc.startDate.Format(f.datePattern.GetString()) : CString(L"-");
    it[15].text = scheduled ? sc.endDate.Format(f.datePattern.GetString()) : CString(L"-");
    it[14].text = it[18].text = L"~";
    for (int n : {13, 14, 15}) it[n].enabled = scheduled;
    if (sc.patternType == 1 || sc.patternType == 2) {
        it[16].text = texts(sc.patternType == 1 ? 20047 : 20182);
        it[17].text = sc.patternStart.Format(L"%H:%M");
        it[19].text = sc.patternEnd.Format(L"%H:%M");
    } else {
        it[16].text = texts(20198);
        it[17].text = it[19].text = L"-";
    }
    // The pattern's texts are filled in even without a schedule; this only greys them out.
    if (!scheduled)
        for (int n : {16, 17, 18, 19}) it[n].enabled = false;
    for (int d = 0; d < 7; ++d) {
        AlarmCardItem& day = it[20 + d];
        day.text = texts(20203 + d);
        // A day lights up only when the schedule is in use and its bit is in the mask.
        day.enabled = scheduled && WeekdayInMask(sc.weekMask, d);
        day.highlighted = day.enabled;
    }

    it[27].text = texts(20240);
    s.swatchFilled = slot.effect.fill != 0;
    s.swatchColor = AlarmColorOf(slot.effect.color);
    it[29].text = texts(20218);
    it[29].enabled = slot.outputs.digital1 != 0;
    it[30].text = texts(20219);
    it[30].enabled = slot.outputs.digital2 != 0;
    // The order is that of controls 31 to 37, since the loop below uses the position as the offset
    // from 31.
    const std::pair<UINT, int32_t> outputs[] = {{20221, slot.useSound},           {20224, slot.outputs.image},
                                                {20225, slot.outputs.csv},        {20226, slot.outputs.roiCsv},
                                                {20227, slot.outputs.roiStatCsv}, {20228, slot.outputs.recordQtf},
                                                {20229, slot.outputs.recordAvi}};
    for (int i = 0; i < 7; ++i) {
        it[31 + i].text = texts(outputs[i].first);
        it[31 + i].enabled = outputs[i].second != 0;
    }
    return s;
}
