// Emissivity and transmission correction (Sakuma-Hattori signal model) used by the older functions.
#pragma once

namespace qvlink {

float SignalOf(float celsius);
float TemperatureOfSignal(float signal);
// Object temperature from a temperature measured at the reference emissivity 0.95.
float CorrectTemperature(float measured, float emissivity, float transmission, float ambient);
// The inverse: what the camera reports for an object of the given temperature.
float UncorrectTemperature(float object, float emissivity, float transmission, float ambient);
// The truncating test by which the older functions skip a correction.
bool IsNeutralCorrection(float emissivity, float ambient, float transmission);
// Face temperature from the hot-area mean (the mean itself from 50 degrees up).
float FaceTempFromMean(float mean);

}  // namespace qvlink
