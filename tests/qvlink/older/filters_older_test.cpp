// The older 8-bit and colour filters on uniform and small known images, and their refusals.
#include <gtest/gtest.h>

#include <vector>

#include "qvlink/qvlink.h"

namespace {

using Image = std::vector<uint8_t>;

// The values are i x 37 mod 251, so the row starts 0, 37, 74, ... and pixel 7 wraps from 259 to 8.
// Neighbours differ, so a filter that touched or shifted a pixel would show.
Image Ramp(int w, int h) {
    Image img(size_t(w) * h);
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 37 % 251);
    return img;
}

TEST(OlderFilters, UniformImagesStayUniform) {
    struct Case {
        const char* name;
        std::function<IRF_STATUS(uint8_t*, int, int)> run;
    };
    // Radius 3 needs 7 taps and, for each tap, 256 precomputed products. The lambda below captures
    // both vectors by reference, so they must outlive the table of cases.
    std::vector<uint32_t> kernel(2 * 3 + 1), weights(kernel.size() * 256);
    GetGaussianKernel(kernel.data(), weights.data(), 3);
    const Case cases[] = {
        {"kernel 2", [](uint8_t* p, int w, int h) { return ApplyImageFilter(p, uint16_t(w), uint16_t(h), 2); }},
        {"kernel 3", [](uint8_t* p, int w, int h) { return ApplyImageFilter(p, uint16_t(w), uint16_t(h), 3); }},
        {"kernel 4", [](uint8_t* p, int w, int h) { return ApplyImageFilter(p, uint16_t(w), uint16_t(h), 4); }},
        {"kernel 5", [](uint8_t* p, int w, int h) { return ApplyImageFilter(p, uint16_t(w), uint16_t(h), 5); }},
        {"stack blur", [](uint8_t* p, int w, int h) { return FastStackBlur(p, w, h, 2); }},
        {"kernel-table blur",
         [&](uint8_t* p, int w, int h) { return FastGaussianBlur(p, w, h, kernel.data(), weights.data(), 3); }},
        {"bilateral",
         [](uint8_t* p, int w, int h) {
             // The table needs a status, so the constant 1 is supplied here; for this row the
             // pixel comparison alone decides.
             BilateralFilter(p, uint16_t(w), uint16_t(h), 2.0f, 10.0f, 2);
             return IRF_STATUS(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 5 rows, a radius-3 window of 7 pixels runs over an edge in each column, so the
        // weights must still add up to the full divisor there.
        Image img(7 * 5, 200);
        ASSERT_EQ(c.run(img.data(), 7, 5), 1);
        EXPECT_EQ(img, Image(7 * 5, 200)) << "borders included";
    }
}

TEST(OlderFilters, KnownSmallImages) {
    // One bright pixel in the middle of a 3x3 image.
    Image spot(9, 0);
    spot[4] = 130;
    Image smoothed = spot;
    ASSERT_EQ(ApplyImageFilter(smoothed.data(), 3, 3, 2), 1);
    // The centre weighs 5 and its eight neighbours 1 each, 13 in all: the bright pixel keeps 130 x
    // 5 / 13 = 50 and gives each neighbour 130 / 13 = 10.
    EXPECT_EQ(smoothed, Image({10, 10, 10, 10, 50, 10, 10, 10, 10})) << "130 / 13 and 650 / 13";
    Image sharpened = spot;
    ASSERT_EQ(ApplyImageFilter(sharpened.data(), 3, 3, 5), 1);
    // The centre tests the other end of the range: its sum is limited to 255.
    EXPECT_EQ(sharpened, Image({0, 0, 0, 0, 255, 0, 0, 0, 0})) << "negative sums clamp to 0";

    // The summed-area box: radius 1 over a 3x3 ramp with the fixed divisor 9.
    Image box = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(BoxBlur(box.data(), 3, 3, 1), 1);
    // Pixels outside the image count as 0 while the divisor stays 9: a corner sums four pixels, 36
    // / 9 = 4, an edge six, 54 / 9 = 6. A uniform image therefore darkens at its borders, and this
    // filter is not among the uniform cases above.
    EXPECT_EQ(box, Image({4, 6, 4, 6, 9, 6, 4, 6, 4}));
    // Radius 0 is the identity, the first row and column included.
    Image ramp = Ramp(6, 4);
    Image same = ramp;
    ASSERT_EQ(BoxBlur(same.data(), 6, 4, 0), 1);
    EXPECT_EQ(same, ramp);

    // Stack blur radius 1: weights 1 2 1 per direction, divided by 4.
    Image line = {0, 0, 40, 0, 0};
    ASSERT_EQ(FastStackBlur(line.data(), 5, 1, 1), 1);
    // The single row is its own neighbour above and below, so the vertical pass changes nothing:
    // 40 x 2 / 4 = 20 in the middle, 40 / 4 = 10 beside it.
    EXPECT_EQ(line, Image({0, 10, 20, 10, 0}));

    // Kernel-table blur radius 2: kernel 0 1 4 1 0, so the outer taps never count.
    std::vector<uint32_t> kernel(5, 0xDEAD), weights(5 * 256, 0xDEAD);
    // The 0xDEAD filling shows that the zero taps are really written. The result is the largest
    // product of the centre tap, 4 x 255 = 1020.
    EXPECT_EQ(GetGaussianKernel(kernel.data(), weights.data(), 2), 255u * 4);
    EXPECT_EQ(kernel, std::vector<uint32_t>({0, 1, 4, 1, 0}));
    EXPECT_EQ(weights[0 * 256 + 200], 0u);
    // Products lie at tap x 256 + grey value: tap 2 weighs 4, so grey 10 gives 40.
    EXPECT_EQ(weights[2 * 256 + 10], 40u);
    Image gline = {0, 0, 60, 0, 0};
    ASSERT_EQ(FastGaussianBlur(gline.data(), 5, 1, kernel.data(), weights.data(), 2), 1);
    // The taps add up to 6: 60 x 4 / 6 = 40 and 60 x 1 / 6 = 10.
    EXPECT_EQ(gline, Image({0, 10, 40, 10, 0}));
}

TEST(OlderFilters, Refusals) {
    Image img = Ramp(4, 4);
    const Image before = img;
    std::vector<uint32_t> kernel(3), weights(3 * 256);
    EXPECT_EQ(ApplyImageFilter(img.data(), 4, 4, 6), IRF_FILTER_TYPE_ERROR);
    EXPECT_EQ(ApplyImageFilter(img.data(), 4, 4, 1), IRF_FILTER_TYPE_ERROR);
    EXPECT_EQ(ApplyImageFilter(nullptr, 4, 4, 2), IRF_BUFFER_ERROR);
    EXPECT_EQ(ApplyColorImageFilter(img.data(), 2, 2, 7, 32), IRF_FILTER_TYPE_ERROR);
    EXPECT_EQ(BoxBlur(img.data(), 4, 4, -1), IRF_FILTER_WINDOW_ERROR);
    EXPECT_EQ(FastStackBlur(img.data(), 4, 4, 0), IRF_FILTER_WINDOW_ERROR);
    EXPECT_EQ(FastGaussianBlur(img.data(), 4, 4, kernel.data(), weights.data(), 0), IRF_FILTER_WINDOW_ERROR);
    EXPECT_EQ(FastGaussianBlur(img.data(), 4, 4, nullptr, weights.data(), 1), IRF_BUFFER_ERROR);
    // A window of 2 x radius + 1 does not fit a signed 32-bit int here, so the radius must be
    // refused before a table is sized from it.
    EXPECT_EQ(FastStackBlur(img.data(), 4, 4, 0x7FFFFFFF), IRF_BUFFER_ERROR) << "a table that cannot exist";
    // One comparison covers the refusals above: none of them may write a pixel before reporting
    // its error.
    EXPECT_EQ(img, before);
    BilateralFilter(img.data(), 4, 4, 0.0f, 10.0f, 2);
    BilateralFilter(img.data(), 4, 4, 2.0f, 0.0f, 2);
    EXPECT_EQ(img, before) << "sigmas without weights leave the image";
}

TEST(OlderFilters, GaussianKernelRadiusIsBounded) {
    // The buffers hold exactly radius 248, 497 taps. Radius 300 would need 601, so without the
    // limit the call would write past both vectors.
    std::vector<uint32_t> kernel(2 * 248 + 1, 7), weights(kernel.size() * 256, 7);
    EXPECT_EQ(GetGaussianKernel(kernel.data(), weights.data(), 300), 255u * 248 * 248);
    EXPECT_EQ(kernel[248], 248u * 248);
    EXPECT_EQ(kernel[0], 0u);
    EXPECT_EQ(kernel[2 * 248], 0u);
    std::vector<uint32_t> small(3), smallWeights(3 * 256);
    // Three taps, 0 1 0, are written even for radius 0, so the caller must provide room for radius
    // 1.
    EXPECT_EQ(GetGaussianKernel(small.data(), smallWeights.data(), 0), 255u) << "radius 0 counts as 1";
}

TEST(OlderFilters, ColourPlanesSplitAndJoin) {
    // 32 bpp: byte 3 cleared, colour bytes filtered per plane (a uniform image stays).
    std::vector<uint8_t> argb(4 * 4);
    for (size_t i = 0; i < 4; ++i) {
        argb[4 * i] = 10;
        argb[4 * i + 1] = 20;
        argb[4 * i + 2] = 30;
        argb[4 * i + 3] = 0xFF;
    }
    ASSERT_EQ(ApplyColorImageFilter(argb.data(), 2, 2, 2, 32), 1);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(argb[4 * i], 10);
        EXPECT_EQ(argb[4 * i + 1], 20);
        EXPECT_EQ(argb[4 * i + 2], 30);
        EXPECT_EQ(argb[4 * i + 3], 0);
    }
    // 24 bpp keeps its three bytes.
    std::vector<uint8_t> rgb = {1, 2, 3, 1, 2, 3};
    ASSERT_EQ(ApplyColorImageFilter(rgb.data(), 2, 1, 3, 24), 1);
    EXPECT_EQ(rgb, std::vector<uint8_t>({1, 2, 3, 1, 2, 3}));
    // RGB565: the planes are the channels' top bits; a uniform image comes back exactly.
    const uint16_t pixel = uint16_t(0x1B << 11 | 0x2A << 5 | 0x05);
    std::vector<uint16_t> packed(6, pixel);
    // The planes are 27 x 8 = 216, 42 x 4 = 168 and 5 x 8 = 40. Their low bits are zero, so
    // shifting back loses nothing.
    ASSERT_EQ(ApplyColorImageFilter(packed.data(), 3, 2, 4, 16), 1);
    EXPECT_EQ(packed, std::vector<uint16_t>(6, pixel));
    // A single red pixel among black ones is smoothed in the red plane alone.
    std::vector<uint16_t> dot(9, 0);
    dot[4] = uint16_t(0x1F << 11);  // red plane 248
    ASSERT_EQ(ApplyColorImageFilter(dot.data(), 3, 3, 2, 16), 1);
    // 1240 / 13 = 95, and 95 >> 3 leaves 11 of 31 in the red bits; comparing the whole word also
    // shows green and blue still 0.
    EXPECT_EQ(dot[4], uint16_t((248 * 5 / 13) >> 3 << 11));
    // 248 / 13 = 19, and 19 >> 3 leaves 2.
    EXPECT_EQ(dot[0], uint16_t((248 / 13) >> 3 << 11));
}

}  // namespace
