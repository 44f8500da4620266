#pragma once
// One point of a time plot: when, and a ROI's maximum, minimum and mean temperature then (Celsius).
#include "mfc/ole_datetime.h"

struct TimePlotSample {
    COleDateTime time;
    float max = 0.0f;
    float min = 0.0f;
    float mean = 0.0f;
};
