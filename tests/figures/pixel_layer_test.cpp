// A layer painted on the CPU is kept as a Direct2D one is: painted again only when what it shows (its key, its
// place, its opacity) changes or it is invalidated, and laid on a picture where it shows anything.
#include "app/figures/pixel_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 12, kH = 8;

struct Picture {
    Picture() : pixels(size_t(kW) * kH, 0xFF102030u) {}
    PixelRows Rows() { return {reinterpret_cast<uint8_t*>(pixels.data()), kW, kH, size_t(kW) * 4}; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + size_t(x)]; }
    std::vector<uint32_t> pixels;
};

// Fills the layer with one premultiplied pixel value, counting the paints.
struct Painter {
    uint32_t value = 0;
    int paints = 0;
    PixelLayer::Painting operator()() {
        return [this](const PixelRows& layer) {
            ++paints;
            for (int y = 0; y < layer.height; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(layer.data + size_t(y) * layer.stride);
                for (int x = 0; x < layer.width; ++x) row[x] = value;
            }
        };
    }
};

LayerKey Key(int n) { return LayerKey().Add(n); }

}  // namespace

TEST(PixelLayerPaint, PaintsAgainOnlyWhenWhatItShowsChanges) {
    PixelLayer layer;
    Painter painter;
    painter.value = 0x00405060u;  // a fourth byte the opaque layer makes whole
    const D2D1_RECT_F area{2.0f, 1.0f, 6.0f, 5.0f};
    ASSERT_TRUE(layer.Paint(area, Key(1), true, painter()));
    const struct {
        const char* change;
        D2D1_RECT_F area;
        int key;
        bool opaque;
        bool invalidate;
        int paints;
    } steps[] = {
        {"nothing", area, 1, true, false, 1},
        {"the key", area, 2, true, false, 2},
        {"the key back", area, 1, true, false, 3},
        {"a place a fraction off, the same whole pixels", {2.4f, 1.2f, 5.6f, 4.9f}, 1, true, false, 3},
        {"the place", {3.0f, 1.0f, 7.0f, 5.0f}, 1, true, false, 4},
        {"the size", {3.0f, 1.0f, 8.0f, 5.0f}, 1, true, false, 5},
        {"the opacity", {3.0f, 1.0f, 8.0f, 5.0f}, 1, false, false, 6},
        {"invalidated", {3.0f, 1.0f, 8.0f, 5.0f}, 1, false, true, 7},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.change);
        if (s.invalidate) layer.Invalidate();
        ASSERT_TRUE(layer.Paint(s.area, Key(s.key), s.opaque, painter()));
        EXPECT_EQ(painter.paints, s.paints);
        EXPECT_EQ(layer.Redraws(), s.paints);
    }
    EXPECT_FALSE(layer.Paint({3.0f, 1.0f, 3.0f, 5.0f}, Key(1), true, painter())) << "an empty place";
}

TEST(PixelLayerPaint, LaysItsPixelsWhereTheyShow) {
    const struct {
        const char* name;
        bool opaque;
        uint32_t painted;
        uint32_t inside;  // what the picture shows under the layer
    } cases[] = {
        {"opaque: copied, made whole", true, 0x00405060u, 0xFF405060u},
        {"transparent, fully covering: copied", false, 0xFF405060u, 0xFF405060u},
        {"transparent, nothing shown: the picture stays", false, 0x00000000u, 0xFF102030u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelLayer layer;
        Painter painter;
        painter.value = c.painted;
        ASSERT_TRUE(layer.Paint({2.0f, 1.0f, 6.0f, 5.0f}, Key(1), c.opaque, painter()));
        Picture picture;
        layer.PutOnto(picture.Rows());
        EXPECT_EQ(picture.At(2, 1), c.inside);
        EXPECT_EQ(picture.At(5, 4), c.inside);
        EXPECT_EQ(picture.At(6, 4), 0xFF102030u) << "right of the layer";
        EXPECT_EQ(picture.At(2, 5), 0xFF102030u) << "below the layer";
    }
}

TEST(PixelLayerPaint, StartsFromNothingAtEachPaint) {
    // A painter that covers only the first column: the rest of the layer is what a fresh one holds, not the
    // pixels of the paint before.
    PixelLayer layer;
    Painter full;
    full.value = 0xFF405060u;
    ASSERT_TRUE(layer.Paint({0.0f, 0.0f, 4.0f, 2.0f}, Key(1), false, full()));
    ASSERT_TRUE(layer.Paint({0.0f, 0.0f, 4.0f, 2.0f}, Key(2), false, [](const PixelRows& rows) {
        for (int y = 0; y < rows.height; ++y) std::memset(rows.data + size_t(y) * rows.stride, 0xFF, 4);
    }));
    Picture picture;
    layer.PutOnto(picture.Rows());
    EXPECT_EQ(picture.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(picture.At(1, 0), 0xFF102030u);
    EXPECT_EQ(picture.At(3, 1), 0xFF102030u);
}
