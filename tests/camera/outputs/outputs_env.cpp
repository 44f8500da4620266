/*
 * Prepares what the output tests share: COM for the whole run, a call log guarded by one mutex,
 * and a fixture around the shared camera. Before a test the fixture deletes old day folders and
 * sets the output interval; during it Publish hands slot 0 to the outputs under test; afterwards
 * the slot is withdrawn and the interval set back. FillPicture gives a slot a known picture with
 * matching statistics.
 */
#include "outputs_env.h"

#include "app/foundation/file_helper.h"
#include "testkit/camera_access.h"

#include <objbase.h>

#include <algorithm>

namespace {

// The writers draw through Direct2D and WIC, whose factories are made on the test's thread.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    void TearDown() override { CoUninitialize(); }
};
// Runs during static initialisation, so the environment is registered before the tests start.
// gtest owns the object and deletes it.
const auto* g_com = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

void DeleteTree(const CString& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(FileHelper::JoinPath(folder, L"*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Without this the recursion would enter the folder itself and its parent.
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
            CString path = FileHelper::JoinPath(folder, data.cFileName);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                DeleteFileW(path);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Works on an empty folder only, so the contents go first, and the search handle is closed
    // before because it would hold the folder.
    RemoveDirectoryW(folder);
}

}  // namespace

void WriterLog::Add(const std::string& what, OutputType type, int roi) {
    std::lock_guard<std::mutex> guard(mutex);
    // The time is read under the lock, so times never decrease along the list.
    entries.push_back({what, type, roi, GetTickCount64()});
}

std::vector<WriterLog::Entry> WriterLog::Entries() {
    std::lock_guard<std::mutex> guard(mutex);
    return entries;
}

std::vector<std::string> WriterLog::Calls() {
    std::vector<std::string> out;
    // Entries() locks and returns a copy, so the loop runs without the lock. Calling this with the
    // mutex held would deadlock.
    for (const Entry& e : Entries()) out.push_back(e.what);
    return out;
}

size_t WriterLog::Count(const std::string& what) {
    size_t n = 0;
    for (const Entry& e : Entries()) n += e.what == what;
    return n;
}

void WriterLog::Clear() {
    std::lock_guard<std::mutex> guard(mutex);
    entries.clear();
}

bool ClockBetween(const std::wstring& hhmmss, const SYSTEMTIME& before, const SYSTEMTIME& after) {
    wchar_t lo[16], hi[16];
    swprintf(lo, 16, L"%02d%02d%02d", before.wHour, before.wMinute, before.wSecond);
    swprintf(hi, 16, L"%02d%02d%02d", after.wHour, after.wMinute, after.wSecond);
    // Fixed width and leading zeros make text order equal to time order: 9:05:07 becomes 090507,
    // which sorts before 101500. Both ends count as inside.
    return hhmmss >= std::wstring(lo) && hhmmss <= std::wstring(hi);
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
    return CameraEnv::Owner().PumpUntil(done, timeoutMs);
}

void OutputsTest::SetUp() {
    CameraTest::SetUp();
    // The camera's output folder is the working folder (the environment's base path); the day folders of
    // earlier tests go. Only folders named by a date (eight digits): the test may be started from a folder that
    // holds anything else.
    outputFolder_ = cam.GetOutputPath();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(FileHelper::JoinPath(outputFolder_, L"????????"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The pattern does not look at the characters, so they are checked here: 12345678 is a
            // day folder, Pictures is not.
            const bool dayFolder = wcslen(data.cFileName) == 8 &&
                                   std::all_of(data.cFileName, data.cFileName + 8, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && dayFolder)
                DeleteTree(FileHelper::JoinPath(outputFolder_, data.cFileName));
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 1000;
}

void OutputsTest::TearDown() {
    EnvironmentMan::GetInstance().OUTPUT_INTERVAL = 1000;
    ThermalCameraTestAccess::Published(cam).store(nullptr);
    CameraTest::TearDown();
}

void OutputsTest::Publish(uint32_t n) {
    // The number goes in before the pointer and the pointer before the bell, so a thread woken by
    // the bell finds the new frame complete.
    ThermalCameraTestAccess::Slot(cam, 0).frameNumber = n;
    ThermalCameraTestAccess::Published(cam).store(&ThermalCameraTestAccess::Slot(cam, 0));
    ThermalCameraTestAccess::RingFrameBell(cam);
}

const int kQuadrant[4][3] = {{200, 200, 0}, {0, 200, 200}, {200, 0, 200}, {100, 100, 100}};

void FillPicture(ThermalCamera& camera, FrameSlot& slot) {
    const uint32_t w = camera.Width(), h = camera.Height();
    uint8_t* p = slot.display.get();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Row half times 2 plus column half: at 640 x 480, x = 320 and y = 0 give quadrant 1.
            // The bytes below are blue, green, red, while kQuadrant starts with red.
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            uint8_t* px = p + (size_t(y) * w + x) * 4;
            px[0] = uint8_t(kQuadrant[q][2]);
            px[1] = uint8_t(kQuadrant[q][1]);
            px[2] = uint8_t(kQuadrant[q][0]);
            px[3] = 255;
        }
    }
    for (int i = 0; i < 257; ++i) slot.levels[i] = 20.0f + float(i) * 0.1f;
    EngineROIStatistics& s = slot.rois[0].stats;
    s = EngineROIStatistics{};
    s.min = 21.5f;
    s.minX = 100;
    s.minY = 100;
    s.max = 44.25f;
    s.maxX = 500;
    s.maxY = 300;
    s.mean = 30.0f;
    s.count = int32_t(w * h);
}
