// The source's states against a scripted SDK and file: requests during a connect, a close during a connect,
// a set-up without the camera's identity, a recording that reaches no camera, a close that gives up on a
// thread that does not answer, and the window's close, whose waits run on a worker.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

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

// Hooks whose recorders take as long to stop as the test wants, and that note the thread that stops them; the
// camera lets them go with them.
struct HeldRecorders : CameraHooks {
    explicit HeldRecorders(ThermalCamera& camera) : camera(camera) { camera.SetHooks(this); }
    ~HeldRecorders() override {
        SetEvent(gate.get());
        camera.SetHooks(nullptr);
    }
    void StopRecorders() override {
        thread = GetCurrentThreadId();
        WaitForSingleObject(gate.get(), 10000);
    }
    ThermalCamera& camera;
    halvex::HandleOwner gate{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<DWORD> thread{0};
};

// The window's close: the caller is back at once with the source closing and taking no request, while the waits
// run on a worker; the owner hears when the close is over, and the source then takes a connect again.
TEST_F(SourceStates, ACloseInTheBackgroundLeavesTheCallerFreeAndSaysWhenItIsOver) {
    ASSERT_EQ(Connect(), 1);
    auto hooks = std::make_unique<HeldRecorders>(cam);
    owner.Clear();
    LogCapture::Clear();

    ASSERT_TRUE(cam.CloseInBackground());
    EXPECT_EQ(cam.State(), SourceState::Closing);
    EXPECT_FALSE(cam.RequestConnect(L"127.0.0.1", 15001));
    EXPECT_FALSE(cam.RequestOpenFile(L"C:\\rec\\a.qtf"));
    EXPECT_FALSE(cam.CloseInBackground());
    EXPECT_TRUE(Logged(L"< ThermalCamera > close ignored: a close is in progress."));
    ASSERT_TRUE(owner.PumpUntil([&] { return hooks->thread != 0; }, 5000));
    EXPECT_NE(hooks->thread.load(), GetCurrentThreadId()) << "the close waited on the caller's thread";
    Pause(100);
    EXPECT_TRUE(owner.Events(kCameraClosed).empty()) << "the close said it was over while it still waited";

    SetEvent(hooks->gate.get());
    ASSERT_TRUE(owner.PumpUntil([&] { return !owner.Events(kCameraClosed).empty(); }, 10000));
    hooks.reset();
    EXPECT_TRUE(Logged(L"< ThermalCmaera > thermal camera close Finsih!"));
    EXPECT_LT(LogCapture::IndexOf(L"< ThermalCamera > camera connect disconnect."),
              LogCapture::IndexOf(L"< ThermalCmaera > thermal camera close Finsih!"));
    EXPECT_EQ(cam.State(), SourceState::Idle);
    EXPECT_EQ(cam.ConnectionHandle(), INVALID_SOCKET);
    Pause(200);
    EXPECT_EQ(owner.Events(kCameraClosed).size(), 1u);
    EXPECT_EQ(Connect(), 1);
}

// The program's end during such a close: the release waits for it (while the close is held up, it is not over),
// and no thread of the camera is left.
TEST_F(SourceStates, AReleaseWaitsForACloseInTheBackground) {
    CameraServices services;
    services.sdk = &fakesdk::Table();
    services.noPaletteModule = true;
    services.threadAnswerMs = 2000;
    ThermalCamera camera(std::move(services));
    HeldRecorders hooks(camera);
    LogCapture::Clear();
    ASSERT_TRUE(camera.CloseInBackground());
    std::thread late([&] {
        // Let go only once the release has begun.
        for (int i = 0; i < 500 && !Logged(L"< ThermalCamera > thermal release."); ++i) Sleep(10);
        Sleep(200);
        SetEvent(hooks.gate.get());
    });
    camera.Release();
    late.join();
    EXPECT_FALSE(camera.ThreadsLeftRunning());
    const int over = LogCapture::IndexOf(L"< ThermalCmaera > thermal camera close Finsih!");
    EXPECT_GE(over, 0);
    EXPECT_LT(LogCapture::IndexOf(L"< ThermalCamera > thermal release."), over);
    EXPECT_LT(over, LogCapture::IndexOf(L"< ThermalCamera > thermal release finish!."));
    EXPECT_EQ(LinesWith(L"close ignored"), 0u) << "the release's own close ran while the other one did";
}

}  // namespace
