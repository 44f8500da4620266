// Built-in palettes from the engine's resource, the user palette, and the three pixel formats.
#include <gtest/gtest.h>

#include <array>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

// Red, green, blue, the way the anchor tables are written. Buffers returned by the engine start
// with blue, so comparisons must cross the first and third members.
struct Rgb {
    uint8_t r, g, b;
};

// Anchor colours (red, green, blue) at entries 0, 32, ..., 224, 255 of the normal tables.
struct Anchors {
    int palette;
    Rgb at[9];
};

// clang-format off
const Anchors kAnchors[] = {
    {0, {{3, 0, 0}, {111, 12, 21}, {207, 26, 38}, {232, 60, 18}, {255, 95, 0}, {255, 157, 0}, {255, 219, 4},
         {255, 237, 131}, {255, 255, 253}}},
    {3, {{246, 229, 222}, {207, 215, 209}, {155, 200, 195}, {122, 186, 181}, {149, 168, 164}, {200, 147, 145},
         {239, 122, 121}, {255, 88, 91}, {250, 9, 34}}},
    {4, {{0, 0, 14}, {56, 0, 143}, {147, 0, 156}, {200, 16, 135}, {231, 71, 21}, {245, 123, 0}, {254, 182, 0},
         {255, 230, 55}, {255, 255, 246}}},
    {7, {{0, 0, 151}, {0, 36, 255}, {0, 201, 255}, {20, 237, 103}, {73, 226, 0}, {178, 230, 0}, {250, 189, 0},
         {255, 93, 0}, {255, 2, 0}}},
    {8, {{0, 0, 151}, {0, 36, 255}, {37, 201, 255}, {77, 199, 199}, {100, 101, 101}, {188, 100, 41}, {255, 124, 0},
         {255, 220, 20}, {255, 249, 206}}},
    {10, {{1, 3, 74}, {0, 62, 155}, {0, 113, 223}, {66, 170, 61}, {210, 215, 3}, {253, 177, 18}, {252, 39, 57},
          {250, 99, 111}, {255, 228, 205}}},
    {11, {{6, 0, 6}, {242, 0, 242}, {30, 0, 189}, {0, 206, 240}, {0, 148, 66}, {160, 200, 0}, {227, 127, 0},
          {215, 74, 74}, {251, 239, 239}}},
    {12, {{53, 2, 0}, {54, 33, 0}, {84, 65, 0}, {136, 97, 0}, {196, 129, 0}, {239, 160, 0}, {254, 192, 0},
          {244, 223, 0}, {229, 254, 0}}},
};
// clang-format on
constexpr int kAnchorAt[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

// First and last entries, both inclusive, of the ten runs in which a banded palette holds one
// colour. The few entries between runs, such as 23 to 25, belong to neither list and are not
// checked.
constexpr int kBandFirst[10] = {0, 26, 52, 77, 103, 129, 155, 181, 207, 233};
constexpr int kBandLast[10] = {22, 48, 74, 100, 126, 151, 177, 203, 229, 255};

// Stores a palette record and reads the resulting table back, 256 entries of 3 bytes whatever bpp
// is. The palette stays selected in the engine, so some tests call this only for that effect. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::array<uint8_t, 768> CurrentPalette(Engine& e, int palette, int reverse, uint32_t bpp = 24) {
    Palette p{};
    p.palette = palette;
    p.reverse = reverse;
    p.bitsPerPixel = bpp;
    EXPECT_EQ(PXCORE_SetPalette(e.handle, &p), SUCCESS);
    std::array<uint8_t, 768> buf{};
    EXPECT_EQ(PXCORE_GetPaletteBuf(e.handle, buf.data()), SUCCESS);
    return buf;
}

// bytesPerPixel has to match the bitsPerPixel stored last, since it alone decides how large the
// output buffer is.
std::vector<uint8_t> Colour(Engine& e, const std::vector<uint8_t>& grey, size_t bytesPerPixel) {
    std::vector<uint8_t> out(grey.size() * bytesPerPixel, 0xEE);
    EXPECT_EQ(PXCORE_GetPalettedImage(e.handle, out.data(), grey.data()), SUCCESS);
    return out;
}

const uint8_t* Resource(HMODULE module, int id) {
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"BINARY");
    // 19968 bytes are 26 tables of 768 bytes. Any other size is refused, so callers can index all
    // 26 tables without further checks.
    if (!info || SizeofResource(module, info) != 19968) return nullptr;
    return static_cast<const uint8_t*>(LockResource(LoadResource(module, info)));
}

}  // namespace

TEST(Palette, AnchorsInBlueGreenRedOrder) {
    Engine e(1, 1);
    for (const Anchors& a : kAnchors) {
        SCOPED_TRACE(a.palette);
        const auto buf = CurrentPalette(e, a.palette, 0);
        for (int i = 0; i < 9; ++i) {
            const int k = kAnchorAt[i];
            // Offset 0 of each entry is blue and offset 2 is red, the opposite of the anchor
            // lists.
            EXPECT_EQ(buf[3 * k + 0], a.at[i].b) << "entry " << k;
            EXPECT_EQ(buf[3 * k + 1], a.at[i].g) << "entry " << k;
            EXPECT_EQ(buf[3 * k + 2], a.at[i].r) << "entry " << k;
        }
    }
}

TEST(Palette, ReversedTablesAreExactReverses) {
    Engine e(1, 1);
    for (int p = 0; p <= 12; ++p) {
        SCOPED_TRACE(p);
        const auto normal = CurrentPalette(e, p, 0);
        const auto reversed = CurrentPalette(e, p, 1);
        for (int k = 0; k < 256; ++k) {
            // Entries swap places as whole triples, k with 255 - k, while the byte order inside
            // each triple stays the same.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(reversed[3 * k + c], normal[3 * (255 - k) + c]);
        }
        // reverse values other than 1 take the normal table.
        EXPECT_EQ(CurrentPalette(e, p, 7), normal);
    }
}

TEST(Palette, GreyRampAndBandedPalettes) {
    Engine e(1, 1);
    const auto grey = CurrentPalette(e, 1, 0);
    for (int k = 0; k < 256; ++k) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grey[3 * k + c], k);
    }
    for (int p : {2, 5, 6, 9}) {
        SCOPED_TRACE(p);
        const auto buf = CurrentPalette(e, p, 0);
        for (int band = 0; band < 10; ++band) {
            for (int k = kBandFirst[band]; k <= kBandLast[band]; ++k) {
                // Each entry of a run is compared with the run's first one; the colours may differ
                // freely from run to run.
                for (int c = 0; c < 3; ++c) EXPECT_EQ(buf[3 * k + c], buf[3 * kBandFirst[band] + c]) << k;
            }
        }
    }
    const auto band2 = CurrentPalette(e, 2, 0);
    // Entry 110 lies in the run 103 to 126, and offset 0 makes this its blue byte.
    EXPECT_EQ(band2[3 * 110], 113);
    const auto band6 = CurrentPalette(e, 6, 0);
    EXPECT_EQ(band6[3 * 5 + 0], 208);  // blue of 24 24 208
    EXPECT_EQ(band6[3 * 5 + 2], 24);
}

TEST(Palette, ApplicationTableDiffersOnlyInTheGreyPair) {
    // The engine's tables come from the DLL's resource 102. A null module name stands for the
    // running program, so resource 190 is read from the test executable itself.
    const uint8_t* engine = Resource(GetModuleHandleW(L"pixcore.dll"), 102);
    const uint8_t* app = Resource(GetModuleHandleW(nullptr), 190);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(app, nullptr);
    for (int table = 0; table < 26; ++table) {
        SCOPED_TRACE(table);
        const bool same = std::memcmp(engine + table * 768, app + table * 768, 768) == 0;
        // Tables 22 and 23 form pair 11. The check works both ways: a difference in another pair
        // fails, and so does a pair 11 that is identical in both copies.
        EXPECT_EQ(same, table / 2 != 11);
    }
    // Pair 11's curved grey passes through its anchors (red, green, blue).
    const uint8_t* curved = app + 22 * 768;
    EXPECT_EQ(curved[0], 4);
    EXPECT_EQ(curved[1], 1);
    EXPECT_EQ(curved[3 * 128 + 0], 130);
    EXPECT_EQ(curved[3 * 128 + 2], 128);
}

TEST(Palette, PixelFormats) {
    Engine e(2, 1);
    const std::vector<uint8_t> grey = {0, 255};
    CurrentPalette(e, 0, 0, 32);
    // Entry 0 is red 3 and entry 255 is red 255, green 255, blue 253, so the bytes read 00 00 03
    // and FD FF FF, each followed by a fourth byte of 0.
    EXPECT_EQ(Colour(e, grey, 4), (std::vector<uint8_t>{0x00, 0x00, 0x03, 0x00, 0xFD, 0xFF, 0xFF, 0x00}));
    CurrentPalette(e, 0, 0, 24);
    EXPECT_EQ(Colour(e, grey, 3), (std::vector<uint8_t>{0x00, 0x00, 0x03, 0xFD, 0xFF, 0xFF}));
    CurrentPalette(e, 0, 0, 16);
    std::vector<uint8_t> out16 = Colour(e, grey, 2);
    EXPECT_EQ(out16[2] | out16[3] << 8, 0xFFFF);
    CurrentPalette(e, 1, 0, 16);
    out16 = Colour(e, {128, 128}, 2);
    // Grey 128 keeps 5, 6 and 5 bits: 16 << 11 | 32 << 5 | 16 = 0x8410, stored low byte first.
    EXPECT_EQ(out16[0] | out16[1] << 8, 0x8410);
}

TEST(Palette, BadBitsPerPixelKeepsThePreviousRecord) {
    Engine e(2, 1);
    std::vector<uint8_t> img(8, 0xEE);
    const std::vector<uint8_t> grey = {1, 2};
    // No palette has been set on this new engine, so its bits per pixel are still 0 and the call
    // must fail without writing to the image.
    EXPECT_EQ(PXCORE_GetPalettedImage(e.handle, img.data(), grey.data()), INVALID_BITS_PIXEL);
    EXPECT_EQ(img, std::vector<uint8_t>(8, 0xEE));
    // Read straight after the failing call, because the check looks at the last line of the log.
    const std::vector<std::wstring> lines = EngineLogTexts();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"Error: Invalid Bits Pixel 0 ISPVAR::GetPalettedImage 1936");

    const auto before = CurrentPalette(e, 4, 0, 32);
    Palette bad{};
    bad.palette = 5;
    bad.bitsPerPixel = 8;
    EXPECT_EQ(PXCORE_SetPalette(e.handle, &bad), INVALID_BITS_PIXEL);
    Palette stored{};
    ASSERT_EQ(PXCORE_GetPalette(e.handle, &stored), SUCCESS);
    // Palette 5 was a valid choice in the rejected record, yet 4 must still be stored: one bad
    // field discards the whole record.
    EXPECT_EQ(stored.palette, 4);
    EXPECT_EQ(stored.bitsPerPixel, 32u);
    // The values just outside the accepted range, which runs from 0 to 13 with 13 as the user
    // palette. The bit depth is now valid, so the different error code can only come from the
    // index.
    for (int index : {-1, 14}) {
        bad.palette = index;
        bad.bitsPerPixel = 24;
        EXPECT_EQ(PXCORE_SetPalette(e.handle, &bad), INVALID_PARAM);
    }
    std::array<uint8_t, 768> after{};
    ASSERT_EQ(PXCORE_GetPaletteBuf(e.handle, after.data()), SUCCESS);
    // The expanded table must survive as well as the record, after all three rejected calls.
    EXPECT_EQ(after, before);
}

TEST(Palette, UserPaletteReverse) {
    Engine e(1, 1);
    Palette p{};
    p.palette = 13;
    p.reverse = 1;
    p.bitsPerPixel = 24;
    p.userTable[0] = 1;
    p.userTable[1] = 2;
    p.userTable[2] = 3;
    ASSERT_EQ(PXCORE_SetPalette(e.handle, &p), SUCCESS);
    std::array<uint8_t, 768> buf{};
    ASSERT_EQ(PXCORE_GetPaletteBuf(e.handle, buf.data()), SUCCESS);
    // Entry 0 of the user table moves to entry 255, at offset 255 x 3 = 765, with its three bytes
    // still in the order 1, 2, 3.
    EXPECT_EQ(buf[765], 1);
    EXPECT_EQ(buf[766], 2);
    EXPECT_EQ(buf[767], 3);
    p.reverse = 0;
    ASSERT_EQ(PXCORE_SetPalette(e.handle, &p), SUCCESS);
    ASSERT_EQ(PXCORE_GetPaletteBuf(e.handle, buf.data()), SUCCESS);
    // Without reversal the user table comes back byte for byte, so it has to be supplied in blue,
    // green, red order already.
    EXPECT_EQ(std::memcmp(buf.data(), p.userTable, 768), 0);
}

TEST(Palette, EveryFormatFollowsTheCurrentPalette) {
    Engine e(7, 3);
    std::vector<uint8_t> grey(e.Pixels());
    // Steps of 37 wrap around at 256 and scatter the 21 pixels over the whole table.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 37 + 5);
    for (uint32_t bpp : {16u, 24u, 32u}) {
        SCOPED_TRACE(bpp);
        // The reversed table is used so that an image still coloured from the normal one would be
        // noticed.
        const auto pal = CurrentPalette(e, 10, 1, bpp);
        const std::vector<uint8_t> out = Colour(e, grey, bpp / 8);
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* entry = &pal[3 * grey[i]];
            if (bpp == 16) {
                // Blue takes the top five bits, green the middle six and red the low five. An
                // entry of blue 74, green 3 and red 1 packs to 9 << 11 = 0x4800, as the other two
                // shift down to 0.
                const int expected = (entry[0] >> 3) << 11 | (entry[1] >> 2) << 5 | (entry[2] >> 3);
                EXPECT_EQ(out[2 * i] | out[2 * i + 1] << 8, expected) << i;
            } else {
                const size_t step = bpp / 8;
                EXPECT_EQ(out[step * i + 0], entry[0]) << i;
                EXPECT_EQ(out[step * i + 1], entry[1]) << i;
                EXPECT_EQ(out[step * i + 2], entry[2]) << i;
                if (bpp == 32) {
                    EXPECT_EQ(out[step * i + 3], 0) << i;
                }
            }
        }
    }
}
