// Temperature units and radiometric helpers.
#include <cmath>
#include <cstring>

#include "qvlink/qvlink.h"
#include "radiometry.h"

namespace qvlink {

namespace {
constexpr float kC2 = 14387.752f;
constexpr float kA = 9.364f;
constexpr float kB = 178.4f;
// kB / kA: change it together with them, or TemperatureOfSignal no longer undoes SignalOf.
constexpr float kBOverA = 19.051685f;
constexpr float kKelvin = 273.15f;
constexpr float kReference = 0.95f;
}  // namespace

// Signal along a Planck-shaped curve that rises with temperature; valid above about -292.2, where
// scaled becomes positive.
float SignalOf(float celsius) {
    const float scaled = (celsius + kKelvin) * kA + kB;
    const float quotient = kC2 / scaled;
    return float(1.0 / (std::exp(double(quotient)) - 1.0));
}

// Solves SignalOf for the temperature. A signal of 0 ends at about -292.2.
float TemperatureOfSignal(float signal) {
    const double s = signal;
    return float(double(kC2) / (double(kA) * std::log(1.0 + 1.0 / s)) - double(kBOverA) - double(kKelvin));
}

// Mixes signals, not degrees. The weights add up to 1: with g = 1, 5% ambient and 95% measured. g
// must not be 0.
float CorrectTemperature(float measured, float emissivity, float transmission, float ambient) {
    const float g = emissivity * transmission;
    const float s = SignalOf(ambient) * (g - kReference) / g + SignalOf(measured) * kReference / g;
    return TemperatureOfSignal(s);
}

// CorrectTemperature solved for the measured signal; both formulas must change together to stay
// inverse.
float UncorrectTemperature(float object, float emissivity, float transmission, float ambient) {
    const float g = emissivity * transmission;
    const float s = (g * SignalOf(object) - (g - kReference) * SignalOf(ambient)) / kReference;
    return TemperatureOfSignal(s);
}

// With these values g equals kReference and ambient drops out of CorrectTemperature. Truncation
// lets 0.955 pass as 95, but not 0.949. Ambient comes before transmission here.
bool IsNeutralCorrection(float emissivity, float ambient, float transmission) {
    const float e = emissivity * 100.0f, a = ambient * 100.0f, t = transmission * 100.0f;
    return int(e) == 95 && int(a) == 2000 && int(t) == 100;
}

// Index before the first entry above t: a first hit at 1000 gives 999. The table must hold 65536
// ascending temperatures; 65535 means no entry is above t, or the first one is at index 0 or 1.
uint16_t TableTempToRaw(const float* table, float t) {
    for (int i = 0; i < 65536; ++i) {
        if (table[i] > t) return i >= 2 ? uint16_t(i - 1) : uint16_t(65535);
    }
    return 65535;
}

// Quartic around 27.7: a mean of 37.7 has d = 10 and gives about 38.83; 50 and above pass
// unchanged.
float FaceTempFromMean(float mean) {
    if (mean >= 50.0f) return mean;
    const float d = mean - 27.7f;
    const double dd = d;
    const double face =
        0.03189 * dd * dd * dd - 0.0009033 * dd * dd * dd * dd - 0.315 * dd * dd + double(1.32f * d) + 34.27;
    return float(face);
}

}  // namespace qvlink

using namespace qvlink;

namespace {

// Corrects linearly in raw counts, not through SignalOf: g = 0.5, ambient 8000 and raw 9000 give
// 10000. -1000 marks a null argument.
float RawCorrected(const float* table, const IRF_TEMP_CORR_T* c, uint16_t raw) {
    if (!table || !c) return -1000.0f;
    const float ambientRaw = float(TableTempToRaw(table, c->ambient));
    const float g = c->emissivity * c->transmission;
    float r = ((g - 1.0f) * ambientRaw + float(raw)) / g;
    // Clamp in floating point: a zero gain gives inf or NaN, which no integer conversion may see.
    if (!(r > 0.0f)) r = 0.0f;
    if (r > 65535.0f) r = 65535.0f;
    return table[int(r)];
}

}  // namespace

extern "C" {

float ConvertCelsToFah(float c) { return c * 1.8f + 32.0f; }
float ConvertFahToCels(float f) { return (f - 32.0f) / 1.8f; }
float ConvertKelvToCels(float k) { return k - 273.15f; }
float ConvertCelToKel(float c) { return c + 273.15f; }
float ConvertKelvToFah(float k) { return (k - 273.15f) * 1.8f + 32.0f; }
float ConvertFahToKel(float f) { return (f - 32.0f) / 1.8f + 273.15f; }

float GetCorrectedTemp(const float* table, const IRF_TEMP_CORR_T* correction, uint16_t raw) {
    return RawCorrected(table, correction, raw);
}

float GetIRdataToTemp(uint16_t raw, const float* table, const IRF_TEMP_CORR_T* correction) {
    return RawCorrected(table, correction, raw);
}

// Rectangles are left, top, right, bottom, the last two exclusive; only the overlap counts. No
// height is passed, so the image must hold all rows above the smaller bottom. An error leaves the
// outputs untouched.
IRF_STATUS GetFaceTemp(const float* image, const int* rectA, const int* rectB, float* faceTemp, float* hotAreaMean,
                       int width) {
    if (!image || !faceTemp || !rectA || !rectB || width <= 0) return IRF_BUFFER_ERROR;
    int left = rectA[0] > rectB[0] ? rectA[0] : rectB[0];
    int top = rectA[1] > rectB[1] ? rectA[1] : rectB[1];
    int right = rectA[2] < rectB[2] ? rectA[2] : rectB[2];
    const int bottom = rectA[3] < rectB[3] ? rectA[3] : rectB[3];
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > width) right = width - 1;

    int hist[701] = {};
    int total = 0;
    for (int y = top; y < bottom; ++y) {
        const float* row = image + size_t(y) * size_t(width);
        for (int x = left; x < right; ++x) {
            const float t = row[x];
            // Range checked in float first: a huge or infinite value has no int conversion.
            if (!(t >= 0.0f && t < 70.1f)) continue;
            const int bin = int(t * 10.0f);  // 0..700: below 70.1 the product stays below 701
            ++hist[bin];
            ++total;
        }
    }
    if (total == 0) return IRF_BUFFER_ERROR;

    // Needs no bound check: total > 0 means some bin is filled.
    int last = 700;
    while (hist[last] == 0) --last;
    // Rounded down: 1010 pixels give 50, fewer than 20 give 0. q stays below total, so the walk
    // down from the hottest bin always sets t.
    const int q = int(total * 0.05);
    int sum = 0, t = 0;
    for (int b = last; b >= 0; --b) {
        sum += hist[b];
        if (sum > q) {
            t = b;
            break;
        }
    }
    double c = 0.0, w = 0.0;
    for (int b = t; b < last; ++b) {
        c += hist[b];
        w += b * 0.1 * hist[b];
    }
    const float mean = float(((t - 1) * 0.1 * (sum - q) + w) / (c + sum - q));
    *faceTemp = FaceTempFromMean(mean);
    if (hotAreaMean) *hotAreaMean = mean;
    return IRF_NO_ERROR;
}

// Reads past the picture: 640 x 480 gives index 307525, so the frame must hold at least width *
// height + 326 values.
uint16_t GetThermistorEnvVal(const uint16_t* frame, int width, int height) {
    if (!frame || width <= 0 || height <= 0) return 0;
    return frame[size_t(width) * size_t(height) + 325];
}

}  // extern "C"
