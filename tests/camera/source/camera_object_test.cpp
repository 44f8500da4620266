// The camera object: messages, tables, construction, palettes, reset, commands and the receive pass.
#include "app/camera/camera_texts.h"
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <cstring>

namespace {

using fakesdk::S;

// The numbers are written out as literals so that a changed constant fails here: 1025 and 1026 are
// WM_USER + 1 and + 2, and the four alarm sound messages run from WM_APP + 1 (32769) to 32772.
TEST(CameraTables, MessagesHaveTheirNumbers) {
    EXPECT_EQ(WM_CAMERA_EVENT, 1025u);
    EXPECT_EQ(WM_ROI_COMMAND, 1026u);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(WM_ALARM_SOUND_EVENT + UINT(n), 32769u + UINT(n));
    const int events[] = {kCameraFramePublished, kCameraAlarmRaised,    kCameraAlarmCleared, kCameraConnectResult,
                          kCameraFileOpenResult, kCameraFileReadFailed, kCameraReceiveFailed};
    // Paired with events by position, so both lists must keep the same order.
    const int expected[] = {3, 4, 5, 6, 7, 8, -100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(events[i], expected[i]);
}

// From choice 5 to 9 the divider is 30 * (choice - 4) - 1, for example 30 * 3 - 1 = 89 for choice
// 7. Choices outside 1 to 9 answer 0, the same as choice 1.
TEST(CameraTables, FrameRateDividers) {
    const struct {
        int choice, divider;
    } cases[] = {{1, 0},  {2, 1},   {3, 2},   {4, 3}, {5, 29}, {6, 59},
                 {7, 89}, {8, 119}, {9, 149}, {0, 0}, {10, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(FrameRateDivider(c.choice), c.divider) << "choice " << c.choice;
}

// Statuses 1 and -100 have an empty text, while 0 gets the same words as -21. The texts are
// compared letter for letter, since they also end up in log lines that other tests match exactly.
TEST(CameraTables, SdkStatusTexts) {
    const struct {
        int status;
        const wchar_t* text;
    } cases[] = {{1, L""},
                 {-100, L""},
                 {-1, L"Invalid Handle."},
                 {-6, L"End of QTF File."},
                 {-10, L"Connection error from a Camera."},
                 {-11, L"Disconnected from a Camera."},
                 {-20, L"Unsupported Packet Type."},
                 {-21, L"Unknown Error."},
                 {-1002, L"INvalid Model Type."},
                 {-1003, L"Unsupported Model Type."},
                 {-1005, L"Error Packet size."},
                 {0, L"Unknown Error."}};
    for (const auto& c : cases) EXPECT_STREQ(SdkStatusText(c.status), c.text) << c.status;
}

// Codes -12 and -15 lie between known ones and 3 lies above them; all three must reach the
// fallback name.
TEST(CameraTables, EngineErrorNames) {
    const struct {
        int code;
        const wchar_t* name;
    } cases[] = {{2, L"SUCCESS"},
                 {0, L"NONE"},
                 {-11, L"INVALID_TARGET_MODEL"},
                 {-12, L"UNKOWN ERROR CODE"},
                 {-15, L"UNKOWN ERROR CODE"},
                 {-18, L"CL_ERROR"},
                 {3, L"UNKOWN ERROR CODE"}};
    for (const auto& c : cases) EXPECT_STREQ(EngineErrorName(c.code), c.name) << c.code;
}

TEST(CameraTables, SensorSizes) {
    const struct {
        int code;
        bool known;
        uint32_t w, h;
    } cases[] = {{0x20, true, 384, 288}, {0x21, true, 640, 480}, {0x22, true, 1024, 768}, {0x23, false, 0, 0}};
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(SensorSizeOfModel(c.code, w, h), c.known);
        if (c.known) {
            // Packs both sides into one number so that a single check covers them: 640 x 480
            // becomes 6400480. The height stays below 10000, so the two cannot run into each
            // other.
            EXPECT_EQ(w * 10000 + h, c.w * 10000 + c.h);
        }
    }
}

// Reads the lines saved when the camera was built, because CameraTest::SetUp clears the live log
// before its tests. Each line must occur exactly once, so a thread started twice would fail as
// well as one that never ran.
TEST(CameraConstruction, WithoutComputeDevicesNoContextIsSetUp) {
    const auto& lines = CameraEnv::ConstructionLines();
    auto has = [&](const wchar_t* t) { return std::count(lines.begin(), lines.end(), std::wstring(t)) == 1; };
    EXPECT_TRUE(has(L"< ThermalCamera > DeviceCount[0] InitISPConfig End."));
    EXPECT_TRUE(has(L"< ThermalCamera > read Palette data OK."));
    EXPECT_TRUE(has(L"[*** ThermalCameraThread ***] - CThreadEx Run!!"));
    EXPECT_TRUE(has(L"[*** ThermalCameraRecvThread ***] - CThreadEx Run!!"));
    EXPECT_EQ(ThermalCameraTestAccess::ContextsReady(CameraEnv::Camera()).load(), 0);
}

// The resource holds 13 entries of 1536 bytes, 19968 in all: 768 bytes (256 colours of three) for
// the normal palette, then 768 for the reversed one. Entry 0 lands in pair 12 and entry 12 in pair
// 0.
TEST(CameraPalettes, ResourceEntriesGoToPairsInReverseOrder) {
    ThermalCamera& cam = CameraEnv::Camera();
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(190), L"BINARY");
    ASSERT_NE(info, nullptr);
    const auto* table = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, info)));
    ASSERT_EQ(SizeofResource(nullptr, info), 19968u);
    for (int i = 0; i < kPaletteCount; ++i) {
        const PalettePair& pair = ThermalCameraTestAccess::Image(cam).palettes[size_t(12 - i)];
        EXPECT_EQ(std::memcmp(pair.normal, table + 1536 * i, 768), 0) << "entry " << i;
        EXPECT_EQ(std::memcmp(pair.reversed, table + 1536 * i + 768, 768), 0) << "entry " << i;
    }
    // The last entry is the one that fills pair 0, so the stops of palette 0 are compared with it.
    const uint8_t* last = table + 1536 * 12;
    const GradientStop* stops = ThermalCameraTestAccess::Image(cam).Stops(0, 0);
    // Positions run from 1/256 at the first stop to 1 at the last, not from 0.
    EXPECT_FLOAT_EQ(stops[0].position, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(stops[255].position, 1.0f);
    // The first, an inner and the last stop stand for the row. Colour bytes are scaled by 255, so
    // 51 becomes 0.2, and the fourth component is fixed at 1.
    for (int j : {0, 77, 255}) {
        EXPECT_FLOAT_EQ(stops[j].color[0], last[3 * j] / 255.0f);
        EXPECT_FLOAT_EQ(stops[j].color[1], last[3 * j + 1] / 255.0f);
        EXPECT_FLOAT_EQ(stops[j].color[2], last[3 * j + 2] / 255.0f);
        EXPECT_FLOAT_EQ(stops[j].color[3], 1.0f);
    }
}

// Looks for the table in another module, where the load is expected to fail. The settings must
// then hold zeroed palettes, not a partly filled table.
TEST(CameraPalettes, MissingResourceLeavesEveryPaletteBlack) {
    ImageSettings settings;
    EXPECT_FALSE(LoadPaletteTable(GetModuleHandleW(L"qvlink.dll"), settings));
    for (int p = 0; p < kPaletteCount; ++p) {
        const PalettePair& pair = settings.palettes[size_t(p)];
        EXPECT_TRUE(std::all_of(pair.normal, pair.normal + 768, [](uint8_t b) { return b == 0; }));
        // A loaded table has 1.0 here, so 0 shows that the gradient stops were not built either.
        EXPECT_EQ(settings.Stops(p, 1)[255].position, 0.0f);
    }
}

class CameraObject : public CameraTest {};

// Dirties a field of each kind first, so that the checks after the reset cannot pass merely
// because the values were already at their defaults.
TEST_F(CameraObject, ResetThermalDataStartsFromNothing) {
    // Remembered to show that the reset keeps the allocated staging buffer and only empties its
    // count.
    uint8_t* staging = ThermalCameraTestAccess::CameraData(cam).stagingBuffer;
    ASSERT_NE(staging, nullptr);
    ThermalCameraTestAccess::CameraData(cam).stagedCount = 99;
    ThermalCameraTestAccess::FileMode(cam) = 1;
    ThermalCameraTestAccess::SecurityMode(cam) = 1;
    ThermalCameraTestAccess::LatestRaw(cam).store(ThermalCameraTestAccess::RawBuffer(cam, 2));
    ThermalCameraTestAccess::Published(cam).store(&ThermalCameraTestAccess::Slot(cam, 1));
    ThermalCameraTestAccess::Slot(cam, 1).frameNumber = 5;
    for (int n = 0; n < kROISlotCount; ++n) EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, n).record.index, n) << "as constructed";
    ThermalCameraTestAccess::ROI(cam, 7).record.index = -1;
    cam.ResetThermalData();
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > thermal data reset."));
    // Enough for the largest sensor plus one extra row: 1024 * (768 + 1) = 787456.
    // FakeFile::ReadNext asks for the same extra row.
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).rawCapacity, 787456u);
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).rawBuffer, ThermalCameraTestAccess::RawBuffer(cam, 0));
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).stagingBuffer, staging);
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).stagedCount, 0u);
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 0);
    EXPECT_EQ(ThermalCameraTestAccess::SecurityMode(cam).load(), 0);
    // Null in the latest and published pointers means that there is no frame yet, so nothing from
    // the previous source can be shown.
    EXPECT_EQ(ThermalCameraTestAccess::LatestRaw(cam).load(), nullptr);
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), nullptr);
    EXPECT_EQ(ThermalCameraTestAccess::Slot(cam, 1).frameNumber, 0u);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).levelMode, 2);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).palette.palette, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).agc.plateau, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[2].index, 2u);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[2].config.levelMax, 200u);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).rois[7].histogramConfig.roiIndex, 7);
    // The stored ROIs are added back by their slot's record, which must name its own slot.
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 7).record.index, 7);
}

// Two slots share the name to show that the lower index wins: 4, not 9.
TEST_F(CameraObject, FindROIByNameAnswersZeroForNone) {
    ThermalCameraTestAccess::ROI(cam, 4).record.name = L"Kiln";
    ThermalCameraTestAccess::ROI(cam, 9).record.name = L"Kiln";
    EXPECT_EQ(cam.FindROIByName(L"Kiln"), 4);
    EXPECT_EQ(cam.FindROIByName(L"nope"), 0);
}

TEST_F(CameraObject, SendCommandNeedsAnOpenSourceAndReportsTheStatus) {
    EXPECT_EQ(cam.SendCommand(3), 0);
    EXPECT_TRUE(fakesdk::Calls().empty());
    ASSERT_EQ(Connect(), 1);
    // Drops the calls made while connecting, so the list at the end holds just the two commands.
    fakesdk::ClearCalls();
    EXPECT_EQ(cam.SendCommand(3), 1);
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > send command to camera OK. COMMAND[3]"));
    // The SDK's own status is not handed on: -13 comes back as 0 and is told apart only by the
    // error line. The failed command still appears among the calls, as it did reach the SDK.
    S().sendCommandStatus = -13;
    EXPECT_EQ(cam.SendCommand(4), 0);
    EXPECT_TRUE(LogCapture::Has(L">> [E] < ThermalCamera > send command to camera fail. COMMAND[4]"));
    EXPECT_EQ(fakesdk::Calls(), (std::vector<std::string>{"SendCommand(3)", "SendCommand(4)"}));
}

TEST_F(CameraObject, SetFrameRateRestartsTheStreamThenSendsTheDivider) {
    cam.SetFrameRate(5);
    EXPECT_TRUE(fakesdk::Calls().empty()) << "no source: nothing sent";
    ASSERT_EQ(Connect(), 1);
    // Covers a valid choice, one below and one above the range, and the highest valid one:
    // dividers 29, 0, 0 and 149. An invalid choice is still sent, with divider 0.
    for (int choice : {5, 0, 10, 9}) {
        fakesdk::ClearCalls();
        fakesdk::SetReceives({{1, 0}});
        cam.SetFrameRate(choice);
        // The prefix matches SendCommand as well as SendMessageToCamera, so a size of two also
        // proves that nothing else was sent in the round.
        auto calls = fakesdk::CallsStartingWith("Send");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "SendCommand(3)");
        EXPECT_EQ(calls[1], "SendMessageToCamera(10,2561," + std::to_string(FrameRateDivider(choice)) + ",0,0,0)");
        // The first request starts the receive thread: it takes the scripted ACK, then waits in the silent
        // socket. Checked before the next round clears the counts, which a slow thread would otherwise miss.
        if (choice == 5) EXPECT_TRUE(owner.PumpUntil([] { return fakesdk::ReceiveCalls() >= 2; }, 5000));
    }
}

// Runs the receive passes by hand on the test thread, one scripted answer per pass, and follows
// the latest frame pointer after each.
TEST_F(CameraObject, ReceivePassPublishesFramesOnly) {
    ASSERT_EQ(Connect(), 1);
    fakesdk::SetReceives({{1, IRF_KIND_IR_DATA},
                          {1, IRF_KIND_ACK},
                          {1, IRF_KIND_CAM_DATA},
                          {1, IRF_KIND_SYS_DATA},
                          {1, IRF_KIND_COREINFO},
                          {1, IRF_KIND_IR_DATA},
                          {-11, IRF_KIND_NONE}});
    // The camera is shared and its counter is not assumed to start at 0, so only the difference is
    // checked.
    const uint64_t passes = cam.m_receivePasses;
    struct Step {
        uint16_t* latest;
        bool ok;
    };
    // The first frame publishes buffer 0, and the four packets of other kinds succeed without
    // moving it. The sixth answer is a frame and publishes buffer 1; the failure after it returns
    // false and leaves that frame in place.
    const Step steps[] = {{ThermalCameraTestAccess::RawBuffer(cam, 0), true}, {ThermalCameraTestAccess::RawBuffer(cam, 0), true}, {ThermalCameraTestAccess::RawBuffer(cam, 0), true},
                          {ThermalCameraTestAccess::RawBuffer(cam, 0), true}, {ThermalCameraTestAccess::RawBuffer(cam, 0), true}, {ThermalCameraTestAccess::RawBuffer(cam, 1), true},
                          {ThermalCameraTestAccess::RawBuffer(cam, 1), false}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(cam.ReceivePass(), s.ok);
        EXPECT_EQ(ThermalCameraTestAccess::LatestRaw(cam).load(), s.latest);
    }
    // The failed pass is counted too: six good ones and one bad make 7.
    EXPECT_EQ(cam.m_receivePasses - passes, 7u);
    // The next receive fills the third buffer.
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).rawBuffer, ThermalCameraTestAccess::RawBuffer(cam, 2));
    // A receive error also marks the source as closed, so the owner learns of it both by message
    // and by state.
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraReceiveFailed).size(), 1u);
    EXPECT_EQ(
        LogCapture::Count(L">> [E] < ThermalCamera > getIRImages fail. CODE[-11], MSG[Disconnected from a Camera.]"),
        1u);
}

// A failed receive normally posts an event to the owner; with the handle cleared, the pass must
// still fail but post nothing.
TEST_F(CameraObject, NothingIsPostedWithoutAnOwner) {
    ASSERT_EQ(Connect(), 1);
    cam.SetOwner(nullptr);
    fakesdk::SetReceives({{-11, IRF_KIND_NONE}});
    EXPECT_FALSE(cam.ReceivePass());
    // Put back at once, because later tests use the same camera and wait for its messages.
    cam.SetOwner(owner.Handle());
    MSG msg;
    // A null window makes the peek cover the whole thread, including messages posted to no window.
    // PostMessage with a null handle puts its message in the calling thread's queue, and
    // ReceivePass ran on this thread, so a post that ignored the missing owner would be found
    // here.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CAMERA_EVENT, WM_CAMERA_EVENT, PM_NOREMOVE));
}

}  // namespace
