#pragma once
// The rules behind what the image view draws over the image: the idle logo's place and fade, the alarm
// blink cycle, when the hot and cold markers take new values, where the markers, the cursor readout and the
// drawing-mode box go, and which pixels the value grid covers. Pure: clocks and sizes are passed in.
#include "app/foundation/value_types.h"
#include "app/view/view_geometry.h"

#include <windows.h>

// The logo of natural size centred on the client, shrunk (keeping its aspect) to leave 50 px left and right
// and then to the client height when it is still taller than the client less 60.
RectF LogoRect(const RectF& client, float logoWidth, float logoHeight);
// The fade's opacity: the effect value / 100, at most 1; 0 without the effect (a negative value).
float LogoOpacity(float effectValue);

// The alarm blink: each active effect shows for 500 ms in turn, then 500 ms of nothing, and again. Phases
// advance only when Advance is called (once a paint).
struct BlinkCycle {
    int cycle = -1;  // the entry showing, -1 none
    int showing = 0;
    DWORD shownSince = 0;
    DWORD darkSince = 0;

    void Reset(DWORD now);
    // The entry to draw now (0 .. entries - 1), or -1 for nothing.
    int Advance(int entries, DWORD now);
};

// Whether the hot and cold markers' labels take new values at this paint (the markers themselves follow every
// frame): on every paint at interval 0, after more than interval ms when positive (lastRefresh is then set to
// now), and always while panning or when the zoom level changed since the last marker draw.
bool MarkerRefreshDue(int interval, DWORD now, DWORD& lastRefresh, int panning, int level, int lastLevel);
// The cursor readout refreshes after more than interval ms; at an interval of 0 or less on every paint.
bool ReadoutRefreshDue(int interval, DWORD now, DWORD& lastRefresh);

struct PixelExtremes {
    float min = 0.0f, max = 0.0f;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool found = false;
};
// Columns trunc(left)..ceil(right) and rows trunc(top)..ceil(bottom) (end exclusive) of a zoom rectangle,
// kept within the image.
struct PixelSpan {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
PixelSpan VisiblePixels(const RectF& zoom, int width, int height);
// The coldest and hottest visible pixel, row by row with strict comparisons: the first wins a tie.
PixelExtremes FindVisibleExtremes(const float* temperatures, int width, const PixelSpan& span);
// Where a marker points: not zoomed the pixel's top-left corner times the fit scales, zoomed the centre of
// the pixel's cell on screen, kept in the client.
PointF MarkerPoint(const ViewGeometry& g, int x, int y, const RectF& client);

// The pixel the cursor readout names: never W or H.
void CursorPixel(const ViewGeometry& g, PointF cursor, int& x, int& y);
// The readout's text box: 100 x 50 below the cursor, kept in the client, whole pixels.
RectF CursorBox(PointF cursor, const RectF& client);
// The drawing-mode box for a text of w x h at the top-right corner.
RectF ModeBox(const RectF& client, float textWidth, float textHeight);
// A value box in a grid cell: 60 x 20 above the cell's bottom, narrowed to the cell less 2 px.
RectF GridValueBox(const RectF& cell);
