// The display image scaled into the picture: the fourth byte, no alpha in the display image, always made whole,
// in every column of a row whatever its width; the colours as they were when the size is the same.
#include "app/figures/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PictureScale, EveryPixelComesOutOpaque) {
    const struct {
        const char* name;
        int width, height, outWidth, outHeight;
    } cases[] = {
        {"the same size, a width of no four", 7, 3, 7, 3},
        {"the same size, a width of four", 8, 2, 8, 2},
        {"scaled down", 13, 9, 5, 4},
        {"scaled up", 5, 4, 11, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> display(size_t(c.width) * c.height);
        for (size_t i = 0; i < display.size(); ++i) display[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
        std::vector<uint32_t> out(size_t(c.outWidth) * c.outHeight, 0x12345678u);
        ScaleLinearOpaque({reinterpret_cast<const uint8_t*>(display.data()), c.width, c.height, size_t(c.width) * 4},
                          {reinterpret_cast<uint8_t*>(out.data()), c.outWidth, c.outHeight, size_t(c.outWidth) * 4});
        int transparent = 0;
        for (uint32_t p : out) transparent += (p >> 24) != 0xFF;
        EXPECT_EQ(transparent, 0);
        if (c.width == c.outWidth && c.height == c.outHeight)
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], display[i] | 0xFF000000u) << i;
    }
}
