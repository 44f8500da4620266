// Connect, open, the set-up ladder, Close and Release's parts.
#include "camera_env.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <cstring>
#include <mutex>

namespace {

using fakesdk::Calls;
using fakesdk::S;

// The connect sequence prepares the recorders on the stream thread after it has posted its result, so the
// test reads the calls under a lock and waits for the ones still to come.
struct RecordingHooks : CameraHooks {
    // Each override records only its own name and drops any argument, so the tests compare which
    // hooks ran, how often and in what order.
    void PrepareRecorders() override { Add("PrepareRecorders"); }
    void StopRecorders() override { Add("StopRecorders"); }
    void EvaluateAlarms(bool) override { Add("EvaluateAlarms"); }
    void DriveDigitalOutputs() override { Add("DriveDigitalOutputs"); }
    void StopOutputJobs() override { Add("StopOutputJobs"); }
    void ResetAlarms() override { Add("ResetAlarms"); }

    void Add(const char* call) {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(call);
    }
    // The calls once at least count have arrived (or after 5 s, to fail with what there is).
    std::vector<std::string> After(size_t count) {
        // The count is a lower limit: the result can hold more calls than asked for, so a test
        // that compares the whole list also catches an extra call that has arrived by then.
        const ULONGLONG end = GetTickCount64() + 5000;
        for (;;) {
            {
                // The guard's scope ends before the Sleep. If the lock were held through the wait,
                // Add on the stream thread could not get in and the loop would run to its
                // deadline.
                std::lock_guard<std::mutex> guard(mutex);
                // The list is copied while the guard is held. With a count of 0 the condition
                // holds at once, so After(0) is a look at the calls so far, without a wait.
                if (calls.size() >= count || GetTickCount64() > end) return calls;
            }
            Sleep(1);
        }
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        calls.clear();
    }

    std::mutex mutex;
    std::vector<std::string> calls;
};

class CameraSetUp : public CameraTest {};

TEST_F(CameraSetUp, ConnectFailureIsLoggedAndPosted) {
    RecordingHooks hooks;
    cam.SetHooks(&hooks);
    S().connectStatus = -10;
    EXPECT_EQ(Connect(), -10);
    EXPECT_TRUE(
        LogCapture::Has(L">> [E] < ThermalCamera > connect error. err: -10, msg: Connection error from a Camera."));
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > ip(127.0.0.1), port(15001) connect try."));
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    EXPECT_TRUE(hooks.After(0).empty()) << "no recorder is prepared";
}

TEST_F(CameraSetUp, ConnectRunsTheSetUpInOrder) {
    RecordingHooks hooks;
    cam.SetHooks(&hooks);
    // Starts at a value the flag does not take, so the test fails if the connect result never
    // reaches the owner.
    int openWhenPosted = -1;
    // The flag is read as the notice reaches the owner, not after Connect returns. This pins the
    // order: the source must already count as open when the owner hears of the result, because an
    // owner may act on it at once.
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() == kCameraConnectResult) openWhenPosted = ThermalCameraTestAccess::SourceOpen(cam);
    };
    EXPECT_EQ(Connect(), 1);
    EXPECT_EQ(openWhenPosted, 1);
    // The whole list is compared, so an added, missing or swapped SDK call fails the test. A
    // deliberate change to the set-up sequence has to be made here too.
    const std::vector<std::string> expected = {
        "Connect2(127.0.0.1,15001)",
        "SendMessageToCamera(12,0,0,0,0,0)",
        "GetCamSysData",
        "SendMessageToCamera(10,1041,0,262400,0,0)",
        "SendMessageToCamera(10,1041,1,262400,0,0)",
        "SendCameraConfig(1025,0,0,0,0)",
        "SendCameraConfig(1028,0,0,0,0)",
        "GetTempRangeValue(0)",
        "CreateObject(2)",
        "SetROI(0)",
        "SetPalette(1,0)",
    };
    // Waited for before the SDK calls are compared: this hook comes after the posted result, so
    // the set-up's own calls are complete by then.
    EXPECT_EQ(hooks.After(1), std::vector<std::string>{"PrepareRecorders"});
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(cam.GetMacAddress(), CString(L"00:1B:5A:10:20:30"));
    EXPECT_EQ(cam.GetFirmwareVersion(), CString(L"1.2.3-4-5"));
    EXPECT_EQ(cam.GetIPAddress(), CString(L"192.168.0.10"));
    EXPECT_EQ(cam.GetConnectAddress(), CString(L"127.0.0.1"));

    const CameraROISlot& whole = ThermalCameraTestAccess::ROI(cam, 0);
    const EngineROIConfig& c = whole.record.config;
    EXPECT_EQ(c.enabled, 1u);
    EXPECT_EQ(c.type, 2u);
    EXPECT_EQ(c.x + c.y, 0);
    EXPECT_EQ(c.width, 384);
    EXPECT_EQ(c.height, 288);
    EXPECT_EQ(whole.record.name, CString(L"Image"));
    EXPECT_EQ(whole.record.color, 11518582);
    // The rectangle names its last pixel, not the one past it: a width of 384 gives right = 383,
    // and a height of 288 gives bottom = 287.
    EXPECT_EQ(whole.record.rect.right, 383);
    EXPECT_EQ(whole.record.rect.bottom, 287);
    EXPECT_EQ(whole.histogramFlag, 1);
    EXPECT_EQ(whole.histogramConfig.binCount, 256);
    EXPECT_EQ(whole.consumers.load(), 1);
    EXPECT_FLOAT_EQ(whole.correction.emissivity, 0.95f);
    EXPECT_FLOAT_EQ(whole.correction.atmosphereTemp, 20.0f);
    // Only bit 0 is set, which is why the expected calls hold a single GetTempRangeValue, for
    // index 0.
    EXPECT_EQ(cam.m_initConfig.rangeMask, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).range.max, 120.0f);
    for (const wchar_t* line :
         {L"< ThermalCamera > data ver(33) is Verify OK!",
          L"< ThermalCamera > Sensor(32) is Verify OK! Resolution 384*288",
          L"< ThermalCamera > Support Temperature mode. [NORMAL], [-20.0 ~ 120.0], [2000 ~ 14000]",
          L"< ThermalCamera > Current Temperature mode [NORMAL]", L"< ThermalCamera > ISP CreateObject Success.",
          L"< ThermalCamear > -- Emissivity[ 0.95 ]", L"< ThermalCamear > set Default histogram config."})
        EXPECT_TRUE(LogCapture::Has(line)) << std::wstring(line);
    EXPECT_TRUE(LogCapture::IndexOf(L"< ThermalCamera > set Default ROI config.") <
                LogCapture::IndexOf(L"< ThermalCamera > set Grey palette."));
}

TEST_F(CameraSetUp, LadderOfDataBlocks) {
    // One data block and what the connect makes of it. The result is the posted status, where 1 is
    // success; a width of 0 or a null line means that this check is skipped for the case.
    struct Case {
        const char* name;
        uint8_t version, model, rangeIndex;
        uint16_t mask;
        LPARAM result;
        uint32_t width;
        int security;
        const wchar_t* line;
    };
    // The cases climb the set-up's checks: version, sensor, then ranges. A range failure therefore
    // still leaves the width at 384, since the sensor was accepted before. Mask 0x8001 has bits 0
    // and 15: bit 15 is logged and dropped, bit 0 remains and the connect succeeds. Mask 0x0010
    // has nothing left once bit 4 is dropped, so it fails. Mask 0 is no failure but the security
    // mode.
    const Case cases[] = {
        {"version 32", 32, 0x20, 0, 1, -1003, 0, 0, L">> [E] < ThermalCamera > unknown model(32). not supported"},
        {"384", 33, 0x20, 0, 1, 1, 384, 0, nullptr},
        {"640", 33, 0x21, 0, 1, 1, 640, 0, L"< ThermalCamera > Sensor(33) is Verify OK! Resolution 640*480"},
        {"1024", 33, 0x22, 0, 1, 1, 1024, 0, nullptr},
        {"model 0x23", 33, 0x23, 0, 1, -1002, 0, 0,
         L">> [E] < ThermalCamera > unknown sensor(35). invalid sensor type"},
        {"security", 33, 0x20, 0, 0, 1, 384, 1, L"< ThermalCamera > Support Security mode."},
        {"only unknown ranges", 33, 0x20, 0, 0x0010, -1003, 384, 0,
         L">> [E] < ThermalCamera > range mask(0x0010) names unknown ranges, ignored."},
        {"bit 15 ignored", 33, 0x20, 0, 0x8001, 1, 384, 0,
         L">> [E] < ThermalCamera > range mask(0x8001) names unknown ranges, ignored."},
        {"range index 4", 33, 0x20, 4, 1, -1003, 384, 0,
         L">> [E] < ThermalCamera > unknown temperature mode(4). not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same camera object serves all cases. A source stays taken until it is closed, even
        // after a failed set-up, so the next connect would be refused without this. The close
        // comes before the fake's reset so that its calls and log lines do not count towards the
        // new case.
        cam.Close();
        cam.ResetThermalData();
        fakesdk::Reset();
        LogCapture::Clear();
        // The block is changed only after the reset above, so that the connect sees this case's
        // values.
        S().dataBlock[4] = c.version;
        S().dataBlock[7] = c.rangeIndex;
        fakesdk::SetModel(c.model);
        fakesdk::SetRangeMask(c.mask);
        EXPECT_EQ(Connect(), c.result);
        EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), c.result == 1 ? 1 : 0);
        if (c.width) {
            EXPECT_EQ(cam.Width(), c.width);
        }
        if (c.width == 1024) {
            // Checks both sizes in one number: 1024 * 10000 + 768 = 10240768. The height stays
            // below 10000, so the two parts cannot run into each other.
            EXPECT_EQ(cam.m_initConfig.width * 10000 + cam.m_initConfig.height, 1024 * 10000 + 768);
        }
        EXPECT_EQ(ThermalCameraTestAccess::SecurityMode(cam).load(), c.security);
        if (c.line) {
            EXPECT_TRUE(LogCapture::Has(c.line));
        }
        // The version line must be there as well, which shows that the refusal came from the
        // sensor step and not from an earlier one. The log prints the model in decimal: 0x23 is
        // 35.
        if (c.model == 0x23) {
            EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > data ver(33) is Verify OK!"));
        }
        // In security mode the source opens, yet no engine object is made, so code that runs on an
        // open source can meet a null engine.
        if (c.security) {
            EXPECT_EQ(cam.m_engine.load(), nullptr);
            EXPECT_TRUE(fakesdk::CallsStartingWith("CreateObject").empty());
        }
        // No case may read a range other than index 0. For mask 0x8001 this shows that the ignored
        // bit 15 does not lead to a read of range 15.
        for (const std::string& call : Calls())
            if (call.rfind("GetTempRangeValue(", 0) == 0) {
                EXPECT_EQ(call, "GetTempRangeValue(0)");
            }
    }
}

TEST_F(CameraSetUp, RangesAreReadByMaskAndNamedInOrder) {
    fakesdk::SetRangeMask(0b101);
    // Names go by position among the supported ranges, not by bit number. The first name starts at
    // byte 363, the second at 373; with mask 0b101 the second supported range is index 2, so this
    // name appears with 30.0 to 45.0.
    std::memcpy(S().dataBlock + 373, "MEDICAL", 7);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(fakesdk::CallsStartingWith("GetTempRangeValue"),
              (std::vector<std::string>{"GetTempRangeValue(0)", "GetTempRangeValue(2)"}));
    EXPECT_TRUE(
        LogCapture::Has(L"< ThermalCamera > Support Temperature mode. [MEDICAL], [30.0 ~ 45.0], [2000 ~ 14000]"));
    EXPECT_FLOAT_EQ(cam.m_initConfig.ranges[2].tempMax, 45.0f);
    EXPECT_EQ(cam.m_initConfig.rangeMask, 0b101);

    cam.Close();
    cam.ResetThermalData();
    fakesdk::SetRangeMask(0b011);
    S().dataBlock[7] = 1;
    // A name that fills its ten bytes has no terminator of its own.
    std::memset(S().dataBlock + 363, 'A', 10);
    // The second name follows directly on the first, so a read past the ten bytes would bring B's
    // into the logged name. The expected line has exactly ten A's.
    std::memset(S().dataBlock + 373, 'B', 10);
    LogCapture::Clear();
    ASSERT_EQ(Connect(), 1);
    // The current mode's name does not come from the block: range 1 is called HIGH here although
    // its name bytes were just filled with B's.
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > Current Temperature mode [HIGH]"));
    EXPECT_TRUE(
        LogCapture::Has(L"< ThermalCamera > Support Temperature mode. [AAAAAAAAAA], [-20.0 ~ 120.0], [2000 ~ 14000]"));
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).rangeIndex, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).range.max, 650.0f);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).range.min, 0.0f);
}

TEST_F(CameraSetUp, FileModeTakesTheCorrectionFromTheFileAndSendsNothing) {
    // A camera is connected first so that there is an identity to keep when the file is opened.
    ASSERT_EQ(Connect(), 1);
    cam.Close();
    cam.ResetThermalData();
    fakesdk::ClearCalls();
    FakeFile& file = CameraEnv::File();
    // Bytes 131 and 132 are percentages, 90 giving 0.90 and 80 giving 0.80. The 16-bit value at
    // 133 is signed and in tenths of a degree, so -55 becomes -5.5.
    file.dataBlock[131] = 90;
    file.dataBlock[132] = 80;
    halvex::PutI16LE(file.dataBlock + 133, -55);
    EXPECT_EQ(OpenFile(), 1);
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 1);
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 1);
    // Compared with a camera's connect, the engine calls remain, while the connection, the
    // messages and the configuration commands are absent.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"GetTempRangeValue(0)", "CreateObject(2)", "SetROI(0)", "SetPalette(1,0)"}));
    EXPECT_EQ(cam.GetMacAddress(), CString(L"00:1B:5A:10:20:30")) << "identity kept from the last camera";
    const EngineThermalCorrection& c = ThermalCameraTestAccess::ROI(cam, 0).correction;
    EXPECT_FLOAT_EQ(c.emissivity, 0.90f);
    EXPECT_FLOAT_EQ(c.atmosphereTemp, -5.5f);
    EXPECT_FLOAT_EQ(c.transmission, 0.80f);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 0);

    // A refused open is posted with its status; nothing is set up.
    cam.Close();
    cam.ResetThermalData();
    file.openStatus = -2;
    LogCapture::Clear();
    EXPECT_EQ(OpenFile(), -2);
    EXPECT_TRUE(LogCapture::Has(L">> [E] < ThermalCamera > irfile open fail. err: -2, msg: File Open Error."));
}

TEST_F(CameraSetUp, ConnectWhileOpenChangesNothing) {
    ASSERT_EQ(Connect(), 1);
    fakesdk::ClearCalls();
    cam.RequestConnect(L"10.0.0.9", 15002);
    // The condition is never true, so this pumps messages for the full 100 ms and gives a wrongly
    // started connect time to show itself.
    owner.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(cam.GetConnectAddress(), CString(L"127.0.0.1"));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CameraSetUp, CloseWithoutASourceTouchesNoConnection) {
    RecordingHooks hooks;
    cam.SetHooks(&hooks);
    // The handle is a made-up value; the test only needs a feed to be registered, so that Close
    // has one to remove.
    cam.AddChartFeed(HWND(0x42), {0});
    fakesdk::ClearCalls();
    LogCapture::Clear();
    cam.Close();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(hooks.After(3), (std::vector<std::string>{"StopRecorders", "StopOutputJobs", "ResetAlarms"}));
    EXPECT_EQ(cam.ChartFeedCount(), 0u);
    auto lines = LogCapture::Lines();
    // Stops the test here if nothing was logged, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), L"< ThermalCmaera > thermal camera Close.");
    EXPECT_EQ(lines.back(), L"< ThermalCmaera > thermal camera close Finsih!");
}

// A camera that fell silent leaves the receive blocked: Close cancels that receive first, so the thread answers
// at once, and the connection still carries the stop and the outputs' switching off.
TEST_F(CameraSetUp, CloseOfASilentStreamingCameraCancelsTheBlockedReceiveFirst) {
    ASSERT_EQ(Connect(), 1);
    // Only two answers are scripted, so a count of three receive calls shows that the thread has
    // gone into the one that blocks.
    fakesdk::SetReceives({{1, IRF_KIND_IR_DATA}, {1, IRF_KIND_IR_DATA}});
    cam.StartStreaming();
    // Two frames, then the camera says nothing more: the receive thread waits in the socket.
    ASSERT_TRUE(owner.PumpUntil([&] { return ThermalCameraTestAccess::Streaming(cam) && fakesdk::ReceiveCalls() >= 3; }, 5000));
    // Both outputs are set to on beforehand; otherwise finding them at 0 after Close would prove
    // nothing.
    cam.m_digitalOut1 = 1;
    cam.m_digitalOut2 = 1;
    fakesdk::ClearCalls();
    owner.Clear();
    const ULONGLONG start = GetTickCount64();
    cam.Close();
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_LT(took, 5000u);
    // A frame being processed when Close began may still add its engine calls: only the rest are compared.
    std::vector<std::string> closing;
    // rfind with position 0 tests for a prefix. It keeps the commands to the camera and the two
    // calls that take the engine and the connection down.
    for (const std::string& c : Calls())
        if (c.rfind("Send", 0) == 0 || c == "DeleteObject" || c == "Disconnect") closing.push_back(c);
    // The order matters: the stop and the two output commands need the connection, so they must
    // come before Disconnect.
    EXPECT_EQ(closing, (std::vector<std::string>{"SendCommand(3)", "SendCameraConfig(1025,0,0,0,0)",
                                                 "SendCameraConfig(1028,0,0,0,0)", "DeleteObject", "Disconnect"}));
    // The time limit alone would not show a wait that ran out: the fixture's threads get 2000 ms
    // to answer, well within the 5000 allowed. Such a wait leaves this text in the log.
    for (const std::wstring& line : LogCapture::Lines())
        EXPECT_EQ(line.find(L"did not answer"), std::wstring::npos) << line;
    // Answered before the connection was closed.
    const int answered = LogCapture::IndexOf(L"< ThermalCamera > recvThreadPrc wait Ok.");
    // Checked first because a line that is not found gives a negative index, which would pass the
    // comparison below.
    EXPECT_GE(answered, 0);
    EXPECT_LT(answered, LogCapture::IndexOf(L"< ThermalCamera > camera connect disconnect."));
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > recvThreadProc reset."));
    EXPECT_TRUE(LogCapture::Has(L"< ThermalCamera > streamThreadProc wait Ok."));
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    EXPECT_EQ(ThermalCameraTestAccess::Streaming(cam).load(), 0);
    EXPECT_EQ(cam.m_digitalOut1.load() + cam.m_digitalOut2.load(), 0);
    // Notices are posted, so one sent late by the receive thread needs this time to arrive before
    // its absence means anything.
    owner.PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(owner.Events(kCameraReceiveFailed).empty()) << "the cancelled receive is Close's own doing";
}

TEST_F(CameraSetUp, HooksRunAtTheirPointsOfTheSequences) {
    RecordingHooks hooks;
    cam.SetHooks(&hooks);
    S().dataBlock[4] = 32;
    EXPECT_EQ(Connect(), -1003);
    EXPECT_EQ(hooks.After(1), std::vector<std::string>{"PrepareRecorders"}) << "also after a failed set-up";
    cam.Close();
    cam.ResetThermalData();
    S().dataBlock[4] = 33;
    // The close above ran hooks of its own; they are dropped so that the list at the end starts
    // with the second connect.
    hooks.Clear();
    ASSERT_EQ(Connect(), 1);
    // Waits for the stream thread's hook before a frame is processed on this thread. Without it
    // EvaluateAlarms could be recorded ahead of PrepareRecorders.
    ASSERT_EQ(hooks.After(1).size(), 1u);
    PutRawFrame(5000, 1);
    cam.ProcessFrame();
    cam.Close();
    // Within a frame the alarms are evaluated before the outputs are driven. Close then adds the
    // same three hooks, in the same order, as it does without a source.
    EXPECT_EQ(hooks.After(6), (std::vector<std::string>{"PrepareRecorders", "EvaluateAlarms", "DriveDigitalOutputs",
                                                        "StopRecorders", "StopOutputJobs", "ResetAlarms"}));
}

}  // namespace
