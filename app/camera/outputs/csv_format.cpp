#include "app/camera/outputs/csv_format.h"

#include <charconv>
#include <cmath>

namespace {

template <class T>
void AppendNumber(std::string& out, T v, int decimals) {
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
        return;
    }
    // Only a huge value (an infinity prints fine) could overflow the buffer: it is not a temperature.
    out += std::signbit(v) ? "-inf" : "inf";
}

}  // namespace

void AppendFixed(std::string& out, double v, int decimals) { AppendNumber(out, v, decimals); }

void AppendCell(std::string& out, float v) { AppendNumber(out, v, 1); }

std::string FixedText(double v, int decimals) {
    std::string out;
    AppendFixed(out, v, decimals);
    return out;
}
