/*
 * Converts Celsius values for display; temperatures and differences need separate functions
 * because only a temperature takes the Fahrenheit offset.
 */
#include "app/panels/temperature_display.h"

#include "qvlink/qvlink.h"

float DisplayTemperature(float celsius, int tempFormat) {
    if (tempFormat == 0) return celsius;
    if (tempFormat == 1) return ConvertCelsToFah(celsius);
    return 0.0f;
}

float DisplayTemperatureDelta(float celsius, int tempFormat) {
    if (tempFormat == 0) return celsius;
    if (tempFormat == 1) return celsius * 1.8f;
    return 0.0f;
}
