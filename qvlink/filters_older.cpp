// The older in-place filters of 8-bit grey and 16/24/32-bit colour images.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "qvlink/qvlink.h"

namespace {

// GetGaussianKernel pins its radius here, so its tables need at most 2 * 248 + 1 = 497 kernel
// entries and 497 * 256 weights.
constexpr int kMaxGaussianRadius = 248;

// Heap buffers of a filter: a failed allocation is reported, never dereferenced.
template <class T>
bool Allocate(std::vector<T>& v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        // A count beyond max_size() raises length_error rather than bad_alloc, so both must be
        // caught to keep exceptions from leaving the C exports.
        return false;
    }
}

int ClampToByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One direction of the bilateral filter: `count` lines of `length` values, `step` apart along a line and
// `stride` apart between lines.
void BilateralPass(const uint8_t* src, uint8_t* dst, int length, int count, ptrdiff_t step, ptrdiff_t stride,
                   const std::vector<double>& spatial, int radius, double rangeScale) {
    // The same loop serves both directions: rows use step 1 and stride width, columns use step
    // width and stride 1.
    for (int line = 0; line < count; ++line) {
        const uint8_t* in = src + line * stride;
        uint8_t* out = dst + line * stride;
        for (int i = 0; i < length; ++i) {
            const double centre = in[i * step];
            double sum = 0.0, weights = 0.0;
            for (int k = -radius; k <= radius; ++k) {
                const int j = i + k;
                // Neighbours beyond the ends are left out, not repeated; dividing by the weights
                // really used makes up for them.
                if (j < 0 || j >= length) continue;
                const double q = in[j * step];
                // rangeScale is negative, so the weight falls as the values differ more. With a
                // range sigma of 10 it is -0.005, and a difference of 20 gives exp(-2), about
                // 0.14, which is how edges survive the blur.
                const double w = spatial[size_t(k + radius)] * std::exp((q - centre) * (q - centre) * rangeScale);
                sum += q * w;
                weights += w;
            }
            // The test is also false for NaN, which arises when a tiny sigma squares to zero; the
            // pixel then keeps its value.
            const double v = weights > 0.0 ? sum / weights : centre;
            out[i * step] = uint8_t(v >= 255.0 ? 255 : v <= 0.0 ? 0 : int(v));
        }
    }
}

// The stack-blur weights r + 1 - |k| over a line with repeated ends, kept as running sums.
void StackBlurLine(const int* in, int* out, int length, ptrdiff_t step, int radius, const std::vector<int>& quotient) {
    auto at = [&](int i) { return in[ptrdiff_t(i < 0 ? 0 : i >= length ? length - 1 : i) * step]; };
    // At each x, sumOut holds the values from x - radius to x and sumIn those from x + 1 to x +
    // radius. sum is the weighted total over both.
    int64_t sum = 0, sumOut = 0, sumIn = 0;
    for (int k = -radius; k <= radius; ++k) {
        const int v = at(k);
        // For radius 2 the weights are 1, 2, 3, 2, 1, which add up to 9 = (radius + 1)^2.
        sum += int64_t(radius + 1 - std::abs(k)) * v;
        if (k <= 0)
            sumOut += v;
        else
            sumIn += v;
    }
    for (int x = 0; x < length; ++x) {
        // The largest sum is 255 * (radius + 1)^2, still inside the table of 256 * (radius + 1)^2
        // entries.
        out[ptrdiff_t(x) * step] = quotient[size_t(sum)];
        // Moving one step right lowers the weight of each value in sumOut by one and raises that
        // of each value in sumIn by one. The order matters: sumOut is subtracted before it
        // changes, and sumIn is added only once it includes the entering value.
        sum -= sumOut;
        sumOut -= at(x - radius);
        sumIn += at(x + radius + 1);
        sum += sumIn;
        // The next centre passes from the rising half to the falling half, which restores the
        // meaning of both sums for x + 1.
        sumOut += at(x + 1);
        sumIn -= at(x + 1);
    }
}

// One direction of the kernel-table blur: table rows per kernel position, neighbours inside the line only.
template <class In, class Out>
void GaussianPass(const In* in, Out* out, int length, int count, ptrdiff_t step, ptrdiff_t stride,
                  const std::vector<uint32_t>& kernel, const std::vector<uint32_t>& table, int radius) {
    for (int line = 0; line < count; ++line) {
        const In* src = in + line * stride;
        Out* dst = out + line * stride;
        for (int x = 0; x < length; ++x) {
            uint64_t sum = 0, weight = 0;
            for (int i = 0; i <= 2 * radius; ++i) {
                const int j = x - radius + i;
                if (j < 0 || j >= length) continue;
                // Keeps the index inside the 256 entries of its table row, also when the input
                // type is wider than a byte.
                const unsigned v = unsigned(src[j * step]) & 0xFFu;
                sum += table[size_t(i) * 256 + v];
                // Only the weights inside the line are counted. With the kernel 0, 1, 4, 1, 0 and
                // a line starting 100, 50, the first pixel becomes (400 + 50) / 5 = 90.
                weight += kernel[size_t(i)];
            }
            // A kernel whose used entries are all zero would divide by zero; the source value is
            // kept instead.
            dst[x * step] = weight ? Out(sum / weight) : Out(src[x * step]);
        }
    }
}

// Weights row by row from the top left. In each kernel below the divisor equals their sum, so flat
// areas keep their level.
struct Kernel3x3 {
    int k[9];
    float divisor;
};

bool KernelOfType(int type, Kernel3x3& out) {
    static const Kernel3x3 kernels[] = {
        {{1, 1, 1, 1, 5, 1, 1, 1, 1}, 13.0f},
        {{1, 1, 1, 1, 10, 1, 1, 1, 1}, 18.0f},
        {{0, -1, 0, -1, 8, -1, 0, -1, 0}, 4.0f},
        {{0, -1, 0, -1, 6, -1, 0, -1, 0}, 2.0f},
    };
    if (type < 2 || type > 5) return false;
    // Types 2 to 5 map to entries 0 to 3: the first two smooth, the last two sharpen through
    // negative neighbours.
    out = kernels[type - 2];
    return true;
}

// A neighbour outside the image takes the centre's value, so a uniform image stays as it is.
void Apply3x3(uint8_t* image, int width, int height, const Kernel3x3& kernel, std::vector<uint8_t>& copy) {
    // Sums are read from this copy, because the image is overwritten as the loop goes and filtered
    // pixels must not feed their neighbours.
    copy.assign(image, image + size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int centre = copy[size_t(y) * width + x];
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    const bool inside = yy >= 0 && yy < height && xx >= 0 && xx < width;
                    sum += kernel.k[(dy + 1) * 3 + dx + 1] * (inside ? copy[size_t(yy) * width + xx] : centre);
                }
            }
            // Sharpening can leave the byte range, hence the clamp; the extremes, -510 and 765 for
            // type 5, fit in 16 bits. A centre of 100 among neighbours of 90 gives (600 - 360) / 2
            // = 120 with that type.
            image[size_t(y) * width + x] = uint8_t(ClampToByte(int16_t(int(float(sum) / kernel.divisor))));
        }
    }
}

}  // namespace

extern "C" {

// Runs the filter along the rows into a work buffer and then along the columns back into the
// image. The result is a separable approximation of the two-dimensional filter, rounded down to
// bytes between the passes.
void BilateralFilter(uint8_t* image, uint16_t width, uint16_t height, float spatialSigma, float rangeSigma,
                     int radius) {
    // Zero or non-finite sigmas give no weights at all; the image is left as it is then.
    if (!image || radius < 0 || !(spatialSigma > 0.0f) || !(rangeSigma > 0.0f) || !std::isfinite(spatialSigma) ||
        !std::isfinite(rangeSigma) || width == 0 || height == 0)
        return;
    const float s2 = spatialSigma * spatialSigma;
    const float c = rangeSigma * rangeSigma;
    std::vector<double> spatial(size_t(2 * radius + 1));
    for (int k = -radius; k <= radius; ++k) spatial[size_t(k + radius)] = std::exp(double(k) * k * -0.5 / s2);
    std::vector<uint8_t> work;
    if (!Allocate(work, size_t(width) * height)) return;
    BilateralPass(image, work.data(), width, height, 1, width, spatial, radius, -0.5 / c);
    BilateralPass(work.data(), image, height, width, width, 1, spatial, radius, -0.5 / c);
}

// Averages a square window in place. Each pixel costs four table reads whatever the radius.
IRF_STATUS BoxBlur(uint8_t* image, int width, int height, int radius) {
    if (radius < 0) return IRF_FILTER_WINDOW_ERROR;
    if (!image) return IRF_BUFFER_ERROR;
    if (width <= 0 || height <= 0) return IRF_NO_ERROR;
    // Summed-area table with an empty row and column in front: S(-1, y) = S(x, -1) = 0, so a box that
    // touches the first row or column keeps it, and radius 0 is the identity.
    const size_t w1 = size_t(width) + 1;
    std::vector<int64_t> sat;
    if (!Allocate(sat, w1 * (size_t(height) + 1))) return IRF_BUFFER_ERROR;
    for (int y = 0; y < height; ++y) {
        int64_t row = 0;
        for (int x = 0; x < width; ++x) {
            row += image[size_t(y) * width + x];
            // Entry (y + 1, x + 1) holds the sum of all pixels in rows 0 to y and columns 0 to x.
            // The table is complete before the image is overwritten.
            sat[(y + 1) * w1 + x + 1] = sat[y * w1 + x + 1] + row;
        }
    }
    // The divisor is the full window area, also where the box is cut by a border. In a uniform
    // image of 90 with radius 1, a corner box covers four pixels and gives 360 / 9 = 40.
    const float factor = 1.0f / float((2 * int64_t(radius) + 1) * (2 * int64_t(radius) + 1));
    auto clampTo = [](int64_t v, int high) { return v < 0 ? 0 : v > high ? high : int(v); };
    for (int y = 0; y < height; ++y) {
        // The bounds are half-open: row 5 with radius 1 gives y1 = 4 and y2 = 7, that is rows 4, 5
        // and 6. 64-bit arithmetic keeps a huge radius from overflowing before the clamp.
        const int y1 = clampTo(int64_t(y) - radius, height), y2 = clampTo(int64_t(y) + radius + 1, height);
        for (int x = 0; x < width; ++x) {
            const int x1 = clampTo(int64_t(x) - radius, width), x2 = clampTo(int64_t(x) + radius + 1, width);
            const int64_t box = sat[y1 * w1 + x1] + sat[y2 * w1 + x2] - sat[y1 * w1 + x2] - sat[y2 * w1 + x1];
            image[size_t(y) * width + x] = uint8_t(ClampToByte(int(float(box) * factor)));
        }
    }
    return IRF_NO_ERROR;
}

// Blurs with triangular weights, rows first and columns second, at a cost per pixel that does not
// grow with the radius. Memory does grow: radius 10 takes a table of 256 * 121 = 30976 entries.
IRF_STATUS FastStackBlur(uint8_t* image, int width, int height, int radius) {
    if (radius <= 0) return IRF_FILTER_WINDOW_ERROR;
    if (!image) return IRF_BUFFER_ERROR;
    if (width <= 0 || height <= 0) return IRF_NO_ERROR;
    const uint64_t divisor = (uint64_t(radius) + 1) * (uint64_t(radius) + 1);
    if (divisor > (uint64_t(1) << 40)) return IRF_BUFFER_ERROR;  // the table could never be allocated
    std::vector<int> quotient, in, work;
    if (!Allocate(quotient, size_t(256 * divisor)) || !Allocate(in, size_t(width) * height) ||
        !Allocate(work, size_t(width) * height))
        return IRF_BUFFER_ERROR;
    // Precomputed divisions: an entry is the weighted sum divided by the total weight, so each
    // result lies between 0 and 255.
    for (size_t i = 0; i < quotient.size(); ++i) quotient[i] = int(i / divisor);
    for (size_t i = 0; i < in.size(); ++i) in[i] = image[i];
    for (int y = 0; y < height; ++y)
        StackBlurLine(&in[size_t(y) * width], &work[size_t(y) * width], width, 1, radius, quotient);
    // The column pass writes back into the input buffer, which therefore holds the final picture
    // for the copy below.
    for (int x = 0; x < width; ++x) StackBlurLine(&work[size_t(x)], &in[size_t(x)], height, width, radius, quotient);
    for (size_t i = 0; i < in.size(); ++i) image[i] = uint8_t(in[i]);
    return IRF_NO_ERROR;
}

// Fills 2 * r + 1 kernel entries and a 256-entry row of products for each, where r is the pinned
// radius. The caller provides both buffers; 0 is returned when either is null.
uint32_t GetGaussianKernel(uint32_t* kernel, uint32_t* weights, int radius) {
    const int r = radius < 1 ? 1 : radius > kMaxGaussianRadius ? kMaxGaussianRadius : radius;
    if (!kernel || !weights) return 0;
    // The outermost entries are (r - r)^2 = 0: written, so that a caller's buffer never leaks into the blur.
    for (int i = 0; i <= 2 * r; ++i) {
        // The squared distance from the nearer end: radius 2 gives 0, 1, 4, 1, 0.
        const uint32_t d = uint32_t(r - std::abs(i - r));
        kernel[i] = d * d;
        for (uint32_t v = 0; v < 256; ++v) weights[size_t(i) * 256 + v] = v * kernel[i];
    }
    // The largest product in the table, the centre weight times the brightest pixel.
    return 255u * uint32_t(r) * uint32_t(r);
}

// Takes the tables GetGaussianKernel fills. The radius must be the one they were built for, since
// 2 * radius + 1 kernel entries and 256 times as many weights are read.
IRF_STATUS FastGaussianBlur(uint8_t* image, int width, int height, const uint32_t* kernel, const uint32_t* weights,
                            int radius) {
    if (radius < 1) return IRF_FILTER_WINDOW_ERROR;
    if (!kernel || !weights || !image) return IRF_BUFFER_ERROR;
    if (width <= 0 || height <= 0) return IRF_NO_ERROR;
    const size_t taps = 2 * size_t(radius) + 1;
    std::vector<uint32_t> k, table;
    std::vector<int> work;
    if (!Allocate(k, taps) || !Allocate(table, taps * 256) || !Allocate(work, size_t(width) * height))
        return IRF_BUFFER_ERROR;
    std::memcpy(k.data(), kernel, taps * sizeof(uint32_t));
    std::memcpy(table.data(), weights, taps * 256 * sizeof(uint32_t));
    // The row pass writes to a separate buffer, so the column pass sees finished rows only.
    GaussianPass(image, work.data(), width, height, 1, width, k, table, radius);
    GaussianPass(work.data(), image, height, width, width, 1, k, table, radius);
    return IRF_NO_ERROR;
}

IRF_STATUS ApplyImageFilter(uint8_t* image, uint16_t width, uint16_t height, int type) {
    if (!image) return IRF_BUFFER_ERROR;
    Kernel3x3 kernel;
    if (!KernelOfType(type, kernel)) return IRF_FILTER_TYPE_ERROR;
    std::vector<uint8_t> copy;
    Apply3x3(image, width, height, kernel, copy);
    return IRF_NO_ERROR;
}

// Splits the picture into three byte planes, filters each on its own and joins them again. Depths
// other than 24 and 32 are handled as 16-bit pixels with 5, 6 and 5 bits.
IRF_STATUS ApplyColorImageFilter(void* image, uint16_t width, uint16_t height, int type, int bitsPerPixel) {
    if (!image) return IRF_BUFFER_ERROR;
    Kernel3x3 kernel;
    if (!KernelOfType(type, kernel)) return IRF_FILTER_TYPE_ERROR;
    const size_t n = size_t(width) * height;
    std::vector<uint8_t> planes[3], copy;
    for (auto& p : planes) p.resize(n);
    auto* bytes = static_cast<uint8_t*>(image);
    auto* words = static_cast<uint16_t*>(image);
    const size_t stride = bitsPerPixel == 32 ? 4 : 3;
    const bool packed = bitsPerPixel != 32 && bitsPerPixel != 24;
    for (size_t i = 0; i < n; ++i) {
        if (packed) {
            const uint16_t v = words[i];
            // Each field is moved to the top of its byte, so a full 5-bit value of 31 becomes 248
            // and the filter works on the scale of 0 to 255.
            planes[0][i] = uint8_t((v >> 11) << 3);
            planes[1][i] = uint8_t(((v >> 5) & 0x3F) << 2);
            planes[2][i] = uint8_t((v & 0x1F) << 3);
        } else {
            for (int c = 0; c < 3; ++c) planes[c][i] = bytes[i * stride + size_t(c)];
        }
    }
    for (auto& p : planes) Apply3x3(p.data(), width, height, kernel, copy);
    for (size_t i = 0; i < n; ++i) {
        if (packed) {
            // The low bits gained in filtering are dropped again: 248 returns to 31 and 252 to 63.
            words[i] = uint16_t((planes[0][i] >> 3) << 11 | (planes[1][i] >> 2) << 5 | planes[2][i] >> 3);
        } else {
            for (int c = 0; c < 3; ++c) bytes[i * stride + size_t(c)] = planes[c][i];
            // The fourth byte is not filtered and does not keep its old value.
            if (stride == 4) bytes[i * stride + 3] = 0;
        }
    }
    return IRF_NO_ERROR;
}

}  // extern "C"
