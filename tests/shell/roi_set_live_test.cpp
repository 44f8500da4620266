// ROI sets end to end: the shipped program against the camera simulator, worked through real input. Three
// rectangles are drawn with the mouse (a fourth is given up with Escape), saved as a ROI set through the
// toolbar's menu and the file dialog, one of them is deleted, and the set is loaded again in place of the
// rest; a set made for a larger image is refused and changes nothing.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>

namespace {

// Window coordinates of the 1440 x 1000 main window: the toolbar's ROI-set button with the first two items of
// the menu it opens below itself.
constexpr POINT kRoiSetButton{550, 80};
constexpr POINT kSaveSetItem{580, 141};
constexpr POINT kReplaceSetItem{580, 181};

const char* const kCameraMac = "00:1B:5A:10:20:30";

size_t RowsWithText(const ProgramRun& run, const std::wstring& text) {
    size_t n = 0;
    for (const HistoryRow& row : run.HistoryRows())
        if (row.text == text) {
            ++n;
            EXPECT_EQ(std::vector<int>({row.r, row.g, row.b}), std::vector<int>({255, 255, 255})) << "row colour";
            EXPECT_TRUE(row.path.empty());
        }
    return n;
}

// The history so far, for a failure's message.
std::wstring Rows(const ProgramRun& run) {
    std::wstring all;
    for (const HistoryRow& row : run.HistoryRows()) all += L"\n  " + row.text;
    return all;
}

Json::Value Parse(const std::string& text) {
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) return Json::Value();
    return document;
}

// The camera's section of the program's settings file (null while there is none).
Json::Value CameraSettings(const std::wstring& folder) {
    const Json::Value document = Parse(ReadFile(folder + L"\\halvex_data.json"));
    if (!document.isObject() || !document["THERMAL_CAMERA"].isObject()) return Json::Value();
    return document["THERMAL_CAMERA"][kCameraMac];
}

// The stored ROI slots 1..19 that exist, as a bit mask (bit n for slot n).
unsigned StoredSlots(const Json::Value& camera) {
    unsigned mask = 0;
    if (!camera.isObject()) return mask;
    for (int n = 1; n <= 19; ++n)
        if (camera.isMember("ROI_" + std::to_string(n))) mask |= 1u << n;
    return mask;
}

void ChooseFromRoiSetMenu(HWND main, POINT item) {
    Click(main, kRoiSetButton);
    Sleep(500);
    Click(main, item);
}

class HalvexRoiSetLive : public ShippedProgramTest {
protected:
    // The program in English (the trace that carries the history rows to the test comes in the ANSI code page,
    // where the Korean texts are question marks), connected to the simulator and showing its picture.
    void LaunchConnected(const wchar_t* name) {
        ASSERT_NO_FATAL_FAILURE(Launch(name, "{ \"ENVIRONMENT\" : { \"LANGUAGE\" : \"1\" } }\n"));
        image = GetDlgItem(main, 1000);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
        Sleep(3000);
        ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
        ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
        ASSERT_TRUE(WaitUntil([&] { return ScreenSpread(image) > 20.0; }, 20000)) << "no picture in the image pane";
    }

    HWND image = nullptr;
};

TEST_F(HalvexRoiSetLive, DrawsSavesDeletesReplacesAndRefusesASetForALargerImage) {
    ASSERT_NO_FATAL_FAILURE(LaunchConnected(L"roiset"));
    const ProgramRun& run = *this->run;

    // Three rectangles side by side, each drawn with the rectangle tool; they are stored as they are drawn.
    for (int i = 0; i < 3; ++i) {
        Click(main, kRectangleTool);
        ASSERT_TRUE(run.WaitForDebugLine(L"startHooking", 5000, static_cast<size_t>(i) + 1)) << "no drawing " << i + 1;
        Drag(main, InPane(main, image, -300 + 200 * i, -80), InPane(main, image, -180 + 200 * i, 40));
        ASSERT_TRUE(run.WaitForDebugLine(L"stopHooking", 5000, static_cast<size_t>(i) + 1)) << "drawing " << i + 1;
    }
    ASSERT_TRUE(WaitUntil([&] { return StoredSlots(CameraSettings(folder)) == 0xEu; }, 15000))
        << ReadFile(folder + L"\\halvex_data.json");

    // A fourth drawing given up with Escape halfway through the drag leaves nothing behind.
    Click(main, kRectangleTool);
    MoveTo(main, InPane(main, image, -300, 100));
    Sleep(200);
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &button, sizeof(INPUT));
    Sleep(100);
    MoveTo(main, InPane(main, image, -200, 180));
    Sleep(200);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(run.WaitForDebugLine(L"keyboardHookProc ESC KEY Input", 5000));
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &button, sizeof(INPUT));
    EXPECT_TRUE(run.WaitForDebugLine(L"stopHooking", 5000, 4));

    // Saved through the toolbar's menu and the file dialog: the three rectangles and the simulator's image size.
    const std::wstring setPath = CurrentFolder() + L"\\three.json";
    DeleteFileW(setPath.c_str());
    ChooseFromRoiSetMenu(main, kSaveSetItem);
    ASSERT_TRUE(ChooseFileInDialog(run.Process(), setPath)) << "no save dialog";
    const std::wstring saved = ProgramText(folder, 20247);
    ASSERT_TRUE(WaitUntil([&] { return RowsWithText(run, saved) == 1; }, 10000))
        << "no row " << saved << " in" << Rows(run);
    const Json::Value set = Parse(ReadFile(setPath))["ROI_INFORMATION"];
    ASSERT_TRUE(set.isObject()) << ReadFile(setPath);
    EXPECT_EQ(set["CAMERA_WIDTH"].asString(), "384");
    EXPECT_EQ(set["CAMERA_HEIGHT"].asString(), "288");
    EXPECT_EQ(set["ROI_COUNT"].asString(), "3");
    for (const char* entry : {"ROI_1", "ROI_2", "ROI_3"}) EXPECT_EQ(set[entry]["TYPE"].asString(), "2") << entry;
    EXPECT_FALSE(set.isMember("ROI_4"));

    // The second rectangle is selected and deleted with the Delete key.
    Click(main, InPane(main, image, -40, -20));
    PressKey(VK_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return StoredSlots(CameraSettings(folder)) == 0xAu; }, 10000))
        << ReadFile(folder + L"\\halvex_data.json");

    // Loaded in place of the two that are left: the three rectangles of the file take slots 1, 2 and 3.
    ChooseFromRoiSetMenu(main, kReplaceSetItem);
    ASSERT_TRUE(ChooseFileInDialog(run.Process(), setPath)) << "no open dialog";
    const std::wstring loaded = ProgramText(folder, 20248);
    ASSERT_TRUE(WaitUntil([&] { return RowsWithText(run, loaded) == 1; }, 10000))
        << "no row " << loaded << " in" << Rows(run);
    ASSERT_TRUE(WaitUntil([&] { return StoredSlots(CameraSettings(folder)) == 0xEu; }, 10000))
        << ReadFile(folder + L"\\halvex_data.json");
    const Json::Value camera = CameraSettings(folder);
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "ROI_" + std::to_string(n);
        SCOPED_TRACE(key);
        EXPECT_EQ(camera[key]["ENABLED"].asString(), "1");
        for (const char* field : {"TYPE", "X", "Y", "WIDTH", "HEIGHT"})
            EXPECT_EQ(camera[key][field].asString(), set[key][field].asString()) << field;
    }

    // A set made for a 640 x 480 image does not fit the simulator's 384 x 288 one: refused, nothing changes.
    const std::wstring largerPath = CurrentFolder() + L"\\larger.json";
    {
        Json::Value larger = Parse(ReadFile(setPath));
        larger["ROI_INFORMATION"]["CAMERA_WIDTH"] = "640";
        larger["ROI_INFORMATION"]["CAMERA_HEIGHT"] = "480";
        FILE* f = _wfopen(largerPath.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        const std::string text = larger.toStyledString();
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    const std::string before = ReadFile(folder + L"\\halvex_data.json");
    ChooseFromRoiSetMenu(main, kReplaceSetItem);
    ASSERT_TRUE(ChooseFileInDialog(run.Process(), largerPath)) << "no open dialog";
    const std::wstring refused = ProgramText(folder, 20249);
    ASSERT_TRUE(WaitUntil([&] { return RowsWithText(run, refused) == 1; }, 10000))
        << "no row " << refused << " in" << Rows(run);
    Sleep(1000);
    EXPECT_EQ(ReadFile(folder + L"\\halvex_data.json"), before);
    EXPECT_EQ(RowsWithText(run, loaded), 1u);

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run.Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

// Waits for the file dialog the program opens and cancels it; false when none came, or it stayed open.
bool CancelFileDialog(HANDLE process, DWORD ms = 20000) {
    const ULONGLONG end = GetTickCount64() + ms;
    HWND dialog = nullptr;
    while (!dialog && GetTickCount64() < end) {
        // The main window is a dialog too: the file dialog is the one with a file-name box.
        DialogSearch s{GetProcessId(process), nullptr};
        EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&s));
        if (s.found && FileNameBox(s.found)) dialog = s.found;
        if (!dialog) Sleep(200);
    }
    if (!dialog) return false;
    Sleep(500);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

// Whether the chart panel shows: its docked charts beside the image.
bool ChartPanelShown(HWND main) { return !DockedCharts(main).empty(); }

// The ROI-set menu closed without a choice (by the click on another toolbar button itself, by Escape, by a click on
// the picture, or by a chosen save whose file dialog was cancelled): the next click on a toolbar button does what
// that button does, at once, and so does the one after it.
TEST_F(HalvexRoiSetLive, AMenuClosedWithoutAChoiceLeavesTheNextToolbarClickItsEffect) {
    ASSERT_NO_FATAL_FAILURE(LaunchConnected(L"roisetmenu"));
    ASSERT_FALSE(ChartPanelShown(main));

    enum Closing { kByTheClick, kByEscape, kByAClickOnThePicture, kByAChoiceGivenUp };
    const struct {
        const char* name;
        Closing closing;
    } closings[] = {{"closed by the click", kByTheClick},
                    {"closed by Escape", kByEscape},
                    {"closed by a click on the picture", kByAClickOnThePicture},
                    {"save chosen, its file dialog cancelled", kByAChoiceGivenUp}};
    bool shown = false;
    for (const auto& c : closings) {
        SCOPED_TRACE(c.name);
        Click(main, kRoiSetButton);
        Sleep(1000);
        if (c.closing == kByEscape) PressKey(VK_ESCAPE);
        if (c.closing == kByAClickOnThePicture) Click(main, InPane(main, image, 0, 100));
        if (c.closing == kByAChoiceGivenUp) {
            Click(main, kSaveSetItem);
            ASSERT_TRUE(CancelFileDialog(run->Process())) << "no save dialog";
            Sleep(500);
        }
        Click(main, kChartPanelSwitch);
        shown = !shown;
        EXPECT_TRUE(WaitUntil([&] { return ChartPanelShown(main) == shown; }, 5000))
            << "the chart panel switch did nothing; the trace's last lines:\n"
            << [&] {
                   std::string text;
                   const std::vector<std::wstring> lines = run->DebugLines();
                   for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
                       text += std::string(lines[i].begin(), lines[i].end()) + "\n";
                   return text;
               }();
        // The press after it reaches the window too.
        Click(main, kChartPanelSwitch);
        shown = !shown;
        EXPECT_TRUE(WaitUntil([&] { return ChartPanelShown(main) == shown; }, 5000)) << "the second click";
    }

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

}  // namespace
