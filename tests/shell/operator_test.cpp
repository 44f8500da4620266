// The operator's day with the shipped program and the camera simulator, through real input: the settings
// dialogs and what they store per camera and for the whole program, a raw recording played back, and an alarm
// that is raised and cleared by the scene. What is checked is what the operator and the next start rely on:
// the settings file, the history rows, the files under the output folder and what the screen shows.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <initializer_list>
#include <sstream>

namespace {

const char kMac[] = "00:1B:5A:10:20:30";

// The settings dialogs, where they put their controls (dialog coordinates) and how big they are.
struct Target {
    int x, y;
    operator POINT() const { return POINT{x, y}; }
};
// A combo's drop-down list opens under it; its items are 40 px apart, the first 49 px below the combo's middle.
Target Item(Target combo, int index) { return {combo.x, combo.y + 49 + 40 * index}; }

namespace env {  // 700 x 800
constexpr SIZE kSize{700, 800};
constexpr Target kUnit{600, 125}, kRefresh{600, 163}, kLanguage{250, 277}, kOK{405, 770};
}  // namespace env
namespace palette {
constexpr SIZE kSize{716, 540};
constexpr Target kYellow{90, 474}, kClose{684, 24};
}  // namespace palette
namespace filter {  // 350 x 310
constexpr SIZE kSize{350, 310};
constexpr Target k3x3{262, 94}, kSharpen{262, 144}, kBoxBlur{256, 194}, kOK{67, 282};
}  // namespace filter
namespace correction {
constexpr SIZE kSize{350, 470};
constexpr Target kUserCorrection{256, 68}, kEmissivity{252, 184}, kOK{180, 378};
}  // namespace correction
namespace alarm {  // 1200 x 960
constexpr SIZE kSize{1200, 960};
constexpr Target kAddCard1{302, 296}, kCondition1{45, 210}, kTarget1{375, 210}, kTargetMax{358, 332}, kTemp1{665, 210},
    kImage{45, 883}, kOK{1028, 73}, kClose{1168, 24};
}  // namespace alarm

// The main toolbar: one 90-px cell per button, 10 px apart, in the order of their commands.
enum Toolbar {
    kPaletteButton = 6,
    kCorrectionButton = 7,
    kAlarmButton = 8,
    kFilterButton = 12,
    kEnvironmentButton = 13
};
POINT ToolbarButton(int index) { return POINT{50 + 100 * index, 80}; }
constexpr POINT kAlarmFunctionToggle{30, 656};
constexpr POINT kSearchAgain{74, 146};
constexpr int kColorbarPane = 1002;
constexpr int kPlaybackBar = 1007;

void Wheel(HWND window, POINT at, int notches) {
    MoveTo(window, at);
    Sleep(300);
    for (int i = 0; i < notches; ++i) {
        INPUT wheel{};
        wheel.type = INPUT_MOUSE;
        wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
        wheel.mi.mouseData = WHEEL_DELTA;
        SendInput(1, &wheel, sizeof(wheel));
        Sleep(150);
    }
}

// Replaces what an edit box holds: select all, then type. Numbers go as the keys of a keyboard, since the
// value editors filter their keys by virtual-key code.
void Retype(const std::wstring& text) {
    SelectAll();
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9')
            PressKey(static_cast<WORD>(c));
        else if (c == L'.')
            PressKey(VK_OEM_PERIOD);
        else
            Type(std::wstring(1, c));
    }
    PressKey(VK_RETURN);
}

// The window the screen shows at a point of a window (window coordinates).
HWND WindowAt(HWND window, Target at) {
    RECT w;
    GetWindowRect(window, &w);
    return WindowFromPoint(POINT{w.left + at.x, w.top + at.y});
}

// Opens a combo's drop-down list and clicks one of its items (where it shows in the dialog). The item is clicked
// once the list is over its place: a click sent before lands on the dialog under it. False when no list came, or
// it did not go.
bool ChooseFromList(HWND dialog, Target combo, Target item) {
    Click(dialog, combo);
    HWND list = nullptr;
    const bool shown = WaitUntil(
        [&] {
            list = GetAncestor(WindowAt(dialog, item), GA_ROOT);
            return list != dialog;
        },
        10000);
    Click(dialog, item);
    // The list goes once it has lost its place in front, which a loaded machine draws out: a click meant for a
    // field under it would still land on the list.
    const bool gone = WaitUntil([&] { return !IsWindow(list) || !IsWindowVisible(list); }, 10000);
    return shown && gone;
}

// Clicks a value field and waits until its editor, there on the screen, has the keyboard focus: keys typed before
// go to whichever window had it. False when it did not get it.
bool FocusField(HWND dialog, Target field) {
    Click(dialog, field);
    return WaitUntil(
        [&] {
            HWND editor = WindowAt(dialog, field);
            return editor != dialog && HasKeyboardFocus(editor);
        },
        10000);
}

struct WindowSearch {
    DWORD pid;
    HWND main;
    SIZE size;
    HWND found = nullptr;
};

BOOL CALLBACK FindSized(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT r;
    if (pid != s->pid || window == s->main || !IsWindowVisible(window) || !GetWindowRect(window, &r)) return TRUE;
    // The settings dialogs have sizes of their own; tooltips and drop-down lists are far smaller.
    if (std::abs((r.right - r.left) - s->size.cx) <= 40 && std::abs((r.bottom - r.top) - s->size.cy) <= 40) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

std::string Rgb(const HistoryRow& row) {
    return std::to_string(row.r) + "," + std::to_string(row.g) + "," + std::to_string(row.b);
}

// One operator's session: the simulator, the shipped program (under the test's debugger, for its history rows)
// in a folder of its own, and the camera connected by its typed address.
class Session {
public:
    // english: the program starts in English, so that its history rows can be told apart in the trace (it
    // writes the trace in the ANSI code page, where Korean texts become question marks). The output folder is
    // one of the session's own, so that only this session's files are found there.
    Session(const wchar_t* name, bool english, const std::wstring& scene = L"")
        : folder_(CopyShippedFolder(name)),
          scenario_(CurrentFolder() + L"\\camsim-" + name + L".scenario"),
          simulator_(scenario_, scene.empty() ? L"" : L"--scene " + scene) {
        std::string output;
        for (wchar_t c : folder_ + L"\\output") {
            if (c == L'\\') output += '\\';
            output += static_cast<char>(c);
        }
        FILE* f = _wfopen((folder_ + L"\\halvex_data.json").c_str(), L"wb");
        if (!f) return;
        fprintf(f, "{ \"ENVIRONMENT\" : { \"OUTPUT_PATH\" : \"%s\"%s } }\n", output.c_str(),
                english ? ", \"LANGUAGE\" : \"1\"" : "");
        fclose(f);
    }

    // Starts the program and waits until discovery has listed the simulator.
    void Start() {
        if (!port_) port_ = simulator_.WaitForPort(60000);
        ASSERT_GT(port_, 0) << "the simulator did not announce itself";
        ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder_, scenario_, run_, main_));
        ASSERT_TRUE(WaitForLog(folder_, "< Bonjour > find ThermalCamera", 30000, ++starts_)) << ReadLog(folder_);
        // The camera list takes clicks once its search animation is over.
        Sleep(2500);
    }

    void Connect() {
        const size_t rowsBefore = Rows().size();
        ConnectTo(main_, Address());
        ASSERT_TRUE(WaitForLog(folder_, "< ThermalCamera > camera connect success.", 30000, ++connects_))
            << ReadLog(folder_);
        // The connected row is the green one.
        const ULONGLONG end = GetTickCount64() + 15000;
        for (;;) {
            const std::vector<HistoryRow> rows = Rows();
            if (std::any_of(rows.begin() + static_cast<long>(std::min(rowsBefore, rows.size())), rows.end(),
                            [](const HistoryRow& r) { return Rgb(r) == "158,234,215"; }))
                break;
            ASSERT_LT(GetTickCount64(), end) << "no connected row";
            Sleep(200);
        }
        // The settings of the camera are bound right after the connected row.
        Sleep(1000);
    }

    void StartConnected() {
        Start();
        if (!::testing::Test::HasFatalFailure()) Connect();
    }

    // Closes the program through its close button and waits for its end.
    void Close() {
        Click(main_, kClose);
        ASSERT_EQ(WaitForSingleObject(run_->Process(), 20000), WAIT_OBJECT_0)
            << "still running after the close; its last trace lines:\n"
            << LastTrace(40);
        run_.reset();
    }

    // Presses a toolbar button and waits for the dialog it opens.
    HWND OpenDialog(int button, SIZE size) {
        Click(main_, ToolbarButton(button));
        const ULONGLONG end = GetTickCount64() + 15000;
        while (GetTickCount64() < end) {
            WindowSearch s{GetProcessId(run_->Process()), main_, size};
            EnumWindows(FindSized, reinterpret_cast<LPARAM>(&s));
            // It is shown while it makes its controls and takes its place; clicks are for it once its loop runs.
            if (s.found) return WaitForMessageLoop(main_, 15000) ? s.found : nullptr;
            Sleep(200);
        }
        return nullptr;
    }

    static bool WaitClosed(HWND dialog, DWORD ms = 10000) {
        const ULONGLONG end = GetTickCount64() + ms;
        while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount64() < end) Sleep(100);
        return !IsWindow(dialog) || !IsWindowVisible(dialog);
    }

    // A text of the language module the program runs with (Korean unless the settings say otherwise).
    std::wstring Text(UINT id, int argument = 0, const wchar_t* language = nullptr) const {
        const std::wstring name = language ? language : Setting({"ENVIRONMENT", "LANGUAGE"}) == "1" ? L"eng" : L"kor";
        HMODULE module = LoadLibraryExW((folder_ + L"\\Language\\Resource_" + name + L".dll").c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE);
        const wchar_t* text = nullptr;
        const int n = module ? LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
        std::wstring format = n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
        if (module) FreeLibrary(module);
        if (format.find(L"%d") == std::wstring::npos) return format;
        wchar_t formatted[256];
        swprintf(formatted, 256, format.c_str(), argument);
        return formatted;
    }

    std::string LastTrace(size_t n) const {
        std::string text = run_->LastDebugLines(n);
        // A program that is gone explains a wait that ran out better than its last lines do.
        DWORD code = 0;
        if (GetExitCodeProcess(run_->Process(), &code) && code != STILL_ACTIVE) {
            char ended[128];
            snprintf(ended, sizeof ended, "(the program has ended, exit code 0x%08lX)\n", code);
            text += ended;
        }
        return text;
    }

    std::vector<HistoryRow> Rows() const { return run_->HistoryRows(); }

    // How many of the program's trace lines hold the text so far.
    size_t TraceCount(const std::wstring& text) const {
        const std::vector<std::wstring> lines = run_->DebugLines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(text) != std::wstring::npos;
        }));
    }
    bool WaitForTrace(const std::wstring& text, DWORD ms, size_t times) const {
        return run_->WaitForDebugLine(text, ms, times);
    }

    // Waits for a history row with that text after the first `after` rows; its position, or -1.
    int WaitForRow(const std::wstring& text, DWORD ms, size_t after = 0) const {
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            const std::vector<HistoryRow> rows = Rows();
            for (size_t i = after; i < rows.size(); ++i)
                if (rows[i].text == text) return static_cast<int>(i);
            if (GetTickCount64() >= end) return -1;
            Sleep(200);
        }
    }

    Json::Value Settings() const {
        Json::Value root;
        std::istringstream in(ReadFile(folder_ + L"\\halvex_data.json"));
        Json::CharReaderBuilder builder;
        std::string errors;
        if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
        return root;
    }

    // One value of the settings file, by its path of members; empty when it is not there.
    std::string Setting(std::initializer_list<const char*> path) const {
        const Json::Value root = Settings();
        const Json::Value* at = &root;
        for (const char* key : path) {
            if (!at->isObject() || !at->isMember(key)) return {};
            at = &(*at)[key];
        }
        return at->isString() ? at->asString() : std::string();
    }

    // Waits until the settings file holds that value (the program saves on a thread of its own).
    bool WaitForSetting(std::initializer_list<const char*> path, const std::string& value, DWORD ms = 10000) const {
        const ULONGLONG end = GetTickCount64() + ms;
        while (Setting(path) != value) {
            if (GetTickCount64() >= end) return false;
            Sleep(200);
        }
        return true;
    }

    // The files of today under the session's output folder: kind is Image, CSV, AVI or RAW.
    std::vector<std::wstring> OutputFiles(const wchar_t* kind, const std::wstring& pattern) const {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t day[16];
        swprintf(day, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
        const std::wstring folder = folder_ + L"\\output\\" + day + L"\\" + kind + L"\\";
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((folder + pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return found;
        do found.push_back(folder + data.cFileName);
        while (FindNextFileW(h, &data));
        FindClose(h);
        return found;
    }

    std::wstring Address() const { return L"127.0.0.1:" + std::to_wstring(port_); }
    HWND Main() const { return main_; }
    HANDLE Process() const { return run_->Process(); }
    const std::wstring& ProgramFolder() const { return folder_; }

private:
    std::wstring folder_, scenario_;
    Simulator simulator_;
    int port_ = 0;
    size_t starts_ = 0, connects_ = 0;
    std::unique_ptr<ProgramRun> run_;
    HWND main_ = nullptr;
};

std::string Dump(const Json::Value& value) { return value.toStyledString(); }

// The pixels the screen shows of the statistics table's header row (its top 50 pixels, away from the cell
// edges) between x0 and x1 of the table.
std::vector<COLORREF> HeaderPixels(HWND table, int x0, int x1) {
    POINT origin{0, 0};
    ClientToScreen(table, &origin);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 8; y < 42; ++y)
        for (int x = x0; x < x1; ++x) pixels.push_back(GetPixel(screen, origin.x + x, origin.y + y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

size_t Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

// Whether the header row shows text at all: a flat header would pass any comparison.
bool Inked(const std::vector<COLORREF>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(), [](COLORREF c) {
        return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) > 150;
    });
}

TEST(HalvexOperator, EnvironmentDialogStoresUnitRefreshAndLanguageForTheNextStart) {
    Session session(L"environment", false);
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());
    // The statistics table's header: the name column has no unit, the minimum's column (from x 120 on) has.
    Click(session.Main(), kStatisticsPanelSwitch);
    HWND table = GetDlgItem(session.Main(), kStatisticsPane);
    ASSERT_NE(table, nullptr);
    MoveTo(session.Main(), kClose);
    constexpr int kNameCell[2] = {10, 110}, kMinimumCell[2] = {130, 260};
    ASSERT_TRUE(WaitUntil(
        [&] { return IsWindowVisible(table) && Inked(HeaderPixels(table, kMinimumCell[0], kMinimumCell[1])); }, 10000))
        << "no statistics header on the screen";
    Sleep(1000);
    const std::vector<COLORREF> name = HeaderPixels(table, kNameCell[0], kNameCell[1]);
    const std::vector<COLORREF> minimum = HeaderPixels(table, kMinimumCell[0], kMinimumCell[1]);

    HWND dialog = session.OpenDialog(kEnvironmentButton, env::kSize);
    ASSERT_NE(dialog, nullptr) << "no environment dialog";
    EXPECT_TRUE(ChooseFromList(dialog, env::kUnit, Item(env::kUnit, 1))) << "no list of units";
    // 50 ms is below what the program allows: the field shows and stores the least, 100.
    EXPECT_TRUE(FocusField(dialog, env::kRefresh)) << "the refresh field did not take the keys";
    Retype(L"50");
    EXPECT_TRUE(ChooseFromList(dialog, env::kLanguage, Item(env::kLanguage, 1))) << "no list of languages";
    Click(dialog, env::kOK);
    ASSERT_TRUE(Session::WaitClosed(dialog));

    // The header shows the new unit at once: the minimum's cell is drawn anew, the name's cell, which has no
    // unit, stays as it was (the language applies only from the next start).
    MoveTo(session.Main(), kClose);
    EXPECT_TRUE(
        WaitUntil([&] { return Differing(HeaderPixels(table, kMinimumCell[0], kMinimumCell[1]), minimum) > 20; }, 5000))
        << "the minimum's header still shows the old unit";
    EXPECT_EQ(Differing(HeaderPixels(table, kNameCell[0], kNameCell[1]), name), 0u)
        << "the name's header changed with the unit";

    EXPECT_TRUE(session.WaitForSetting({"ENVIRONMENT", "TEMP_FORMAT"}, "1")) << Dump(session.Settings());
    EXPECT_EQ(session.Setting({"ENVIRONMENT", "REFRESH_INTERVAL"}), "100");
    EXPECT_EQ(session.Setting({"ENVIRONMENT", "LANGUAGE"}), "1");
    // The other keys keep their values.
    EXPECT_EQ(session.Setting({"ENVIRONMENT", "LOG_LIMIT_DAY"}), "7");
    EXPECT_EQ(session.Setting({"ENVIRONMENT", "OUTPUT_INTERVAL"}), "1000");

    // The language applies from the next start: the history speaks English then. The close comes while the
    // camera streams: the dialog's switches ended their animation threads under a flood of paints before.
    ASSERT_NO_FATAL_FAILURE(session.Close());
    ASSERT_NO_FATAL_FAILURE(session.Start());
    Click(session.Main(), kSearchAgain);
    ASSERT_NE(session.Text(20134, 0, L"eng"), session.Text(20134, 0, L"kor"));
    EXPECT_GE(session.WaitForRow(session.Text(20134, 0, L"eng"), 10000), 0) << "no new search row in English";
}

TEST(HalvexOperator, ViewSettingsAreKeptPerCameraAndAppliedAgainOnReconnect) {
    Session session(L"view-settings", true);
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());
    auto general = [&](const char* key) { return session.Setting({"THERMAL_CAMERA", kMac, "GENERAL", key}); };
    auto correction = [&](const char* key) {
        return session.Setting({"THERMAL_CAMERA", kMac, "TEMP_CORRECTION", key});
    };
    ASSERT_EQ(general("PALETTE"), "1") << Dump(session.Settings());
    HWND colorbar = GetDlgItem(session.Main(), kColorbarPane);
    ASSERT_NE(colorbar, nullptr);

    HWND dialog = session.OpenDialog(kPaletteButton, palette::kSize);
    ASSERT_NE(dialog, nullptr) << "no palette dialog";
    Click(dialog, palette::kYellow);
    ASSERT_TRUE(Session::WaitClosed(dialog)) << "a palette click closes the dialog";
    EXPECT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "GENERAL", "PALETTE"}, "12"));

    Click(session.Main(), kMirrorToggle);
    EXPECT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "GENERAL", "MIRROR"}, "1"));

    dialog = session.OpenDialog(kFilterButton, filter::kSize);
    ASSERT_NE(dialog, nullptr) << "no filter dialog";
    Click(dialog, filter::k3x3);
    Click(dialog, filter::kSharpen);
    Wheel(dialog, filter::kBoxBlur, 5);
    Click(dialog, filter::kOK);
    ASSERT_TRUE(Session::WaitClosed(dialog));
    EXPECT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "GENERAL", "BOX_BLUR"}, "5"));
    EXPECT_EQ(general("3X3FILTER"), "1");
    EXPECT_EQ(general("SHARPENING_FILTER"), "1");

    dialog = session.OpenDialog(kCorrectionButton, correction::kSize);
    ASSERT_NE(dialog, nullptr) << "no correction dialog";
    Click(dialog, correction::kUserCorrection);
    EXPECT_TRUE(FocusField(dialog, correction::kEmissivity)) << "the emissivity field did not take the keys";
    Retype(L"0.90");
    Click(dialog, correction::kOK);
    ASSERT_TRUE(Session::WaitClosed(dialog));
    EXPECT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "TEMP_CORRECTION", "EMISSIVITY"}, "0.90"));
    EXPECT_EQ(correction("USER_CORR"), "1");
    EXPECT_EQ(correction("ATM_TEMP"), "20.0");
    EXPECT_EQ(correction("ATM_TRANS"), "1.00");
    EXPECT_EQ(correction("ZERO_OFFSET"), "0.0");
    const Json::Value stored = session.Settings()["THERMAL_CAMERA"][kMac];

    const size_t before = session.Rows().size();
    Click(session.Main(), kDisconnect);
    const int row = session.WaitForRow(session.Text(20129), 10000, before);
    ASSERT_GE(row, 0) << "no disconnected row; the last trace lines:\n" << session.LastTrace(30);
    EXPECT_EQ(Rgb(session.Rows()[static_cast<size_t>(row)]), "88,164,145");

    // The reconnect binds the same camera: its settings are read back and applied, not replaced by defaults.
    ASSERT_NO_FATAL_FAILURE(session.Connect());
    Json::Value again = session.Settings()["THERMAL_CAMERA"][kMac];
    again["GENERAL"].removeMember("DATE_TIME");
    Json::Value expected = stored;
    expected["GENERAL"].removeMember("DATE_TIME");
    EXPECT_EQ(again, expected) << Dump(again) << "\nwas\n" << Dump(expected);
    // The yellow palette is back on the colour bar; the grey one a new connection starts with has no colour.
    int colour = 0;
    for (int i = 0; i < 40 && colour < 80; ++i, Sleep(250)) colour = ScreenColourfulness(colorbar);
    EXPECT_GE(colour, 80) << "the colour bar shows no colour after the reconnect";
}

TEST(HalvexOperator, AnAlarmOnTheHottestPixelIsRaisedWithAnImageAndCleared) {
    Session session(L"alarm", true, L"pulse");
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());

    HWND dialog = session.OpenDialog(kAlarmButton, alarm::kSize);
    ASSERT_NE(dialog, nullptr) << "no alarm dialog";
    // The alarm's page takes clicks once the dialog's move to it is over, which a loaded machine draws out.
    const size_t moves = session.TraceCount(L"EFFECT_EX_FINISH");
    Click(dialog, alarm::kAddCard1);
    ASSERT_TRUE(session.WaitForTrace(L"EFFECT_EX_FINISH", 15000, moves + 1)) << "the alarm's page did not open";
    Click(dialog, alarm::kCondition1);
    EXPECT_TRUE(ChooseFromList(dialog, alarm::kTarget1, alarm::kTargetMax)) << "no list of targets";
    EXPECT_TRUE(FocusField(dialog, alarm::kTemp1)) << "the temperature field did not take the keys";
    Retype(L"30.0");
    Click(dialog, alarm::kImage);
    Click(dialog, alarm::kOK);
    ASSERT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "ALARM_1", "ENABLED"}, "1"))
        << Dump(session.Settings());
    const Json::Value stored = session.Settings()["THERMAL_CAMERA"][kMac]["ALARM_1"];
    EXPECT_EQ(stored["CONDITION_1"]["ENABLED"].asString(), "1");
    EXPECT_EQ(stored["CONDITION_1"]["ROI_NAME"].asString(), "Image");
    EXPECT_EQ(stored["CONDITION_1"]["ALM_TARGET"].asString(), "2") << "the maximum";
    EXPECT_EQ(stored["CONDITION_1"]["ALM_TYPE"].asString(), "0") << "above";
    EXPECT_EQ(stored["CONDITION_1"]["ALM_TEMP_1"].asString(), "30.0");
    EXPECT_EQ(stored["OUTPUT"]["USE_IMAGE"].asString(), "1");
    EXPECT_EQ(stored["SCHEDULE"]["WEEK_MASK"].asString(), "254") << "every day";
    Click(dialog, alarm::kClose);
    ASSERT_TRUE(Session::WaitClosed(dialog));

    const size_t before = session.Rows().size();
    Click(session.Main(), kAlarmFunctionToggle);
    const int on = session.WaitForRow(session.Text(20241), 10000, before);
    ASSERT_GE(on, 0) << "no alarm function row";
    EXPECT_EQ(Rgb(session.Rows()[static_cast<size_t>(on)]), "158,234,215");
    EXPECT_TRUE(session.WaitForSetting({"THERMAL_CAMERA", kMac, "GENERAL", "ALARM_FUNCTION"}, "1"));

    // The scene's centre is hot for 4 s and cool for 4 s: raised after a second of heat, cleared after a
    // second without.
    const int raised = session.WaitForRow(session.Text(20251, 1), 20000, before);
    ASSERT_GE(raised, 0) << "the alarm was not raised; the last trace lines:\n" << session.LastTrace(40);
    EXPECT_EQ(Rgb(session.Rows()[static_cast<size_t>(raised)]), "199,99,92");
    const int cleared = session.WaitForRow(session.Text(20252, 1), 20000, static_cast<size_t>(raised));
    ASSERT_GE(cleared, 0) << "the alarm was not cleared; the last trace lines:\n" << session.LastTrace(40);
    EXPECT_EQ(Rgb(session.Rows()[static_cast<size_t>(cleared)]), "255,255,255");
    // The image is written by a thread of its own, which may still be at it when the cleared row comes.
    bool image = false;
    for (int i = 0; i < 50 && !image; ++i, Sleep(200))
        image = !session.OutputFiles(L"Image", L"127.0.0.1_ALARM1_*.png").empty();
    EXPECT_TRUE(image) << "no alarm image under the output folder; the last trace lines:\n" << session.LastTrace(60);
}

TEST(HalvexOperator, ARawRecordingIsPlayedBackWithoutTouchingTheCameraSettings) {
    Session session(L"recording", true);
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());

    size_t before = session.Rows().size();
    Click(session.Main(), kRawRecord);
    Sleep(3000);
    Click(session.Main(), kRawRecord);
    const int started = session.WaitForRow(session.Text(20135), 10000, before);
    const int saved = session.WaitForRow(session.Text(20136), 10000, before);
    ASSERT_GE(started, 0) << "no recording row";
    ASSERT_GT(saved, started) << "no saved row after the recording row";
    const std::wstring path = session.Rows()[static_cast<size_t>(saved)].path;
    const std::vector<std::wstring> files = session.OutputFiles(L"RAW", L"127.0.0.1_RAW_*.qtf");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(path, files.front()) << "the saved row names the recording";
    EXPECT_TRUE(std::regex_search(files.front(), std::wregex(LR"(\\127\.0\.0\.1_RAW_[0-9]{6}\.qtf$)")));

    // Opened while the camera streams: the camera is let go first.
    before = session.Rows().size();
    Click(session.Main(), kOpenRecording);
    ASSERT_TRUE(ChooseFileInDialog(session.Process(), path)) << "no file dialog";
    const int disconnected = session.WaitForRow(session.Text(20129), 10000, before);
    const int opening = session.WaitForRow(session.Text(20131), 10000, before);
    const int opened = session.WaitForRow(session.Text(20132), 10000, before);
    ASSERT_GE(disconnected, 0);
    EXPECT_GT(opening, disconnected);
    EXPECT_GT(opened, opening);

    // A palette picked for the recording is not stored for the camera.
    const Json::Value stored = session.Settings()["THERMAL_CAMERA"][kMac];
    HWND dialog = session.OpenDialog(kPaletteButton, palette::kSize);
    ASSERT_NE(dialog, nullptr) << "no palette dialog";
    Click(dialog, palette::kYellow);
    const bool applied = Session::WaitClosed(dialog, 3000);
    if (!applied) Click(dialog, palette::kClose);
    EXPECT_TRUE(applied) << "the palette was not applied to the open recording";
    ASSERT_TRUE(Session::WaitClosed(dialog));
    Sleep(1500);
    EXPECT_EQ(session.Settings()["THERMAL_CAMERA"][kMac], stored);

    before = session.Rows().size();
    Click(session.Main(), kDisconnect);
    EXPECT_GE(session.WaitForRow(session.Text(20130), 10000, before), 0) << "no file closed row";
}

// While a recording plays, the playback bar's counter and thumb move on with the frames on show: what the screen
// shows of the bar changes look after look, not only once the playback has stopped.
TEST(HalvexOperator, ThePlaybackBarFollowsTheFramesOfAPlayingRecording) {
    Session session(L"playbar", true);
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());
    size_t before = session.Rows().size();
    Click(session.Main(), kRawRecord);
    Sleep(8000);
    Click(session.Main(), kRawRecord);
    const int saved = session.WaitForRow(session.Text(20136), 10000, before);
    ASSERT_GE(saved, 0) << "no saved row";
    const std::wstring path = session.Rows()[static_cast<size_t>(saved)].path;

    before = session.Rows().size();
    Click(session.Main(), kOpenRecording);
    ASSERT_TRUE(ChooseFileInDialog(session.Process(), path)) << "no file dialog";
    ASSERT_GE(session.WaitForRow(session.Text(20132), 10000, before), 0) << "no file opened row";
    HWND bar = GetDlgItem(session.Main(), kPlaybackBar);
    ASSERT_NE(bar, nullptr);
    // Looks at the bar's slider row, a few times a second for three seconds of the playback.
    RECT r;
    GetWindowRect(bar, &r);
    r.top += (r.bottom - r.top) / 3;
    r.bottom -= (r.bottom - r.top) / 2;
    std::vector<std::vector<uint8_t>> looks;
    for (int i = 0; i < 15; ++i) {
        looks.push_back(ScreenGrab(r).Bgra());
        Sleep(200);
    }
    int changes = 0;
    for (size_t i = 1; i < looks.size(); ++i) changes += looks[i] != looks[i - 1];
    EXPECT_GE(changes, 5) << "the bar's counter stood still while the recording played";
    const std::vector<uint8_t> playing = looks.back();
    // Played to its end, the bar rests on the last frame.
    Sleep(8000);
    EXPECT_NE(ScreenGrab(r).Bgra(), playing) << "the bar did not show where the playback stopped";
}

// Pixels of the REC button (its cell on the toolbar, screen pixels) in the red it shows while recording.
size_t RecordButtonRed(HWND main) {
    RECT w;
    GetWindowRect(main, &w);
    HDC screen = GetDC(nullptr);
    size_t red = 0;
    for (int y = w.top + kRawRecord.y - 30; y <= w.top + kRawRecord.y + 30; ++y)
        for (int x = w.left + kRawRecord.x - 42; x <= w.left + kRawRecord.x + 42; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            red += GetRValue(c) > 150 && GetGValue(c) < 140 && GetBValue(c) < 140 ? 1 : 0;
        }
    ReleaseDC(nullptr, screen);
    return red;
}

// Waits until the REC button shows (recording) or no longer shows (idle) its red; the red pixel count then.
size_t WaitForRecordButton(HWND main, bool recording, size_t idle, DWORD ms = 10000) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        const size_t red = RecordButtonRed(main);
        if ((recording ? red > idle + 20 : red <= idle + 5) || GetTickCount64() >= end) return red;
        Sleep(200);
    }
}

TEST(HalvexOperator, RecordingIntoAFolderThatCannotBeWrittenSaysSoAndTheButtonReturnsToIdle) {
    Session session(L"unwritable", true);
    // A file where the output folder should be: no folder, no recording can be made under it.
    const std::wstring blocker = session.ProgramFolder() + L"\\output";
    FILE* f = _wfopen(blocker.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_NO_FATAL_FAILURE(session.StartConnected());
    const size_t idle = RecordButtonRed(session.Main());

    size_t before = session.Rows().size();
    Click(session.Main(), kRawRecord);
    const int failed = session.WaitForRow(session.Text(20381), 10000, before);
    ASSERT_GE(failed, 0) << "no row says the recording failed; last trace lines:\n" << session.LastTrace(20);
    EXPECT_EQ(Rgb(session.Rows()[static_cast<size_t>(failed)]), "199,99,92");
    EXPECT_LE(WaitForRecordButton(session.Main(), false, idle), idle + 5) << "the button still shows a recording";
    EXPECT_LT(session.WaitForRow(session.Text(20135), 500, before), 0) << "a start row for a recording never made";

    // The folder can be written again: the same button records, red while it does, idle after.
    DeleteFileW(blocker.c_str());
    before = session.Rows().size();
    Click(session.Main(), kRawRecord);
    ASSERT_GE(session.WaitForRow(session.Text(20135), 10000, before), 0) << "no recording row";
    EXPECT_GT(WaitForRecordButton(session.Main(), true, idle), idle + 20) << "the button does not show the recording";
    Click(session.Main(), kRawRecord);
    ASSERT_GE(session.WaitForRow(session.Text(20136), 10000, before), 0) << "no saved row";
    EXPECT_LE(WaitForRecordButton(session.Main(), false, idle), idle + 5);
    EXPECT_EQ(session.OutputFiles(L"RAW", L"*.qtf").size(), 1u);
}

// The playback bar's first-frame button: the first of the transport buttons in its third row of cells (the
// bar is 120 px high; its rows of 30 px are the middle two, the cells 60, 45, 25, a share of what is left, then
// the buttons, 45 px each).
POINT FirstFrameButton(HWND main) {
    HWND bar = GetDlgItem(main, 1007);
    RECT client, w;
    GetClientRect(bar, &client);
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    GetWindowRect(main, &w);
    const int x = 60 + 45 + 25 + (client.right - 580) / 2 + 22;
    return POINT{origin.x - w.left + x, origin.y - w.top + 85};
}

// Marks every frame of a recording but the last as no frame at all (the marker each frame starts with): a
// player that reads one of them again fails. 384 x 288 frames of 4 x 384 + 2 x 384 x 288 bytes after the
// 1022 bytes of headers. False when the file could not be written.
bool SpoilAllFramesButTheLast(const std::wstring& path) {
    constexpr long long kHeaders = 1022, kFrameBytes = 4 * 384 + 2 * 384 * 288;
    FILE* f = _wfopen(path.c_str(), L"r+b");
    if (!f) return false;
    _fseeki64(f, 0, SEEK_END);
    const long long frames = (_ftelli64(f) - kHeaders) / kFrameBytes;
    const unsigned char spoilt[4] = {};
    bool ok = frames > 1;
    for (long long i = 0; i + 1 < frames && ok; ++i)
        ok = _fseeki64(f, kHeaders + i * kFrameBytes, SEEK_SET) == 0 && fwrite(spoilt, 1, 4, f) == 4;
    return fclose(f) == 0 && ok;
}

// How the connect button looks (the mean red + green + blue of the 24 x 24 screen pixels at its centre), taken
// with the pointer away from it: lit while no source is open, dimmed while one is.
double ConnectButtonLook(HWND main) {
    MoveTo(main, POINT{700, 600});
    Sleep(700);
    RECT w;
    GetWindowRect(main, &w);
    HDC screen = GetDC(nullptr);
    double sum = 0.0;
    for (int y = -12; y < 12; ++y)
        for (int x = -12; x < 12; ++x) {
            const COLORREF c = GetPixel(screen, w.left + kConnect.x + x, w.top + kConnect.y + y);
            sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
        }
    ReleaseDC(nullptr, screen);
    return sum / (24.0 * 24.0);
}

// A recording whose frames can no longer be read while it plays: the program lets the file go as the disconnect
// button does, and the source bar's buttons are those of no source again.
TEST(HalvexOperator, AFileReadFailureLetsTheFileGoAsTheDisconnectButtonDoes) {
    Session session(L"readfail", true);
    ASSERT_NO_FATAL_FAILURE(session.Start());
    const double idle = ConnectButtonLook(session.Main());
    ASSERT_NO_FATAL_FAILURE(session.Connect());
    size_t before = session.Rows().size();
    Click(session.Main(), kRawRecord);
    Sleep(3000);
    Click(session.Main(), kRawRecord);
    const int saved = session.WaitForRow(session.Text(20136), 10000, before);
    ASSERT_GE(saved, 0) << "no recording";
    const std::wstring path = session.Rows()[static_cast<size_t>(saved)].path;

    Click(session.Main(), kOpenRecording);
    // Off the button, whose tooltip (a dialog window too) would be taken for the file dialog.
    MoveTo(session.Main(), POINT{700, 600});
    ASSERT_TRUE(ChooseFileInDialog(session.Process(), path)) << "no file dialog";
    ASSERT_GE(session.WaitForRow(session.Text(20132), 10000, before), 0) << "the recording did not open";
    // Played through, it stays on its last frame.
    Sleep(2000);
    const double open = ConnectButtonLook(session.Main());
    ASSERT_GT(std::abs(open - idle), 10.0) << "the connect button looks the same with a file open";

    // The frames go bad under the player, which is sent back to the first of them.
    ASSERT_TRUE(SpoilAllFramesButTheLast(path));
    before = session.Rows().size();
    Click(session.Main(), FirstFrameButton(session.Main()));
    ASSERT_TRUE(WaitForLog(session.ProgramFolder(), ">> [E] < ThermalCamera > irfile read fail.", 10000))
        << ReadLog(session.ProgramFolder());
    EXPECT_GE(session.WaitForRow(session.Text(20130), 10000, before), 0) << "no file closed row";
    EXPECT_TRUE(WaitUntil([&] { return std::abs(ConnectButtonLook(session.Main()) - idle) < 3.0; }, 10000))
        << "the connect button still looks as with a file open: " << ConnectButtonLook(session.Main()) << ", idle "
        << idle << ", open " << open;
    EXPECT_EQ(ControlText(GetDlgItem(session.Main(), kCameraListEdit)), L"") << "the list still names the file";
}

}  // namespace
