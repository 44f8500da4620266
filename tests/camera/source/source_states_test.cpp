// The source's states against a scripted SDK and file: requests during a connect, a close during a connect,
// a set-up without the camera's identity, a recording that reaches no camera, and a close that gives up on a
// thread that does not answer.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <string>

namespace {

using fakesdk::CallsStartingWith;
using fakesdk::S;

class SourceStates : public CameraTest {
protected:
    bool Logged(const std::wstring& text) { return LogCapture::Has(text); }
    // Lines that contain the text anywhere.
    size_t LinesWith(const std::wstring& text) {
        size_t n = 0;
        for (const std::wstring& line : LogCapture::Lines()) n += line.find(text) != std::wstring::npos ? 1 : 0;
        return n;
    }
    void Pause(DWORD ms) { owner.PumpUntil([] { return false; }, ms); }
};

TEST_F(SourceStates, RequestsDuringAConnectAreIgnoredAndNeverFlipFileMode) {
    halvex::HandleOwner gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    S().connectGate = gate.get();
    ASSERT_TRUE(cam.RequestConnect(L"127.0.0.1", 15001));
    EXPECT_EQ(cam.State(), SourceState::Connecting);
    ASSERT_TRUE(owner.PumpUntil([] { return !CallsStartingWith("Connect2").empty(); }, 5000));

    // A second press of connect, and a recording chosen meanwhile: both refused while the set-up runs.
    EXPECT_FALSE(cam.RequestConnect(L"10.0.0.9", 15002));
    EXPECT_FALSE(cam.RequestOpenFile(L"C:\\rec\\a.qtf"));
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 0);
    EXPECT_TRUE(Logged(L"< ThermalCamera > connect request ignored: the source is connecting."));
    EXPECT_TRUE(Logged(L"< ThermalCamera > file open request ignored: the source is connecting."));

    SetEvent(gate.get());
    ASSERT_TRUE(owner.PumpUntil([&] { return !owner.Events(kCameraConnectResult).empty(); }, 10000));
    Pause(300);
    ASSERT_EQ(owner.Events(kCameraConnectResult).size(), 1u);
    EXPECT_EQ(owner.Events(kCameraConnectResult)[0].lParam, 1);
    EXPECT_EQ(CallsStartingWith("Connect2").size(), 1u) << "the second press started a second connect";
    EXPECT_EQ(cam.GetConnectAddress(), CString(L"127.0.0.1"));
    EXPECT_EQ(CameraEnv::File().opens, 0);
    EXPECT_EQ(cam.State(), SourceState::Open);
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 1);

    EXPECT_FALSE(cam.RequestConnect(L"10.0.0.9", 15002));
    EXPECT_TRUE(Logged(L"< ThermalCamera > connect request ignored: the source is open."));
    cam.Close();
    EXPECT_EQ(cam.State(), SourceState::Idle);
}

// Quitting while a camera accepts the connection but never answers: Close wakes the connect's wait at once,
// and the result of the connect it ended is not reported.
TEST_F(SourceStates, CloseDuringAConnectWakesItAndDropsItsResult) {
    S().connectWaitsForReply = true;
    ASSERT_TRUE(cam.RequestConnect(L"127.0.0.1", 15001));
    ASSERT_TRUE(owner.PumpUntil([] { return !CallsStartingWith("Connect2 waiting").empty(); }, 5000));
    LogCapture::Clear();
    cam.Close();
    EXPECT_EQ(CallsStartingWith("Connect2 woken").size(), 1u) << "the connect still waits for the camera";
    EXPECT_EQ(LinesWith(L"did not answer"), 0u);
    EXPECT_TRUE(Logged(L"< ThermalCamera > streamThreadProc wait Ok."));
    EXPECT_TRUE(Logged(L"< ThermalCamera > connect ended by close, dropped."));
    EXPECT_EQ(cam.State(), SourceState::Idle);
    EXPECT_EQ(cam.ConnectionHandle(), INVALID_SOCKET);
    Pause(200);
    EXPECT_TRUE(owner.Events(kCameraConnectResult).empty());

    // The next connect is taken and works.
    S().connectWaitsForReply = false;
    EXPECT_EQ(Connect(), 1);
}

// The camera's MAC address keys its settings: a camera that does not give it is refused, not filed under
// 00:00:00:00:00:00 with every other such camera.
TEST_F(SourceStates, ALostSystemDataReplyFailsTheSetUp) {
    S().sysDataStatus = IRF_RECEIVE_ERROR;
    EXPECT_EQ(Connect(), IRF_RECEIVE_ERROR);
    EXPECT_TRUE(Logged(L">> [E] < ThermalCamera > system data fail. err: -11, msg: Disconnected from a Camera."));
    EXPECT_TRUE(CallsStartingWith("CreateObject").empty());
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    // The session stays for the owner to close, and nothing new is taken until then.
    EXPECT_EQ(cam.State(), SourceState::Open);
    EXPECT_FALSE(cam.RequestOpenFile(L"C:\\rec\\a.qtf"));
    cam.Close();
    EXPECT_EQ(CallsStartingWith("Disconnect").size(), 1u);
    EXPECT_EQ(cam.State(), SourceState::Idle);
}

// Whatever connection is left, a recording's frames and alarms reach no camera.
TEST_F(SourceStates, InFileModeNothingIsSentAndNoOutputIsDriven) {
    ASSERT_EQ(Connect(), 1);
    ASSERT_NE(cam.ConnectionHandle(), INVALID_SOCKET);
    ThermalCameraTestAccess::FileMode(cam) = 1;
    fakesdk::ClearCalls();
    EXPECT_FALSE(cam.SendCameraConfig(1025, 1));
    EXPECT_EQ(cam.SendCommand(3), 0);
    EXPECT_TRUE(CallsStartingWith("Send").empty());
    ThermalCameraTestAccess::FileMode(cam) = 0;
    cam.Close();
    cam.ResetThermalData();

    struct OutputHooks : CameraHooks {
        void DriveDigitalOutputs() override { ++driven; }
        int driven = 0;
    } hooks;
    cam.SetHooks(&hooks);
    ASSERT_EQ(OpenFile(), 1);
    cam.ProcessFrame();
    cam.ProcessFrame();
    EXPECT_GT(cam.m_processedFrames.load(), 0u);
    EXPECT_EQ(hooks.driven, 0);
}

// A thread that does not answer its reset in time: Close goes on, but what the thread still uses (the file,
// the camera data record) is freed only once it has answered, and no new request is taken until then.
TEST_F(SourceStates, WhatALateThreadUsesIsFreedOnlyAfterItAnswered) {
    FakeFile& file = CameraEnv::File();
    ASSERT_EQ(OpenFile(), 1);
    halvex::HandleOwner gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    file.readGate = gate.get();
    cam.StartStreaming();
    ASSERT_TRUE(owner.PumpUntil([&] { return !cam.StreamThreadParked(); }, 5000));
    Pause(100);

    cam.Close();
    EXPECT_TRUE(Logged(L">> [E] < ThermalCamera > stream thread did not answer its reset in 2000 ms, close goes on."));
    EXPECT_EQ(file.closes, 0) << "the file was closed under the thread reading it";
    EXPECT_EQ(cam.State(), SourceState::Closing);
    cam.ResetThermalData();
    EXPECT_TRUE(Logged(L">> [E] < ThermalCamera > thermal data reset waits for the camera threads."));
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).dataBlock[5], 0x20) << "the record was cleared under the thread reading with it";
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 1);
    EXPECT_FALSE(cam.RequestConnect(L"127.0.0.1", 15001));

    SetEvent(gate.get());
    ASSERT_TRUE(owner.PumpUntil([&] { return cam.State() == SourceState::Idle; }, 5000));
    EXPECT_EQ(file.closes, 1);
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).dataBlock[5], 0);
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 0);
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    EXPECT_NE(ThermalCameraTestAccess::CameraData(cam).stagingBuffer, nullptr);
    EXPECT_TRUE(Logged(L"< ThermalCamera > irfile closed after its late thread answered."));
    file.readGate = nullptr;
    EXPECT_EQ(Connect(), 1);
}

}  // namespace
