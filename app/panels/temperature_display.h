#pragma once
// How a temperature held in degrees Celsius is shown for the unit setting (TEMP_FORMAT): 0 unchanged,
// 1 Fahrenheit, any other value 0.0. A difference (standard deviation, zero offset) scales by 1.8 instead.

float DisplayTemperature(float celsius, int tempFormat);
float DisplayTemperatureDelta(float celsius, int tempFormat);
