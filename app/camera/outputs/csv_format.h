#pragma once
// Number formatting of the CSV files: exactly printf's "%.1f" / "%.2f" (the exact binary value correctly
// rounded, "-0.0" kept), through std::to_chars so that a million cells a tick stay cheap; NaN is written as
// "nan" whatever the C runtime would print, so that every reader parses it.
#include <string>

// Appends v with the given number of decimals.
void AppendFixed(std::string& out, double v, int decimals);
// Appends the float v with one decimal (the temperature cells): the float's own value, as "%.1f" of it.
void AppendCell(std::string& out, float v);
std::string FixedText(double v, int decimals);

// ConvertCelsToFah of Qvlink, inline for the cell loops: the same single-precision expression.
inline float CelsiusToFahrenheit(float c) { return c * 1.8f + 32.0f; }
// A cell's temperature in the unit of TEMP_FORMAT: 1 Fahrenheit, any other value Celsius.
inline float CellTemperature(float c, int tempFormat) { return tempFormat == 1 ? CelsiusToFahrenheit(c) : c; }
