/*
 * Stateless tests that CameraAlarms::Evaluate chains: pick a statistic, judge each condition,
 * combine both results, then ask the week mask; the caller keeps the trend counter.
 */
#include "app/camera/alarm_rules.h"

float AlarmTargetValue(const EngineROIStatistics& stats, int target) {
    switch (target) {
        case 0: return stats.mean;
        case 1: return stats.min;
        case 2: return stats.max;
        default: return 0.0f;
    }
}

bool ConditionHolds(int type, float v, float t1, float t2, int trendCount, int32_t& trendCounter, bool newFrame) {
    switch (type) {
        case 0: return v >= t1;
        case 1: return v <= t1;
        case 2: return t1 <= v && v <= t2;
        // Here T1 is the upper bound, unlike type 2, and both edges miss: with T1 50 and T2 20, 30
        // holds but 20 and 50 do not.
        case 3: return t2 < v && v < t1;
        case 4:
        case 5: {
            const bool side = type == 4 ? v >= t1 : v <= t1;
            // Capped, so that months of holding never wrap it.
            if (!side)
                trendCounter = 0;
            else if (newFrame && trendCounter < 0x7FFFFFFF)
                ++trendCounter;
            // With trendCount 3 the third new frame in a row holds; judging that picture again
            // leaves the counter, so it still holds.
            return trendCounter >= trendCount;
        }
        default: return false;
    }
}

bool CombineConditions(bool enabled1, bool result1, bool enabled2, bool result2, int combineOperator) {
    if (!enabled1) return false;
    if (!enabled2) return result1;
    switch (combineOperator) {
        case 0: return result1 && result2;
        case 1: return result1 || result2;
        default: return false;
    }
}

bool WeekMaskAllows(int32_t weekMask, int dayOfWeek) {
    const uint32_t mask = uint32_t(weekMask);
    if (dayOfWeek < 0 || dayOfWeek > 6) return (mask & 0x80000000u) != 0;
    // Monday to Friday are bits 2 to 6, mask 0x7C; bit 0 is never read.
    return (mask & (1u << (dayOfWeek + 1))) != 0;
}
