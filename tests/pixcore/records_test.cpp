// Records cross the engine unchanged: every byte round-trips, and the error names are the displayed ones.
#include <gtest/gtest.h>

#include <array>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

// Writes through the record's raw bytes, any padding and unused fields included, so byte i becomes
// seed + 7 * i modulo 256; seed 3 gives 3, 10, 17. Neighbouring bytes differ, so a shifted or
// dropped byte shows up in a later memcmp. Fields the engine validates must be set after this
// call, or the pattern overwrites them.
template <class T>
void FillPattern(T& record, uint8_t seed) {
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

}  // namespace

// header_from_c.c: the header's inline name table compiled as C.
extern "C" const wchar_t* PixcoreErrorNameFromC(int32_t code);

TEST(Records, ErrorNames) {
    struct Case {
        int32_t code;
        const wchar_t* name;
    };
    // The last four rows expect the fallback text: -12 and -15 are gaps inside the known range,
    // while 3 and -19 lie just past its ends. Names are compared character for character, spelling
    // included.
    const Case cases[] = {{2, L"SUCCESS"},
                          {1, L"CANCEL"},
                          {0, L"NONE"},
                          {-1, L"ISP_ERROR"},
                          {-2, L"ISP_OBJECT_NOT_FOUND"},
                          {-3, L"INVALID_BITS_PIXEL"},
                          {-4, L"INVALID_CORR_INFO"},
                          {-5, L"INVALID_NOTIFY_MODE"},
                          {-6, L"INVALID_PARAM"},
                          {-7, L"INVALID_PLATFORM"},
                          {-8, L"INVALID_ROI_RANGE"},
                          {-9, L"INVALID_ROI_TYPE"},
                          {-10, L"INVALID_SPAN"},
                          {-11, L"INVALID_TARGET_MODEL"},
                          {-13, L"COPY_FAILURE"},
                          {-14, L"DELETE_ISP_OBJECT_FAILURE"},
                          {-16, L"KERNEL_FAIL"},
                          {-17, L"READ_PALETTE_FILE_FAILURE"},
                          {-18, L"CL_ERROR"},
                          {-12, L"UNKOWN ERROR CODE"},
                          {-15, L"UNKOWN ERROR CODE"},
                          {3, L"UNKOWN ERROR CODE"},
                          {-19, L"UNKOWN ERROR CODE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(GetIspErrorCodeName(c.code), c.name);
        // The C build of the table must agree with the C++ one. EXPECT_STREQ compares contents, so
        // the two builds may hold separate literals.
        EXPECT_STREQ(PixcoreErrorNameFromC(c.code), c.name);
    }
}

TEST(Records, InitialConfigurationRoundTripsEveryByte) {
    Config config;
    FillPattern(config, 3);
    config.width = 16;
    config.height = 9;
    config.rangeMask = 0x1;
    config.ranges[0] = {0.0f, 100.0f, 1000, 2000};
    Engine e(config);
    ASSERT_EQ(e.code, SUCCESS);
    Config back;
    // Zeroed first, so a byte the getter skips cannot match the pattern through leftover stack
    // contents.
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(PXCORE_GetInitCfg(e.handle, &back), SUCCESS);
    EXPECT_EQ(std::memcmp(&config, &back, sizeof config), 0);
}

TEST(Records, RoiAndPaletteRoundTripEveryByte) {
    Engine e(32, 32);
    Roi roi;
    FillPattern(roi, 11);
    // Columns 1 to 3 and rows 2 to 5 fit the 32x32 frame, so the range check passes. The other
    // fields keep their pattern bytes, and the setter must store them unaltered.
    roi.type = 2;
    roi.x = 1;
    roi.y = 2;
    roi.width = 3;
    roi.height = 4;
    // Slot 19 is the highest one accepted; index 20 gives INVALID_PARAM.
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 19), SUCCESS);
    Roi roiBack{};
    ASSERT_EQ(PXCORE_GetROI(e.handle, &roiBack, 19), SUCCESS);
    EXPECT_EQ(std::memcmp(&roi, &roiBack, sizeof roi), 0);

    Palette pal;
    FillPattern(pal, 5);
    pal.palette = 13;
    pal.reverse = 0;
    pal.bitsPerPixel = 24;
    ASSERT_EQ(PXCORE_SetPalette(e.handle, &pal), SUCCESS);
    Palette palBack{};
    ASSERT_EQ(PXCORE_GetPalette(e.handle, &palBack), SUCCESS);
    EXPECT_EQ(std::memcmp(&pal, &palBack, sizeof pal), 0);
}

TEST(Records, IsothermV2KeepsTheApplicationsTrailingIndex) {
    Engine e(4, 4);
    std::array<uint8_t, 304> in{};
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, reinterpret_cast<const IsoV2*>(in.data()), 2), SUCCESS);
    std::array<uint8_t, 304> out;
    // The marker reveals which bytes the getter writes. The input's last four bytes are 61, 74, 87
    // and 100, so copying them back would visibly replace 0xEE.
    out.fill(0xEE);
    ASSERT_EQ(PXCORE_GetIsotherm_v2(e.handle, reinterpret_cast<IsoV2*>(out.data()), 2), SUCCESS);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 300, out.begin()));
    for (size_t i = 300; i < 304; ++i) EXPECT_EQ(out[i], 0xEE) << i;

    IsoV1 v1;
    FillPattern(v1, 9);
    ASSERT_EQ(PXCORE_SetIsotherm(e.handle, &v1, 3), SUCCESS);
    IsoV1 v1Back{};
    ASSERT_EQ(PXCORE_GetIsotherm(e.handle, &v1Back, 3), SUCCESS);
    // Unlike the v2 record, this one must come back whole, with no bytes left to the caller.
    EXPECT_EQ(std::memcmp(&v1, &v1Back, sizeof v1), 0);
}

TEST(Records, DisabledRoiHasAMaskButStaysOutOfTheCombinedMask) {
    Engine e(6, 4);
    Roi roi = MakeRoi(2, 1, 1, 2, 2);
    roi.enabled = 0;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 4), SUCCESS);
    std::vector<uint8_t> mask(e.Pixels());
    ASSERT_EQ(PXCORE_GetROIMask(e.handle, 4, mask.data()), SUCCESS);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 4);
    // Starting from all ones proves that the call writes the zeros itself; the disabled ROI would
    // otherwise contribute bit 4.
    std::vector<uint32_t> all(e.Pixels(), 0xFFFFFFFF);
    ASSERT_EQ(PXCORE_GetROIMaskAll(e.handle, all.data()), SUCCESS);
    EXPECT_EQ(all, std::vector<uint32_t>(e.Pixels(), 0));
}
