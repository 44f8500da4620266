// The shipped program against the camera simulator, worked through real input as an operator would: the
// simulator is announced through the DNS-SD stand-in, the address is typed into the camera list, connect is
// pressed (after two addresses that do not connect), the image pane shows live frames, a view toggle is
// stored under the camera's MAC address, and the close button ends everything while a raw recording runs.
#include <windows.h>

#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

// Where the operator's targets are in the 1440 x 1000 main window (window coordinates).
constexpr POINT kCameraList{720, 145};
constexpr POINT kConnect{1358, 146};
constexpr POINT kClose{1408, 22};
constexpr POINT kMirrorToggle{31, 496};
constexpr POINT kRawRecord{150, 80};

// The folder exactly as it ships (dist/Halvex beside the build's bin folder), copied to a folder of its own.
std::wstring CopyShippedFolder(const wchar_t* name) {
    const std::wstring from = Folder(OwnFolder()) + L"\\dist\\Halvex", to = CurrentFolder() + L"\\" + name;
    _wsystem((L"cmd /c rmdir /s /q \"" + to + L"\" 2>nul").c_str());
    _wsystem((L"cmd /c xcopy /e /i /q /y \"" + from + L"\" \"" + to + L"\" >nul").c_str());
    // A folder that ran before would bring its settings and log along.
    DeleteFileW((to + L"\\halvex_data.json").c_str());
    _wsystem((L"cmd /c rmdir /s /q \"" + to + L"\\LOG\" 2>nul").c_str());
    return to;
}

std::string ReadFile(const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

class Simulator {
public:
    explicit Simulator(const std::wstring& scenario) : scenario_(scenario) {
        DeleteFileW(scenario.c_str());
        std::wstring command = L"\"" + OwnFolder() + L"\\camsim.exe\" --port 0 --announce \"" + scenario + L"\"";
        STARTUPINFOW si{sizeof(si)};
        started_ =
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
    }
    ~Simulator() {
        if (!started_) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        DeleteFileW(scenario_.c_str());
    }
    // The port from the announcement, once the simulator has written it; 0 when it did not in time.
    int WaitForPort(DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        const std::regex port("port=([0-9]+)");
        while (started_ && GetTickCount64() < end) {
            std::smatch m;
            const std::string text = ReadFile(scenario_);
            if (std::regex_search(text, m, port)) return std::stoi(m[1].str());
            Sleep(100);
        }
        return 0;
    }

private:
    std::wstring scenario_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

void MoveTo(HWND main, POINT at) {
    RECT w;
    GetWindowRect(main, &w);
    const int x = w.left + at.x, y = w.top + at.y;
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(move));
}

void Click(HWND main, POINT at) {
    MoveTo(main, at);
    Sleep(300);
    INPUT press[1]{};
    press[0].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, press, sizeof(INPUT));
    Sleep(100);
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, press, sizeof(INPUT));
    Sleep(300);
}

void Type(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT key[2]{};
        key[0].type = key[1].type = INPUT_KEYBOARD;
        key[0].ki.wScan = key[1].ki.wScan = c;
        key[0].ki.dwFlags = KEYEVENTF_UNICODE;
        key[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, key, sizeof(INPUT));
        Sleep(30);
    }
}

void PressKey(WORD vk) {
    INPUT key[2]{};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = vk;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, key, sizeof(INPUT));
    Sleep(100);
}

// The spread (standard deviation, 0..255) of the grey levels the screen shows inside a child window: an empty
// pane is a flat fill, a thermal picture is not.
double ScreenSpread(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return -1.0;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    double sum = 0.0, squares = 0.0;
    const auto* px = static_cast<const uint8_t*>(bits);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i) {
        const double grey = (px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2]) / 3.0;
        sum += grey;
        squares += grey * grey;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Waits until the program's log holds a line that many times; false when it did not in time.
bool WaitForLog(const std::wstring& folder, const std::string& line, DWORD ms, size_t times = 1) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        if (Count(ReadLog(folder), line) >= times) return true;
        Sleep(250);
    }
    return false;
}

// Types an address into the camera list and presses connect.
void ConnectTo(HWND main, const std::wstring& address) {
    Click(main, kCameraList);
    // The list's edit box opens with its text selected, so that typing replaces it; a busy machine is slow.
    Sleep(1500);
    Type(address);
    PressKey(VK_RETURN);
    Click(main, kConnect);
}

// The recordings of today under the output folder the program stored in its settings, largest first.
std::vector<std::pair<std::wstring, ULONGLONG>> Recordings(const std::string& settings) {
    std::vector<std::pair<std::wstring, ULONGLONG>> found;
    std::smatch m;
    if (!std::regex_search(settings, m, std::regex(R"re("OUTPUT_PATH"\s*:\s*"([^"]*)")re"))) return found;
    const std::string quoted = m[1].str();
    std::string utf8;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
        utf8 += quoted[i];
    }
    std::wstring folder(utf8.size(), L'\0');
    folder.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                          folder.data(), static_cast<int>(folder.size()))));
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t day[16];
    swprintf(day, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    const std::wstring raw = folder + L"\\" + day + L"\\RAW\\";
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((raw + L"*.qtf").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        found.emplace_back(raw + data.cFileName, (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return found;
}

TEST(HalvexLive, ConnectsByTypedAddressShowsFramesKeepsAToggleAndClosesWhileRecording) {
    const std::wstring folder = CopyShippedFolder(L"live");
    const std::wstring scenario = CurrentFolder() + L"\\camsim-live.scenario";
    Simulator simulator(scenario);
    const int port = simulator.WaitForPort(60000);
    ASSERT_GT(port, 0) << "the simulator did not announce itself";
    SetEnvironmentVariableW(L"HALVEX_DNSSD_SCENARIO", scenario.c_str());

    ProgramRun run(folder, true);
    ASSERT_TRUE(run.Started());
    HWND main = run.WaitForMainWindow(60000, nullptr);
    ASSERT_NE(main, nullptr) << "no main window";
    SetForegroundWindow(main);
    HWND image = GetDlgItem(main, 1000);
    ASSERT_NE(image, nullptr);

    // Discovery lists the simulator; the list can be opened once its search animation is over.
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    const double idle = ScreenSpread(image);

    // A port where nothing listens fails and says so; an address that is none is ignored without a word.
    ConnectTo(main, L"127.0.0.1:1");
    ASSERT_TRUE(WaitForLog(folder, ">> [E] < ThermalCamera > camera connect fail.", 30000)) << ReadLog(folder);
    ConnectTo(main, L"300.1.1.1:" + std::to_wstring(port));
    Sleep(3000);
    EXPECT_EQ(Count(ReadLog(folder), "camera connect fail."), 1u) << ReadLog(folder);
    EXPECT_EQ(Count(ReadLog(folder), "camera connect success."), 0u) << ReadLog(folder);

    // The simulator listens on a port of its own, so the operator types the address with it.
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);

    // The history pane told the operator the same: each attempt names the address as typed, in white; the
    // failure is red, the success green; the invalid address left no row.
    {
        const std::vector<HistoryRow> rows = run.HistoryRows();
        ASSERT_EQ(rows.size(), 4u);
        const std::wstring typed = L"127.0.0.1:" + std::to_wstring(port);
        EXPECT_NE(rows[0].text.find(L"127.0.0.1:1"), std::wstring::npos) << rows[0].text;
        EXPECT_EQ(std::vector<int>({rows[0].r, rows[0].g, rows[0].b}), std::vector<int>({255, 255, 255}));
        EXPECT_EQ(std::vector<int>({rows[1].r, rows[1].g, rows[1].b}), std::vector<int>({199, 99, 92}));
        EXPECT_NE(rows[2].text.find(typed), std::wstring::npos) << rows[2].text;
        EXPECT_EQ(std::vector<int>({rows[3].r, rows[3].g, rows[3].b}), std::vector<int>({158, 234, 215}));
    }

    // Frames reach the image pane: the idle logo on its dark ground gives way to a picture with far more spread.
    double live = 0.0;
    for (int i = 0; i < 80 && live < 20.0; ++i) {
        Sleep(250);
        live = ScreenSpread(image);
    }
    EXPECT_GT(live, 20.0) << "no picture in the image pane after the connect (idle spread " << idle << ")";

    // A view toggle goes into the settings under the camera's MAC address, with the address as typed.
    Click(main, kMirrorToggle);
    Sleep(1500);

    // Closed while a raw recording runs: the program ends promptly and the recording holds the frames.
    Click(main, kRawRecord);
    Sleep(3000);
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run.Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
    const std::string log = ReadLog(folder);
    EXPECT_NE(InOrder(log, {"camera connect success.", "< ThermalCamera > thermal release.",
                            "< ThermalCamera > thermal release finish!."}),
              std::string::npos)
        << log;

    const std::string settings = ReadFile(folder + L"\\halvex_data.json");
    const std::regex camera(R"re("00:1B:5A:10:20:30"\s*:\s*\{\s*"GENERAL"\s*:\s*\{[^}]*\})re");
    std::smatch section;
    ASSERT_TRUE(std::regex_search(settings, section, camera)) << settings;
    const std::string general = section[0].str();
    EXPECT_NE(general.find("\"MIRROR\" : \"1\""), std::string::npos) << general;
    EXPECT_NE(general.find("\"IP_ADDR\" : \"127.0.0.1:" + std::to_string(port) + "\""), std::string::npos) << general;

    const auto recordings = Recordings(settings);
    ASSERT_FALSE(recordings.empty()) << "no .qtf under the output folder of " << settings;
    // More than one raw 384 x 288 frame of 16 bits.
    EXPECT_GT(recordings.front().second, 384ull * 288 * 2)
        << std::string(recordings.front().first.begin(), recordings.front().first.end());
}

}  // namespace
