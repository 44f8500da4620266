// qvlink.dll as the application sees it: its exports, its start-up, and the image operations that
// reach the engine through the wrapper.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "qvlink/qvlink_image.h"

namespace {

// Checks the loaded DLL from its caller's side: names in qvlink.def resolve, loading has started
// Winsock, camera slots run out at 32 and come back when closed, and wrapper calls get through to
// the engine. The wrapper tests share a fixture that creates one 384 x 288 object with a single
// temperature range and deletes it afterwards. Beside that live object they pass a made-up one
// whose handle the engine does not know, so a not-found result shows that the call got as far as
// the handle lookup. The slot test expects indices from 0 upwards, so it needs an empty slot table
// when it starts.
TEST(QvlinkDll, EveryListedExportResolves) {
    // The path is relative, so the test has to run with qvlink.def in its working folder.
    std::ifstream def("qvlink.def");
    ASSERT_TRUE(def.good());
    HMODULE dll = GetModuleHandleA("qvlink.dll");
    ASSERT_NE(dll, nullptr);
    std::string word;
    int checked = 0;
    bool inExports = false;
    while (def >> word) {
        // Words before EXPORTS, such as the library name, are skipped. After it each word is
        // looked up as an export name, so an ordinal, an alias or a comment in the list would fail
        // the test.
        if (word == "EXPORTS") {
            inExports = true;
            continue;
        }
        if (!inExports) continue;
        EXPECT_NE(GetProcAddress(dll, word.c_str()), nullptr) << word;
        ++checked;
    }
    // Without this floor a file with no EXPORTS line would pass, because checked would stay 0 and
    // no name would be looked up.
    EXPECT_GE(checked, 80);
}

TEST(QvlinkDll, LoadStartsWinsock) {
    // This process never calls WSAStartup itself.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET) << WSAGetLastError();
    closesocket(s);
}

// A camera record with just enough in its data block for slot creation: level, model, and range 0
// enabled over raw 0 to 4096.
struct Record {
    Record() {
        // The clearing comes first, since it would wipe the data block fields written below.
        std::memset(&rec, 0, sizeof rec);
        namespace block = qvlink::block;
        rec.dataBlock[block::kDataLevel] = 33;
        rec.dataBlock[block::kModel] = IRF_MODEL_ALDER;
        block::SetRangeMask(rec.dataBlock, 1);
        block::WriteRange(rec.dataBlock, 0, {0, 0, 0, 4096, {}});
    }
    IRF_IR_CAM_DATA_T rec;
};

// Fills the slot table to its limit, checks the refusal, then checks that closing frees slots for
// reuse.
TEST(QvlinkDll, ThirtyTwoSlots) {
    std::vector<Record> records(33);
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(CreateIRCamDataArbor(&records[i].rec), 1) << i;
        EXPECT_EQ(records[i].rec.slotIndex, i);
    }
    EXPECT_EQ(CreateIRCamDataArbor(&records[32].rec), -1);
    // The record starts zeroed and 0 is a valid index, so -1 can only be there because the refused
    // call wrote it.
    EXPECT_EQ(records[32].rec.slotIndex, -1);
    EXPECT_EQ(records[32].rec.slot, nullptr);
    EXPECT_EQ(records[32].rec.slotFrame, nullptr);
    // Closes the refused 33rd record along with the others; its result is not checked.
    for (Record& r : records) CloseIRCamDataArbor(&r.rec);
    // Forty cycles are more than the 32 slots: if closing did not free its slot, the create at
    // cycle 32 would fail.
    for (int i = 0; i < 40; ++i) {
        Record r;
        ASSERT_EQ(CreateIRCamDataArbor(&r.rec), 1) << "cycle " << i;
        ASSERT_EQ(CloseIRCamDataArbor(&r.rec), 1);
    }
}

#pragma pack(push, 1)
// Must match the wrapper's memory layout byte for byte. With packing the handle sits at offset 4
// and the struct takes 12 bytes; default alignment would move the handle to offset 8.
struct ForeignWrapper {  // the wrapper's object, holding a handle the engine never gave out
    int32_t backEnd;
    uint64_t engineHandle;
};
#pragma pack(pop)

class Forwarders : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&config, 0, sizeof config);
        config.backEnd = 0;
        config.width = 384;
        config.height = 288;
        // Raw 2000 to 14000 covers -20 to 120 degrees, so one raw step is 140 / 12000, about
        // 0.0117 degrees.
        config.ranges[0] = {-20.0f, 120.0f, 2000, 14000};
        config.rangeMask = 1;
        // Starts as NONE so that the SUCCESS checked below must have been written by the call.
        __thermal_camera_isp_sdk_error_code__ code = NONE;
        object = QVAPI_CreateObject(&config, &code);
        ASSERT_NE(object, nullptr) << code;
        EXPECT_EQ(code, SUCCESS);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, and the object is still
        // null then.
        if (object) {
            EXPECT_EQ(QVAPI_DeleteObject(object), SUCCESS);
        }
    }
    __thermal_camera_isp_initial_configuration__ config;
    QVAPI_OBJECT object = nullptr;
};

// Runs a table of wrapper calls first with a null object, then with an unknown handle, and
// compares the error codes. The live object is used only at the end, for calls whose results can
// be worked out.
TEST_F(Forwarders, EachReachesTheEngine) {
    // Generous buffers so that no call is refused for its arguments before its object.
    std::vector<float> f(1024 * 1024 * 4);
    std::vector<uint16_t> u16(1024 * 1024 * 2);
    std::vector<uint8_t> u8(1024 * 1024 * 16);
    std::vector<int32_t> i32(1024 * 16);
    __thermal_camera_isp_initial_configuration__ cfg = config;
    __thermal_camera_isp_sdk_roi_config_param__ roi{};
    __thermal_camera_isp_sdk_isotherm_config_param__ iso{};
    __thermal_camera_isp_sdk_isotherm_config_param_v2__ iso2{};
    __thermal_camera_isp_sdk_palette_config_param__ palette{};
    // Like the histogram's bin count and maximum below, this is set so that the zeroed record is
    // less likely to be refused for its contents before the handle is looked up.
    palette.bitsPerPixel = 24;
    __thermal_camera_isp_sdk_thermal_correction_information__ corr{0.95f, 20.0f, 1.0f, 0.0f};
    __thermal_camera_isp_sdk_agc_config_param__ agc{};
    __thermal_camera_isp_sdk_roi_statistics__ stats{};
    __thermal_camera_isp_sdk_histogram_config__ hist{};
    hist.binCount = 16;
    hist.max = 100;
    __thermal_camera_isp_sdk_profile_plot_config__ profile{};
    uint32_t mask = 0;
    float t = 0;
    uint16_t raw = 0;
    int32_t count = 0;

    struct Call {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; the arguments
        // reach them through the void pointer.
        PXCORE_RESULT (*run)(QVAPI_OBJECT, void*);
    };
    // Holds references, so the calls work on the test's own locals. The initializer list goes by
    // position and must keep the order of these members.
    struct Args {
        std::vector<float>& f;
        std::vector<uint16_t>& u16;
        std::vector<uint8_t>& u8;
        std::vector<int32_t>& i32;
        decltype(cfg)& cfg;
        decltype(roi)& roi;
        decltype(iso)& iso;
        decltype(iso2)& iso2;
        decltype(palette)& palette;
        decltype(corr)& corr;
        decltype(agc)& agc;
        decltype(stats)& stats;
        decltype(hist)& hist;
        decltype(profile)& profile;
        uint32_t& mask;
        float& t;
        uint16_t& raw;
        int32_t& count;
    } args{f, u16, u8, i32, cfg, roi, iso, iso2, palette, corr, agc, stats, hist, profile, mask, t, raw, count};
// Makes one table entry from a name and an expression. The expression may use o for the object and
// a for the arguments; the cast to void quiets the unused warning where a is not used.
#define CALL(name, expr)                                                                       \
    {                                                                                          \
#name, [](QVAPI_OBJECT o, void* p) { Args& a = *static_cast<Args*>(p); (void)a; return expr; } \
    }
    // The offsets keep the buffers of one call apart. A frame has 384 * 288 = 110592 pixels, and
    // the closest float regions are 500000 elements apart; the last, at 3500000, still has 694304
    // elements before the end.
    const Call calls[] = {
        CALL(GetInitCfg, QVAPI_GetInitCfg(o, &a.cfg)),
        CALL(GetROI, QVAPI_GetROI(o, &a.roi, 0)),
        CALL(SetROI, QVAPI_SetROI(o, &a.roi, 0)),
        CALL(GetIsotherm, QVAPI_GetIsotherm(o, &a.iso, 0)),
        CALL(SetIsotherm, QVAPI_SetIsotherm(o, &a.iso, 0)),
        CALL(GetIsotherm_v2, QVAPI_GetIsotherm_v2(o, &a.iso2, 0)),
        CALL(SetIsotherm_v2, QVAPI_SetIsotherm_v2(o, &a.iso2, 0)),
        CALL(GetPalette, QVAPI_GetPalette(o, &a.palette)),
        CALL(SetPalette, QVAPI_SetPalette(o, &a.palette)),
        CALL(GetPaletteBuf, QVAPI_GetPaletteBuf(o, a.u8.data())),
        CALL(MirrorFlip, QVAPI_MirrorFlip(o, a.u16.data(), 1, 0)),
        CALL(Raw2Temp, QVAPI_Raw2Temp(o, a.f.data(), a.u16.data(), 0)),
        CALL(Raw2TempSingle, QVAPI_Raw2TempSingle(o, &a.t, 5000, &a.corr, 0)),
        CALL(Temp2RawSingle, QVAPI_Temp2RawSingle(o, &a.raw, 15.0f, &a.corr, 0)),
        CALL(TempCorr, QVAPI_TempCorr(o, a.f.data(), &a.corr, 0)),
        CALL(TempCorrROI, QVAPI_TempCorrROI(o, a.f.data(), a.f.data() + 1000000, &a.corr, 0, 0)),
        CALL(BoxBlur, QVAPI_BoxBlur(o, a.f.data(), 1)),
        CALL(SharpeningFilter, QVAPI_SharpeningFilter(o, a.f.data())),
        CALL(GetGreyImage, QVAPI_GetGreyImage(o, a.u8.data(), a.f.data() + 2000000, a.f.data(), &a.agc)),
        CALL(GetPalettedImage, QVAPI_GetPalettedImage(o, a.u8.data() + 4000000, a.u8.data())),
        CALL(GetIsoImage, QVAPI_GetIsoImage(o, a.u8.data() + 8000000, a.u8.data() + 4000000, a.f.data(), a.u8.data())),
        CALL(GetIsoImage_v2, QVAPI_GetIsoImage_v2(o, a.u8.data() + 8000000, a.u8.data() + 4000000, a.u8.data(),
                                                  a.f.data() + 2000000, a.f.data())),
        CALL(GetROIStats, QVAPI_GetROIStats(o, &a.stats, a.f.data(), 0)),
        CALL(GetROIMaskAll, QVAPI_GetROIMaskAll(o, &a.mask)),
        CALL(GetROIMask, QVAPI_GetROIMask(o, 0, a.u8.data() + 12000000)),
        CALL(GetHistogram, QVAPI_GetHistogram(o, a.i32.data(), a.f.data() + 3000000, a.f.data(), &a.hist)),
        CALL(GetProfilePlot, QVAPI_GetProfilePlot(o, a.f.data() + 3500000, &a.count, a.f.data(), &a.profile)),
        CALL(TempCorr2, QVAPI_TempCorr2(o, a.f.data(), a.f.data() + 1000000, &a.corr, 0)),
    };
#undef CALL
    ForeignWrapper foreign{0, 0xFFFFFFF0ull};
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // TempCorr2 stands apart from the other calls: it answers NONE both for a null object and
        // for an unknown handle. The name is compared as a std::string because comparing two char
        // pointers would compare addresses.
        EXPECT_EQ(c.run(nullptr, &args), c.name == std::string("TempCorr2") ? NONE : INVALID_PARAM);
        EXPECT_EQ(c.run(&foreign, &args), c.name == std::string("TempCorr2") ? NONE : ISP_OBJECT_NOT_FOUND);
    }
    // And on the live object the engine answers (a refusal of the zeroed records is an answer too).
    EXPECT_EQ(QVAPI_GetInitCfg(object, &cfg), SUCCESS);
    EXPECT_EQ(cfg.width, 384);
    // Raw 8000 is the middle of the range: -20 + (8000 - 2000) * 140 / 12000 = 50 degrees.
    std::fill(u16.begin(), u16.begin() + 384 * 288, uint16_t(8000));
    EXPECT_EQ(QVAPI_Raw2Temp(object, f.data(), u16.data(), 0), SUCCESS);
    EXPECT_NEAR(f[0], 50.0f, 0.5f);
    EXPECT_EQ(QVAPI_Raw2TempSingle(object, &t, 8000, &corr, 0), SUCCESS);
    // The single-value call is given a correction record and the frame call is not, yet both must
    // agree on raw 8000 to within 0.01 degrees.
    EXPECT_NEAR(t, f[0], 0.01f);
}

// TempCorr works in place, so its result on a copy of the source serves as the reference for
// TempCorr2, which writes to a separate buffer.
TEST_F(Forwarders, TempCorr2CorrectsACopy) {
    const size_t n = 384 * 288;
    // The fill of -99 lies outside the source values, which run from 20 to 69, so pixels that were
    // never written stand out.
    std::vector<float> source(n), destination(n, -99.0f), expect(n);
    for (size_t i = 0; i < n; ++i) source[i] = 20.0f + float(i % 50);
    const std::vector<float> original = source;
    __thermal_camera_isp_sdk_thermal_correction_information__ corr{0.7f, 25.0f, 0.9f, 0.0f};
    ASSERT_EQ(QVAPI_TempCorr2(object, source.data(), destination.data(), &corr, 0), SUCCESS);
    EXPECT_EQ(source, original);
    expect = source;
    ASSERT_EQ(QVAPI_TempCorr(object, expect.data(), &corr, 0), SUCCESS);
    // The floats are compared exactly, so both calls must do the same arithmetic in the same
    // order.
    EXPECT_EQ(destination, expect);
    // Rules out a plain copy. Together with the check above it also shows that this correction
    // changes the values.
    EXPECT_NE(destination, source);

    std::vector<float> untouched(n, -99.0f);
    ForeignWrapper foreign{0, 0xFFFFFFF0ull};
    EXPECT_EQ(QVAPI_TempCorr2(&foreign, source.data(), untouched.data(), &corr, 0), NONE);
    // With an unknown handle not even the uncorrected copy may reach the destination.
    EXPECT_EQ(untouched, std::vector<float>(n, -99.0f));
}

// Nulls one pointer at a time and expects a refusal before the destination is touched.
TEST_F(Forwarders, TempCorr2ChecksItsPointersBeforeItCopies) {
    const size_t n = 384 * 288;
    std::vector<float> source(n, 30.0f), destination(n, -99.0f);
    __thermal_camera_isp_sdk_thermal_correction_information__ corr{0.7f, 25.0f, 0.9f, 0.0f};
    struct Case {
        const char* name;
        const float* source;
        float* destination;
        const __thermal_camera_isp_sdk_thermal_correction_information__* correction;
    };
    const Case cases[] = {
        {"no source", nullptr, destination.data(), &corr},
        {"no destination", source.data(), nullptr, &corr},
        {"no correction", source.data(), destination.data(), nullptr},
    };
    // The case without a correction tells most: source and destination are both usable, so copying
    // before the check would leave 30 in place of -99.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVAPI_TempCorr2(object, c.source, c.destination, c.correction, 0), INVALID_PARAM);
        EXPECT_EQ(destination, std::vector<float>(n, -99.0f)) << "nothing written";
    }
}

TEST(ForwardersWithoutObject, ComputeDevicesAndVersion) {
    __thermal_camera_isp_cl_context_configuration__ context;
    // A recognisable fill, so that the memcmp below notices a byte changed by either context call.
    std::memset(&context, 0x5A, sizeof context);
    const auto before = context;
    EXPECT_EQ(QVAPI_InitOpenCLContext(&context), SUCCESS);
    EXPECT_EQ(QVAPI_DestroyOpenCLContext(&context), SUCCESS);
    EXPECT_EQ(std::memcmp(&context, &before, sizeof context), 0);
    int count = 77;
    EXPECT_EQ(QVAPI_GetCLDeviceCounts(&count), SUCCESS);
    // The call reports success without writing the count, so a caller has to set its own starting
    // value.
    EXPECT_EQ(count, 77);
    EXPECT_EQ(QVAPI_GetCLDeviceInfoList(nullptr, &count), SUCCESS);
    int32_t wrapper[4] = {}, engine[4] = {}, third[4] = {9, 9, 9, 9};
    EXPECT_EQ(QVAPI_GetVersion(wrapper, engine, third), SUCCESS);
    EXPECT_EQ(engine[0], 1) << "engine version 1.1.0.0";
    // The third array keeps its 9, so callers cannot rely on it being filled.
    EXPECT_EQ(third[0], 9);
    // Starts as SUCCESS so that INVALID_PARAM must come from the refused creation.
    __thermal_camera_isp_sdk_error_code__ code = SUCCESS;
    EXPECT_EQ(QVAPI_CreateObject(nullptr, &code), nullptr);
    EXPECT_EQ(code, INVALID_PARAM);
    EXPECT_EQ(QVAPI_DeleteObject(nullptr), INVALID_PARAM);
}

}  // namespace
