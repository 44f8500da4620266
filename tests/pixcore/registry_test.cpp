// Object registry, creation, deletion, version and the diagnostic lines of the "pixcore_sdk" log.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

// True when the log texts contain `expected` as consecutive lines, searching from the end.
bool LogEndsWithSequence(const std::vector<std::wstring>& expected, size_t withinLast = 200) {
    const std::vector<std::wstring> lines = EngineLogTexts();
    // The clamp keeps the unsigned subtraction from wrapping when the log is shorter than the
    // window.
    const size_t from = lines.size() > withinLast ? lines.size() - withinLast : 0;
    // The test happens before the decrement, so i runs from the last line down to `from` inclusive
    // and stops cleanly at 0. An empty log skips the loop.
    for (size_t i = lines.size(); i-- > from;) {
        // Starts too close to the end for the whole sequence to fit are skipped, which keeps
        // std::equal inside the log. When withinLast equals the sequence length, the only start
        // left is the one that ends on the very last line; a larger window tolerates later lines.
        if (i + expected.size() > lines.size()) continue;
        if (std::equal(expected.begin(), expected.end(), lines.begin() + i)) return true;
    }
    return false;
}

}  // namespace

TEST(Registry, HandleZeroIsInvalidParamExceptForDelete) {
    Config cfg;
    Roi roi{};
    float t = 0;
    // The output arguments are valid throughout, so the zero handle alone causes the error.
    // Deletion reports its own failure code instead.
    EXPECT_EQ(PXCORE_GetInitCfg(0, &cfg), INVALID_PARAM);
    EXPECT_EQ(PXCORE_GetROI(0, &roi, 0), INVALID_PARAM);
    EXPECT_EQ(PXCORE_SharpeningFilter(0, &t), INVALID_PARAM);
    EXPECT_EQ(PXCORE_DeleteObject(0), DELETE_ISP_OBJECT_FAILURE);
}

TEST(Registry, UnknownHandleIsNotFound) {
    Config cfg;
    Roi roi{};
    // This value is nonzero and below 2^32, like the handles the engine issues, so it has to be
    // looked up and missed rather than rejected as a zero handle.
    EXPECT_EQ(PXCORE_GetInitCfg(0xFFFFFFF0ull, &cfg), ISP_OBJECT_NOT_FOUND);
    EXPECT_EQ(PXCORE_GetROI(0xFFFFFFF0ull, &roi, 0), ISP_OBJECT_NOT_FOUND);
}

TEST(Registry, DeleteTwiceFailsTheSecondTimeAndLogsIt) {
    const Config config = MakeConfig(4, 3);
    __thermal_camera_isp_sdk_error_code__ code = NONE;
    const PXCORE_HANDLE h = PXCORE_CreateObject(&config, nullptr, &code);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(PXCORE_DeleteObject(h), SUCCESS);
    // The release line must sit directly between start and finish, which shows that the object is
    // destroyed within the delete call.
    EXPECT_TRUE(LogEndsWithSequence({L"MSG: Delete Object Start ISP_DeleteObject 1192",
                                     L"MSG: Memory Release Finish ISPVAR::~ISPVAR 135",
                                     L"MSG: Delete Object Finish ISP_DeleteObject 1208"}));
    EXPECT_EQ(PXCORE_DeleteObject(h), DELETE_ISP_OBJECT_FAILURE);
    // A window of two pins the pair to the end of the log, so the second attempt releases nothing
    // and logs no finish line.
    EXPECT_TRUE(LogEndsWithSequence(
        {L"MSG: Delete Object Start ISP_DeleteObject 1192", L"Error: Fail to DeleteObject ISP_DeleteObject 1214"}, 2));
}

TEST(Registry, NegativeWidthFailsWithItsLogLines) {
    const Config config = MakeConfig(-1, 10);
    // Preset to SUCCESS so that the expected INVALID_PARAM can only come from the call writing it.
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    EXPECT_EQ(PXCORE_CreateObject(&config, nullptr, &code), 0u);
    EXPECT_EQ(code, INVALID_PARAM);
    // The version line is logged even for a refused configuration. The expected texts include
    // function names and numbers, so a change to either in the engine's messages must be mirrored
    // here.
    EXPECT_TRUE(LogEndsWithSequence(
        {L"MSG: Create Object Start PXCORE_CreateObject 82", L"MSG: Pixcore version: 1.1.0.0 PXCORE_CreateObject 91",
         L"MSG: Create Object Fail PXCORE_CreateObject 141"},
        3));
}

TEST(Registry, SuccessfulCreationLogsSuccess) {
    Engine e(8, 8);
    ASSERT_EQ(e.code, SUCCESS);
    // The window of three requires the success message to be the newest line, so building the
    // fixture must log nothing after creation.
    EXPECT_TRUE(LogEndsWithSequence(
        {L"MSG: Create Object Start PXCORE_CreateObject 82", L"MSG: Pixcore version: 1.1.0.0 PXCORE_CreateObject 91",
         L"MSG: Create Object Success PXCORE_CreateObject 132"},
        3));
}

TEST(Registry, OversizedOrNullConfigurationsAreRefused) {
    struct Case {
        const char* name;
        int width, height;
    };
    // Each row fails for a different reason. 65536 x 65536 is 2^32, which wraps to 0 in 32-bit
    // arithmetic; 100000 x 3 has few pixels but a very long side; 16384 x 8193 is 2^27 + 16384
    // pixels.
    const Case cases[] = {{"height -1", 10, -1},
                          {"huge square", 65536, 65536},
                          {"wide and tall", 100000, 3},
                          {"int max", INT32_MAX, 1},
                          {"too many pixels", 16384, 8193}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Config config = MakeConfig(c.width, c.height);
        __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
        EXPECT_EQ(PXCORE_CreateObject(&config, nullptr, &code), 0u);
        EXPECT_EQ(code, INVALID_PARAM);
    }
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    EXPECT_EQ(PXCORE_CreateObject(nullptr, nullptr, &code), 0u);
    EXPECT_EQ(code, INVALID_PARAM);
    const Config config = MakeConfig(2, 2);
    // The error pointer is optional on both paths: a refusal still returns 0, and the valid
    // creation below still returns a usable handle.
    EXPECT_EQ(PXCORE_CreateObject(nullptr, nullptr, nullptr), 0u);
    const PXCORE_HANDLE h = PXCORE_CreateObject(&config, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    PXCORE_DeleteObject(h);
}

TEST(Registry, TwoCreationsInARowGetDistinctHandles) {
    // All three objects are alive together, so their handles have to differ at the same moment,
    // not merely over time.
    Engine a(4, 4), b(4, 4), c(4, 4);
    ASSERT_EQ(a.code, SUCCESS);
    ASSERT_EQ(b.code, SUCCESS);
    ASSERT_EQ(c.code, SUCCESS);
    EXPECT_NE(a.handle, b.handle);
    EXPECT_NE(b.handle, c.handle);
    EXPECT_NE(a.handle, c.handle);
    for (PXCORE_HANDLE h : {a.handle, b.handle, c.handle}) {
        EXPECT_NE(h, 0u);
        // Handles are held in a wider type but must fit in 32 bits.
        EXPECT_LT(h, 1ull << 32);
    }
}

// Created and deleted within one tick, an object's handle must not name the next object: a client
// still holding the old handle gets "not found" instead of reaching someone else's object.
TEST(Registry, DeletedHandleIsNeverIssuedAgain) {
    const Config config = MakeConfig(2, 2);
    std::vector<PXCORE_HANDLE> issued;
    for (int i = 0; i < 5; ++i) {
        __thermal_camera_isp_sdk_error_code__ code{};
        const PXCORE_HANDLE h = PXCORE_CreateObject(&config, nullptr, &code);
        ASSERT_EQ(code, SUCCESS);
        ASSERT_NE(h, 0u);
        ASSERT_LT(h, 1ull << 32);
        // Compares against every earlier handle, not just the previous one, so a value that comes
        // back after several rounds is caught too.
        for (PXCORE_HANDLE old : issued) EXPECT_NE(h, old) << "attempt " << i;
        if (!issued.empty()) {
            // Handles must also grow strictly. The guard above skips the first round, where back()
            // on an empty vector would be undefined.
            EXPECT_GT(h, issued.back());
        }
        Config back;
        EXPECT_EQ(PXCORE_GetInitCfg(h, &back), SUCCESS);
        EXPECT_EQ(PXCORE_DeleteObject(h), SUCCESS);
        // The same lookup succeeded just before the deletion, so this failure comes from the
        // deletion and not from a bad handle.
        EXPECT_EQ(PXCORE_GetInitCfg(h, &back), ISP_OBJECT_NOT_FOUND);
        issued.push_back(h);
    }
}

// header_from_c.c: the same export called from a C translation unit.
extern "C" int32_t PixcoreVersionFromC(int32_t version[4]);

TEST(Registry, VersionIsOneOneZeroZero) {
    // Filled with -1 because two of the expected parts are 0; a zeroed array would hide an element
    // the call never wrote.
    int32_t v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(PXCORE_GetVersion(v), SUCCESS);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
    int32_t fromC[4] = {-1, -1, -1, -1};
    EXPECT_EQ(PixcoreVersionFromC(fromC), SUCCESS);
    EXPECT_EQ(std::vector<int32_t>(fromC, fromC + 4), std::vector<int32_t>(v, v + 4));
}

TEST(Registry, ZeroSizedObjectAcceptsWholeImageOperations) {
    Engine e(0, 0);
    ASSERT_EQ(e.code, SUCCESS);
    ASSERT_NE(e.handle, 0u);
    // Each buffer holds one marker element. An image of 0 x 0 has no pixels, so the calls must
    // succeed and leave the markers as they are.
    float temps[1] = {42.0f};
    uint16_t raw[1] = {7};
    uint8_t grey[1] = {9};
    float levels[257];
    Agc agc{0, 20.0f, 30.0f, 0, 0, 0.0f};
    EXPECT_EQ(PXCORE_Raw2Temp(e.handle, temps, raw, 0), SUCCESS);
    EXPECT_EQ(PXCORE_BoxBlur(e.handle, temps, 3), SUCCESS);
    EXPECT_EQ(PXCORE_SharpeningFilter(e.handle, temps), SUCCESS);
    EXPECT_EQ(PXCORE_MirrorFlip(e.handle, raw, 1, 1), SUCCESS);
    EXPECT_EQ(PXCORE_GetGreyImage(e.handle, grey, levels, temps, &agc), SUCCESS);
    EXPECT_EQ(temps[0], 42.0f);
    EXPECT_EQ(raw[0], 7);
    EXPECT_EQ(grey[0], 9);
}

TEST(Registry, ObjectsAreIndependent) {
    Engine a(4, 4), b(4, 4);
    std::vector<float> t(16, 5.0f);
    Roi spot = MakeRoi(0, 1, 1);
    ASSERT_EQ(PXCORE_SetROI(a.handle, &spot, 2), SUCCESS);
    Stats sa{}, sb{};
    ASSERT_EQ(PXCORE_GetROIStats(a.handle, &sa, t.data(), 2), SUCCESS);
    // Slot 2 was set in the first object only. The second must still answer SUCCESS, with a count
    // of 0, because a slot that was never set is empty rather than an error.
    ASSERT_EQ(PXCORE_GetROIStats(b.handle, &sb, t.data(), 2), SUCCESS);
    EXPECT_EQ(sa.count, 1);
    EXPECT_EQ(sb.count, 0);
}

TEST(Registry, OutOfRangeIndexesAndNullPointersWriteNothing) {
    Engine e(4, 4);
    Roi roi = MakeRoi(0, 1, 1);
    IsoV2 iso{};
    IsoV1 iso1{};
    std::vector<uint8_t> mask(16, 0xAB);
    std::vector<float> t(16, 1.0f);
    Stats stats{};
    // An impossible count, so any write to the record by a refused call is noticed after the loop.
    stats.count = -77;
    // There are 20 ROI slots, 0 to 19, so 20 is the first index past the end.
    for (int index : {-1, 20, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(PXCORE_SetROI(e.handle, &roi, index), INVALID_PARAM);
        EXPECT_EQ(PXCORE_GetROI(e.handle, &roi, index), INVALID_PARAM);
        EXPECT_EQ(PXCORE_GetROIMask(e.handle, index, mask.data()), INVALID_PARAM);
        EXPECT_EQ(PXCORE_GetROIStats(e.handle, &stats, t.data(), index), INVALID_PARAM);
    }
    // Isotherm slots run from 0 to 3, for both record versions.
    for (int index : {-1, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(PXCORE_SetIsotherm_v2(e.handle, &iso, index), INVALID_PARAM);
        EXPECT_EQ(PXCORE_GetIsotherm_v2(e.handle, &iso, index), INVALID_PARAM);
        EXPECT_EQ(PXCORE_SetIsotherm(e.handle, &iso1, index), INVALID_PARAM);
        EXPECT_EQ(PXCORE_GetIsotherm(e.handle, &iso1, index), INVALID_PARAM);
    }
    EXPECT_EQ(mask, std::vector<uint8_t>(16, 0xAB));
    EXPECT_EQ(stats.count, -77);
    // The handle and indexes are valid from here on, which leaves the null pointer as the only
    // reason for refusal.
    EXPECT_EQ(PXCORE_SetROI(e.handle, nullptr, 0), INVALID_PARAM);
    EXPECT_EQ(PXCORE_GetInitCfg(e.handle, nullptr), INVALID_PARAM);
    EXPECT_EQ(PXCORE_Raw2Temp(e.handle, nullptr, nullptr, 0), INVALID_PARAM);
    EXPECT_EQ(PXCORE_GetPaletteBuf(e.handle, nullptr), INVALID_PARAM);
    EXPECT_EQ(PXCORE_GetVersion(nullptr), INVALID_PARAM);

    // Record fields used as indexes.
    std::vector<uint8_t> grey(16, 0xCD);
    float levels[257];
    levels[0] = -123.0f;
    for (int roiIndex : {-1, 20}) {
        // The bad index now travels inside the settings record, so each call has to check it
        // before using it to reach a slot. The markers in counts, count, grey and levels show that
        // the refusal comes before any output is written.
        Agc agc{1, 0.0f, 10.0f, roiIndex, 10, 0.0f};
        EXPECT_EQ(PXCORE_GetGreyImage(e.handle, grey.data(), levels, t.data(), &agc), INVALID_PARAM);
        HistCfg hist{};
        hist.roiIndex = roiIndex;
        hist.binCount = 4;
        int32_t counts[4] = {9, 9, 9, 9};
        float edges[5] = {};
        EXPECT_EQ(PXCORE_GetHistogram(e.handle, counts, edges, t.data(), &hist), INVALID_PARAM);
        EXPECT_EQ(counts[0], 9);
        ProfCfg prof{};
        prof.roiIndex = roiIndex;
        float values[3200];
        int32_t count = -5;
        EXPECT_EQ(PXCORE_GetProfilePlot(e.handle, values, &count, t.data(), &prof), INVALID_PARAM);
        EXPECT_EQ(count, -5);
    }
    EXPECT_EQ(grey, std::vector<uint8_t>(16, 0xCD));
    EXPECT_EQ(levels[0], -123.0f);
}
