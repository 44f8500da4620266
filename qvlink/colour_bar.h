// The geometry and texts of the GDI colour bar and the hot and cold markers, apart from the drawing.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qvlink {

constexpr int kBarMargin = 18;  // rows above and below the palette, where the top and bottom labels go

struct ColorBarTick {
    int y;
    int length;  // 8 major, 3 or 5 minor
    bool labelled;
    int label;
};

struct ColorBarScale {
    int top, bottom;  // whole values at the ends of the scale (Ht and Lb)
    int n, step, divisions;
    int majors, rest;  // whole steps between the ends, and what is left over
    int yTop, yBottom;
    std::vector<ColorBarTick> ticks;
};

// The top and bottom values of a level and span, in the unit (0 Celsius, 1 Fahrenheit, 2 Kelvin).
void ColorBarValues(float level, float span, int unit, float& top, float& bottom);
// The tick scale of a bar of barHeight rows between the values. When the scale has no whole step
// (less than about one degree), the values are not in order, or the bar has no rows, it is the end
// ticks alone.
ColorBarScale ComputeColorBarScale(float top, float bottom, int barHeight);
// "30.00°C" in UTF-8 (°F, K); empty for a unit without labels.
std::string ColorBarLabel(float value, int unit);

// Vertices of the hot marker at `hot` and the cold marker at `cold`, c pixels to each side.
struct MarkerTriangles {
    TRIVERTEX hot[3];
    TRIVERTEX cold[3];
};
MarkerTriangles MakeMarkers(POINT cold, POINT hot, int size);

}  // namespace qvlink
