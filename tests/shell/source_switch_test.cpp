// Switching sources in the shipped program, worked through real input against the camera simulator: a ROI
// drawn on a live camera comes back after a reconnect and after a restart; a recording opened while the camera
// streams starts from a clean window (nothing of the camera's ROIs, mirror or pop-outs, the list naming the
// file); a recording opened in a program that never had a camera plays in the image pane; a recording picked
// while a camera connects ends the connect and plays, and no camera is stored under its path; and a stored ROI
// that an alarm watches is not deleted.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kImagePane = 1000;

template <class Visit>
void ForScreenPixels(HWND pane, int step, Visit visit) {
    RECT r;
    GetWindowRect(pane, &r);
    const ScreenGrab screen(r);
    for (int y = r.top + 5; y < r.bottom - 5; y += step)
        for (int x = r.left + 5; x < r.right - 5; x += step)
            visit(x - r.left, y - r.top, r.right - r.left, screen.At(x, y));
}

int Grey(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

// The simulator's scene is warmer to the right, with a cold spot at the left: with the grey palette the right
// quarter of the picture is brighter than the left one; mirrored, the other way round. Positive: as the camera
// sends it.
double Warmth(HWND pane) {
    double left = 0.0, right = 0.0;
    int n = 0;
    ForScreenPixels(pane, 6, [&](int x, int, int width, COLORREF c) {
        if (x < width / 4) left += Grey(c), ++n;
        if (x >= width - width / 4) right += Grey(c);
    });
    return n ? (right - left) / n : 0.0;
}

// Whether the screen shows a red line (the first ROI's colour) along most of the middle of a horizontal edge
// of a pane, from x0 to x1 at y (client coordinates, give or take the rounding to image pixels).
bool RedEdge(HWND pane, int x0, int x1, int y) {
    POINT origin{0, 0};
    ClientToScreen(pane, &origin);
    const ScreenGrab screen(RECT{origin.x + x0, origin.y + y - 3, origin.x + x1 + 1, origin.y + y + 4});
    int red = 0, columns = 0;
    for (int x = x0 + (x1 - x0) / 5; x <= x1 - (x1 - x0) / 5; x += 2, ++columns) {
        for (int dy = -3; dy <= 3; ++dy) {
            const COLORREF c = screen.At(origin.x + x, origin.y + y + dy);
            if (GetRValue(c) > 170 && GetGValue(c) < 90 && GetBValue(c) < 90) {
                ++red;
                break;
            }
        }
    }
    return columns > 0 && red * 10 >= columns * 7;
}

// The rows the statistics table lists below its header: runs of pixel rows with a bright pixel (text), in the
// header's 50 pixels and the first three rows of 35 below it, above the table's scroll bar.
int TableRows(HWND table) {
    RECT r;
    GetWindowRect(table, &r);
    const ScreenGrab screen(r);
    int lines = 0;
    bool inLine = false;
    for (int y = r.top + 3; y < std::min<LONG>(r.bottom - 3, r.top + 50 + 3 * 35); ++y) {
        bool ink = false;
        for (int x = r.left + 15; x < r.right - 15 && !ink; x += 2) {
            const COLORREF c = screen.At(x, y);
            ink = std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) > 150;
        }
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines - 1;
}

// The position of the first history row with that text after `after`, or -1 once ms have passed without one.
int WaitForRow(const ProgramRun& run, const std::wstring& text, DWORD ms, size_t after = 0) {
    int found = -1;
    WaitUntil(
        [&] {
            const std::vector<HistoryRow> rows = run.HistoryRows();
            for (size_t i = after; i < rows.size() && found < 0; ++i)
                if (rows[i].text == text) found = static_cast<int>(i);
            return found >= 0;
        },
        ms);
    return found;
}

class HalvexSourceSwitch : public ShippedProgramTest {
protected:
    void Connect(POINT connect, size_t times) {
        ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port), connect);
        ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000, times)) << ReadLog(folder);
        ASSERT_TRUE(WaitUntil([&] { return ScreenSpread(Pane(kImagePane)) > 20.0; }, 20000)) << "no live picture";
    }

    // A raw recording of about 3 s; its path, from the history row that says it was saved.
    std::wstring Record() {
        const size_t before = run->HistoryRows().size();
        Click(main, kRawRecord);
        Sleep(3000);
        Click(main, kRawRecord);
        const int saved = WaitForRow(*run, ProgramText(folder, 20136), 10000, before);
        return saved < 0 ? std::wstring() : run->HistoryRows()[static_cast<size_t>(saved)].path;
    }

    void OpenRecording(const std::wstring& path) {
        Click(main, kOpenRecording);
        ASSERT_TRUE(ChooseFileInDialog(run->Process(), path)) << "no file dialog";
        ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > irfile open success.", 20000)) << ReadLog(folder);
    }

    // The top edge of the ROI's red outline, from image pixel x0 to x1 at row y (the picture fills the pane).
    // The cursor is kept off the pane, whose readout it would draw.
    bool RoiShown(int x0, int x1, int y, DWORD ms) {
        MoveTo(main, kClose);
        HWND pane = Pane(kImagePane);
        return WaitUntil(
            [&] {
                RECT r;
                GetClientRect(pane, &r);
                return RedEdge(pane, x0 * r.right / kImageWidth, x1 * r.right / kImageWidth,
                               y * r.bottom / kImageHeight);
            },
            ms);
    }

    // The rectangle drawn with the mouse in the middle of the pane, in image pixels.
    static constexpr int kImageWidth = 384, kImageHeight = 288;
    static constexpr int kDrawnLeft = 130, kDrawnTop = 90, kDrawnRight = 230, kDrawnBottom = 170;
    bool DrawnRoiShown(DWORD ms) { return RoiShown(kDrawnLeft, kDrawnRight, kDrawnTop, ms); }
    POINT AtImage(int x, int y) {
        RECT w, p;
        GetWindowRect(main, &w);
        GetWindowRect(Pane(kImagePane), &p);
        return POINT{p.left - w.left + x * (p.right - p.left) / kImageWidth,
                     p.top - w.top + y * (p.bottom - p.top) / kImageHeight};
    }

    HWND Pane(int id) const { return GetDlgItem(main, id); }
};

TEST_F(HalvexSourceSwitch, AStoredRoiComesBackAndARecordingOpenedWhileStreamingStartsClean) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"switch", StartSettings(L"switch").c_str()));
    const DWORD pid = GetProcessId(run->Process());
    HWND image = Pane(kImagePane);
    HWND table = Pane(kStatisticsPane);
    ASSERT_TRUE(image && table);
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ASSERT_NO_FATAL_FAILURE(Connect(kConnect, 1));
    // The chart and statistics panels are offered once a source is open.
    Click(main, kChartPanelSwitch);
    Click(main, kStatisticsPanelSwitch);
    std::vector<HWND> docked;
    ASSERT_TRUE(WaitUntil([&] { return (docked = DockedCharts(main)).size() == 4; }, 10000)) << "no docked charts";
    EXPECT_FALSE(DrawnRoiShown(1000)) << "a red line before any ROI";
    EXPECT_TRUE(WaitUntil([&] { return TableRows(table) == 1; }, 30000)) << TableRows(table) << " rows, not the image's";

    // A rectangle drawn with the mouse is drawn, listed and stored.
    Click(main, kRectangleTool);
    ASSERT_TRUE(run->WaitForDebugLine(L"startHooking", 5000));
    Drag(main, AtImage(kDrawnLeft, kDrawnTop), AtImage(kDrawnRight, kDrawnBottom));
    ASSERT_TRUE(run->WaitForDebugLine(L"stopHooking", 5000));
    EXPECT_TRUE(DrawnRoiShown(30000)) << "the drawn ROI is not shown";
    EXPECT_TRUE(WaitUntil([&] { return TableRows(table) == 2; }, 30000)) << TableRows(table);

    // Disconnected and connected again: the stored ROI is back on the picture and in the table.
    Click(main, kDisconnectBesideCharts);
    ASSERT_GE(WaitForRow(*run, ProgramText(folder, 20129), 10000), 0);
    ASSERT_NO_FATAL_FAILURE(Connect(kConnectBesideCharts, 2));
    EXPECT_TRUE(DrawnRoiShown(30000)) << "the stored ROI is not shown after the reconnect";
    EXPECT_TRUE(WaitUntil([&] { return TableRows(table) == 2; }, 30000)) << TableRows(table);

    // Mirrored, with a pop-out open and a recording of the camera made.
    ASSERT_GT(Warmth(image), 10.0) << "the scene is not warmer to the right";
    Click(main, kMirrorToggle);
    EXPECT_TRUE(WaitUntil([&] { return Warmth(image) < -10.0; }, 30000)) << "the mirror did not turn the picture";
    ClickTitle(main, docked[0]);
    ASSERT_TRUE(WaitForPopouts(pid, main, 1, 60000)) << "no pop-out";
    SetForegroundWindow(main);
    const std::wstring path = Record();
    ASSERT_FALSE(path.empty()) << "no recording";

    // Opened while the camera streams: the disconnect button's steps first, then the recording.
    const size_t before = run->HistoryRows().size();
    ASSERT_NO_FATAL_FAILURE(OpenRecording(path));
    const int disconnected = WaitForRow(*run, ProgramText(folder, 20129), 10000, before);
    const int opening = WaitForRow(*run, ProgramText(folder, 20131), 10000, before);
    const int opened = WaitForRow(*run, ProgramText(folder, 20132), 10000, before);
    ASSERT_GE(disconnected, 0);
    EXPECT_GT(opening, disconnected);
    EXPECT_GT(opened, opening);
    EXPECT_TRUE(WaitForPopouts(pid, main, 0, 60000)) << "the camera's pop-out is still open";
    EXPECT_EQ(ControlText(GetDlgItem(main, kCameraListEdit)), path) << "the camera list does not name the file";

    // The image pane plays the file as the camera sent it: not mirrored, without the camera's ROI, and the
    // table lists the whole image alone.
    EXPECT_TRUE(WaitUntil([&] { return Warmth(image) > 10.0; }, 30000)) << "warmth " << Warmth(image);
    EXPECT_FALSE(DrawnRoiShown(1000)) << "the camera's ROI is drawn over the recording";
    EXPECT_TRUE(WaitUntil([&] { return TableRows(table) == 1; }, 30000)) << TableRows(table);

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

// The file dialog runs beside the window: the operator opens it, then connects to a camera that takes the
// connection and never answers, then picks a recording. The connect is ended as the disconnect button ends it,
// the recording plays and the list names it; afterwards the camera that does answer is stored under its own
// address, never under the file's path.
TEST_F(HalvexSourceSwitch, ARecordingPickedWhileACameraConnectsEndsTheConnectAndPlays) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"midconnect", StartSettings(L"midconnect").c_str()));
    Simulator mute(CurrentFolder() + L"\\camsim-midconnect-mute.scenario", L"--silent");
    const int mutePort = mute.WaitForPort(60000);
    ASSERT_GT(mutePort, 0);
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ASSERT_NO_FATAL_FAILURE(Connect(kConnect, 1));
    const std::wstring path = Record();
    ASSERT_FALSE(path.empty()) << "no recording";
    Click(main, kDisconnect);
    ASSERT_GE(WaitForRow(*run, ProgramText(folder, 20129), 10000), 0);

    const size_t before = run->HistoryRows().size();
    Click(main, kOpenRecording);
    // Off the button, whose tooltip (a dialog window too) would be taken for the file dialog.
    MoveTo(main, POINT{700, 600});
    // The dialog is moved off the source bar, where the operator then works.
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            DialogSearch search{GetProcessId(run->Process()), main};
            EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&search));
            return (dialog = search.found) != nullptr && FileNameBox(dialog);
        },
        20000))
        << "no file dialog";
    SetWindowPos(dialog, nullptr, 300, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetForegroundWindow(main);
    Sleep(500);
    const std::wstring muteAddress = L"127.0.0.1:" + std::to_wstring(mutePort);
    ConnectTo(main, muteAddress);
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > ip(127.0.0.1), port(" + std::to_string(mutePort) +
                                       ") connect try.", 10000))
        << ReadLog(folder);
    // In front again, where the operator picks the file.
    SetForegroundWindow(dialog);
    Sleep(500);
    ASSERT_TRUE(ChooseFileInDialog(run->Process(), path)) << "no file dialog";
    const int opened = WaitForRow(*run, ProgramText(folder, 20132), 15000, before);
    ASSERT_GE(opened, 0) << "the recording was not opened; the log:\n" << ReadLog(folder);
    const std::vector<HistoryRow> rows = run->HistoryRows();
    std::vector<std::wstring> texts;
    for (size_t i = before; i < rows.size(); ++i) texts.push_back(rows[i].text);
    std::wstring connecting = ProgramText(folder, 20126);
    connecting.replace(connecting.find(L"%s"), 2, muteAddress);
    const std::vector<std::wstring> expected = {connecting, ProgramText(folder, 20129),
                                                ProgramText(folder, 20131), ProgramText(folder, 20132)};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(ControlText(GetDlgItem(main, kCameraListEdit)), path) << "the camera list does not name the file";
    HWND image = Pane(kImagePane);
    MoveTo(main, kClose);
    EXPECT_TRUE(WaitUntil([&] { return ScreenSpread(image) > 20.0; }, 10000)) << "no recorded picture";

    // The file let go, the camera that answers connected: its settings name the address it was reached at.
    Click(main, kDisconnect);
    ASSERT_GE(WaitForRow(*run, ProgramText(folder, 20130), 10000, before), 0) << "no file closed row";
    ASSERT_NO_FATAL_FAILURE(Connect(kConnect, 2));
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
    const std::string settings = ReadFile(folder + L"\\halvex_data.json");
    EXPECT_EQ(settings.find(".qtf"), std::string::npos) << settings;
    EXPECT_TRUE(std::regex_search(settings, std::regex("\"IP_ADDR\"\\s*:\\s*\"127\\.0\\.0\\.1:" +
                                                       std::to_string(port) + "\"")))
        << settings;
}

// A red rectangle stored for the simulator's camera by an earlier run, in slot n, from image pixel (x, y).
std::string StoredRectangle(int n, int x, int y, int width, int height) {
    const std::string slot = std::to_string(n);
    const std::string rect = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + width - 1) + "," +
                             std::to_string(y + height - 1);
    return "\"ROI_" + slot + "\" : { \"ENABLED\" : \"1\", \"NAME\" : \"Rect " + slot +
           "\", \"COLOR\" : \"255\", \"TYPE\" : \"2\", \"X\" : \"" + std::to_string(x) + "\", \"Y\" : \"" +
           std::to_string(y) + "\", \"WIDTH\" : \"" + std::to_string(width) + "\", \"HEIGHT\" : \"" +
           std::to_string(height) + "\", \"ROI_RECT\" : \"" + rect +
           "\", \"INDICATOR\" : \"1\", \"POINTS_CNT\" : \"0\", \"POINTS\" : [] }";
}

TEST_F(HalvexSourceSwitch, AStoredRoiIsShownOnTheFirstConnectAndARecordingPlaysInAFreshProgram) {
    const std::string roi = StoredRectangle(1, 150, 100, 80, 60);
    ASSERT_NO_FATAL_FAILURE(Launch(L"fresh", StartSettings(L"fresh", roi).c_str()));
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ASSERT_NO_FATAL_FAILURE(Connect(kConnect, 1));
    EXPECT_TRUE(RoiShown(150, 229, 100, 5000)) << "the stored ROI is not shown after the program's first connect";
    const std::wstring path = Record();
    ASSERT_FALSE(path.empty()) << "no recording";
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";

    // A new start that opens the recording before anything else: the image pane leaves its logo for the
    // recorded picture (the recording plays at its recorded pace and stays on its last frame).
    const std::wstring scenario = CurrentFolder() + L"\\camsim-fresh.scenario";
    run.reset();
    ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, scenario, run, main));
    Sleep(3000);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(path));
    HWND image = Pane(kImagePane);
    MoveTo(main, kClose);
    EXPECT_TRUE(WaitUntil([&] { return ScreenSpread(image) > 20.0 && Warmth(image) > 10.0; }, 10000))
        << "no recorded picture in the image pane: spread " << ScreenSpread(image) << ", warmth " << Warmth(image);

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

// The operator deletes two stored rectangles with the Delete key: the one an alarm's condition watches is refused
// with the program's warning box and stays, drawn and listed; the other one goes without a question.
TEST_F(HalvexSourceSwitch, ARoiAnAlarmWatchesIsNotDeleted) {
    const std::string alarm =
        "\"ALARM_1\" : { \"ENABLED\" : \"1\", \"ALM_COND_OPER\" : \"0\", \"CONDITION_1\" : { \"ENABLED\" : \"1\", "
        "\"ROI_IDX\" : \"1\", \"ROI_NAME\" : \"Rect 1\", \"ALM_TARGET\" : \"2\", \"ALM_TYPE\" : \"0\", "
        "\"ALM_TEMP_1\" : \"500.0\", \"ALM_TEMP_2\" : \"0.0\", \"ALM_TREND_COUNT\" : \"0\" } }";
    const std::string camera =
        StoredRectangle(1, 60, 100, 80, 60) + ", " + StoredRectangle(2, 240, 100, 80, 60) + ", " + alarm;
    ASSERT_NO_FATAL_FAILURE(Launch(L"inuse", StartSettings(L"inuse", camera).c_str()));
    const DWORD pid = GetProcessId(run->Process());
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ASSERT_NO_FATAL_FAILURE(Connect(kConnect, 1));
    Click(main, kStatisticsPanelSwitch);
    ASSERT_TRUE(WaitUntil([&] { return TableRows(Pane(kStatisticsPane)) == 3; }, 30000))
        << TableRows(Pane(kStatisticsPane)) << " rows, not the image's and the two ROIs'";
    ASSERT_TRUE(RoiShown(60, 139, 100, 5000)) << "the watched ROI is not shown";
    ASSERT_TRUE(RoiShown(240, 319, 100, 5000)) << "the other ROI is not shown";
    auto stored = [&](const char* slot) {
        return ReadFile(folder + L"\\halvex_data.json").find(std::string("\"") + slot + "\"") != std::string::npos;
    };
    ASSERT_TRUE(stored("ROI_1") && stored("ROI_2")) << ReadFile(folder + L"\\halvex_data.json");
    // The warning box is the program's own, 550 x 250; nothing else of that size opens here.
    auto box = [&] {
        const std::vector<HWND> found = ProcessWindows(pid, main, SIZE{540, 240}, SIZE{560, 260});
        return found.empty() ? HWND(nullptr) : found.front();
    };

    Click(main, AtImage(280, 130));
    PressKey(VK_DELETE);
    EXPECT_TRUE(WaitUntil([&] { return !stored("ROI_2"); }, 10000)) << "the other ROI was not deleted";
    EXPECT_TRUE(WaitUntil([&] { return !RoiShown(240, 319, 100, 0); }, 5000)) << "the deleted ROI is still drawn";
    EXPECT_EQ(box(), nullptr) << "a box for a ROI nothing uses";

    Click(main, AtImage(100, 130));
    PressKey(VK_DELETE);
    HWND warning = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (warning = box()) != nullptr; }, 10000)) << "no warning box";
    // Closed with its title's close button, the last 50 pixels of its 40-pixel title row.
    Sleep(500);
    POINT close{550 - 25, 20};
    ClientToScreen(warning, &close);
    RECT m;
    GetWindowRect(main, &m);
    Click(main, POINT{close.x - m.left, close.y - m.top});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(warning) || !IsWindowVisible(warning); }, 10000))
        << "the warning box did not close";
    EXPECT_TRUE(stored("ROI_1")) << ReadFile(folder + L"\\halvex_data.json");
    EXPECT_TRUE(RoiShown(60, 139, 100, 5000)) << "the watched ROI is gone from the picture";
    EXPECT_TRUE(WaitUntil([&] { return TableRows(Pane(kStatisticsPane)) == 2; }, 5000))
        << TableRows(Pane(kStatisticsPane)) << " rows: the image's and the watched ROI's";

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

}  // namespace
