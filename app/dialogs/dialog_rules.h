#pragma once
// The settings dialogs' computations apart from their windows: parsing typed numbers, display units, isotherm
// end conversion between temperatures and grey levels, range checks and the
// clamps of every typed value.
#include "app/records/engine_layouts.h"
#include "mfc/cstring.h"

// Typed text as the C runtime reads it: leading number, anything else 0.
int ParseIntText(const CString& text);
float ParseFloatText(const CString& text);

// Display unit of TEMP_FORMAT: 0 Celsius, 1 Fahrenheit, any other shows and stores 0.
float TempToDisplay(int tempFormat, float celsius);
float TempFromDisplay(int tempFormat, float shown);
// A temperature difference (zero offset): x 1.8 in Fahrenheit.
float DeltaToDisplay(int tempFormat, float celsius);
float DeltaFromDisplay(int tempFormat, float shown);
CString FormatTemp1(int tempFormat, float celsius);   // "%.1f" in the display unit
CString FormatDelta1(int tempFormat, float celsius);  // "%.1f" of the difference

// The isotherm's ends as the dialogs edit them.
struct IsoEnds {
    float tempMin = 0.0f;
    float tempMax = 0.0f;
    int levelMin = 0;
    int levelMax = 0;
};

// The temperatures that map to grey levels 0 and 255, and the camera's range.
struct TrackRange {
    float low = 0.0f;
    float high = 0.0f;
    float cameraMin = 0.0f;
    float cameraMax = 0.0f;
};

// Converts the ends between temperatures (mode 0) and grey levels (mode 1)
// for an isotherm of type isoType (0 band, 1 open upwards, 2 open downwards).
// An empty low..high falls back on the camera's range; when that is empty too
// the levels become 0 and 255. Levels end inside 0..255 and temperatures
// inside the camera's range, so a band beyond the range keeps its order.
void SwitchIsoTrackMode(IsoEnds& ends, int isoType, int mode, const TrackRange& range);

template <class Band>
IsoEnds EndsOf(const Band& b) {
    IsoEnds e;
    e.tempMin = b.tempMin;
    e.tempMax = b.tempMax;
    e.levelMin = static_cast<int>(b.levelMin);
    e.levelMax = static_cast<int>(b.levelMax);
    return e;
}
template <class Band>
void StoreEnds(Band& b, const IsoEnds& e) {
    b.tempMin = e.tempMin;
    b.tempMax = e.tempMax;
    b.levelMin = static_cast<uint32_t>(e.levelMin);
    b.levelMax = static_cast<uint32_t>(e.levelMax);
}

// The band's ends and mode after a switch of its tracking mode (0 temperatures, 1 grey levels).
template <class Band>
void SwitchBandTrackMode(Band& b, int mode, const TrackRange& range) {
    IsoEnds ends = EndsOf(b);
    SwitchIsoTrackMode(ends, static_cast<int>(b.isoType), mode, range);
    StoreEnds(b, ends);
    b.trackByColor = static_cast<uint32_t>(mode);
}

// An end's caption from its format ("Max (%s)"): the display unit for temperatures; grey levels are palette
// steps of the level window, not temperatures, so their caption names no unit at all ("Max").
CString IsoEndCaption(const CString& format, int trackByColor, const CString& tempUnit);

// OK and Apply accept an isotherm only when its lower end lies below its upper end.
bool IsoEndsOrdered(int trackByColor, const IsoEnds& ends);

// A typed isotherm end: a grey level (0..255) or a temperature in the display
// unit clamped to the camera's range; what is stored and what is shown.
struct TypedEnd {
    int level = 0;
    float celsius = 0.0f;
    CString shown;
};
TypedEnd AcceptIsoEnd(const CString& text, int trackByColor, int tempFormat, float cameraMin, float cameraMax);
// Stores a typed end as the upper or the lower end of the band, in the band's mode.
template <class Band>
void StoreTypedEnd(Band& b, bool upper, const TypedEnd& typed) {
    if (b.trackByColor)
        (upper ? b.levelMax : b.levelMin) = static_cast<uint32_t>(typed.level);
    else
        (upper ? b.tempMax : b.tempMin) = typed.celsius;
}

// Opening a band towards its upper end (type 1) or its lower end (type 2) moves that end to the end of the scale:
// grey level 255 or 0, or the camera's range when one is known (cameraRange: min, max).
template <class Band>
void OpenBandEnd(Band& b, int type, const float* cameraRange) {
    b.isoType = static_cast<uint32_t>(type);
    if (type == 1) {
        if (b.trackByColor)
            b.levelMax = 255;
        else if (cameraRange)
            b.tempMax = cameraRange[1];
    } else {
        if (b.trackByColor)
            b.levelMin = 0;
        else if (cameraRange)
            b.tempMin = cameraRange[0];
    }
}

// The slider position of an alpha: whole percent, robust against the float's
// representation (0.53f is 52.99..., still 53).
int AlphaToPercent(float alpha);

// A typed correction value by what it edits; what is stored (°C for temperatures) and shown.
enum class CorrectionField { Emissivity, AtmosphereTemp, Transmission, ZeroOffset };
struct TypedCorrection {
    float value = 0.0f;
    CString shown;
};
TypedCorrection AcceptCorrection(CorrectionField field, const CString& text, int tempFormat);
// The zero-offset label's range, "(-20 ~ 20)" in Celsius, "(-36 ~ 36)" in Fahrenheit.
CString ZeroOffsetLabel(const CString& name, const CString& unit, int tempFormat);

// The environment dialog's typed whole numbers by edit target (1 log days, 2
// output interval, 3 refresh interval, 5..7 alarm timing); other targets unchanged.
int ClampEnvironmentValue(int target, int value);

// The 13 palette names; empty for any other index.
CString GetPaletteName(int index);

// A stored ROI index is a user ROI only inside 1..19.
inline bool IsUserROIIndex(int index) { return index >= 1 && index <= 19; }
