// The camera through the real SDK and engine against the camera simulator on loopback.
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "camsim.h"
#include "fake_owner.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Guards g_lines, which Sink appends to from whichever thread logs while the test thread searches
// or clears it.
std::mutex g_mutex;
std::vector<std::wstring> g_lines;
void Sink(const wchar_t* text) {
    std::lock_guard<std::mutex> guard(g_mutex);
    // The text is copied into a string of its own, so the line stays valid after the logging call
    // returns.
    g_lines.emplace_back(text);
}
// Matches a fragment anywhere in a line, among the lines kept since the last clear; an older line
// satisfies it as well as a new one, so clear first where that matters.
bool Logged(const std::wstring& fragment) {
    std::lock_guard<std::mutex> guard(g_mutex);
    for (const std::wstring& l : g_lines)
        if (l.find(fragment) != std::wstring::npos) return true;
    return false;
}

// Call it first in a test: the sink is process-wide and g_lines outlives each test. Clearing comes
// after the sink is set, so the test starts without the lines of the one before.
void CaptureLog() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    EnvironmentMan::SetBasePathOverride(folder);
    SetDebugSink(&Sink);
    std::lock_guard<std::mutex> guard(g_mutex);
    g_lines.clear();
}

TEST(CameraLive, ConnectsStreamsAndClosesAgainstTheSimulator) {
    CaptureLog();

    camsim::CameraSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.Error();
    FakeOwner owner;
    auto cam = std::make_unique<ThermalCamera>();
    cam->SetOwner(owner.Handle());
    // As the main dialog: a successful connect starts the stream.
    owner.react = [&](const PostedMessage& m) {
        // Streaming begins while the connect result is being handled, so the frames waited for
        // later need no further call from the test.
        if (m.Event() == kCameraConnectResult && m.lParam == 1) cam->StartStreaming();
    };
    cam->RequestConnect(L"127.0.0.1", sim.Port());
    ASSERT_TRUE(owner.PumpUntil([&] { return !owner.Events(kCameraConnectResult).empty(); }, 15000));
    ASSERT_EQ(owner.Events(kCameraConnectResult).front().lParam, 1);
    EXPECT_EQ(cam->GetMacAddress(), CString(L"00:1B:5A:10:20:30"));
    EXPECT_EQ(cam->GetIPAddress(), CString(L"192.168.0.10"));
    EXPECT_EQ(cam->Width(), 384u);

    // Distinct camera frames reach the published slot in order.
    std::set<uint32_t> seen;
    uint32_t last = 0;
    bool ordered = true;
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() != kCameraFramePublished) return;
        // Reads the slot published when the message is handled, which may be newer than the one
        // announced, so two messages can give the same number.
        uint32_t n = ThermalCameraTestAccess::Published(*cam).load()->frameNumber;
        // Equal numbers are in order: 4, 4, 5 keeps ordered true and adds two entries to seen,
        // while 5, 4 clears it.
        if (n < last) ordered = false;
        last = n;
        seen.insert(n);
    };
    EXPECT_TRUE(owner.PumpUntil([&] { return seen.size() >= 10; }, 15000)) << seen.size() << " frames";
    EXPECT_TRUE(ordered);
    const FrameSlot& slot = *ThermalCameraTestAccess::Published(*cam).load();
    EXPECT_GT(slot.rois[0].stats.max, slot.rois[0].stats.min) << "the spots scene is not flat";

    cam->SetFrameRate(5);
    // One packet must carry both values; two packets with one matching value each do not count.
    EXPECT_TRUE(sim.WaitFor(
        [](const std::vector<camsim::ReceivedPacket>& packets) {
            for (const auto& p : packets)
                if (p.id == 0x27 && p.U16(16) == 2561 && p.U16(18) == 29) return true;
            return false;
        },
        5000ms));
    EXPECT_GE(sim.Count(0x21), 2u) << "stream start at connect and again with the rate";

    const ULONGLONG start = GetTickCount64();
    cam->Release();
    EXPECT_LT(GetTickCount64() - start, 10000u);
    EXPECT_TRUE(sim.WaitForConnections(1, 1, 5000ms));
    EXPECT_TRUE(Logged(L"< ThermalCamera > camera connect disconnect."));
    EXPECT_TRUE(Logged(L"< ThermalCamera > thermal release finish!."));
    // The reaction reads through cam, so it is dropped before the remaining messages are pumped
    // and before cam is destroyed. The pump comes before the check so that a failure posted during
    // Release is seen.
    owner.react = nullptr;
    owner.Pump();
    EXPECT_TRUE(owner.Events(kCameraReceiveFailed).empty());
    cam.reset();
    SetDebugSink(nullptr);
}

// A camera that stops answering altogether while it streams leaves the receive thread blocked in the network
// (the real SDK's receive): Close and Release cancel that receive, and no wait of theirs runs out.
TEST(CameraLive, CloseAndReleaseEndAgainstACameraThatWentSilent) {
    CaptureLog();
    camsim::CameraSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.Error();
    FakeOwner owner;
    CameraServices services;
    // Shorter than the 5000 ms allowed below, so one wait that ran out could still pass the time
    // check; nothingRanOut looks for it in the log.
    services.threadAnswerMs = 3000;
    auto cam = std::make_unique<ThermalCamera>(std::move(services));
    cam->SetOwner(owner.Handle());
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() == kCameraConnectResult && m.lParam == 1) cam->StartStreaming();
    };
    // Leaves the camera streaming from a simulator that has gone silent, with an empty log. It
    // runs twice, so it first ends the silence left by the previous run. A failed ASSERT returns
    // from this lambda only.
    auto streamThenSilence = [&] {
        sim.Update([](camsim::Settings& s) { s.silent = false; });
        // The owner keeps earlier results, so the second run waits for the count to pass 1 and
        // then reads the newest.
        const size_t before = owner.Events(kCameraConnectResult).size();
        cam->RequestConnect(L"127.0.0.1", sim.Port());
        ASSERT_TRUE(owner.PumpUntil([&] { return owner.Events(kCameraConnectResult).size() > before; }, 15000));
        ASSERT_EQ(owner.Events(kCameraConnectResult).back().lParam, 1);
        const uint64_t received = cam->m_receivePasses;
        // At least four more passes: from 10, the wait ends at 14.
        ASSERT_TRUE(owner.PumpUntil([&] { return cam->m_receivePasses > received + 3; }, 10000));
        sim.Update([](camsim::Settings& s) { s.silent = true; });
        // Past the frame that was on its way: the receive thread now waits for one that never comes.
        const uint64_t sent = sim.FramesSent();
        // The condition is never true, so this is a 300 ms pause that still handles messages. An
        // unchanged frame count afterwards shows that the simulator has stopped sending.
        owner.PumpUntil([] { return false; }, 300);
        ASSERT_EQ(sim.FramesSent(), sent);
        std::lock_guard<std::mutex> guard(g_mutex);
        // From here the log holds only what the close writes, so lines of the connect or of an
        // earlier close cannot satisfy the checks.
        g_lines.clear();
    };
    auto nothingRanOut = [&] {
        std::lock_guard<std::mutex> guard(g_mutex);
        // A wait given up on is recognised by its wording, so a changed log text needs a change
        // here too.
        for (const std::wstring& line : g_lines)
            if (line.find(L"did not") != std::wstring::npos) return false;
        return true;
    };

    streamThenSilence();
    ULONGLONG start = GetTickCount64();
    cam->Close();
    EXPECT_LT(GetTickCount64() - start, 5000u) << "Close";
    EXPECT_TRUE(Logged(L"< ThermalCamera > streamThreadProc wait Ok."));
    EXPECT_TRUE(Logged(L"< ThermalCamera > recvThreadPrc wait Ok."));
    EXPECT_TRUE(nothingRanOut()) << "a thread was given up on";
    EXPECT_TRUE(Logged(L"< ThermalCamera > camera connect disconnect."));
    EXPECT_TRUE(Logged(L"< ThermalCmaera > thermal camera close Finsih!"));
    EXPECT_EQ(cam->ConnectionHandle(), INVALID_SOCKET);
    EXPECT_TRUE(sim.WaitForConnections(1, 1, std::chrono::milliseconds(5000)));
    cam->ResetThermalData();

    // The camera connects again after such a close, and Release of the silent stream ends too.
    streamThenSilence();
    start = GetTickCount64();
    cam->Release();
    EXPECT_LT(GetTickCount64() - start, 5000u) << "Release";
    EXPECT_TRUE(nothingRanOut()) << "a thread was given up on";
    EXPECT_TRUE(Logged(L"< ThermalCamera > thermal release finish!."));
    EXPECT_FALSE(cam->ReceiveThread().IsRunning());
    EXPECT_FALSE(cam->StreamThread().IsRunning());
    owner.react = nullptr;
    owner.Pump();
    // The owner's events go back to the start of the test, so this covers the earlier Close as
    // well as the Release.
    EXPECT_TRUE(owner.Events(kCameraReceiveFailed).empty()) << "the close's own shutdown is no failure";
    cam.reset();
    // The sink is removed after the camera is destroyed, so it stays in place for whatever the
    // destruction logs.
    SetDebugSink(nullptr);
}

}  // namespace
