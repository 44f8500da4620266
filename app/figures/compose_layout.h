#pragma once
// The pure geometry and texts of an exported picture: output size, the image, colour-bar and
// time-stamp regions, colour-bar ticks, isotherm bands on the bar, marker figures and label placement (the
// live view places its markers by the same rules). No Direct2D: tested as tables.
#include "app/records/camera_records.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

struct LayoutRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};
struct LayoutPoint {
    float x = 0, y = 0;
};

// IMG_SIZE 0 the sensor size, 1 480 x 360, 2 640 x 480, 3 1024 x 768; any other value counts as 0.
void OutputSizeFor(int imgSize, uint32_t sensorWidth, uint32_t sensorHeight, int& width, int& height);

struct ComposeLayout {
    LayoutRect image;  // (0, 0, g, h)
    LayoutRect bar;    // the colour-bar band (g, 0, W, h), when the bar is included
    LayoutRect stamp;  // (0, H - 40, W, H), when the time stamp is included
    bool hasBar = false;
    bool hasStamp = false;
    bool stampBand = false;  // location 1: the band is filled and the image ends above it
};
ComposeLayout LayoutFor(int width, int height, bool colorBar, bool timeStamp, int timeStampLocation);

// The bar inside a band (l + 5, t + 10, l + 20, b - 10).
LayoutRect ColorBarRect(const LayoutRect& band);
// Tick i (0 at the bottom .. 8): its y.
float ColorBarTickY(const LayoutRect& bar, int i);
// The value of tick i: the mean of levels 32i and 32i + 1 for i < 8, level 256 for i = 8; in the unit of
// TEMP_FORMAT (0 Celsius, 1 Fahrenheit, else 0.0).
float ColorBarTickValue(const float* levels, int i, int tempFormat);
// A temperature for display by TEMP_FORMAT.
float DisplayTemperature(float celsius, int tempFormat);

// The band of an isotherm over the bar: grey levels (trackByColor), or temperatures clamped to the grey
// configuration [low, high]. False when nothing is drawn (a temperature band while high <= low).
bool IsothermBandOnBar(const EngineIsothermConfigV2& iso, const LayoutRect& bar, float low, float high, float& top,
                       float& bottom);

// The marker figure at a point: the point, (x - 7, y + 15), (x, y + 12), (x + 7, y + 15).
std::array<LayoutPoint, 4> MarkerFigure(LayoutPoint p);

struct LabelPlacement {
    int rule = 0;
    float angle = 0;
    LayoutRect marker;  // M, 16 pixels
    LayoutRect anchor;  // A: M moved by the rule's offset
    LayoutRect label;   // A widened by 40 left and right, 10 up and down
};
// PlaceLabelBox (point, 0 lowest or 1 highest, bounds): the first of the ten rules that applies.
LabelPlacement PlaceLabelBox(LayoutPoint p, int index, const LayoutRect& bounds);

// The time stamp of TIMESTAMP_FORMAT 0 "%Y-%m-%d %H:%M:%S", 1 "%d-%m-%Y %H:%M:%S", 2 "%m-%d-%Y %H:%M:%S";
// any other format "".
std::wstring TimestampText(int format, const SYSTEMTIME& time);
