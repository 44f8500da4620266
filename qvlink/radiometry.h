// Emissivity and transmission correction (Sakuma-Hattori signal model) used by the older functions.
#pragma once

#include <cstdint>

namespace qvlink {

float SignalOf(float celsius);
float TemperatureOfSignal(float signal);
// Object temperature from a temperature measured at the reference emissivity 0.95.
float CorrectTemperature(float measured, float emissivity, float transmission, float ambient);
// The inverse: what the camera reports for an object of the given temperature.
float UncorrectTemperature(float object, float emissivity, float transmission, float ambient);
// The truncating test by which the older functions skip a correction.
bool IsNeutralCorrection(float emissivity, float ambient, float transmission);
// The raw value of a temperature in a caller's 65,536-entry table: the index before the first entry
// above t; 65535 when that is the first or second entry or none is above.
uint16_t TableTempToRaw(const float* table, float t);
// Face temperature from the hot-area mean (the mean itself from 50 degrees up).
float FaceTempFromMean(float mean);

}  // namespace qvlink
