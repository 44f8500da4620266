#pragma once
// The isotherm bands of the colour bar as plain arithmetic: where a band sits on the bar, the value a bar
// position stands for, hover and grab rules, edge and body drags, drawing a new band and keeping its ends
// ordered. The colour bar window only feeds mouse points in and paints what comes out.
#include "app/records/camera_records.h"
#include "app/foundation/value_types.h"

// Marker colours of isotherms 0..3 (red in the low byte): red, green, blue, yellow.
extern const int kIsothermMarkerColors[kIsothermCount];

// The bar from its client rectangle: 20 px wide, 15 px in from the top and the bottom.
RectF ColorbarRect(const RectF& client);

// What positions on the bar mean: the bar rectangle and the display range (deg C) of the grey mapping.
struct BandScale {
    RectF bar;
    float low = 0.0f;
    float high = 0.0f;

    float Height() const { return bar.bottom - bar.top; }
    // A bar of no height or an empty range gives no geometry: nothing is drawn, hovered or edited.
    bool Usable() const { return Height() > 0.0f && high > low; }
    // The grey level (0..255) and the temperature a y position stands for; y is clamped to the bar.
    int LevelAt(float y) const;
    float TemperatureAt(float y) const;
};

// The band of an isotherm on the bar (x from the bar's left to its right - 1); false when the scale is unusable.
bool BandRect(const EngineIsothermConfigV2& iso, const BandScale& s, RectF& rect);

// MIN below MAX: equal ends are pulled apart by one level or one degree the way the kind allows.
void NormalizeIsotherm(EngineIsothermConfigV2& iso, const BandScale& s);

// Which band part a point is over, searching isotherms 3 down to 0 (enabled ones only); -1 where none.
struct BandHover {
    int body = -1;
    int top = -1;
    int bottom = -1;
};
BandHover HoverBands(const IsothermRecord (&isotherms)[kIsothermCount], const BandScale& s, PointF p);

enum class BandEdge { Top, Bottom };
// The grabbed edge follows y; dragged across the other end, the two ends swap and the grab passes to the
// other edge, which is returned.
BandEdge MoveEdge(EngineIsothermConfigV2& iso, BandEdge edge, float y, const BandScale& s);
// A band between two ends (kind 0) moves as a whole with its top at newTop, kept on the bar; open bands stay.
void MoveBand(EngineIsothermConfigV2& iso, float newTop, const BandScale& s);

// The isotherm a new band is drawn into: the first disabled one, -1 when all four are in use.
int FirstFreeIsotherm(const IsothermRecord (&isotherms)[kIsothermCount]);

// A new band being drawn with the mouse.
struct BandDrawing {
    IsothermRecord working;
    int editing = 0;
    // The value at the press, which a kind-0 band keeps as one of its ends.
    float anchor = 0.0f;

    // Starts a drawing of kind 0 (between two ends), 1 (open upwards) or 2 (open downwards) into the first
    // free isotherm. False, with nothing started, when all four isotherms are in use.
    bool Begin(int kind, const IsothermRecord (&isotherms)[kIsothermCount]);
    void Cancel();
    // The press at y: the band appears there.
    void Press(float y, const BandScale& s);
    // The pointer moved to y (and the button is released there): a kind-0 band spans press to pointer, an
    // open band moves its one free end.
    void Follow(float y, const BandScale& s);
};
