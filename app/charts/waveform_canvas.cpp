/*
 * Draws the masked temperature pixels of a ROI as dots on a square canvas. PlotWaveformDots cuts
 * the rectangle to the image, then WaveformRow and WaveformColumn turn each pixel into a cell. It
 * doesn't clear the canvas, so earlier dots stay where no new one lands.
 */
#include "app/charts/waveform_canvas.h"

#include <algorithm>
#include <cmath>

bool ClampToImage(const PixelRect& in, int width, int height, PixelRect& out) {
    if (width <= 0 || height <= 0 || in.x1 > in.x2 || in.y1 > in.y2) return false;
    if (in.x2 < 0 || in.y2 < 0 || in.x1 >= width || in.y1 >= height) return false;
    out.x1 = std::max(in.x1, 0);
    out.y1 = std::max(in.y1, 0);
    out.x2 = std::min(in.x2, width - 1);
    out.y2 = std::min(in.y2, height - 1);
    return true;
}

int WaveformSide(const PixelRect& r, float plotWidth, float plotHeight) {
    int n = std::max(r.x2 - r.x1, r.y2 - r.y1) + 1;
    const int pw = static_cast<int>(plotWidth);
    const int ph = static_cast<int>(plotHeight);
    // A 100 x 50 rectangle on a 640.5 x 80.9 plot gives min(100, 640, 80, 886) = 80.
    n = std::min({n, pw, ph, kWaveformMaxSide});
    return std::max(n, 0);
}

int WaveformRow(float t, float min, float max, int side) {
    if (side <= 0) return 0;
    if (!(max > min)) return (side - 1) / 2;
    t = std::clamp(t, min, max);
    // With 20..40 on 101 rows, 30 gives level 50 and so row 50.
    const int level = static_cast<int>((t - min) * static_cast<float>(side - 1) / (max - min));
    return std::clamp(side - 1 - level, 0, side - 1);
}

int WaveformColumn(int x, int x1, int x2, int side) {
    if (side <= 0) return 0;
    const int dx = x2 - x1;
    if (dx <= 0) return (side - 1) / 2;
    // The product is taken in 64 bits so that it cannot overflow int before the division.
    const int col = static_cast<int>(static_cast<int64_t>(x - x1) * (side - 1) / dx);
    return std::clamp(col, 0, side - 1);
}

int PlotWaveformDots(const WaveformInput& in, uint32_t* canvas, int side) {
    if (!canvas || !in.temperatures || !in.mask || side <= 0 || side > kWaveformMaxSide) return 0;
    PixelRect r;
    if (!ClampToImage(in.rect, in.imageWidth, in.imageHeight, r)) return 0;
    int dots = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        const size_t rowStart = size_t(y) * size_t(in.imageWidth);
        const float* t = in.temperatures + rowStart;
        const uint8_t* m = in.mask + rowStart;
        for (int x = r.x1; x <= r.x2; ++x) {
            if (!m[x]) continue;
            float v = t[x];
            // NaN would pass through std::clamp, and its conversion to int is undefined.
            if (std::isnan(v)) continue;
            const int row = WaveformRow(v, in.min, in.max, side);
            const int col = WaveformColumn(x, r.x1, r.x2, side);
            canvas[size_t(row) * size_t(side) + size_t(col)] = in.color;
            // Counts pixels plotted, so dots sharing a cell each count.
            ++dots;
        }
    }
    return dots;
}
