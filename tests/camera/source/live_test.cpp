// The camera through the real SDK and engine against the camera simulator on loopback.
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "camsim.h"
#include "fake_owner.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::mutex g_mutex;
std::vector<std::wstring> g_lines;
void Sink(const wchar_t* text) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_lines.emplace_back(text);
}
bool Logged(const std::wstring& fragment) {
    std::lock_guard<std::mutex> guard(g_mutex);
    for (const std::wstring& l : g_lines)
        if (l.find(fragment) != std::wstring::npos) return true;
    return false;
}

TEST(CameraLive, ConnectsStreamsAndClosesAgainstTheSimulator) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    EnvironmentMan::SetBasePathOverride(folder);
    SetDebugSink(&Sink);

    camsim::CameraSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.Error();
    FakeOwner owner;
    auto cam = std::make_unique<ThermalCamera>();
    cam->SetOwner(owner.Handle());
    // As the main dialog: a successful connect starts the stream.
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() == kCameraConnectResult && m.lParam == 1) cam->StartStreaming();
    };
    cam->RequestConnect(L"127.0.0.1", sim.Port());
    ASSERT_TRUE(owner.PumpUntil([&] { return !owner.Events(kCameraConnectResult).empty(); }, 15000));
    ASSERT_EQ(owner.Events(kCameraConnectResult).front().lParam, 1);
    EXPECT_EQ(cam->GetMacAddress(), CString(L"00:1B:5A:10:20:30"));
    EXPECT_EQ(cam->GetIPAddress(), CString(L"192.168.0.10"));
    EXPECT_EQ(cam->m_width, 384u);

    // Distinct camera frames reach the published slot in order.
    std::set<uint32_t> seen;
    uint32_t last = 0;
    bool ordered = true;
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() != kCameraFramePublished) return;
        uint32_t n = cam->m_published.load()->frameNumber;
        if (n < last) ordered = false;
        last = n;
        seen.insert(n);
    };
    EXPECT_TRUE(owner.PumpUntil([&] { return seen.size() >= 10; }, 15000)) << seen.size() << " frames";
    EXPECT_TRUE(ordered);
    const FrameSlot& slot = *cam->m_published.load();
    EXPECT_GT(slot.rois[0].stats.max, slot.rois[0].stats.min) << "the spots scene is not flat";

    cam->SetFrameRate(5);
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
    owner.react = nullptr;
    owner.Pump();
    EXPECT_TRUE(owner.Events(kCameraReceiveFailed).empty());
    cam.reset();
    SetDebugSink(nullptr);
}

}  // namespace
