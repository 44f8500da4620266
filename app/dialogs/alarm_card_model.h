#pragma once
// The overview of the alarm dialog apart from any window: where the four cards and the enlarged card go, the
// steps of the animation between the two views, and what each card says about its alarm.
#include "app/records/camera_records.h"
#include "app/foundation/value_types.h"
#include "mfc/cstring.h"

#include <windows.h>

#include <functional>

// Texts of the language module by number.
using AlarmTextLookup = std::function<CString(UINT id)>;

// Card panels: (alarm + 1) x 100000; card controls: panel + 1 .. + 37.
constexpr int kAlarmCardPanelStep = 100000;
constexpr int kAlarmCardControls = 37;
inline int AlarmCardPanel(int alarm) { return (alarm + 1) * kAlarmCardPanelStep; }
inline int AlarmCardControlId(int alarm, int n) { return AlarmCardPanel(alarm) + n; }
// The alarm of a card control id and its number 1..37; false for any other id.
bool SplitAlarmCardId(int id, int& alarm, int& n);

struct AlarmDialogGeometry {
    RectF cards[4];
    RectF full;
};
// The 2x2 cards below the caption (height captionHeight) of a client rectangle, and the area one card fills
// in the detail view. Each card keeps 40 px above it for its caption.
AlarmDialogGeometry ComputeAlarmGeometry(const RECT& client, int captionHeight);
// Where another card goes while alarm shown fills the dialog: collapsed onto its side away from the shown card.
RectF AlarmCollapsedRect(int shown, int card, const RectF& cardRect);
// Card's rectangle at step k of n: while expanding from its place to the far one, else back.
RectF AlarmPanelRectAt(const AlarmDialogGeometry& g, int shown, int card, int k, int n, int expanded);

// 20057 mean, 20055 minimum, 20056 maximum; "" for any other target.
CString PickAlarmTargetName(int target, const AlarmTextLookup& texts);
// The one-line summary of a condition in the display unit; "" while it is off. countFormat is text 20237,
// formatted with the trend count.
CString FormatAlarmConditionText(const AlarmCondition& c, const CString& countFormat, const CString& unit,
                                 int tempFormat);

// What card controls xx01..xx37 show. Index n is control xx<n>; index 0 is unused.
struct AlarmCardItem {
    CString text;
    bool enabled = true;
    bool highlighted = false;
};
struct AlarmCardSummary {
    bool switchOn = false;
    AlarmCardItem items[kAlarmCardControls + 1];
    // The effect swatch xx28: filled with the colour, or framed (width 4) in it.
    bool swatchFilled = false;
    CLR swatchColor;
};
struct AlarmCardFormat {
    int tempFormat = 0;
    CString unit;         // EnvironmentMan::GetTempUnit
    CString datePattern;  // EnvironmentMan::GetDatePattern
};
AlarmCardSummary SummarizeAlarmCard(const AlarmSlot& slot, const AlarmTextLookup& texts, const AlarmCardFormat& f);
// Red in the low byte, then green, then blue.
CLR AlarmColorOf(int value);
int AlarmColorValue(const CLR& c);
