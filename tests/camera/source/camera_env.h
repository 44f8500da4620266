#pragma once
// One camera per test program (it costs about 280 MB), built once on the test thread with the scripted SDK, a
// scripted file source, a settings store in the working folder and a FakeOwner; every test starts it closed.
#include "app/camera/thermal_camera.h"
#include "app/foundation/data_loader.h"
#include "fake_owner.h"
#include "fake_sdk.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// Lines of the log and of the debug trace, as they reach the debugger.
class LogCapture {
public:
    static void Install();
    static void Clear();
    static std::vector<std::wstring> Lines();
    // Lines whose text (after the log's time stamp, without the line end) equals text.
    static size_t Count(const std::wstring& text);
    static bool Has(const std::wstring& text) { return Count(text) > 0; }
    // Index of the first such line, or -1.
    static int IndexOf(const std::wstring& text);
};

// A recorded file as the camera sees it.
class FakeFile : public FileSource {
public:
    int Open(const CString& path, IRF_IR_CAM_DATA_T& record) override;
    void Close(IRF_IR_CAM_DATA_T& record) override;
    int ReadNext(uint16_t* frame, uint32_t capacity, IRF_IR_CAM_DATA_T& record) override;
    int FrameCount() const override { return frameCount; }
    int CurrentFrame() const override { return current; }
    int64_t FrameTime() const override { return time; }
    // Played on by the stream thread every playIntervalMs until the frame count is reached.
    uint32_t PlayIntervalMs() const override { return current < frameCount ? playIntervalMs : kNotPlaying; }

    int openStatus = IRF_NO_ERROR;
    uint8_t dataBlock[IRF_DATA_BLOCK_SIZE] = {};
    int frameCount = 10;
    int current = 0;
    int64_t time = 1700000000;
    uint32_t playIntervalMs = kNotPlaying;
    // Answers of ReadNext in order (default 1); each read moves the cursor one on.
    std::deque<int> reads;
    uint16_t rawValue = 5000;
    // ReadNext first waits for this event to be set (up to 10 s), when there is one.
    HANDLE readGate = nullptr;
    int opens = 0, closes = 0;
};

// The camera's steady clock (milliseconds): the system's, or held where a test sets it until it is let go.
struct TestClock {
    static void Set(uint64_t ms);
    static void Release() { Set(0); }
    static uint64_t Now();
};

struct CameraEnv {
    static ThermalCamera& Camera();
    static FakeOwner& Owner();
    static FakeFile& File();
    static DataLoader& Store();
    // What the camera logged while it was built.
    static const std::vector<std::wstring>& ConstructionLines();
};

// Every test starts with the camera closed and reset, the script at its defaults and nothing recorded.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ThermalCamera& cam = CameraEnv::Camera();
    FakeOwner& owner = CameraEnv::Owner();

    // A live connection through the scripted SDK; returns the lParam of the connect result.
    LPARAM Connect();
    // A file opened through the scripted file source; returns the lParam of the open result.
    LPARAM OpenFile();
    // Hands the camera a raw frame (raw value v everywhere, frame number n) as the latest received one, in raw
    // buffer 0.
    void PutRawFrame(uint16_t v, uint32_t n);
};
