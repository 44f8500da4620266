/*
 * Computes what the settings dialogs store and show, without touching a window or keeping state
 * between calls. Typed text is parsed, limited and returned with the text to show, so a field and
 * its stored value come from one calculation. Temperatures are held in Celsius and converted only
 * on the way to or from the display.
 */
#include "app/dialogs/dialog_rules.h"

#include "app/foundation/text_format.h"
#include "qvlink/qvlink.h"

#include <cmath>
#include <cstdlib>

namespace {

CString Printf(const wchar_t* format, double value) {
    CString s;
    s.Format(format, value);
    return s;
}

}  // namespace

int ParseIntText(const CString& text) { return _wtoi(text.GetString()); }

float ParseFloatText(const CString& text) {
    const double v = _wtof(text.GetString());
    // A huge typed number must not become infinity before it is clamped.
    if (!std::isfinite(v)) return 0.0f;
    // The limit lies just under the largest float, about 3.4e38, so the cast below stays in range.
    // Typing 1e50 gives 3e38, which a later clamp cuts to its upper limit, while 1e999 is already
    // infinite as a double and gives 0.
    if (v > 3.0e38) return 3.0e38f;
    if (v < -3.0e38) return -3.0e38f;
    return static_cast<float>(v);
}

float TempToDisplay(int tempFormat, float celsius) {
    if (tempFormat == 0) return celsius;
    return tempFormat == 1 ? ConvertCelsToFah(celsius) : 0.0f;
}

float TempFromDisplay(int tempFormat, float shown) {
    if (tempFormat == 0) return shown;
    return tempFormat == 1 ? ConvertFahToCels(shown) : 0.0f;
}

float DeltaToDisplay(int tempFormat, float celsius) {
    if (tempFormat == 0) return celsius;
    // A difference takes the scale but not the offset of 32: 10 degrees Celsius apart are 18
    // Fahrenheit apart.
    return tempFormat == 1 ? celsius * 1.8f : 0.0f;
}

float DeltaFromDisplay(int tempFormat, float shown) {
    if (tempFormat == 0) return shown;
    return tempFormat == 1 ? shown / 1.8f : 0.0f;
}

CString FormatTemp1(int tempFormat, float celsius) { return Printf(L"%.1f", TempToDisplay(tempFormat, celsius)); }
CString FormatDelta1(int tempFormat, float celsius) { return Printf(L"%.1f", DeltaToDisplay(tempFormat, celsius)); }

void SwitchIsoTrackMode(IsoEnds& e, int isoType, int mode, const TrackRange& r) {
    float low = r.low, high = r.high;
    // A uniform image or ROI gives no span to map through: the camera's range stands in.
    if (!(high > low)) {
        low = r.cameraMin;
        high = r.cameraMax;
    }
    // Tested again after the fallback, since the camera's range may be empty too; toLevel would
    // then divide by zero.
    const bool degenerate = !(high > low);
    // The camera's limits are put in order here, so the clamps below work even when they arrive
    // swapped.
    const float cameraMin = r.cameraMin < r.cameraMax ? r.cameraMin : r.cameraMax;
    const float cameraMax = r.cameraMin < r.cameraMax ? r.cameraMax : r.cameraMin;
    if (mode == 1) {
        auto toLevel = [&](float t) {
            // With low 20 and high 120, a temperature of 70 gives 127.5 and is cut to level 127.
            // The limits are tested before the cast, so a far-off temperature cannot overflow the
            // int.
            const double v = (double(t) - low) * 255.0 / (double(high) - low);
            if (v >= 255.0) return 255;
            if (v <= 0.0) return 0;
            return static_cast<int>(v);
        };
        e.levelMax = degenerate ? 255 : toLevel(e.tempMax);
        e.levelMin = degenerate ? 0 : toLevel(e.tempMin);
        // An open end belongs at the end of the scale whatever temperature it held before.
        if (isoType == 1) e.levelMax = 255;
        if (isoType == 2) e.levelMin = 0;
    } else {
        auto clampLevel = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
        // Level 127 on 20..120 gives about 69.8, not the 70 it may have come from: switching to
        // levels and back can shift an end by up to one level step.
        auto toTemp = [&](int level) { return (high - low) * clampLevel(level) / 255.0f + low; };
        e.tempMax = isoType == 1 ? cameraMax : toTemp(e.levelMax);
        e.tempMin = isoType == 2 ? cameraMin : toTemp(e.levelMin);
        auto clampTemp = [&](float t) { return t > cameraMax ? cameraMax : (t < cameraMin ? cameraMin : t); };
        // The image's span may reach beyond the camera's range, so the mapped ends are limited
        // once more.
        e.tempMax = clampTemp(e.tempMax);
        e.tempMin = clampTemp(e.tempMin);
    }
}

bool IsoEndsOrdered(int trackByColor, const IsoEnds& e) {
    // Equal ends are refused in both modes.
    return trackByColor ? e.levelMax > e.levelMin : e.tempMin < e.tempMax;
}

TypedEnd AcceptIsoEnd(const CString& text, int trackByColor, int tempFormat, float cameraMin, float cameraMax) {
    TypedEnd out;
    if (trackByColor) {
        int v = ParseIntText(text);
        out.level = v < 0 ? 0 : (v > 255 ? 255 : v);
        out.shown.Format(L"%d", out.level);
        return out;
    }
    // The limits are converted rather than the typed value, so the comparison and the shown text
    // use the user's unit. For a camera range of 0 to 100 °C in Fahrenheit, typing 250 shows
    // "212.0" and stores 100 °C.
    const float lo = TempToDisplay(tempFormat, cameraMin), hi = TempToDisplay(tempFormat, cameraMax);
    float v = ParseFloatText(text);
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    out.celsius = TempFromDisplay(tempFormat, v);
    out.shown.Format(L"%.1f", v);
    return out;
}

int AlphaToPercent(float alpha) {
    // The small addition lifts 52.999997 over 53 before the floor, yet a true 52.99 still gives
    // 52.
    const double v = std::floor(double(alpha) * 100.0 + 1e-3);
    // NaN fails this test as well and gives 0 instead of reaching the cast.
    if (!(v >= 0.0)) return 0;
    return v > 100.0 ? 100 : static_cast<int>(v);
}

TypedCorrection AcceptCorrection(CorrectionField field, const CString& text, int tempFormat) {
    TypedCorrection out;
    float v = ParseFloatText(text);
    switch (field) {
        case CorrectionField::Emissivity:
        case CorrectionField::Transmission:
            out.value = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            out.shown.Format(L"%.2f", out.value);
            break;
        case CorrectionField::AtmosphereTemp:
            out.value = TempFromDisplay(tempFormat, v);
            // The text repeats the typed number rather than converting the stored one back, so no
            // rounding from the conversion shows.
            out.shown.Format(L"%.1f", tempFormat == 0 || tempFormat == 1 ? v : 0.0f);
            break;
        case CorrectionField::ZeroOffset: {
            float c = DeltaFromDisplay(tempFormat, v);
            // The limit applies in Celsius and the text is made from the limited value: 50 typed
            // in Fahrenheit is about 27.8, becomes 20 and shows as "36.0".
            out.value = c < -20.0f ? -20.0f : (c > 20.0f ? 20.0f : c);
            out.shown = FormatDelta1(tempFormat, out.value);
            break;
        }
    }
    return out;
}

CString IsoEndCaption(const CString& format, int trackByColor, const CString& tempUnit) {
    if (!trackByColor) return FormatText(format, {tempUnit});
    CString caption = format;
    // Removing the placeholder leaves "Max " with its space, which Trim takes off.
    caption.Replace(L"(%s)", L"");
    caption.Trim();
    return caption;
}

CString ZeroOffsetLabel(const CString& name, const CString& unit, int tempFormat) {
    CString s;
    // These limits repeat the clamp in AcceptCorrection; the two must change together or the label
    // names a wrong range.
    const double low = DeltaToDisplay(tempFormat, -20.0f), high = DeltaToDisplay(tempFormat, 20.0f);
    s.Format(L"%s (%s)\r\n(%.f ~ %.f)", name.GetString(), unit.GetString(), low, high);
    return s;
}

int ClampEnvironmentValue(int target, int v) {
    // Both bounds are allowed values. Text without a number parses as 0 and so lands on the lower
    // bound, such as 3 for target 1.
    auto clamp = [v](int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    switch (target) {
        case 1: return clamp(3, 30);
        case 2: return clamp(1000, 5000);
        case 3: return clamp(100, 1000);
        case 5:
        case 6:
        case 7: return clamp(0, 5000);
        default: return v;
    }
}

CString GetPaletteName(int index) {
    static const wchar_t* const kNames[] = {L"Glowbow", L"Grey",    L"Grey10",   L"GreyRed", L"Iron",
                                            L"Iron10",  L"Medical", L"MidGreen", L"MidGrey", L"Rain10",
                                            L"Rain900", L"Rainbow", L"Yellow"};
    // The bound follows the table's length. A name's position is its index, so inserting one in
    // the middle renames those after it.
    if (index < 0 || index >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return CString();
    return kNames[index];
}
