// The shipped program when Windows ends the session (a logoff, a shutdown) while it records: the system asks the
// main window whether the session may end, tells it that it ends, and then ends the process as it is, with no
// close. Within 3 s of being told, a raw and an AVI recording that ran then are whole files, the history told the
// operator they were saved, a setting changed just before is in the settings file, and the log holds the end. The
// recorders end side by side: a raw recorder that is slow to end does not keep the video from being finished.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr POINT kAviRecord{250, 80};
// The simulator's camera, under whose address its settings are kept.
const char kMac[] = "00:1B:5A:10:20:30";
// How long the system's end of a session is given here.
constexpr DWORD kSessionEndMs = 3000;

// One value of the settings file, by its path of members; empty when it is not there.
std::string Setting(const std::wstring& folder, std::initializer_list<const char*> path) {
    Json::Value root;
    std::istringstream in(ReadFile(folder + L"\\halvex_data.json"));
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) return {};
    const Json::Value* at = &root;
    for (const char* key : path) {
        if (!at->isObject() || !at->isMember(key)) return {};
        at = &(*at)[key];
    }
    return at->isString() ? at->asString() : std::string();
}
// The simulator's default camera: 384 x 288 values a frame, with two rows more for the frame's own record, after
// the recording's headers.
constexpr uint64_t kRawFrameBytes = 2ull * 384 * (288 + 2);
constexpr uint64_t kRawHeaderBytes = 1022;

uint32_t U32At(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// What an AVI file says of its frames, and what it holds: the main header's frame count, the video chunks of its
// frame list, and whether its index (what a player seeks with, written when the file is finished) is there.
struct AviFrames {
    uint32_t stated = 0;
    uint32_t chunks = 0;
    bool indexed = false;
};

AviFrames ReadAviFrames(const std::string& avi) {
    AviFrames frames;
    if (avi.size() < 12 || avi.compare(0, 4, "RIFF") != 0 || avi.compare(8, 4, "AVI ") != 0) return frames;
    const size_t header = avi.find("avih");
    // The main header: time a frame, bytes a second, padding, flags, then the frame count.
    if (header != std::string::npos) frames.stated = U32At(avi, header + 8 + 16);
    const size_t movi = avi.find("movi");
    if (movi == std::string::npos) return frames;
    size_t at = movi + 4;
    while (at + 8 <= avi.size()) {
        const std::string id = avi.substr(at, 4);
        if (id == "idx1") {
            frames.indexed = true;
            break;
        }
        const uint32_t size = U32At(avi, at + 4);
        if (id.compare(2, 2, "dc") == 0 && at + 8 + size <= avi.size()) ++frames.chunks;
        at += 8 + size + (size & 1);
    }
    return frames;
}

class HalvexEndSession : public ShippedProgramTest {
protected:
    void TearDown() override { RemoveOutputFolder(); }
};

TEST_F(HalvexEndSession, RecordingsAreWholeWhenTheSessionEndsWhileTheyRun) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"session", StartSettings(L"session").c_str()));
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
    HWND image = GetDlgItem(main, 1000);
    ASSERT_TRUE(WaitUntil([&] { return ScreenSpread(image) > 20.0; }, 20000)) << "no live picture";

    const size_t before = run->HistoryRows().size();
    auto rowAfter = [&](UINT text, size_t after) -> int {
        const std::vector<HistoryRow> rows = run->HistoryRows();
        for (size_t i = after; i < rows.size(); ++i)
            if (rows[i].text == ProgramText(folder, text)) return static_cast<int>(i);
        return -1;
    };
    Click(main, kRawRecord);
    Click(main, kAviRecord);
    ASSERT_TRUE(WaitUntil([&] { return rowAfter(20135, before) >= 0 && rowAfter(20137, before) >= 0; }, 20000))
        << "the recordings did not start; the last trace lines:\n"
        << run->LastDebugLines(40);
    Sleep(3000);

    // A setting changed just before the end, while the program's own saving of its settings does not run: the end
    // of the session writes it.
    const DWORD pid = GetProcessId(run->Process());
    HeldThread settings(NamedThread(pid, L"*** settings thread ***"));
    ASSERT_TRUE(settings) << "no settings thread to hold";
    ASSERT_NE(Setting(folder, {"THERMAL_CAMERA", kMac, "GENERAL", "MIRROR"}), "1");
    Click(main, kMirrorToggle);
    ASSERT_TRUE(WaitForMessageLoop(main, 10000)) << "the window does not answer";

    // The system asks first; a program that answered no would hold the logoff up.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(answer, DWORD_PTR(TRUE));
    // Then it tells the window the session ends, gives it a few seconds, and ends the process as it is. The raw
    // recorder is held meanwhile, until the video has been finished or for a second and a half.
    HeldThread rawRecorder(NamedThread(pid, L"*** RAW recorder thread ***"));
    ASSERT_TRUE(rawRecorder) << "no raw recorder thread to hold";
    bool answered = false;
    ULONGLONG answerMs = 0;
    std::thread system([&] {
        const ULONGLONG told = GetTickCount64();
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &result) != 0;
        answerMs = GetTickCount64() - told;
    });
    const bool aviFirst = WaitUntil([&] { return rowAfter(20138, before) >= 0; }, 1500);
    rawRecorder.Resume();
    system.join();
    // Read before the held settings thread goes on, which would save it too.
    const std::string mirror = Setting(folder, {"THERMAL_CAMERA", kMac, "GENERAL", "MIRROR"});
    // No thread of the program is left suspended when it is ended: Wine's server has spun without end ending a
    // debugged process that had one.
    settings.Resume();
    TerminateProcess(run->Process(), 0);
    EXPECT_TRUE(aviFirst) << "the video was not finished while the raw recorder was held";
    EXPECT_TRUE(answered) << "the end of the session was not answered";
    std::printf("the end of the session was answered in %llu ms\n", answerMs);
    EXPECT_LE(answerMs, kSessionEndMs) << "the end of the session took longer than the seconds the system gives";
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0);

    const std::string log = ReadLog(folder);
    EXPECT_NE(log.find("< Halvex > the session ends: the recordings are finished and the settings saved."),
              std::string::npos)
        << log;
    // The operator was told both were saved, and where.
    const int rawSaved = rowAfter(20136, before), aviSaved = rowAfter(20138, before);
    ASSERT_GE(rawSaved, 0) << "no saved row for the raw recording; the last trace lines:\n" << run->LastDebugLines(40);
    ASSERT_GE(aviSaved, 0) << "no saved row for the video; the last trace lines:\n" << run->LastDebugLines(40);
    const std::vector<HistoryRow> rows = run->HistoryRows();
    const std::wstring rawPath = rows[static_cast<size_t>(rawSaved)].path;
    const std::wstring aviPath = rows[static_cast<size_t>(aviSaved)].path;
    EXPECT_EQ(rawPath.rfind(folder + L"\\output\\", 0), 0u) << std::string(rawPath.begin(), rawPath.end());

    // The raw recording: its headers and every frame whole, three seconds' worth at least.
    const std::string raw = ReadFile(rawPath);
    ASSERT_GT(raw.size(), kRawHeaderBytes) << std::string(rawPath.begin(), rawPath.end());
    EXPECT_EQ((raw.size() - kRawHeaderBytes) % kRawFrameBytes, 0u) << "a frame cut short: " << raw.size() << " bytes";
    EXPECT_GE((raw.size() - kRawHeaderBytes) / kRawFrameBytes, 10u);

    // The video: its header states the frames its list holds, and its index was written.
    const AviFrames video = ReadAviFrames(ReadFile(aviPath));
    EXPECT_TRUE(video.indexed) << "the video has no index";
    EXPECT_GE(video.chunks, 30u);
    EXPECT_EQ(video.stated, video.chunks) << "the header's frame count is not the video's";

    EXPECT_EQ(mirror, "1")
        << "the mirror switched on before the end is not in the settings file";
}

}  // namespace
