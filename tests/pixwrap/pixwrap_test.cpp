// The wrapper: back-end and null checks, the compute-device stubs, version and forwarding.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/owned.h"
#include "pixwrap/pixwrap.h"

namespace {

using Config = __thermal_camera_isp_initial_configuration__;
using Correction = __thermal_camera_isp_sdk_thermal_correction_information__;

// The memset clears padding and the fields not set here, because the forwarding test compares a
// whole Config byte by byte with memcmp.
Config MakeConfig(int32_t backEnd = 0) {
    Config c;
    std::memset(&c, 0, sizeof c);
    c.backEnd = backEnd;
    c.width = 4;
    c.height = 2;
    // Only bit 1 is set, matching the one entry filled below, ranges[1]. The conversion calls in
    // the forwarding test pass 1 as their last argument; change these together.
    c.rangeMask = 0x2;
    c.ranges[1] = {-30.0f, 130.0f, 2000, 14000};
    return c;
}

// Counts occurrences of the needle in today's log rather than lines, so two matches on one line
// count twice. The path is relative to the working directory and carries the local date. A log
// that can't be opened counts as 0, which lets a test ask before anything has been logged.
size_t CountLogLines(const wchar_t* needle) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"LOG\\pixcore_sdk_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    // Sharing write access lets this open succeed while another handle still has the log open for
    // writing.
    const halvex::HandleOwner f(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return 0;
    std::vector<char> bytes(1 << 20);
    DWORD got = 0;
    ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    // The bytes are taken as two-byte characters, and an odd last byte is dropped: 7 bytes read
    // give 3 characters and a copy of 6 bytes. If nothing is read, got is 0 and the text is empty.
    std::wstring text(got / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t count = 0;
    // The search resumes one character after the start of each match, so overlapping matches would
    // count too.
    for (size_t pos = text.find(needle); pos != std::wstring::npos; pos = text.find(needle, pos + 1)) ++count;
    return count;
}

}  // namespace

// The engine's log serves as the witness here: an unchanged count of its creation message shows
// that the refused call went no further than the wrapper.
TEST(Pixwrap, OtherBackEndIsRefusedWithoutReachingTheEngine) {
    // Taken first because the day's log may already hold such lines from other tests or earlier
    // runs; only the difference matters.
    const size_t before = CountLogLines(L"Create Object Start");
    const Config c = MakeConfig(1);
    // Starts as SUCCESS so that the check below passes only if the refusal really writes its code.
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    EXPECT_EQ(PXAPI_CreateObject(&c, &code), nullptr);
    EXPECT_EQ(code, INVALID_PLATFORM);
    EXPECT_EQ(CountLogLines(L"Create Object Start"), before);
    // The code still holds INVALID_PLATFORM from the call above, so INVALID_PARAM has to come from
    // this one.
    EXPECT_EQ(PXAPI_CreateObject(nullptr, &code), nullptr);
    EXPECT_EQ(code, INVALID_PARAM);
}

// Keeps backEnd at 0, which the wrapper accepts, and spoils only the width, so the refusal isn't
// the back-end one tested above.
TEST(Pixwrap, EngineRefusalIsPassedOn) {
    Config c = MakeConfig();
    c.width = -1;
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    EXPECT_EQ(PXAPI_CreateObject(&c, &code), nullptr);
    EXPECT_EQ(code, INVALID_PARAM);
}

// Every other pointer passed here is a real local buffer or struct, so the null object is the only
// null argument that can cause INVALID_PARAM. A new export that takes an object needs a row in
// this table.
TEST(Pixwrap, NullObjectIsInvalidParamEverywhere) {
    uint8_t bytes[4096] = {};
    float floats[3200] = {};
    int32_t ints[16] = {};
    uint16_t words[16] = {};
    uint32_t dwords[16] = {};
    Config cfg{};
    __thermal_camera_isp_sdk_roi_config_param__ roi{};
    __thermal_camera_isp_sdk_isotherm_config_param__ iso1{};
    __thermal_camera_isp_sdk_isotherm_config_param_v2__ iso2{};
    __thermal_camera_isp_sdk_palette_config_param__ pal{};
    __thermal_camera_isp_sdk_agc_config_param__ agc{};
    __thermal_camera_isp_sdk_roi_statistics__ stats{};
    __thermal_camera_isp_sdk_histogram_config__ hist{};
    __thermal_camera_isp_sdk_profile_plot_config__ prof{};
    const Correction corr{0.95f, 20.0f, 1.0f, 0.0f};
    struct Case {
        const char* name;
        PXCORE_RESULT result;
    };
    // The calls run while this array is being initialised, in the order listed. They have all
    // returned before the loop starts, so a crash inside one of them would show no name from
    // SCOPED_TRACE.
    const Case cases[] = {
        {"DeleteObject", PXAPI_DeleteObject(nullptr)},
        {"GetInitCfg", PXAPI_GetInitCfg(nullptr, &cfg)},
        {"GetROI", PXAPI_GetROI(nullptr, &roi, 0)},
        {"SetROI", PXAPI_SetROI(nullptr, &roi, 0)},
        {"GetIsotherm", PXAPI_GetIsotherm(nullptr, &iso1, 0)},
        {"SetIsotherm", PXAPI_SetIsotherm(nullptr, &iso1, 0)},
        {"GetIsotherm_v2", PXAPI_GetIsotherm_v2(nullptr, &iso2, 0)},
        {"SetIsotherm_v2", PXAPI_SetIsotherm_v2(nullptr, &iso2, 0)},
        {"GetPalette", PXAPI_GetPalette(nullptr, &pal)},
        {"SetPalette", PXAPI_SetPalette(nullptr, &pal)},
        {"GetPaletteBuf", PXAPI_GetPaletteBuf(nullptr, bytes)},
        {"MirrorFlip", PXAPI_MirrorFlip(nullptr, words, 1, 0)},
        {"Raw2Temp", PXAPI_Raw2Temp(nullptr, floats, words, 0)},
        {"Raw2TempSingle", PXAPI_Raw2TempSingle(nullptr, floats, 0, &corr, 0)},
        {"Temp2RawSingle", PXAPI_Temp2RawSingle(nullptr, words, 0.0f, &corr, 0)},
        {"TempCorr", PXAPI_TempCorr(nullptr, floats, &corr, 0)},
        {"TempCorrROI", PXAPI_TempCorrROI(nullptr, floats, floats, &corr, 0, 0)},
        {"BoxBlur", PXAPI_BoxBlur(nullptr, floats, 1)},
        {"SharpeningFilter", PXAPI_SharpeningFilter(nullptr, floats)},
        {"GetGreyImage", PXAPI_GetGreyImage(nullptr, bytes, floats, floats, &agc)},
        {"GetPalettedImage", PXAPI_GetPalettedImage(nullptr, bytes, bytes)},
        {"GetIsoImage", PXAPI_GetIsoImage(nullptr, bytes, bytes, floats, bytes)},
        {"GetIsoImage_v2", PXAPI_GetIsoImage_v2(nullptr, bytes, bytes, bytes, floats, floats)},
        {"GetROIStats", PXAPI_GetROIStats(nullptr, &stats, floats, 0)},
        {"GetROIMaskAll", PXAPI_GetROIMaskAll(nullptr, dwords)},
        {"GetROIMask", PXAPI_GetROIMask(nullptr, 0, bytes)},
        {"GetHistogram", PXAPI_GetHistogram(nullptr, ints, floats, floats, &hist)},
        {"GetProfilePlot", PXAPI_GetProfilePlot(nullptr, floats, ints, floats, &prof)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, INVALID_PARAM);
    }
}

// The structs and counters are filled with recognisable values first, so that a write by one of
// these calls to a checked field shows up even though the calls report success.
TEST(Pixwrap, ComputeDeviceCallsSucceedAndTouchNothing) {
    __thermal_camera_isp_cl_context_configuration__ ctx;
    std::memset(&ctx, 0xA5, sizeof ctx);
    __thermal_camera_isp_cl_device_information__ dev;
    std::memset(&dev, 0x5A, sizeof dev);
    int count = -42;
    int listCount = -43;
    EXPECT_EQ(PXAPI_InitOpenCLContext(&ctx), SUCCESS);
    EXPECT_EQ(PXAPI_DestroyOpenCLContext(&ctx), SUCCESS);
    EXPECT_EQ(PXAPI_GetCLDeviceCounts(&count), SUCCESS);
    EXPECT_EQ(PXAPI_GetCLDeviceInfoList(&dev, &listCount), SUCCESS);
    EXPECT_EQ(count, -42);
    EXPECT_EQ(listCount, -43);
    // Four bytes of 0xA5 read as a signed 32-bit integer are negative, hence the cast on the
    // expected value.
    EXPECT_EQ(ctx.platformType, static_cast<int32_t>(0xA5A5A5A5));
    EXPECT_EQ(dev.reserved[319], 0x5A);
}

// header_from_c.c: the same export called from a C translation unit.
extern "C" PXCORE_RESULT PixwrapVersionFromC(int32_t wrapperVersion[4], int32_t engineVersion[4]);

TEST(Pixwrap, VersionsOfBothLibraries) {
    // Both pointers must have the same type for this list to compile, so the C function's
    // signature has to stay identical to that of the export.
    for (auto* getVersion : {&PXAPI_GetVersion, &PixwrapVersionFromC}) {
        // Filled with -1 because 0 is an expected value: elements left unwritten would otherwise
        // pass for the last two numbers.
        int32_t wrapper[4] = {-1, -1, -1, -1};
        int32_t engine[4] = {-1, -1, -1, -1};
        EXPECT_EQ(getVersion(wrapper, engine), SUCCESS);
        // Vectors compare by value, where plain arrays would compare as pointers. The outer
        // parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(std::vector<int32_t>(wrapper, wrapper + 4), (std::vector<int32_t>{1, 1, 0, 0}));
        EXPECT_EQ(std::vector<int32_t>(engine, engine + 4), (std::vector<int32_t>{1, 1, 0, 0}));
    }
}

// Deletes the engine object behind the wrapper's back, which leaves a valid wrapper holding a dead
// handle.
TEST(Pixwrap, StaleEngineHandle) {
    const Config c = MakeConfig();
    __thermal_camera_isp_sdk_error_code__ code = NONE;
    PXAPI_OBJECT object = PXAPI_CreateObject(&c, &code);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(code, SUCCESS);
    uint64_t engineHandle;
    // Reads the engine handle straight out of the wrapper object, at byte offset 4. This ties the
    // test to the object's layout, as in the forwarding test below. memcpy is used because that
    // offset need not be aligned for a 64-bit read.
    std::memcpy(&engineHandle, static_cast<const uint8_t*>(object) + 4, sizeof engineHandle);
    ASSERT_EQ(PXCORE_DeleteObject(engineHandle), SUCCESS);
    Config out;
    std::memset(&out, 0x77, sizeof out);
    EXPECT_EQ(PXAPI_GetInitCfg(object, &out), ISP_OBJECT_NOT_FOUND);
    // The first byte still has its fill value, so the failed call did not start writing the
    // output.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out)[0], 0x77);
    // The wrapper is freed; the engine's refusal of its stale handle is reported.
    EXPECT_EQ(PXAPI_DeleteObject(object), DELETE_ISP_OBJECT_FAILURE);
}

// Makes the same call through the wrapper and directly on the engine handle inside it, then
// expects identical results.
TEST(Pixwrap, ForwardsToTheEngineFunctionOfTheSameName) {
    const Config c = MakeConfig();
    __thermal_camera_isp_sdk_error_code__ code = NONE;
    PXAPI_OBJECT object = PXAPI_CreateObject(&c, &code);
    ASSERT_NE(object, nullptr);
    uint64_t h;
    std::memcpy(&h, static_cast<const uint8_t*>(object) + 4, sizeof h);
    Config back{};
    ASSERT_EQ(PXAPI_GetInitCfg(object, &back), SUCCESS);
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);

    const Correction corr{0.8f, 25.0f, 0.9f, 0.5f};
    // All three values lie inside the 2000 to 14000 span that MakeConfig gives ranges[1].
    for (uint16_t raw : {2500, 8000, 13000}) {
        // The two results start out different, so they can't compare equal if neither call writes
        // its output. The raw pair below does the same.
        float viaWrap = 0, viaCore = 1;
        ASSERT_EQ(PXAPI_Raw2TempSingle(object, &viaWrap, raw, &corr, 1), SUCCESS);
        ASSERT_EQ(PXCORE_Raw2TempSingle(h, &viaCore, raw, &corr, 1), SUCCESS);
        EXPECT_EQ(viaWrap, viaCore);
        uint16_t rawWrap = 0, rawCore = 1;
        // Both conversions start from viaWrap, so they get the same input. The test compares
        // wrapper with engine and doesn't require the original raw value to come back.
        ASSERT_EQ(PXAPI_Temp2RawSingle(object, &rawWrap, viaWrap, &corr, 1), SUCCESS);
        ASSERT_EQ(PXCORE_Temp2RawSingle(h, &rawCore, viaWrap, &corr, 1), SUCCESS);
        EXPECT_EQ(rawWrap, rawCore);
    }
    // Index before buffer, as in the engine.
    std::vector<uint8_t> mask(8, 0xEE);
    // The mask has 8 bytes for the 4 by 2 image. No ROI has been set, so index 0 succeeds and must
    // overwrite the whole 0xEE fill with zeros.
    EXPECT_EQ(PXAPI_GetROIMask(object, 0, mask.data()), SUCCESS);
    EXPECT_EQ(mask, std::vector<uint8_t>(8, 0));
    // Succeeds, unlike in the stale handle test, because the engine object is still alive here.
    EXPECT_EQ(PXAPI_DeleteObject(object), SUCCESS);
}

// Two checks work together: the number of exported names must match, and each listed name must
// resolve. As the listed names are all different, this rules out both missing and extra named
// exports.
TEST(Pixwrap, ExportTables) {
    const char* wrapNames[] = {"PXAPI_CreateObject",
                               "PXAPI_DeleteObject",
                               "PXAPI_GetInitCfg",
                               "PXAPI_InitOpenCLContext",
                               "PXAPI_DestroyOpenCLContext",
                               "PXAPI_GetCLDeviceCounts",
                               "PXAPI_GetCLDeviceInfoList",
                               "PXAPI_GetVersion",
                               "PXAPI_GetROI",
                               "PXAPI_SetROI",
                               "PXAPI_GetIsotherm",
                               "PXAPI_SetIsotherm",
                               "PXAPI_GetIsotherm_v2",
                               "PXAPI_SetIsotherm_v2",
                               "PXAPI_GetPalette",
                               "PXAPI_SetPalette",
                               "PXAPI_GetPaletteBuf",
                               "PXAPI_MirrorFlip",
                               "PXAPI_Raw2Temp",
                               "PXAPI_Raw2TempSingle",
                               "PXAPI_Temp2RawSingle",
                               "PXAPI_TempCorr",
                               "PXAPI_TempCorrROI",
                               "PXAPI_BoxBlur",
                               "PXAPI_SharpeningFilter",
                               "PXAPI_GetGreyImage",
                               "PXAPI_GetPalettedImage",
                               "PXAPI_GetIsoImage",
                               "PXAPI_GetIsoImage_v2",
                               "PXAPI_GetROIStats",
                               "PXAPI_GetROIMaskAll",
                               "PXAPI_GetROIMask",
                               "PXAPI_GetHistogram",
                               "PXAPI_GetProfilePlot"};
    const char* coreNames[] = {
        "PXCORE_CreateObject",     "PXCORE_DeleteObject", "PXCORE_GetInitCfg",       "PXCORE_GetROI",
        "PXCORE_SetROI",           "PXCORE_GetIsotherm",  "PXCORE_SetIsotherm",      "PXCORE_GetIsotherm_v2",
        "PXCORE_SetIsotherm_v2",   "PXCORE_GetPalette",   "PXCORE_SetPalette",       "PXCORE_GetPaletteBuf",
        "PXCORE_MirrorFlip",       "PXCORE_Raw2Temp",     "PXCORE_Raw2TempSingle",   "PXCORE_Temp2RawSingle",
        "PXCORE_TempCorr",         "PXCORE_BoxBlur",      "PXCORE_SharpeningFilter", "PXCORE_GetGreyImage",
        "PXCORE_GetPalettedImage", "PXCORE_GetIsoImage",  "PXCORE_GetIsoImage_v2",   "PXCORE_GetROIStats",
        "PXCORE_GetROIMaskAll",    "PXCORE_GetROIMask",   "PXCORE_GetHistogram",     "PXCORE_GetProfilePlot",
        "PXCORE_GetVersion",       "PXCORE_TempCorrROI"};
    // The wrapper has four more names than the engine, the compute-device calls; the other 30 pair
    // up by name. A new export means changing its list, this assertion and the size expected
    // below.
    static_assert(sizeof(wrapNames) / sizeof(wrapNames[0]) == 34);
    static_assert(sizeof(coreNames) / sizeof(coreNames[0]) == 30);

    // Count every name in each DLL's export directory, so extra exports show up as well.
    auto exported = [](const wchar_t* dll) {
        std::vector<std::string> names;
        // A module handle is the address at which the DLL is mapped. GetModuleHandleW loads
        // nothing, so the DLL must already be in the process; otherwise the list stays empty and
        // the size check fails.
        const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(dll));
        if (!base) return names;
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        // The headers and tables are found through offsets relative to the mapped base, so base is
        // added at each step: DOS header, NT headers, export directory, name table, then each
        // name.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        const auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
        // NumberOfNames covers named exports only; one exported purely by ordinal would not be
        // counted.
        for (DWORD i = 0; i < exp->NumberOfNames; ++i)
            names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
        return names;
    };
    const auto wrap = exported(L"pixwrap.dll");
    const auto core = exported(L"pixcore.dll");
    EXPECT_EQ(wrap.size(), 34u);
    EXPECT_EQ(core.size(), 30u);
    for (const char* n : wrapNames) {
        EXPECT_NE(GetProcAddress(GetModuleHandleW(L"pixwrap.dll"), n), nullptr) << n;
    }
    for (const char* n : coreNames) {
        EXPECT_NE(GetProcAddress(GetModuleHandleW(L"pixcore.dll"), n), nullptr) << n;
    }
}
