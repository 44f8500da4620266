/*
 * Checks how settings travel between the JSON file, the loader's document in memory, the
 * environment and a camera's records. A typical test loads a fixture through DataLoader, binds a
 * FakeCamera under a key so that the stored sections reach its records, and then inspects records,
 * document or bytes on disk. In the other direction the writers change the document and a save
 * puts it on disk. LoadAndWait doubles as the meeting point with the loader: a save requested
 * before it goes first, so the file can be compared once it returns. Failed file operations and
 * competing threads are covered as well.
 */
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_readers.h"
#include "app/foundation/settings_writers.h"
#include "common/owned.h"
#include "debug_sink.h"
#include "fake_camera.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace {

// Base folder handed to EnvironmentMan; it is also the output path as long as the settings file
// gives no usable one.
const wchar_t kBase[] = L"C:\\base\\Korveth Halvex";
const wchar_t kKey[] = L"00:11:22:AA:BB:CC";

// A loader with its own folder, file and environment, so tests do not see each other's settings.
// Members are destroyed in reverse order of declaration: the loader goes first, while the
// environment it was given still exists.
struct Store {
    explicit Store(const wchar_t* name, const std::string* fixture = nullptr)
        : folder(FreshFolder(name)), path(folder + L"\\halvex_data.json"), environment(kBase) {
        // The fixture must be on disk before the loader is made. Without a fixture no file is
        // written, and the first load meets a missing one.
        if (fixture) WriteBytes(path, *fixture);
        loader = std::make_unique<DataLoader>(path, environment);
    }
    // Works on a copy, because operator[] of a non-const Json::Value adds a null member for a
    // missing key; on the loader's own document a mere look would change what is saved next.
    Json::Value Camera() {
        Json::Value doc = loader->GetDocumentCopy();
        return doc["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)];
    }
    CString folder, path;
    EnvironmentMan environment;
    std::unique_ptr<DataLoader> loader;
};

// Wraps the two member lists in the outline of a settings file. Either list may be empty, and the
// camera name inside must stay equal to kKey or the bound camera would not find its section.
std::string Fixture(const std::string& camera, const std::string& environment = "") {
    return "{ \"ENVIRONMENT\" : {" + environment + "}, \"THERMAL_CAMERA\" : { \"00:11:22:AA:BB:CC\" : {" + camera +
           "} } }";
}

// Every section with values unlike the defaults: both bands, both palettes
// modes, a ROI with and one without its own correction, two conditions.
void FillEverySection(FakeCamera& cam, EnvironmentMan& env) {
    env.LOG_LIMIT_DAY = 30;
    env.TEMP_FORMAT = 1;
    env.OUTPUT_INTERVAL = 500;
    env.REFRESH_INTERVAL = 250;
    env.TIMESTAMP_FORMAT = 2;
    env.RAW_REC_FILE_SIZE = 3;
    env.LANGUAGE = 1;
    env.IMG_INC_TIMESTAMP = 0;
    env.IMG_TIMESTAMP_LOC = 2;
    env.IMG_SIZE = 1;
    env.IMG_INC_COLORBAR = 1;
    env.IMG_INC_INDICATOR = 1;
    env.IMG_INC_ROI = 1;
    env.ALM_THRESHOLD = 1500;
    env.ALM_DELAY = 2000;
    env.ALM_INTERVAL = 3000;
    env.SetOutputPath(L"D:\\output");

    cam.general = {{GeneralKey::Invert, 1},    {GeneralKey::Flip, 2},          {GeneralKey::Mirror, 3},
                   {GeneralKey::Indicator, 0}, {GeneralKey::AlarmFunction, 1}, {GeneralKey::Palette, 11},
                   {GeneralKey::Filter3x3, 3}, {GeneralKey::BoxBlur, 0},       {GeneralKey::Sharpening, 1}};

    EngineIsothermConfigV2& byLevel = cam.isotherms[0].config;
    byLevel.enabled = 1;
    byLevel.usePalette = 1;
    byLevel.paletteIndex = 7;
    byLevel.alpha = 0.29f;
    byLevel.trackByColor = 1;
    byLevel.levelMax = 200;
    byLevel.levelMin = 20;
    byLevel.isoType = 2;
    byLevel.tempMax = 9.0f;  // not stored while tracking by colour
    // This isotherm tracks by temperature and uses no palette, the opposite of the one above, so
    // between them the colour, palette, level and temperature members all get written.
    EngineIsothermConfigV2& byTemperature = cam.isotherms[2].config;
    byTemperature.enabled = 1;
    byTemperature.color = 0xFF00;
    byTemperature.alpha = 1.0f;
    byTemperature.tempMax = 80.5f;
    byTemperature.tempMin = -12.25f;
    byTemperature.isoType = 1;

    // Fills the geometry common to the ROIs and returns the configuration inside the slot. The
    // explicit reference return type matters: a deduced type would yield a copy, and the later
    // writes through p and b could not reach the slot.
    auto place = [](ROISlot& roi, uint32_t type, int x, int y, int width, int height) -> EngineROIConfig& {
        EngineROIConfig& c = roi.record.config;
        c.enabled = 1;
        c.type = type;
        c.x = x;
        c.y = y;
        c.width = width;
        c.height = height;
        return c;
    };
    ROISlot& polygon = cam.rois[2];
    EngineROIConfig& p = place(polygon, 4, 10, 20, 30, 40);
    p.pointCount = 3;
    p.points[0] = {1, 2};
    p.points[1] = {30, 4};
    p.points[2] = {5, 60};
    polygon.record.name = L"hot spot";
    polygon.record.color = 0xABCDEF;
    polygon.record.rect = ROIRect{1, 2, 31, 62};
    p.iso = EngineIsothermCore{1, 1, 0.0f, 0.0f, 5, 250, 77, 3, 1, 5, 0.53f};
    polygon.ownCorrection = 1;
    polygon.correction = EngineThermalCorrection{0.9f, 25.5f, 0.85f, -1.5f};

    ROISlot& box = cam.rois[7];
    EngineROIConfig& b = place(box, 2, 100, 110, 50, 60);
    box.record.name = L"box";
    box.record.color = 255;
    box.record.rect = ROIRect{100, 110, 150, 170};
    b.iso.enabled = 1;
    b.iso.tempMax = 36.5f;
    b.iso.tempMin = -5.5f;
    b.iso.alpha = 0.5f;

    // Slot 0 is the whole image rather than a drawn region: its correction is written as
    // TEMP_CORRECTION, and the ROI loop in WriteEverySection starts at 1.
    cam.rois[0].ownCorrection = 1;
    cam.rois[0].correction = EngineThermalCorrection{0.85f, 30.0f, 0.95f, 2.5f};

    AlarmSlot& a = cam.alarms[1];
    a.enabled = 1;
    a.combineOperator = 1;
    AlarmCondition& first = a.conditions[0];
    first.enabled = 1;
    first.roiIndex = 2;
    first.roiName = L"hot spot";
    first.target = 2;
    first.type = 3;
    first.temp1 = 40.5f;
    first.temp2 = 50.0f;
    first.trendCount = 8;
    a.conditions[1].roiIndex = 7;
    a.conditions[1].roiName = L"box";
    a.conditions[1].temp1 = -3.5f;
    a.schedule.useSchedule = 1;
    // A leap day and a time in the last minute of the year, two dates that careless conversion
    // would shift or refuse.
    a.schedule.startDate = COleDateTime(2024, 2, 29, 8, 30, 0);
    a.schedule.endDate = COleDateTime(2024, 12, 31, 23, 59, 58);
    a.schedule.patternType = 2;
    // 30 December 1899 is day zero of COleDateTime, so these two values hold a time of day alone.
    // The reader puts pattern times on that same day, which lets them come back unchanged.
    a.schedule.patternStart = COleDateTime(1899, 12, 30, 7, 15, 0);
    a.schedule.patternEnd = COleDateTime(1899, 12, 30, 18, 45, 30);
    a.schedule.weekMask = 62;
    a.effect = AlarmEffect{1, 0.57f, 3, 0x00FF00};
    a.useSound = 1;
    a.soundPath = L"C:\\sounds\\alarm.wav";
    a.outputs = AlarmOutputs{1, 0, 1, 1, 0, 1, 1, 0};
}

// The whole file as the writers lay it out from the records.
std::string WriteEverySection(const FakeCamera& cam, const EnvironmentMan& env) {
    using namespace settings_writers;
    Json::Value doc;
    WriteEnvironment(doc, env);
    // c refers into doc, so all that the writers below add to it is part of the text returned at
    // the end.
    Json::Value& c =
        settings_json::EnsureObject(settings_json::EnsureObject(doc, "THERMAL_CAMERA"), settings_json::ToAnsi(kKey));
    // The defaults go first so that the camera's own values, written just below, have the last
    // word.
    WriteGeneralDefaults(c);
    const std::pair<const char*, GeneralKey> general[] = {
        {"INVERT", GeneralKey::Invert},
        {"FLIP", GeneralKey::Flip},
        {"MIRROR", GeneralKey::Mirror},
        {"INDICATOR", GeneralKey::Indicator},
        {"ALARM_FUNCTION", GeneralKey::AlarmFunction},
        {"PALETTE", GeneralKey::Palette},
        {"3X3FILTER", GeneralKey::Filter3x3},
        {"BOX_BLUR", GeneralKey::BoxBlur},
        {"SHARPENING_FILTER", GeneralKey::Sharpening},
    };
    for (auto& [key, field] : general) WriteGeneralValue(c, key, cam.GetGeneral(field));
    // Binding a camera stores its address and the current time. Fixed texts here keep the output
    // the same on every run, which a comparison byte for byte needs.
    settings_json::WriteText(c["GENERAL"], "IP_ADDR", L"192.168.0.10");
    settings_json::WriteText(c["GENERAL"], "DATE_TIME", L"2024-05-10 12:34:56");
    // Numbering differs between the sections. Isotherms and alarms are stored one above their
    // index, so index 0 becomes ISO_THERM_1 and alarm 1 becomes ALARM_2, while an ROI keeps its
    // slot number because slot 0 is the whole image.
    for (int i = 0; i < kIsothermCount; ++i) WriteIsotherm(c, i, cam.isotherms[i]);
    for (int n = 1; n < kROISlotCount; ++n) WriteROI(c, n, cam.rois[n], n == 2 ? 1 : 0);
    WriteTempCorrection(c, cam.rois[0]);
    for (int i = 0; i < kAlarmCount; ++i) WriteAlarm(c, i, cam.alarms[i]);
    return settings_json::ToFileText(doc);
}

// Other programs read this file: every key, format and member stays as it is.
TEST(SettingsFile, EverySectionIsWrittenByteForByteAndReadBack) {
    std::string expected = ReadBytes(WorkFolder() + L"\\settings_every_section.json");
    ASSERT_FALSE(expected.empty()) << "fixture missing from the working folder";
    FakeCamera source;
    EnvironmentMan sourceEnvironment(kBase);
    FillEverySection(source, sourceEnvironment);
    // This comparison pins down the writers alone, before any reader is involved; if it fails, the
    // second one below says little about the readers.
    EXPECT_EQ(WriteEverySection(source, sourceEnvironment), expected);

    // Read back through the store into fresh records, then written again.
    Store store(L"settings_every_section", &expected);
    store.loader->LoadAndWait();
    FakeCamera camera;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"192.168.0.10"));
    // Since the stored values are unlike the defaults, a member that a reader skips comes back
    // with its default and shows as a difference in this second text.
    EXPECT_EQ(WriteEverySection(camera, store.environment), expected);
}

TEST(DataLoader, FirstStartWritesTheEnvironmentDefaults) {
    Store store(L"settings_first");
    store.loader->LoadAndWait();
    // Numbers are stored as strings, members come in the alphabetical order in which jsoncpp keeps
    // them, and lines end in CR LF. The four backslashes in the path are two in the file, which
    // JSON reads as one.
    std::string expected =
        "{\r\n"
        "\t\"ENVIRONMENT\" : \r\n"
        "\t{\r\n"
        "\t\t\"ALM_DELAY\" : \"1000\",\r\n"
        "\t\t\"ALM_INTERVAL\" : \"1000\",\r\n"
        "\t\t\"ALM_THRESHOLD\" : \"1000\",\r\n"
        "\t\t\"IMG_INC_COLORBAR\" : \"0\",\r\n"
        "\t\t\"IMG_INC_INDICATOR\" : \"0\",\r\n"
        "\t\t\"IMG_INC_ROI\" : \"0\",\r\n"
        "\t\t\"IMG_INC_TIMESTAMP\" : \"1\",\r\n"
        "\t\t\"IMG_SIZE\" : \"0\",\r\n"
        "\t\t\"IMG_TIMESTAMP_LOC\" : \"1\",\r\n"
        "\t\t\"LANGUAGE\" : \"0\",\r\n"
        "\t\t\"LOG_LIMIT_DAY\" : \"7\",\r\n"
        "\t\t\"OUTPUT_INTERVAL\" : \"1000\",\r\n"
        "\t\t\"OUTPUT_PATH\" : \"C:\\\\base\\\\Korveth Halvex\",\r\n"
        "\t\t\"RAW_REC_FILE_SIZE\" : \"0\",\r\n"
        "\t\t\"REFRESH_INTERVAL\" : \"200\",\r\n"
        "\t\t\"TEMP_FORMAT\" : \"0\",\r\n"
        "\t\t\"TIMESTAMP_FORMAT\" : \"0\"\r\n"
        "\t}\r\n"
        "}";
    std::string bytes = ReadBytes(store.path);
    // The trailing line ends are not part of the layout.
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(bytes.find_first_not_of("\r\n", expected.size()), std::string::npos);
    // A save writes to the .tmp name first and then replaces the real file, so a leftover
    // temporary file would mean that the last step did not happen.
    EXPECT_FALSE(Exists(store.path + L".tmp"));
    // Loading the new file keeps the defaults; the empty OUTPUT_PATH setting
    // now holds the base path.
    EXPECT_EQ(store.environment.GetOutputPath(), CString(kBase));
    EXPECT_EQ(store.environment.LOG_LIMIT_DAY.load(), 7);
}

TEST(DataLoader, LoadSetsPresentKeysAndKeepsTheOthers) {
    std::string fixture = Fixture("", "\"TEMP_FORMAT\" : \"1\", \"LANGUAGE\" : \"1\", \"OUTPUT_PATH\" : \"D:\\\\out\"");
    Store store(L"settings_load", &fixture);
    // Nine is neither the default of 7 nor present in the fixture, so finding it after the load
    // proves that an absent key leaves the value alone instead of resetting it.
    store.environment.LOG_LIMIT_DAY = 9;
    store.loader->LoadAndWait();
    EXPECT_EQ(store.environment.TEMP_FORMAT.load(), 1);
    EXPECT_EQ(store.environment.LANGUAGE.load(), 1);
    EXPECT_EQ(store.environment.GetOutputPath(), CString(L"D:\\out"));
    EXPECT_EQ(store.environment.LOG_LIMIT_DAY.load(), 9);
    EXPECT_EQ(ReadBytes(store.path), fixture) << "a load writes nothing";
}

// A line of the loader about a failed file operation: the path, then the
// system's own text and its code.
bool LoggedFailure(const wchar_t* action, const CString& path) {
    // The head is searched for as plain text, so the backslashes and dots of the path need no
    // escaping; the regular expression sees just what follows it. Callers keep a DebugCapture
    // alive around both the failing operation and this search.
    std::wstring head = L">> [E] < DataLoader > cannot " + std::wstring(action) + L" [" + path.GetString() + L"]: ";
    for (const std::wstring& line : DebugCapture::Snapshot()) {
        size_t at = line.find(head);
        if (at == std::wstring::npos) continue;
        std::wstring rest = line.substr(at + head.size());
        // The rest must match as a whole: some text, a space, the code in brackets and the line
        // end, for example "Access is denied. (5)" with CR LF. A line with the right head but
        // another tail does not end the search.
        if (std::regex_match(rest, std::wregex(LR"(.+ \(\d+\)\r\n)"))) return true;
    }
    return false;
}

TEST(DataLoader, PathThatIsAFolderAnswersLoadsAndLogsWhy) {
    DebugCapture capture;
    CString folder = FreshFolder(L"settings_folder");
    CString path = folder + L"\\halvex_data.json";
    // A folder under the file's name makes each file operation on that path fail for as long as
    // the test runs, without any special rights.
    CreateDirectoryW(path, nullptr);
    EnvironmentMan environment(kBase);
    DataLoader loader(path, environment);
    // The wait has to end although the load fails. If a failed load did not answer its waiters,
    // the test would hang here instead of reaching the checks.
    loader.LoadAndWait();
    EXPECT_EQ(environment.TEMP_FORMAT.load(), 0);
    EXPECT_FALSE(loader.SaveFile());
    // The system's own text, then its code.
    for (const wchar_t* action : {L"create", L"read", L"replace"})
        EXPECT_TRUE(LoggedFailure(action, path)) << "no line for " << action;
}

// Wine run as root replaces a read-only file, so a target held open without
// sharing stands in for one that cannot be replaced.
TEST(DataLoader, FailedSaveKeepsThePreviousFileAndLogsTheSystemError) {
    struct Case {
        const char* name;
        const wchar_t* action;
        const wchar_t* failingSuffix;  // of the path the line names
        // Puts the obstacle in place and returns a handle that keeps it there. When the obstacle
        // is a folder on disk there is nothing to hold open, so the handle stays empty.
        halvex::HandleOwner (*block)(const CString& path);
    };
    const Case cases[] = {
        {"target open elsewhere without sharing", L"replace", L"",
         [](const CString& p) {
             return halvex::HandleOwner(
                 CreateFileW(p, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
         }},
        {"temporary name taken by a folder", L"write", L".tmp",
         [](const CString& p) {
             CreateDirectoryW(p + L".tmp", nullptr);
             return halvex::HandleOwner();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store(L"settings_save_fails");
        store.loader->LoadAndWait();
        // The first load has written the defaults, so there is a good file that the failing save
        // could damage.
        std::string before = ReadBytes(store.path);
        ASSERT_FALSE(before.empty());
        DebugCapture capture;
        store.environment.ALM_DELAY = 4321;
        // Brings the new delay into the document, so the save has something different to write;
        // otherwise an overwritten file would look the same as a kept one.
        store.loader->WriteEnvironment();
        {
            // The handle has to be open during the save and closed before the file is read back:
            // with share mode 0 the test's own read would be refused too. The inner block gives it
            // just that life.
            halvex::HandleOwner held = c.block(store.path);
            EXPECT_FALSE(store.loader->SaveFile());
        }
        EXPECT_EQ(ReadBytes(store.path), before);
        EXPECT_TRUE(LoggedFailure(c.action, store.path + c.failingSuffix));
        // Clears the folder that blocked the temporary name. In the other case there is no such
        // folder and the call simply fails, which does not matter here.
        RemoveDirectoryW(store.path + L".tmp");
        EXPECT_TRUE(store.loader->SaveFile()) << "the next save goes through";
        // The value was changed before the failed save, so finding it now shows that the failure
        // left the document in memory intact for the next attempt.
        EXPECT_NE(ReadBytes(store.path).find("\"ALM_DELAY\" : \"4321\""), std::string::npos);
        EXPECT_FALSE(Exists(store.path + L".tmp"));
    }
}

// Two callers while the loader is busy with a save: their two signals
// become one. Both must return, each after a load that read what was saved
// before its call.
TEST(DataLoader, ConcurrentLoadsAllReturnAfterALoadThatStartedAfterTheirCall) {
    // Held through a shared_ptr, because a caller that hangs may outlive the test body; locals on
    // this stack would be gone by then.
    struct Shared {
        Shared() : store(L"settings_concurrent") {}
        Store store;
        std::atomic<int> returned{0};
        std::atomic<int> seen[2]{};
    };
    auto shared = std::make_shared<Shared>();
    DataLoader& loader = *shared->store.loader;
    loader.LoadAndWait();
    {
        // Bulk that keeps each save busy for a while.
        ScopedLock guard(loader.GetDocumentLock());
        // operator[] creates the member, and the reference into the document may be used only
        // while the lock is held. The bulk survives the loads of each round because a save has put
        // it on disk before them.
        Json::Value& bulk = loader.GetDocument()["BULK"];
        for (int i = 0; i < 20000; ++i) bulk.append("some text that takes time to write and to parse");
    }
    for (int round = 1; round <= 10; ++round) {
        shared->store.environment.ALM_DELAY = round;
        // The round number now sits in the document, and the save requested below carries it to
        // disk. A caller whose load read the file before that save would report an older round.
        loader.WriteEnvironment();
        shared->store.environment.ALM_DELAY = -1;  // only a load brings the round back
        shared->returned = 0;
        // A manual reset event, initially not signalled: one SetEvent lets both callers go
        // together, where an event that resets itself would release just one of them.
        halvex::HandleOwner start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread callers[2];
        for (int i = 0; i < 2; ++i) {
            // Each thread captures its own copy of the shared_ptr, which keeps the store alive for
            // it, but the event merely as a raw handle value. That is why the path for a hung
            // caller must leave the event open.
            callers[i] = std::thread([shared, go = start.get(), i] {
                WaitForSingleObject(go, INFINITE);
                shared->store.loader->LoadAndWait();
                shared->seen[i] = shared->store.environment.ALM_DELAY.load();
                ++shared->returned;
            });
        }
        // The save is requested before the callers are let go, so that both of them arrive while
        // the loader is at work on it.
        loader.RequestSave();
        SetEvent(start.get());
        // Polls against a limit of ten seconds, since joining a caller that never returns would
        // block the whole test run.
        ULONGLONG begin = GetTickCount64();
        while (shared->returned < 2 && GetTickCount64() - begin < 10000) Sleep(1);
        if (shared->returned < 2) {
            // A caller waits for ever: leave it, its event and the store behind rather than join it.
            for (std::thread& t : callers) t.detach();
            start.release();
            // The copy on the heap is never deleted, so the count cannot reach zero and the store
            // is not destroyed when the test returns.
            new std::shared_ptr<Shared>(shared);
            FAIL() << "round " << round << ": a caller never returned";
        }
        for (std::thread& t : callers) t.join();
        for (int i = 0; i < 2; ++i) EXPECT_EQ(shared->seen[i].load(), round) << "round " << round << ", caller " << i;
    }
}

// Answers WM_APP with 42, which cannot be mistaken for the 0 that answer starts with; other
// messages get the default handling.
LRESULT CALLBACK AnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_APP ? 42 : DefWindowProcW(window, message, wParam, lParam);
}

TEST(DataLoader, AWindowThreadWaitingForALoadStillAnswersWhatOtherThreadsSend) {
    Store store(L"settings_answering");
    DataLoader& loader = *store.loader;
    loader.LoadAndWait();
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnsweringProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LoadWaitAnswering";
    RegisterClassW(&wc);
    // A message-only window that belongs to this thread. What other threads send to it is handled
    // when this thread waits in a way that lets sent messages in, and LoadAndWait has to wait like
    // that.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                  nullptr);
    ASSERT_NE(window, nullptr);

    // The load is held where it takes the document; it is let go only once the window has answered, or when
    // the sender gives up (a deadline that only catches a window that never answers).
    halvex::HandleOwner held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    halvex::HandleOwner release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread holder([&] {
        ScopedLock guard(loader.GetDocumentLock());
        SetEvent(held.get());
        // The limit of a minute is longer than the sender's twenty seconds, so in the normal
        // course it is the sender who ends the hold.
        WaitForSingleObject(release.get(), 60000);
    });
    // Without this wait the load could be over before the holder has the lock, and the message
    // would then not meet a waiting thread.
    WaitForSingleObject(held.get(), INFINITE);
    DWORD_PTR answer = 0;
    bool answered = false;
    std::thread sender([&] {
        // Returns 0 on a timeout, which tells a late window from one that answered; the window's
        // own result goes to answer. The event is set in both cases, so the holder and the load
        // can go on.
        answered = SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_NORMAL, 20000, &answer) != 0;
        SetEvent(release.get());
    });
    // Must run on the thread that owns the window. If the wait ignored sent messages, the sender
    // would give up, release the document and leave answered false: a failed check instead of a
    // deadlock.
    loader.LoadAndWait();
    // Both flags set by the sender are plain variables, so they may be read only after this join.
    sender.join();
    holder.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, 42u);
    DestroyWindow(window);
}

TEST(DataLoader, CorruptFileIsKeptAsideAndNeverOverwrittenByAnEmptyDocument) {
    // Cut off in the middle of the camera section, behind a complete TEMP_FORMAT of 1. That value
    // must not be taken over: a file that does not parse as a whole counts for nothing, and the
    // format stays 0.
    std::string broken = "{ \"ENVIRONMENT\" : { \"TEMP_FORMAT\" : \"1\" }, \"THERMAL_CAMERA\" : { \"A\" : ";
    Store store(L"settings_corrupt", &broken);
    store.environment.REFRESH_INTERVAL = 321;
    store.loader->LoadAndWait();
    EXPECT_EQ(store.environment.TEMP_FORMAT.load(), 0);
    EXPECT_EQ(ReadBytes(store.path + L".bad"), broken);
    store.loader->RequestSave();
    store.loader->LoadAndWait();  // the save goes first
    // The second load read the file the save had just written, which is sound, so the copy kept
    // aside must still hold the first, broken text.
    EXPECT_EQ(ReadBytes(store.path + L".bad"), broken);
    std::string rewritten = ReadBytes(store.path);
    // The 321 was set in memory and appears in neither the broken file nor the defaults. Its
    // presence shows that the save wrote the current environment.
    EXPECT_NE(rewritten.find("\"REFRESH_INTERVAL\" : \"321\""), std::string::npos) << rewritten;
}

TEST(DataLoader, UnreadableFileThatCannotBeKeptAsideIsNeverOverwritten) {
    std::string broken = "{ \"THERMAL_CAMERA\" : { \"A\" : ";
    CString folder = FreshFolder(L"settings_unkept");
    CString path = folder + L"\\halvex_data.json";
    WriteBytes(path, broken);
    CreateDirectoryW(path + L".bad", nullptr);  // the copy aside cannot be written
    EnvironmentMan environment(kBase);
    DataLoader loader(path, environment);
    loader.LoadAndWait();
    // With the copy aside blocked, the broken file is the last trace of the user's settings. A
    // requested save and a direct one must both leave it alone, and the direct one reports false.
    loader.RequestSave();
    loader.LoadAndWait();  // the save goes first
    EXPECT_FALSE(loader.SaveFile());
    EXPECT_EQ(ReadBytes(path), broken);

    WriteBytes(path, "{ \"ENVIRONMENT\" : { \"ALM_DELAY\" : \"5\" } }");
    loader.LoadAndWait();
    EXPECT_EQ(environment.ALM_DELAY.load(), 5);
    EXPECT_TRUE(loader.SaveFile()) << "a good load ends the protection";
}

TEST(DataLoader, WrongTypedValuesCountAsAbsent) {
    struct Case {
        const char* name;
        std::string file;
    };
    // A value counts when it is a string: the number 1 and the array around "1" are both passed
    // over. Every file here therefore ends with the same format, language and output path, the
    // defaults.
    const Case cases[] = {
        {"environment is a string", "{ \"ENVIRONMENT\" : \"x\", \"THERMAL_CAMERA\" : 5 }"},
        {"numbers and arrays",
         "{ \"ENVIRONMENT\" : { \"TEMP_FORMAT\" : 1, \"LANGUAGE\" : [\"1\"], "
         "\"OUTPUT_PATH\" : {}, \"ALM_DELAY\" : \"5\" } }"},
        {"root is an array", "[ 1, 2 ]"},
        {"comments are allowed", "// note\n{ \"ENVIRONMENT\" : { \"ALM_DELAY\" : \"5\" /* c */ } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store(L"settings_types", &c.file);
        store.loader->LoadAndWait();
        EXPECT_EQ(store.environment.TEMP_FORMAT.load(), 0);
        EXPECT_EQ(store.environment.LANGUAGE.load(), 0);
        EXPECT_EQ(store.environment.GetOutputPath(), CString(kBase));
        FakeCamera camera;
        // Binding has to work even where THERMAL_CAMERA is a number or the root an array; the
        // camera is then treated as new and gets palette 1.
        EXPECT_TRUE(store.loader->BindCamera(&camera, kKey, L"10.0.0.2"));
        EXPECT_EQ(camera.GetGeneral(GeneralKey::Palette), 1);
    }
}

TEST(DataLoader, WrongTypedCameraMembersAreSkipped) {
    std::string fixture = Fixture(
        "\"GENERAL\" : { \"PALETTE\" : 3, \"MIRROR\" : \"1\" }, \"ROI_1\" : \"x\", "
        "\"ROI_2\" : { \"ENABLED\" : \"1\", \"POINTS\" : \"1,2\", \"NAME\" : [] }, \"ISO_THERM_1\" : [], "
        "\"ALARM_1\" : { \"ENABLED\" : \"1\", \"SCHEDULE\" : 7, \"CONDITION_1\" : { \"ROI_IDX\" : {} } }");
    Store store(L"settings_camera_types", &fixture);
    store.loader->LoadAndWait();
    FakeCamera camera;
    // The fixture holds PALETTE as the number 3, not as a string, so the camera keeps this 4. The
    // document then receives "4" in place of the number.
    camera.general[GeneralKey::Palette] = 4;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Palette), 4);
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Mirror), 1);
    // Skipping works member by member: POINTS and NAME of this ROI have the wrong type, yet its
    // ENABLED is still taken.
    EXPECT_EQ(camera.rois[2].record.config.enabled, 1u);
    EXPECT_EQ(camera.rois[2].record.name, CString());
    EXPECT_EQ(camera.alarms[0].enabled, 1);
    // CONDITION_1 is element 0. Its ROI_IDX is an object, so the index stays at -1, the value for
    // no ROI.
    EXPECT_EQ(camera.alarms[0].conditions[0].roiIndex, -1);
    EXPECT_EQ(store.Camera()["GENERAL"]["PALETTE"].asString(), "4") << "completed from the camera";
}

TEST(DataLoader, BindingANewKeyWritesGeneralAndSavesAtOnce) {
    Store store(L"settings_bind");
    store.loader->LoadAndWait();
    FakeCamera camera;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"192.168.0.10"));
    EXPECT_EQ(store.loader->GetCameraKey(), CString(kKey));
    // Written on this thread before BindCamera returned.
    Json::Value onDisk;
    std::string errors;
    // Parses what is really on disk rather than the loader's document, which would hold the new
    // section even if the save had not taken place.
    ASSERT_TRUE(settings_json::ParseText(ReadBytes(store.path), onDisk, errors));
    const Json::Value& general = onDisk["THERMAL_CAMERA"]["00:11:22:AA:BB:CC"]["GENERAL"];
    const std::pair<const char*, const char*> news[] = {
        {"INVERT", "0"},
        {"FLIP", "0"},
        {"MIRROR", "0"},
        {"INDICATOR", "0"},
        {"ALARM_FUNCTION", "0"},
        {"PALETTE", "1"},
        {"3X3FILTER", "0"},
        {"BOX_BLUR", "0"},
        {"SHARPENING_FILTER", "0"},
        {"IP_ADDR", "192.168.0.10"},
    };
    for (auto& [key, value] : news) EXPECT_EQ(general[key].asString(), value) << key;
    // The ten keys of the table and DATE_TIME, which is checked by its form below because its
    // value depends on the clock. The count catches any additional key.
    EXPECT_EQ(general.size(), 11u);
    EXPECT_TRUE(std::regex_match(general["DATE_TIME"].asString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Palette), 1);
    // An empty key is refused, since it could not name a camera's section.
    EXPECT_FALSE(store.loader->BindCamera(&camera, L"", L"x"));
}

TEST(DataLoader, MissingGeneralKeysAreCompletedFromTheCameraButNotSaved) {
    std::string fixture = Fixture("\"GENERAL\" : { \"PALETTE\" : \"5\", \"3X3FILTER\" : \"4\", \"INVERT\" : \"1\" }");
    Store store(L"settings_general", &fixture);
    store.loader->LoadAndWait();
    FakeCamera camera;
    // MIRROR is missing from the fixture and its 3X3FILTER of 4 is out of range. Both are to be
    // filled in from these camera values, while PALETTE and INVERT come from the file.
    camera.general[GeneralKey::Mirror] = 1;
    camera.general[GeneralKey::Filter3x3] = 2;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Palette), 5);
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Invert), 1);
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Filter3x3), 2) << "out of range counts as absent";
    Json::Value general = store.Camera()["GENERAL"];
    EXPECT_EQ(general["MIRROR"].asString(), "1");
    EXPECT_EQ(general["3X3FILTER"].asString(), "2");
    // The document already has the completed keys, but the file does not: binding a camera that is
    // already stored does not save by itself, unlike binding a new one.
    std::string bytes = ReadBytes(store.path);
    EXPECT_EQ(bytes.find("\"MIRROR\""), std::string::npos) << "completion waits for the next save";
}

// The filter keys hold the filter dialog's choices; anything else a hand edit left counts as absent.
TEST(SettingsReaders, GeneralValuesOutsideTheirRangeKeepTheCamerasValue) {
    struct Case {
        const char* key;
        GeneralKey field;
        const char* stored;
        int expected;  // the camera starts at 7 (box blur) or 1 (sharpening)
    };
    // The cases sit on both sides of the limits. Box blur takes 0 and 15 but not 16, and
    // sharpening takes 0 but not 2; negative numbers are refused for both.
    const Case cases[] = {
        {"BOX_BLUR", GeneralKey::BoxBlur, "0", 0},
        {"BOX_BLUR", GeneralKey::BoxBlur, "15", 15},
        {"BOX_BLUR", GeneralKey::BoxBlur, "16", 7},
        {"BOX_BLUR", GeneralKey::BoxBlur, "1000", 7},
        {"BOX_BLUR", GeneralKey::BoxBlur, "-1", 7},
        {"SHARPENING_FILTER", GeneralKey::Sharpening, "0", 0},
        {"SHARPENING_FILTER", GeneralKey::Sharpening, "2", 1},
        {"SHARPENING_FILTER", GeneralKey::Sharpening, "-1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        FakeCamera camera;
        camera.general[GeneralKey::BoxBlur] = 7;
        camera.general[GeneralKey::Sharpening] = 1;
        // Read before ReadGeneral runs, because this is the value a refused setting must fall back
        // to, in the camera and in the document.
        const int before = camera.GetGeneral(c.field);
        Json::Value object;
        object["GENERAL"][c.key] = c.stored;
        settings_readers::ReadGeneral(object, camera);
        EXPECT_EQ(camera.GetGeneral(c.field), c.expected);
        // A refused value is replaced in the document by the one in use.
        const bool taken = c.expected != before;
        EXPECT_EQ(object["GENERAL"][c.key].asString(), taken ? std::string(c.stored) : std::to_string(before));
    }
}

TEST(DataLoader, ROIReaderEdgeCases) {
    std::string points;
    // Builds 25 points from "0,0" to "24,48", y being twice x, so that a point read into the wrong
    // place is noticed. That is five more than a record accepts.
    for (int i = 0; i < 25; ++i) points += (i ? ", \"" : "\"") + std::to_string(i) + "," + std::to_string(i * 2) + "\"";
    std::string fixture = Fixture(
        "\"ROI_1\" : { \"ENABLED\" : \"1\", \"NAME\" : \"hot\", \"TYPE\" : \"4\", \"POINTS_CNT\" : \"25\", "
        "\"POINTS\" : [" +
        points +
        "], \"ROI_RECT\" : \"1,2,3,4\", \"INDICATOR\" : \"9\", "
        "\"ROI_ISOTHERM\" : { \"ISO_USE\" : \"1\", \"ISO_TRACK_BY_COLOR\" : \"1\", \"ISO_MAX_VALUE\" : \"200\", "
        "\"ISO_MIN_VALUE\" : \"20\", \"ISO_ALPHA\" : \"50\" } },"
        "\"ROI_2\" : { \"POINTS_CNT\" : \"3\", \"POINTS\" : [\"7\", \"8,9\"], \"TYPE\" : \"9\", \"INDICATOR\" : \"0\", "
        "\"ROI_ISOTHERM\" : { \"ISO_TRACK_BY_COLOR\" : \"0\", \"ISO_MAX_VALUE\" : \"36.5\", \"ISO_MIN_VALUE\" : "
        "\"-5.5\" },"
        "\"ROI_USER_TEMP_CORR\" : { \"TEMP_CORR_ENABLED\" : \"1\", \"TEMP_CORR_EMI\" : \"0.90\" } },"
        "\"ROI_3\" : { \"POINTS_CNT\" : \"-1\" }");
    Store store(L"settings_roi", &fixture);
    store.loader->LoadAndWait();
    FakeCamera camera;
    // ROI_2 stores a TYPE of 9, which is out of range. With 3 set beforehand, a refused value can
    // be told from one reset to a default.
    camera.rois[2].record.config.type = 3;
    // Records reset since the last read: a stored ROI still lands in its own slot.
    for (int n : {1, 2, 4}) camera.rois[n].record.index = -1;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    EXPECT_EQ(camera.rois[1].record.index, 1);
    EXPECT_EQ(camera.rois[2].record.index, 2);
    EXPECT_EQ(camera.rois[4].record.index, -1) << "an absent slot is left alone";
    EXPECT_EQ(camera.rois[1].record.flag, 1) << "an indicator out of range is ignored";
    EXPECT_EQ(camera.rois[2].record.flag, 0);

    const ROISlot& one = camera.rois[1];
    EXPECT_EQ(one.record.config.enabled, 1u);
    EXPECT_EQ(one.record.name, CString(L"hot"));
    EXPECT_EQ(one.record.config.type, 4u);
    // The 25 announced points are cut to 20, so index 19 is the last one filled, with x = 19 and y
    // = 38.
    EXPECT_EQ(one.record.config.pointCount, 20);
    EXPECT_EQ(one.record.config.points[19].x, 19);
    EXPECT_EQ(one.record.config.points[19].y, 38);
    EXPECT_EQ(one.record.rect.left, 1);
    EXPECT_EQ(one.record.rect.top, 2);
    EXPECT_EQ(one.record.rect.right, 3);
    EXPECT_EQ(one.record.rect.bottom, 4);
    // ISO_MAX_VALUE and ISO_MIN_VALUE have two meanings. Here ISO_TRACK_BY_COLOR is 1 and they go
    // to the levels; in ROI_2 it is 0 and the same keys go to the temperatures.
    EXPECT_EQ(one.record.config.iso.levelMax, 200u);
    EXPECT_EQ(one.record.config.iso.levelMin, 20u);
    EXPECT_FLOAT_EQ(one.record.config.iso.alpha, 0.5f);

    const ROISlot& two = camera.rois[2];
    EXPECT_EQ(two.record.config.points[0].x, 7);
    // The entry "7" has no second number, so y becomes 0 and the point still counts as read.
    EXPECT_EQ(two.record.config.points[0].y, 0);
    EXPECT_EQ(two.record.config.pointCount, 2) << "no more vertices than were read";
    EXPECT_EQ(two.record.config.type, 3u) << "a kind out of range is ignored";
    EXPECT_FLOAT_EQ(two.record.config.iso.tempMax, 36.5f);
    EXPECT_FLOAT_EQ(two.record.config.iso.tempMin, -5.5f);
    EXPECT_EQ(two.ownCorrection, 1);
    EXPECT_FLOAT_EQ(two.correction.emissivity, 0.90f);
    // The fixture gives just the emissivity; the other correction values keep what they had.
    EXPECT_FLOAT_EQ(two.correction.atmosphereTemp, 20.0f);

    // A stored count of -1 ends as 0, so code that loops over the points does not meet a negative
    // number.
    EXPECT_EQ(camera.rois[3].record.config.pointCount, 0);
    EXPECT_EQ(camera.rois[4].record.config.enabled, 0u) << "absent slots stay as they are";
}

TEST(DataLoader, IsothermCorrectionAndAlarmReaders) {
    // Member numbers start at 1 while the records start at 0: ISO_THERM_2 fills isotherms[1] and
    // ALARM_3 fills alarms[2].
    std::string fixture = Fixture(
        "\"ISO_THERM_2\" : { \"INDEX\" : \"3\", \"ENABLED\" : \"1\", \"USE_PALETTE\" : \"1\", \"PAL_IDX\" : \"4\", "
        "\"COLOR\" : \"255\", \"ALPHA\" : \"29\", \"TRACK_BY_COLOR\" : \"0\", \"MAX_VALUE\" : \"80.5\", "
        "\"MIN_VALUE\" : \"60.0\" },"
        "\"TEMP_CORRECTION\" : { \"USER_CORR\" : \"1\", \"EMISSIVITY\" : \"0.85\", \"ZERO_OFFSET\" : \"-1.5\" },"
        "\"ALARM_3\" : { \"ENABLED\" : \"1\", \"ALM_COND_OPER\" : \"1\","
        "  \"CONDITION_1\" : { \"ENABLED\" : \"1\", \"ROI_IDX\" : \"3\", \"ROI_NAME\" : \"R3\", \"ALM_TYPE\" : \"2\", "
        "    \"ALM_TEMP_1\" : \"40.5\", \"ALM_TEMP_2\" : \"50.0\", \"ALM_TREND_COUNT\" : \"8\" },"
        "  \"CONDITION_2\" : { \"ROI_IDX\" : \"20\" },"
        "  \"SCHEDULE\" : { \"USE_SCHEDULE\" : \"1\", \"SCHE_START_DATE\" : \"2024,02,30,00,00,00\", "
        "    \"SCHE_END_DATE\" : \"2024,02,29,08,30,00\", \"PATT_START_TIME\" : \"2024,05,01,07,15,00\", "
        "    \"WEEK_MASK\" : \"62\" },"
        "  \"ALARM_EFFECT\" : { \"ALPHA\" : \"50\", \"THICKNESS\" : \"3\" },"
        "  \"OUTPUT\" : { \"USE_SOUND\" : \"1\", \"SOUND_PATH\" : \"C:\\\\a.wav\", \"USE_REC_RAW\" : \"1\", "
        "    \"DIGITAL_ALM_2\" : \"1\" } }");
    Store store(L"settings_readers", &fixture);
    store.loader->LoadAndWait();
    FakeCamera camera;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));

    const IsothermRecord& iso = camera.isotherms[1];
    EXPECT_EQ(iso.index, 1u) << "an INDEX other than the member's own is ignored";
    EXPECT_EQ(iso.config.enabled, 1u);
    EXPECT_EQ(iso.config.paletteIndex, 4u);
    EXPECT_EQ(iso.config.color, 0u) << "COLOR is read only without a palette";
    // Alpha is stored as a whole percentage, so "29" becomes 0.29.
    EXPECT_FLOAT_EQ(iso.config.alpha, 0.29f);
    EXPECT_FLOAT_EQ(iso.config.tempMax, 80.5f);

    // TEMP_CORRECTION belongs to the whole image and is read into slot 0. TRANSMISSION is not in
    // the fixture, so it stays at 1.
    const ROISlot& whole = camera.rois[0];
    EXPECT_EQ(whole.ownCorrection, 1);
    EXPECT_FLOAT_EQ(whole.correction.emissivity, 0.85f);
    EXPECT_FLOAT_EQ(whole.correction.transmission, 1.0f);
    EXPECT_FLOAT_EQ(whole.correction.zeroOffset, -1.5f);

    const AlarmSlot& alarm = camera.alarms[2];
    EXPECT_EQ(alarm.enabled, 1);
    // The fixture has no key for this; reading a stored alarm is what marks the slot as
    // configured.
    EXPECT_EQ(alarm.configured, 1);
    EXPECT_EQ(alarm.combineOperator, 1);
    EXPECT_EQ(alarm.conditions[0].roiIndex, 3);
    EXPECT_EQ(alarm.conditions[0].roiName, CString(L"R3"));
    EXPECT_FLOAT_EQ(alarm.conditions[0].temp1, 40.5f);
    EXPECT_EQ(alarm.conditions[0].trendCount, 8);
    EXPECT_EQ(alarm.conditions[1].roiIndex, -1) << "a ROI index out of range is ignored";
    // 30 February does not exist, so this date is marked invalid instead of rolling over into
    // March. The neighbouring date, 29 February of a leap year, is accepted.
    EXPECT_EQ(alarm.schedule.startDate.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(alarm.schedule.endDate.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(alarm.schedule.endDate.Format(L"%Y-%m-%d %H:%M"), CString(L"2024-02-29 08:30"));
    // The stored text says 1 May 2024, but a pattern time keeps only its time of day and is moved
    // to day zero of COleDateTime.
    EXPECT_EQ(alarm.schedule.patternStart.Format(L"%Y-%m-%d %H:%M:%S"), CString(L"1899-12-30 07:15:00"));
    EXPECT_EQ(alarm.schedule.weekMask, 62);
    EXPECT_FLOAT_EQ(alarm.effect.alpha, 0.5f);
    EXPECT_EQ(alarm.effect.thickness, 3);
    EXPECT_EQ(alarm.effect.color, 255) << "absent keys keep their values";
    EXPECT_EQ(alarm.useSound, 1);
    EXPECT_EQ(alarm.soundPath, CString(L"C:\\a.wav"));
    // The key USE_REC_RAW is read into the member named recordQtf; key and member names do not
    // match here.
    EXPECT_EQ(alarm.outputs.recordQtf, 1);
    EXPECT_EQ(alarm.outputs.digital2, 1);
    EXPECT_EQ(camera.alarms[0].enabled, 0);
}

// A camera that already streams takes its configuration lock for each frame: the stored GENERAL values,
// isotherms, ROIs and whole-image correction go in under that lock, all of them in one hold.
TEST(DataLoader, BindingWritesTheFrameSettingsUnderTheCameraConfigurationLock) {
    // Does no locking of its own but counts. Depth follows nested locks, holds counts the times
    // the outermost one is given back, and unlocked counts accesses made at depth zero. The record
    // getters return references that can be written through, so calling them is treated as a
    // write.
    struct LockWatchingCamera : FakeCamera {
        void LockConfiguration() override { ++depth; }
        void UnlockConfiguration() override {
            --depth;
            if (depth == 0) ++holds;
        }
        void SetGeneral(GeneralKey key, int value) override {
            unlocked += depth == 0;
            FakeCamera::SetGeneral(key, value);
        }
        IsothermRecord& GetIsotherm(int index) override {
            unlocked += depth == 0;
            return FakeCamera::GetIsotherm(index);
        }
        ROISlot& GetROISlot(int index) override {
            unlocked += depth == 0;
            return FakeCamera::GetROISlot(index);
        }
        int depth = 0, holds = 0, unlocked = 0;
    };
    const std::string fixture = Fixture(
        "\"GENERAL\" : { \"MIRROR\" : \"1\", \"BOX_BLUR\" : \"3\" }, "
        "\"ISO_THERM_1\" : { \"USE\" : \"1\" }, \"ROI_1\" : { \"USE\" : \"1\" }");
    Store store(L"settings_bind_lock", &fixture);
    store.loader->LoadAndWait();
    LockWatchingCamera camera;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"192.168.0.10"));
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Mirror), 1);
    EXPECT_EQ(camera.unlocked, 0) << "a record was written outside the configuration lock";
    // General values, isotherms and ROIs all come from this one binding, so a single hold shows
    // that no frame could be taken between them with half of the settings applied.
    EXPECT_EQ(camera.holds, 1);
    EXPECT_EQ(camera.depth, 0);
}

TEST(DataLoader, SaveSuspendDropsRequestsUntilCleared) {
    Store store(L"settings_suspend");
    store.loader->LoadAndWait();
    std::string before = ReadBytes(store.path);
    store.environment.ALM_DELAY = 1234;
    // The document now differs from the file, so a save that ignored the suspension would be
    // visible in the bytes.
    store.loader->WriteEnvironment();
    store.loader->m_saveSuspend = 1;
    store.loader->RequestSave();
    store.loader->LoadAndWait();  // a pending save would have gone first
    EXPECT_EQ(ReadBytes(store.path), before);
    store.environment.ALM_DELAY = 1234;  // the load above read the old value back
    store.loader->WriteEnvironment();
    store.loader->m_saveSuspend = 0;
    // A request made while the flag was set has been dropped, not put off, so clearing the flag
    // saves nothing by itself and the test has to ask again.
    store.loader->RequestSave();
    store.loader->LoadAndWait();
    EXPECT_NE(ReadBytes(store.path).find("\"ALM_DELAY\" : \"1234\""), std::string::npos);
}

TEST(DataLoader, SaveRequestedJustBeforeExitIsWritten) {
    CString folder = FreshFolder(L"settings_exit");
    CString path = folder + L"\\halvex_data.json";
    EnvironmentMan environment(kBase);
    {
        // The loader lives in an inner block so that its destructor runs before the file is read.
        // The destructor must let the pending save finish, and the environment outside the block
        // outlives it.
        DataLoader loader(path, environment);
        loader.LoadAndWait();
        environment.IMG_SIZE = 3;
        loader.WriteEnvironment();
        loader.RequestSave();
    }
    EXPECT_NE(ReadBytes(path).find("\"IMG_SIZE\" : \"3\""), std::string::npos);
}

TEST(DataLoader, WritersAndSavesOnTwoThreadsLeaveAWholeFile) {
    Store store(L"settings_threads");
    store.loader->LoadAndWait();
    FakeCamera camera;
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    std::thread writer([&] {
        for (int i = 1; i <= 300; ++i) {
            {
                // One hold covers the way into the document and both writes, so a save on another
                // thread gets either the old pair of values or the new one.
                ScopedLock guard(store.loader->GetDocumentLock());
                Json::Value& cam = store.loader->GetDocument()["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)];
                settings_json::WriteInt(cam["GENERAL"], "PALETTE", i % 13);
                // Counts up to 300, so the value on disk tells which state was saved last.
                settings_json::WriteInt(cam["GENERAL"], "BOX_BLUR", i);
            }
            store.loader->RequestSave();
        }
    });
    for (int i = 0; i < 50; ++i) store.loader->SaveFile();  // as BindCamera does on the UI thread
    writer.join();
    // Earlier saves may have caught the document some steps before the end. This request comes
    // after the join, so the state it saves includes the last write.
    store.loader->RequestSave();
    store.loader->LoadAndWait();
    Json::Value onDisk;
    std::string errors;
    ASSERT_TRUE(settings_json::ParseText(ReadBytes(store.path), onDisk, errors)) << errors;
    EXPECT_EQ(onDisk["THERMAL_CAMERA"]["00:11:22:AA:BB:CC"]["GENERAL"]["BOX_BLUR"].asString(), "300");
    // The direct saves and the loader's own ones use the same temporary name. A whole file with no
    // leftover shows that they did not run into each other.
    EXPECT_FALSE(Exists(store.path + L".tmp"));
}

TEST(SettingsWriters, RoundTripWithRoundedAlphaAndRemovedMembers) {
    Store store(L"settings_writers");
    store.loader->LoadAndWait();
    FakeCamera camera;
    // Binding creates the camera's object in the document, the one the writers fill below. The
    // values to write sit in a second camera, so that the first can later show what was read back.
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    FakeCamera source;
    source.isotherms[0].config.enabled = 1;
    source.isotherms[0].config.alpha = 0.29f;
    source.isotherms[0].config.tempMax = 80.5f;
    ROISlot& roi = source.rois[3];
    roi.record.config.enabled = 1;
    roi.record.config.type = 4;
    roi.record.config.pointCount = 4;
    for (int j = 0; j < 4; ++j) roi.record.config.points[j] = EnginePoint{j, 10 + j};
    roi.record.config.iso.enabled = 1;
    roi.record.config.iso.alpha = 0.53f;
    roi.correction.emissivity = 0.95f;  // the calibration values: not stored
    roi.ownCorrection = 1;
    source.alarms[1].enabled = 1;
    source.alarms[1].effect.alpha = 0.57f;
    source.alarms[1].schedule.startDate = COleDateTime(2024, 2, 29, 8, 30, 0);
    {
        ScopedLock guard(store.loader->GetDocumentLock());
        Json::Value& cam = store.loader->GetDocument()["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)];
        settings_writers::WriteIsotherm(cam, 0, source.isotherms[0]);
        settings_writers::WriteROI(cam, 3, roi);
        settings_writers::WriteROI(cam, 5, source.rois[5]);  // disabled: removed
        settings_writers::WriteAlarm(cam, 1, source.alarms[1]);
        // Slot 0 of this source has no correction of its own, so the writer leaves TEMP_CORRECTION
        // out of the file.
        settings_writers::WriteTempCorrection(cam, source.rois[0]);
        settings_writers::WriteGeneralValue(cam, "MIRROR", 1);
    }
    Json::Value cam = store.Camera();
    EXPECT_EQ(cam["ISO_THERM_1"]["ALPHA"].asString(), "29");
    EXPECT_EQ(cam["ISO_THERM_1"]["MAX_VALUE"].asString(), "80.5");
    EXPECT_EQ(cam["ROI_3"]["POINTS_CNT"].asString(), "4");
    EXPECT_EQ(cam["ROI_3"]["POINTS"][3].asString(), "3,13");
    // The percentage is rounded, not cut off: 0.53f is really about 0.52999997, and cutting off
    // 52.999997 would give 52.
    EXPECT_EQ(cam["ROI_3"]["ROI_ISOTHERM"]["ISO_ALPHA"].asString(), "53");
    EXPECT_FALSE(cam["ROI_3"].isMember("ROI_USER_TEMP_CORR"));
    EXPECT_FALSE(cam.isMember("ROI_5"));
    EXPECT_FALSE(cam.isMember("TEMP_CORRECTION"));
    EXPECT_EQ(cam["ALARM_2"]["ALARM_EFFECT"]["ALPHA"].asString(), "57");
    EXPECT_EQ(cam["ALARM_2"]["SCHEDULE"]["SCHE_START_DATE"].asString(), "2024,02,29,08,30,00");
    EXPECT_EQ(cam["GENERAL"]["MIRROR"].asString(), "1");

    store.loader->RequestSave();
    store.loader->LoadAndWait();
    // Binding the same key again applies the freshly loaded sections to the camera, which closes
    // the circle from records to file and back.
    ASSERT_TRUE(store.loader->BindCamera(&camera, kKey, L"cam"));
    EXPECT_FLOAT_EQ(camera.isotherms[0].config.alpha, 0.29f);
    EXPECT_FLOAT_EQ(camera.rois[3].record.config.iso.alpha, 0.53f);
    // The point with index 2 was written as x = 2 and y = 10 + 2.
    EXPECT_EQ(camera.rois[3].record.config.points[2].y, 12);
    EXPECT_FLOAT_EQ(camera.alarms[1].effect.alpha, 0.57f);
    EXPECT_EQ(camera.GetGeneral(GeneralKey::Mirror), 1);
}

}  // namespace
