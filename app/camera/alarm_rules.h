#pragma once
// The pure rules of the alarms: a condition's test on one value, the combination of the two
// conditions, the week schedule and tick arithmetic. No camera, no clock: tested as tables.
#include "app/camera/frame_records.h"

#include <cstdint>

// The statistic a condition watches: 0 mean, 1 minimum, 2 maximum, any other target 0.0.
float AlarmTargetValue(const EngineROIStatistics& stats, int target);

// One condition's result on value v; types 4 and 5 count in trendCounter (the counter grows while v is on the
// side of T1, returns to 0 otherwise). A trend counts frames in a row: a picture judged again (it stands, or a
// setting changed) adds nothing to it, though a value off the side still breaks it. Any other type never holds.
bool ConditionHolds(int type, float v, float t1, float t2, int trendCount, int32_t& trendCounter, bool newFrame);

// Condition 1 disabled: 0. Condition 2 enabled: operator 0 AND, 1 OR, any other 0. Else result 1.
bool CombineConditions(bool enabled1, bool result1, bool enabled2, bool result2, int combineOperator);

// The week mask gates by the local day of the week d (0 = Sunday): bit d + 1. dayOfWeek -1 means the time
// could not be converted: bit 31 decides.
bool WeekMaskAllows(int32_t weekMask, int dayOfWeek);

// Times are 32-bit millisecond ticks compared by unsigned difference, so the wrap does no harm.
inline bool MoreThanElapsed(uint32_t now, uint32_t start, int32_t limitMs) {
    return int64_t(uint32_t(now - start)) > int64_t(limitMs);
}
