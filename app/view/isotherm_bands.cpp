/*
 * Converts between positions on the colour bar and the two ends of an isotherm band, and edits
 * those ends. A band is held either as grey levels or as temperatures, chosen by trackByColor, and
 * the small helpers hide that choice from the edge drags and the drawing of new bands. Since y
 * grows downwards, a band's maximum is its top edge. A new band goes through Begin, Press and then
 * Follow, and stays in the working record throughout; the isotherm list passed in is only read.
 */
#include "isotherm_bands.h"

#include "app/camera/frame_records.h"

#include <algorithm>
#include <cmath>

const int kIsothermMarkerColors[kIsothermCount] = {0x0000FF, 0x008000, 0xFF0000, 0x00FFFF};

// A client area of 0, 0, 60, 400 gives the bar 2, 15, 22, 385. One less than 30 high gives a
// negative height, which Usable turns down.
RectF ColorbarRect(const RectF& c) { return RectF(c.left + 2.0f, c.top + 15.0f, c.left + 22.0f, c.bottom - 15.0f); }

namespace {

// Counts upwards from the bar's bottom: on a bar from 15 to 385, y 100 gives 285 and any y above
// the bar gives 370. std::clamp needs a limit that is not negative, so callers check the height
// first.
float Distance(const BandScale& s, float y) { return std::clamp(s.bar.bottom - y, 0.0f, s.Height()); }

// The value a y position stands for in the band's own terms.
float ValueAt(const EngineIsothermConfigV2& iso, const BandScale& s, float y) {
    return iso.trackByColor ? float(s.LevelAt(y)) : s.TemperatureAt(y);
}

// In level mode v must not be negative, since it is cast to unsigned. The values passed here are
// whole levels from LevelAt or from the band itself.
void SetMin(EngineIsothermConfigV2& iso, float v) {
    if (iso.trackByColor)
        iso.levelMin = uint32_t(v);
    else
        iso.tempMin = v;
}

void SetMax(EngineIsothermConfigV2& iso, float v) {
    if (iso.trackByColor)
        iso.levelMax = uint32_t(v);
    else
        iso.tempMax = v;
}

float Min(const EngineIsothermConfigV2& iso) { return iso.trackByColor ? float(iso.levelMin) : iso.tempMin; }
float Max(const EngineIsothermConfigV2& iso) { return iso.trackByColor ? float(iso.levelMax) : iso.tempMax; }

}  // namespace

int BandScale::LevelAt(float y) const {
    if (Height() <= 0.0f) return 0;
    // The fraction is cut off: halfway up a bar of height 370 is 185 * 255 / 370 = 127.5, which
    // becomes level 127.
    return int(Distance(*this, y) * 255.0f / Height());
}

float BandScale::TemperatureAt(float y) const {
    if (Height() <= 0.0f) return low;
    // Halfway up a bar showing 20 to 40 degrees this gives 30.
    return Distance(*this, y) * (high - low) / Height() + low;
}

// Temperatures are clamped to the display range, so a band from 30 to 50 on a bar showing 20 to 40
// runs from the middle to the top edge. Levels are used as they are. When the scale is unusable,
// rect is left untouched.
bool BandRect(const EngineIsothermConfigV2& iso, const BandScale& s, RectF& rect) {
    if (!s.Usable()) return false;
    const float b = s.bar.bottom, h = s.Height();
    rect.left = s.bar.left;
    rect.right = s.bar.right - 1.0f;
    if (iso.trackByColor) {
        rect.top = b - h * float(iso.levelMax) / 255.0f;
        rect.bottom = b - h * float(iso.levelMin) / 255.0f;
    } else {
        const float span = s.high - s.low;
        rect.top = b - h * (std::clamp(iso.tempMax, s.low, s.high) - s.low) / span;
        rect.bottom = b - h * (std::clamp(iso.tempMin, s.low, s.high) - s.low) / span;
    }
    return true;
}

void NormalizeIsotherm(EngineIsothermConfigV2& iso, const BandScale& s) {
    const uint32_t kind = iso.isoType;
    if (iso.trackByColor) {
        // Crossed ends first become equal at the minimum, and the steps below then pull them
        // apart.
        if (iso.levelMax < iso.levelMin) iso.levelMax = iso.levelMin;
        if (iso.levelMax != iso.levelMin) return;
        if (kind == 0) {
            // Level 255 has nothing above it, so 255/255 becomes 254/255, while 100/100 becomes
            // 100/101.
            if (iso.levelMax == 255)
                iso.levelMin = 254;
            else
                iso.levelMax += 1;
        } else if (kind == 1) {
            iso.levelMin = 254;
        } else if (kind == 2) {
            iso.levelMax = 1;
        }
        return;
    }
    if (iso.tempMax < iso.tempMin) iso.tempMax = iso.tempMin;
    if (iso.tempMax != iso.tempMin) return;
    if (kind == 0) {
        // With a display of 20 to 40, ends of 30/30 become 30 to 31. Ends of 10/10 become 10 to
        // 21, so that one degree shows on the bar, and 45/45 becomes 39 to 45 for the same reason.
        if (iso.tempMax < s.high)
            iso.tempMax = s.low >= iso.tempMin ? s.low + 1.0f : iso.tempMax + 1.0f;
        else
            iso.tempMin = s.high - 1.0f;
    } else if (kind == 1) {
        iso.tempMin = s.high - 1.0f;
    } else if (kind == 2) {
        iso.tempMax = s.low + 1.0f;
    }
}

// At most one field is set, because the search stops at the first band hit.
BandHover HoverBands(const IsothermRecord (&isotherms)[kIsothermCount], const BandScale& s, PointF p) {
    BandHover hover;
    for (int i = kIsothermCount - 1; i >= 0; --i) {
        const EngineIsothermConfigV2& iso = isotherms[i].config;
        RectF r;
        if (!iso.enabled || !BandRect(iso, s, r)) continue;
        if (p.x < r.left || p.x > r.right) continue;
        // The outer 8 pixels at each end count as edges. In a band from y 100 to 110 the two zones
        // overlap, and y 105 goes to the top because it is tested first. The open end of a kind 1
        // or kind 2 band cannot be grabbed and counts as body.
        if (p.y >= r.top && p.y <= r.top + 8.0f && iso.isoType != 1) {
            hover.top = i;
        } else if (p.y >= r.bottom - 8.0f && p.y <= r.bottom && iso.isoType != 2) {
            hover.bottom = i;
        } else if (p.y >= r.top && p.y <= r.bottom) {
            hover.body = i;
        } else {
            continue;
        }
        break;
    }
    return hover;
}

// The caller has to pass the returned edge into the next call. With a band of 100 to 150, dragging
// the top down to level 80 gives 80 to 100 and returns Bottom, so the pointer keeps hold of the
// end it moves.
BandEdge MoveEdge(EngineIsothermConfigV2& iso, BandEdge edge, float y, const BandScale& s) {
    if (!s.Usable()) return edge;
    const float v = ValueAt(iso, s, y);
    if (edge == BandEdge::Top) {
        SetMax(iso, v);
        if (Max(iso) < Min(iso)) {
            // The old minimum is saved first, because the next line overwrites it.
            const float min = Min(iso);
            SetMin(iso, v);
            SetMax(iso, min);
            return BandEdge::Bottom;
        }
        return BandEdge::Top;
    }
    SetMin(iso, v);
    if (Min(iso) > Max(iso)) {
        const float max = Max(iso);
        SetMax(iso, v);
        SetMin(iso, max);
        return BandEdge::Top;
    }
    return BandEdge::Bottom;
}

void MoveBand(EngineIsothermConfigV2& iso, float newTop, const BandScale& s) {
    RectF r;
    if (iso.isoType != 0 || !BandRect(iso, s, r)) return;
    // This is the height on the bar, after BandRect has clamped the temperatures, so a part of the
    // band outside the display range is not carried along.
    const float height = r.bottom - r.top;
    float top = std::clamp(newTop, s.bar.top, s.bar.bottom - height);
    if (height > s.Height()) top = s.bar.top;
    const float bottom = top + height;
    const float h = s.Height();
    const float dTop = s.bar.bottom - top, dBottom = s.bar.bottom - bottom;
    if (iso.trackByColor) {
        iso.levelMax = uint32_t(int(dTop * 255.0f / h));
        // Rounding can leave the distance slightly below zero, which must not reach the unsigned
        // level.
        iso.levelMin = uint32_t(int(std::max(dBottom, 0.0f) * 255.0f / h));
    } else {
        iso.tempMax = dTop * (s.high - s.low) / h + s.low;
        iso.tempMin = dBottom * (s.high - s.low) / h + s.low;
    }
}

int FirstFreeIsotherm(const IsothermRecord (&isotherms)[kIsothermCount]) {
    for (int i = 0; i < kIsothermCount; ++i)
        if (!isotherms[i].config.enabled) return i;
    return -1;
}

bool BandDrawing::Begin(int kind, const IsothermRecord (&isotherms)[kIsothermCount]) {
    // An earlier drawing is dropped even when no new one can start.
    Cancel();
    const int target = FirstFreeIsotherm(isotherms);
    // With every isotherm in use there is no slot to store into; drawing anyway would overwrite isotherm 0.
    if (target < 0 || kind < 0 || kind > 2) return false;
    working.index = uint32_t(target);
    working.config.color = uint32_t(kIsothermMarkerColors[target]);
    working.config.isoType = uint32_t(kind);
    // The open end is fixed here, and Press and Follow then set only the other one.
    if (kind == 1) working.config.levelMax = 255;
    if (kind == 2) working.config.levelMin = 0;
    editing = 1;
    return true;
}

void BandDrawing::Cancel() {
    ResetIsotherm(working, 0);
    editing = 0;
    anchor = 0.0f;
}

void BandDrawing::Press(float y, const BandScale& s) {
    EngineIsothermConfigV2& iso = working.config;
    // The anchor is in the band's own terms, level or temperature, so Follow can compare it
    // directly with later values.
    anchor = ValueAt(iso, s, y);
    if (iso.isoType == 0) {
        SetMin(iso, anchor);
        SetMax(iso, anchor);
    } else if (iso.isoType == 1) {
        SetMin(iso, anchor);
    } else {
        SetMax(iso, anchor);
    }
    // Follow does nothing until this is set, so pointer moves before the press draw no band.
    iso.enabled = 1;
}

void BandDrawing::Follow(float y, const BandScale& s) {
    EngineIsothermConfigV2& iso = working.config;
    if (!iso.enabled) return;
    const float v = ValueAt(iso, s, y);
    if (iso.isoType == 0) {
        // Dragging upward from the press must not collapse the band onto one level.
        SetMin(iso, std::min(anchor, v));
        // With the anchor at 100, a pointer at 140 gives 100 to 140 and one at 60 gives 60 to 100,
        // so the ends stay in order without a swap.
        SetMax(iso, std::max(anchor, v));
    } else if (iso.isoType == 1) {
        SetMin(iso, v);
    } else {
        SetMax(iso, v);
    }
}
