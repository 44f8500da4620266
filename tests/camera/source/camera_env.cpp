/*
 * Builds the single camera that the tests share, feeds it from a scripted SDK table and file
 * source, and returns it to a known state around each test. An environment object registered
 * during static initialisation does the building before the first test and the tear-down after the
 * last, so the CameraEnv accessors may be used only in between. Log text arrives through the debug
 * sink in a locked list, from which the lookups work on copies. The camera's clock reads an atomic
 * that a test can hold.
 */
#include "camera_env.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Guards g_lines, since the camera's own threads may log while a test reads or clears the list.
std::mutex g_logMutex;
std::vector<std::wstring> g_lines;

void Sink(const wchar_t* text) {
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_lines.emplace_back(text);
}

// "[hh:mm:ss.mmm] text\r\n" or "text\r\n" -> "text".
std::wstring Bare(std::wstring line) {
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    // The stamp is recognised by position alone: "[12:34:56.789] ready" has its brackets at 0 and
    // 13 and a blank at 14, so 15 characters go and "ready" stays. "[*** ThermalCameraThread ***]"
    // has a letter at 13 and is kept whole.
    if (line.size() >= 15 && line[0] == L'[' && line[13] == L']' && line[14] == L' ') line.erase(0, 15);
    return line;
}

CString WorkingFolder() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

struct Shared {
    std::unique_ptr<FakeOwner> owner;
    FakeFile* file = nullptr;
    std::unique_ptr<DataLoader> store;
    std::unique_ptr<ThermalCamera> camera;
    std::vector<std::wstring> constructionLines;
};
Shared g_shared;

std::atomic<uint64_t> g_heldMs{0};

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        EnvironmentMan::SetBasePathOverride(WorkingFolder());
        // The sink must be in place before the camera is built, or constructionLines would miss
        // what the constructor logs.
        LogCapture::Install();
        fakesdk::Reset();
        g_shared.owner = std::make_unique<FakeOwner>();
        g_shared.store =
            std::make_unique<DataLoader>(WorkingFolder() + L"\\camera_settings.json", EnvironmentMan::GetInstance());
        auto file = std::make_unique<FakeFile>();
        // Taken before the move below empties the unique_ptr; afterwards this plain pointer is the
        // tests' only way to script the file.
        g_shared.file = file.get();
        CameraServices services;
        services.sdk = &fakesdk::Table();
        services.settings = g_shared.store.get();
        services.fileSource = std::move(file);
        // Long enough for a loaded machine: the waits that must not run out are shown by their log lines.
        services.threadAnswerMs = 2000;
        services.steadyMs = &TestClock::Now;
        g_shared.camera = std::make_unique<ThermalCamera>(std::move(services));
        g_shared.camera->SetOwner(g_shared.owner->Handle());
        g_shared.constructionLines = LogCapture::Lines();
    }
    void TearDown() override {
        // The camera goes first because it was given the store's address and the owner's handle.
        g_shared.camera->Release();
        g_shared.camera.reset();
        g_shared.store.reset();
        g_shared.owner.reset();
    }
};

const auto* g_registered = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

// Zero means "not held", so the clock cannot be held at 0.
void TestClock::Set(uint64_t ms) { g_heldMs.store(ms); }

uint64_t TestClock::Now() {
    // Loaded once, so a Release between the test and the return cannot make this answer 0.
    const uint64_t held = g_heldMs.load();
    return held ? held : GetTickCount64();
}

void LogCapture::Install() { SetDebugSink(&Sink); }

void LogCapture::Clear() {
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_lines.clear();
}

std::vector<std::wstring> LogCapture::Lines() {
    std::lock_guard<std::mutex> guard(g_logMutex);
    std::vector<std::wstring> out;
    for (const std::wstring& l : g_lines) out.push_back(Bare(l));
    return out;
}

size_t LogCapture::Count(const std::wstring& text) {
    auto lines = Lines();
    return size_t(std::count(lines.begin(), lines.end(), text));
}

int LogCapture::IndexOf(const std::wstring& text) {
    auto lines = Lines();
    auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : int(it - lines.begin());
}

int FakeFile::Open(const CString&, IRF_IR_CAM_DATA_T& record) {
    ++opens;
    if (openStatus != IRF_NO_ERROR) return openStatus;
    std::memcpy(record.dataBlock, dataBlock, sizeof(dataBlock));
    current = 0;
    return IRF_NO_ERROR;
}

void FakeFile::Close(IRF_IR_CAM_DATA_T&) { ++closes; }

int FakeFile::ReadNext(uint16_t* frame, uint32_t capacity, IRF_IR_CAM_DATA_T& record) {
    if (readGate) WaitForSingleObject(readGate, 10000);
    int status = IRF_NO_ERROR;
    if (!reads.empty()) {
        status = reads.front();
        reads.pop_front();
    }
    // An end of stream still delivers a frame along with its status; other failures leave the
    // buffer and the cursor alone.
    if (status != IRF_NO_ERROR && status != IRF_END_OF_STREAM) return status;
    uint32_t w = 0, h = 0;
    SensorSizeOfModel(record.dataBlock[5], w, h);
    // Room for one row beyond the image is required: a 384 x 288 model needs 384 * 289 = 110976
    // words.
    if (size_t(w) * (h + 1) > capacity) return IRF_FILE_READ_ERROR;
    std::fill(frame, frame + size_t(w) * h, rawValue);
    ++current;
    // The cursor has already moved, so the first frame after Open carries number 1, written 146
    // words past the last pixel.
    halvex::PutU32LE(reinterpret_cast<uint8_t*>(frame + size_t(w) * h + 146), uint32_t(current));
    return status;
}

ThermalCamera& CameraEnv::Camera() { return *g_shared.camera; }
FakeOwner& CameraEnv::Owner() { return *g_shared.owner; }
FakeFile& CameraEnv::File() { return *g_shared.file; }
DataLoader& CameraEnv::Store() { return *g_shared.store; }
const std::vector<std::wstring>& CameraEnv::ConstructionLines() { return g_shared.constructionLines; }

void CameraTest::SetUp() {
    owner.react = nullptr;
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    cam.SetHooks(nullptr);
    cam.Close();
    cam.ResetThermalData();
    fakesdk::Reset();
    FakeFile& file = CameraEnv::File();
    // Assigns into the same object, so the camera's pointer to it stays good while every scripted
    // field returns to its default.
    file = FakeFile();
    std::memcpy(file.dataBlock, fakesdk::S().dataBlock, sizeof(file.dataBlock));
    // Messages posted by the Close above are delivered first and then forgotten; otherwise they
    // would count as the new test's events.
    owner.Pump();
    owner.Clear();
    LogCapture::Clear();
}

void CameraTest::TearDown() {
    // The test's hooks, views and reactions were its locals.
    owner.react = nullptr;
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    cam.SetHooks(nullptr);
    cam.Close();
    TestClock::Release();
    owner.Pump();
}

LPARAM CameraTest::Connect() {
    // Earlier results may still be recorded, so the wait is for one more than there were.
    size_t before = owner.Events(kCameraConnectResult).size();
    cam.RequestConnect(L"127.0.0.1", 15001);
    bool done = owner.PumpUntil([&] { return owner.Events(kCameraConnectResult).size() > before; }, 10000);
    EXPECT_TRUE(done) << "no connect result";
    return done ? owner.Events(kCameraConnectResult).back().lParam : 0;
}

LPARAM CameraTest::OpenFile() {
    size_t before = owner.Events(kCameraFileOpenResult).size();
    cam.RequestOpenFile(L"C:\\rec\\a.qtf");
    bool done = owner.PumpUntil([&] { return owner.Events(kCameraFileOpenResult).size() > before; }, 10000);
    EXPECT_TRUE(done) << "no open result";
    return done ? owner.Events(kCameraFileOpenResult).back().lParam : 0;
}

void CameraTest::PutRawFrame(uint16_t v, uint32_t n) {
    uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
    const size_t pixels = size_t(cam.Width()) * cam.Height();
    std::fill(raw, raw + pixels, v);
    halvex::PutU32LE(reinterpret_cast<uint8_t*>(raw + pixels + 146), n);
    // As a receive moves the buffer's write sequence: a new frame, even in the buffer of the last one.
    ThermalCameraTestAccess::RawSequence(cam, 0) += 2;
    // Stored last, once pixels, frame number and sequence are all in place.
    ThermalCameraTestAccess::LatestRaw(cam).store(raw);
}
