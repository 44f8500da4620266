// The camera playing real recordings through its own file source and the real SDK and engine: the set-up from
// the file, the play modes as published frames, the stream thread's playback to the end, and a read failure.
// One camera for the whole program.
#include "app/camera/camera_texts.h"
#include "app/camera/playback/ir_file_loader.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "common/le_bytes.h"
#include "fake_owner.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 384, kHeight = 288;
constexpr uint32_t kPixels = kWidth * kHeight;
constexpr int64_t kBaseTime = 1700000000;
const HWND kChart = HWND(0x51);

// Frame i (from 1) carries i in its first pixel and in the metadata row's frame number, and kBaseTime + i as
// its recording time (or, with more frames a second, the frames of each second share its stamp). A frame listed
// in badMarkers has a corrupted leading row.
void WriteRecording(const char* name, int frames, std::vector<int> badMarkers = {}, int perSecond = 1) {
    IRF_IR_FILE_HEADER_T fileHeader{};
    IRF_IR_DATA_HEADER_T dataHeader{};
    fileHeader.version = 33;
    fileHeader.width = kWidth;
    fileHeader.height = kHeight;
    uint8_t* block = dataHeader.dataBlock;
    block[4] = 33;
    block[5] = IRF_MODEL_ALDER;
    block[131] = 90;
    block[132] = 80;
    halvex::PutI16LE(block + 133, -55);
    block[339] = 1;
    const uint16_t range0[] = {uint16_t(int16_t(-200)), 1200, 2000, 14000};
    std::memcpy(block + 347, range0, sizeof range0);
    std::memcpy(block + 363, "NORMAL", 6);
    FILE* file = nullptr;
    ASSERT_EQ(QVAPI_CreateQTF(&file, name, &fileHeader, &dataHeader), 1) << name;
    std::vector<uint16_t> frame(kPixels + kWidth, 3000);
    uint32_t counter = 0;
    for (int i = 1; i <= frames; ++i) {
        IRF_WRITE_TEMPORARY_T row{};
        row.marker = IRF_FRAME_MARKER;
        for (int bad : badMarkers)
            if (bad == i) row.marker = 0;
        row.time = kBaseTime + 1 + (i - 1) / perSecond;
        frame[0] = uint16_t(i);
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(frame.data() + kPixels + 146), uint32_t(i));
        ASSERT_EQ(QVAPI_Write_v2(file, frame.data(), kPixels, &counter, 33, &row, IRF_FILE_SIZE_600MB), 1);
    }
    IRF_IR_CAM_DATA_T writer{};
    ASSERT_EQ(QVAPI_CloseQTF(&file, &writer), 1);
}

// A recording of two real frames whose second frame is copied far out into a sparse file: the file's size
// claims that many frames, while the disk holds three.
void WriteSparseRecording(const char* name, int64_t claimed) {
    WriteRecording(name, 2);
    const int64_t frameBytes = int64_t(kHeight + 2) * kWidth * 2, headers = 1022;
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    ASSERT_EQ(size.QuadPart, headers + 2 * frameBytes) << "headers of another size";
    DWORD done = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
    std::vector<char> last(static_cast<size_t>(frameBytes));
    LARGE_INTEGER at{};
    at.QuadPart = headers + frameBytes;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(file, last.data(), DWORD(frameBytes), &done, nullptr) && done == DWORD(frameBytes));
    at.QuadPart = headers + (claimed - 1) * frameBytes;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(file, last.data(), DWORD(frameBytes), &done, nullptr) && done == DWORD(frameBytes));
    CloseHandle(file);
}

// The process's committed private memory, summed over its address space (Wine reports no private bytes).
SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    }
    return total;
}

// The real SDK with its wire calls counted: a played file must never reach for a connection.
std::atomic<int> g_wireCalls{0};
CameraSdk WireCountingSdk() {
    CameraSdk sdk = RealCameraSdk();
    sdk.Connect2 = [](SOCKET* s, HANDLE* t, const char* a, uint16_t p, IRF_IR_CAM_DATA_T* r) {
        ++g_wireCalls;
        return RealCameraSdk().Connect2(s, t, a, p, r);
    };
    sdk.SendCommand = [](SOCKET s, HANDLE* t, eIR_COMMAND_TYPE c) {
        ++g_wireCalls;
        return RealCameraSdk().SendCommand(s, t, c);
    };
    sdk.SendMessageToCamera = [](SOCKET s, HANDLE* t, int ty, uint16_t v1, uint16_t v2, uint32_t v3, uint32_t v4,
                                 uint32_t v5) {
        ++g_wireCalls;
        return RealCameraSdk().SendMessageToCamera(s, t, ty, v1, v2, v3, v4, v5);
    };
    sdk.SendCameraConfig = [](SOCKET s, HANDLE* t, uint16_t i, uint16_t v, uint32_t v3, uint32_t v4, uint32_t v5) {
        ++g_wireCalls;
        return RealCameraSdk().SendCameraConfig(s, t, i, v, v3, v4, v5);
    };
    sdk.GetCamSysData = [](SOCKET s, HANDLE* t, IRF_CAM_SYS_DATA_T* d) {
        ++g_wireCalls;
        return RealCameraSdk().GetCamSysData(s, t, d);
    };
    return sdk;
}
const CameraSdk g_sdk = WireCountingSdk();

std::mutex g_logMutex;
std::vector<std::wstring> g_lines;
void Sink(const wchar_t* text) {
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_lines.emplace_back(text);
}
bool Logged(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(g_logMutex);
    for (const std::wstring& l : g_lines)
        if (l.find(text) != std::wstring::npos) return true;
    return false;
}

class CameraFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t folder[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, folder);
        EnvironmentMan::SetBasePathOverride(folder);
        SetDebugSink(&Sink);
        WriteRecording("play.qtf", 10);
        WriteRecording("play30.qtf", 10, {}, 30);
        WriteRecording("broken.qtf", 5, {3}, 30);
        owner_ = new FakeOwner;
        CameraServices services;
        services.sdk = &g_sdk;
        services.threadAnswerMs = 500;
        camera_ = new ThermalCamera(std::move(services));
        camera_->SetOwner(owner_->Handle());
    }
    static void TearDownTestSuite() {
        camera_->Release();
        delete camera_;
        delete owner_;
        SetDebugSink(nullptr);
    }
    void TearDown() override {
        owner.react = nullptr;
        cam.Close();
        cam.ResetThermalData();
        owner.Pump();
        owner.Clear();
    }

    // Opens a recording; as the main window, a successful open may start playing it.
    LPARAM Open(const wchar_t* path, bool play) {
        owner.react = [this, play](const PostedMessage& m) {
            if (m.Event() != kCameraFileOpenResult || m.lParam != 1 || !play) return;
            cam.FileLoader()->SetPlayMode(PLAY_FORWARD);
            cam.StartStreaming();
        };
        cam.RequestOpenFile(path);
        const bool done = owner.PumpUntil([&] { return !owner.Events(kCameraFileOpenResult).empty(); }, 10000);
        EXPECT_TRUE(done) << "no open result";
        return done ? owner.Events(kCameraFileOpenResult).back().lParam : 0;
    }
    const TimePlotSample* Sample(int index) {
        ChartFeedPtr feed = cam.FindChartFeed(kChart);
        if (!feed) return nullptr;
        ScopedLock guard(feed->lock);
        const auto& frames = feed->series.front().frames;
        return index < int(frames.size()) && frames[size_t(index)] ? &*frames[size_t(index)] : nullptr;
    }

    static ThermalCamera* camera_;
    static FakeOwner* owner_;
    ThermalCamera& cam = *camera_;
    FakeOwner& owner = *owner_;
};
ThermalCamera* CameraFile::camera_ = nullptr;
FakeOwner* CameraFile::owner_ = nullptr;

TEST_F(CameraFile, OpenSetsUpFromTheFileAndTouchesNoConnection) {
    g_wireCalls = 0;
    ASSERT_EQ(Open(L"play.qtf", false), 1);
    EXPECT_EQ(ThermalCameraTestAccess::FileMode(cam).load(), 1);
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 1);
    EXPECT_EQ(cam.Width(), uint32_t(kWidth));
    EXPECT_EQ(cam.Height(), uint32_t(kHeight));
    EXPECT_NE(cam.m_engine.load(), nullptr);
    const EngineThermalCorrection& c = ThermalCameraTestAccess::ROI(cam, 0).correction;
    EXPECT_FLOAT_EQ(c.emissivity, 0.90f);
    EXPECT_FLOAT_EQ(c.atmosphereTemp, -5.5f);
    EXPECT_FLOAT_EQ(c.transmission, 0.80f);
    IRFileLoader* loader = cam.FileLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetFrameCount(), 10);
    EXPECT_EQ(loader->GetRangeStart(), 1);
    EXPECT_EQ(loader->GetRangeEnd(), 10);
    cam.StartStreaming();
    cam.SetFrameRate(3);
    EXPECT_EQ(cam.SendCommand(3), 0);
    cam.Close();
    EXPECT_FALSE(loader->IsOpen());
    EXPECT_EQ(cam.ConnectionHandle(), INVALID_SOCKET);
    EXPECT_EQ(g_wireCalls.load(), 0);
}

// The playback bar's commands, one pipeline pass each, as the published frame shows them.
TEST_F(CameraFile, PlayModesDecideThePublishedFrame) {
    ASSERT_EQ(Open(L"play.qtf", false), 1);
    IRFileLoader& loader = *cam.FileLoader();
    cam.AddChartFeed(kChart, {0});
    struct Step {
        const char* what;
        int mode, loop, rangeStart, rangeEnd, seek;  // seek 0: leave the cursor
        std::vector<int> frames;                     // published by consecutive passes
        int modeAfter;
    };
    const Step steps[] = {
        {"play from the open", PLAY_FORWARD, 0, 1, 10, 0, {1, 2, 3}, PLAY_FORWARD},
        {"step back", PLAY_STEP_BACK, 0, 1, 10, 0, {2}, PLAY_PAUSE},
        {"pause reads the same frame", PLAY_PAUSE, 0, 1, 10, 0, {2, 2}, PLAY_PAUSE},
        {"seek while paused", PLAY_PAUSE, 0, 1, 10, 8, {8}, PLAY_PAUSE},
        {"step forward", PLAY_STEP_FORWARD, 0, 1, 10, 0, {9}, PLAY_PAUSE},
        {"play to the file's end, shown", PLAY_FORWARD, 0, 1, 10, 0, {10, 10}, PLAY_PAUSE},
        {"reverse", PLAY_BACKWARD, 0, 1, 10, 0, {9, 8}, PLAY_BACKWARD},
        {"loop forward in a range", PLAY_FORWARD, 1, 3, 5, 4, {5, 3, 4}, PLAY_FORWARD},
        {"loop backward in a range", PLAY_BACKWARD, 1, 3, 5, 0, {3, 5}, PLAY_BACKWARD},
        {"reverse stops at the range start", PLAY_BACKWARD, 0, 4, 5, 0, {4, 4}, PLAY_PAUSE},
        {"last of the file", PLAY_LAST, 0, 4, 5, 0, {10}, PLAY_PAUSE},
        {"first of the file", PLAY_FIRST, 0, 4, 5, 0, {1}, PLAY_PAUSE},
    };
    size_t shown = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        loader.SetLoop(step.loop);
        loader.SetRangeStart(step.rangeStart);
        loader.SetRangeEnd(step.rangeEnd);
        loader.SetPlayMode(step.mode);
        if (step.seek) loader.SetCurrentFrame(step.seek);
        std::vector<int> published;
        for (size_t i = 0; i < step.frames.size(); ++i) {
            const FrameSlot* before = ThermalCameraTestAccess::Published(cam).load();
            cam.ProcessFrame();
            const FrameSlot& slot = *ThermalCameraTestAccess::Published(cam).load();
            if (&slot != before) ++shown;
            EXPECT_EQ(slot.raw[0], slot.frameNumber) << "pixels and metadata row of one frame";
            published.push_back(int(slot.frameNumber));
        }
        EXPECT_EQ(published, step.frames);
        EXPECT_EQ(loader.GetPlayMode(), step.modeAfter);
        EXPECT_EQ(loader.GetFrameTime(), kBaseTime + step.frames.back());
    }
    // Only the frames read were shown and announced, a pass on the frame on show did nothing.
    EXPECT_EQ(shown, 17u);
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), shown);
    EXPECT_TRUE(owner.Events(kCameraFileReadFailed).empty());

    // The chart feed holds one sample per frame shown, at the frame's index and time; 6 and 7 were never shown.
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        const TimePlotSample* sample = Sample(index);
        if (index == 5 || index == 6) {
            EXPECT_EQ(sample, nullptr);
            continue;
        }
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->time, COleDateTime(static_cast<__time64_t>(kBaseTime + index + 1)));
        EXPECT_GT(sample->max, -100.0f);
    }
    ChartFeedPtr feed = cam.FindChartFeed(kChart);
    EXPECT_EQ(feed->firstIndex, 0);
    EXPECT_EQ(feed->lastIndex, 9);
}

// The stream thread plays at the recording's pace to the end and pauses there; paused, it does nothing until a
// setting changes (the frame on show is computed again, once) or the bar commands something.
TEST_F(CameraFile, StreamThreadPlaysEveryFrameThenPausesOnTheLast) {
    ASSERT_EQ(Open(L"play30.qtf", false), 1);
    cam.AddChartFeed(kChart, {0});
    IRFileLoader& loader = *cam.FileLoader();
    loader.SetPlayMode(PLAY_FORWARD);
    cam.StartStreaming();
    auto shown = [&] { return ThermalCameraTestAccess::Published(cam).load()->frameNumber; };
    // The frame is published before its notice is posted: the last notice is waited for too.
    ASSERT_TRUE(owner.PumpUntil(
        [&] {
            return loader.GetPlayMode() == PLAY_PAUSE && shown() == 10 &&
                   owner.Events(kCameraFramePublished).size() >= 10;
        },
        10000));
    for (int index = 0; index < 10; ++index) EXPECT_NE(Sample(index), nullptr) << "frame " << index + 1;
    owner.Pump();
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 10u) << "one notice a frame";

    const uint64_t before = cam.m_processedFrames;
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(cam.m_processedFrames.load(), before) << "paused, nothing new";

    const size_t bytes = size_t(kPixels) * 4;
    const std::vector<uint8_t> grey(ThermalCameraTestAccess::Published(cam).load()->display.get(),
                                    ThermalCameraTestAccess::Published(cam).load()->display.get() + bytes);
    cam.ApplyPalette(5, 0, 0);
    ASSERT_TRUE(owner.PumpUntil([&] { return cam.m_processedFrames > before; }, 5000)) << "the change is not shown";
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(cam.m_processedFrames - before, 1u) << "computed again once";
    EXPECT_EQ(shown(), 10u);
    EXPECT_NE(std::memcmp(ThermalCameraTestAccess::Published(cam).load()->display.get(), grey.data(), bytes), 0)
        << "the paused frame in the new palette";

    loader.SetPlayMode(PLAY_FIRST);
    EXPECT_TRUE(owner.PumpUntil([&] { return shown() == 1; }, 5000)) << "the bar's command waits";
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 1);
    owner.Pump();
    EXPECT_TRUE(owner.Events(kCameraFileReadFailed).empty());
}

// Dragging a range handle while a recording plays writes the range on every mouse move: only the recorded time
// moves the playback on, never the writes. A step still moves the cursor at once.
TEST_F(CameraFile, RangeAndLoopWritesWhilePlayingDoNotAdvanceThePlayback) {
    // A frame a second: within the writes the recording's time allows the frame on show and, late, one more.
    ASSERT_EQ(Open(L"play.qtf", true), 1);
    IRFileLoader& loader = *cam.FileLoader();
    auto shown = [&] {
        const FrameSlot* slot = ThermalCameraTestAccess::Published(cam).load();
        return slot ? slot->frameNumber : 0u;
    };
    // The start may show the first two frames at once (the open's play command and the start of the passes).
    ASSERT_TRUE(owner.PumpUntil([&] { return shown() >= 1; }, 10000)) << "the first frame is not shown";
    const uint32_t first = shown();
    const uint64_t computed = cam.m_processedFrames;
    for (int i = 0; i < 50; ++i) {
        if (i % 10 == 9)
            loader.SetLoop(i % 20 == 9 ? 1 : 0);
        else if (i % 2)
            loader.SetRangeEnd(10 - i % 3);
        else
            loader.SetRangeStart(1);
        loader.SetPlayMode(PLAY_FORWARD);  // play pressed again while playing
        Sleep(2);
    }
    loader.SetRangeEnd(10);
    owner.PumpUntil([] { return false; }, 100);
    EXPECT_LE(shown() - first, 1u) << "the writes advanced the playback";
    EXPECT_LE(cam.m_processedFrames - computed, 1u) << "the writes read and computed frames";
    EXPECT_EQ(loader.GetPlayMode(), PLAY_FORWARD);

    loader.SetPlayMode(PLAY_PAUSE);
    const uint32_t paused = shown();
    owner.PumpUntil([] { return false; }, 100);
    const uint32_t at = shown();
    EXPECT_LE(at - paused, 1u);
    loader.SetPlayMode(PLAY_STEP_FORWARD);
    EXPECT_TRUE(owner.PumpUntil([&] { return shown() == at + 1; }, 5000)) << "a step waits for the recorded time";
}

// Paused, a pass neither reads the frame under the cursor again nor runs the engine on it nor shows it again; a
// seek reads and computes the new frame.
TEST_F(CameraFile, PausedPlaybackReadsTheFrameOnce) {
    ASSERT_EQ(Open(L"play.qtf", false), 1);
    IRFileLoader& loader = *cam.FileLoader();
    loader.SetPlayMode(PLAY_STEP_FORWARD);
    cam.ProcessFrame();
    ASSERT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 1u);
    const uint16_t* raw = ThermalCameraTestAccess::LatestRaw(cam).load();
    const FrameSlot* shown = ThermalCameraTestAccess::Published(cam).load();
    const uint64_t computed = cam.m_computedFrames, passes = cam.m_processedFrames;
    for (int i = 0; i < 5; ++i) cam.ProcessFrame();
    EXPECT_EQ(loader.GetPlayMode(), PLAY_PAUSE);
    EXPECT_EQ(cam.m_processedFrames - passes, 0u);
    EXPECT_EQ(ThermalCameraTestAccess::LatestRaw(cam).load(), raw) << "a read would have gone into the next raw buffer";
    EXPECT_EQ(cam.m_computedFrames.load(), computed);
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load(), shown);

    loader.SetCurrentFrame(5);
    cam.ProcessFrame();
    EXPECT_NE(ThermalCameraTestAccess::LatestRaw(cam).load(), raw);
    EXPECT_EQ(cam.m_computedFrames - computed, 1u);
    const FrameSlot& seek = *ThermalCameraTestAccess::Published(cam).load();
    EXPECT_EQ(seek.frameNumber, 5u);
    EXPECT_EQ(seek.raw[0], 5) << "the pixels of the frame sought";
}

TEST_F(CameraFile, ReadFailureIsLoggedAndPostedAndEndsThePasses) {
    ASSERT_EQ(Open(L"broken.qtf", true), 1);
    // As the main window: a failed read closes the camera.
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() == kCameraFileReadFailed) cam.Close();
    };
    ASSERT_TRUE(owner.PumpUntil([&] { return !owner.Events(kCameraFileReadFailed).empty(); }, 10000));
    CString expected;
    expected.Format(L">> [E] < ThermalCamera > irfile read fail. err: %d, msg: %s", int(IRF_NO_FRAME_MARKER),
                    SdkStatusText(IRF_NO_FRAME_MARKER));
    EXPECT_TRUE(Logged(expected.GetString()));
    EXPECT_EQ(ThermalCameraTestAccess::SourceOpen(cam).load(), 0);
    EXPECT_FALSE(cam.FileLoader()->IsOpen()) << "the owner's close closed the file";
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 2u) << "the frame before the failing one stays shown";
    const uint64_t after = cam.m_processedFrames;
    owner.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(cam.m_processedFrames.load(), after) << "no timed pass after the failure";
    EXPECT_EQ(owner.Events(kCameraFileReadFailed).size(), 1u);
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), 2u);
}

// A recording whose size claims twenty million frames: opening it, charting it and jumping to both ends take
// memory for the frames shown, not for the frames claimed.
TEST_F(CameraFile, HugeFrameCountTakesMemoryOnlyForFramesShown) {
    constexpr int64_t kClaimed = 20000000;
    WriteSparseRecording("sparse.qtf", kClaimed);
    const SIZE_T before = PrivateBytes();
    ASSERT_EQ(Open(L"sparse.qtf", false), 1);
    IRFileLoader& loader = *cam.FileLoader();
    EXPECT_EQ(loader.GetFrameCount(), kClaimed);
    cam.AddChartFeed(kChart, {0});
    loader.SetPlayMode(PLAY_LAST);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 2u) << "the frame written at the end";
    loader.SetPlayMode(PLAY_FIRST);
    cam.ProcessFrame();
    EXPECT_EQ(ThermalCameraTestAccess::Published(cam).load()->frameNumber, 1u);
    const SIZE_T after = PrivateBytes();
    ASSERT_NE(Sample(0), nullptr);
    ASSERT_NE(Sample(int(kClaimed - 1)), nullptr);
    EXPECT_EQ(Sample(int(kClaimed / 2)), nullptr);
    // Forty bytes a claimed frame would be 800 MB; the engine and frame buffers of one 384x288 camera are far
    // less than the limit.
    EXPECT_LT(double(after) - double(before), 64.0 * 1024 * 1024) << before << " -> " << after;
    cam.Close();
    DeleteFileA("sparse.qtf");
}

}  // namespace
