#pragma once
// What an operator does to the real program, for the end-to-end tests: the camera simulator announced through
// the DNS-SD stand-in, the shipped program folder, real mouse and keyboard input (SendInput), what the screen
// shows, the program's log and files, and the file dialogs it opens.
#include <windows.h>

#include <tlhelp32.h>

#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Where the operator's targets are in the 1440 x 1000 main window (window coordinates).
constexpr POINT kCameraList{720, 145};
constexpr POINT kConnect{1358, 146};
constexpr POINT kClose{1408, 22};
constexpr POINT kMirrorToggle{31, 496};
constexpr POINT kRawRecord{150, 80};
constexpr POINT kOpenRecording{26, 146};
constexpr POINT kDisconnect{1408, 146};
constexpr POINT kRectangleTool{31, 316};
// The toolbar's chart panel switch, and the source bar's connect and disconnect buttons while the chart panel
// is shown (the source bar then ends left of it).
constexpr POINT kChartPanelSwitch{950, 80};
constexpr POINT kConnectBesideCharts{998, 146};
constexpr POINT kDisconnectBesideCharts{1048, 146};
// The toolbar's statistics panel switch, and the statistics table it shows under the image.
constexpr POINT kStatisticsPanelSwitch{1050, 80};
constexpr int kStatisticsPane = 1010;
// The edit box of the camera list, which holds the list's text.
constexpr int kCameraListEdit = 40017;

// The folder exactly as it ships (dist/Halvex beside the build's bin folder), copied to a folder of its own.
inline std::wstring CopyShippedFolder(const wchar_t* name) {
    const std::wstring from = Folder(OwnFolder()) + L"\\dist\\Halvex", to = CurrentFolder() + L"\\" + name;
    RemoveFolder(to);
    CopyFolder(from, to);
    // A folder that ran before would bring its settings and log along.
    DeleteFileW((to + L"\\halvex_data.json").c_str());
    RemoveFolder(to + L"\\LOG");
    return to;
}

class Simulator {
public:
    // options: more of the simulator's command line (a scene, a model).
    explicit Simulator(const std::wstring& scenario, const std::wstring& options = L"") : scenario_(scenario) {
        DeleteFileW(scenario.c_str());
        std::wstring command =
            L"\"" + OwnFolder() + L"\\camsim.exe\" --port 0 --announce \"" + scenario + L"\" " + options;
        STARTUPINFOW si{sizeof(si)};
        started_ =
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
    }
    ~Simulator() {
        LetGo();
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

    // Every thread of the simulator stops where it is, as a camera that hangs with its connection open; false
    // when no thread could be held.
    bool Hold() {
        HANDLE snapshot = started_ ? CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0) : INVALID_HANDLE_VALUE;
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        THREADENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != pi_.dwProcessId) continue;
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
            if (!thread) continue;
            if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
                CloseHandle(thread);
                continue;
            }
            held_.push_back(thread);
        }
        CloseHandle(snapshot);
        return !held_.empty();
    }
    // The held threads go on.
    void LetGo() {
        for (HANDLE thread : held_) {
            ResumeThread(thread);
            CloseHandle(thread);
        }
        held_.clear();
    }

private:
    std::wstring scenario_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    std::vector<HANDLE> held_;
};

inline void MoveTo(HWND main, POINT at) {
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

// Returns when the button was let go (GetTickCount64), which is when the click is done for the program.
inline ULONGLONG Click(HWND main, POINT at) {
    MoveTo(main, at);
    Sleep(300);
    INPUT press[1]{};
    press[0].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, press, sizeof(INPUT));
    Sleep(100);
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, press, sizeof(INPUT));
    const ULONGLONG released = GetTickCount64();
    Sleep(300);
    return released;
}

inline void Type(const std::wstring& text) {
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

inline void PressKey(WORD vk) {
    INPUT key[2]{};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = vk;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, key, sizeof(INPUT));
    Sleep(100);
}

// Ctrl+A: an edit box selects its whole text, so that what is typed next replaces it.
inline void SelectAll() {
    INPUT keys[4]{};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = keys[2].ki.wVk = 'A';
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    Sleep(100);
}

// The screen's pixels inside a rectangle (screen coordinates), taken in one copy: a look pixel by pixel asks the
// display for each one, and on a loaded machine a look at a pane outlasted the wait it was made in.
class ScreenGrab {
public:
    explicit ScreenGrab(const RECT& r) : left_(r.left), top_(r.top) {
        width_ = std::max<int>(0, r.right - r.left);
        height_ = std::max<int>(0, r.bottom - r.top);
        Copy([this](HDC memory, HDC screen) { BitBlt(memory, 0, 0, width_, height_, screen, left_, top_, SRCCOPY); });
    }
    // Only `rows` rows of the rectangle, spread evenly over it, each copied on its own into one bitmap: a look at
    // a few rows of a large pane takes a fraction of a look at all of it. Row i of the grab is the screen's row
    // RowY(i); At reads a grab of the whole rectangle only.
    ScreenGrab(const RECT& r, int rows) : left_(r.left), top_(r.top), spread_(std::max<int>(0, r.bottom - r.top)) {
        width_ = std::max<int>(0, r.right - r.left);
        height_ = spread_ ? std::max(0, rows) : 0;
        Copy([this](HDC memory, HDC screen) {
            for (int i = 0; i < height_; ++i) BitBlt(memory, 0, i, width_, 1, screen, left_, RowY(i), SRCCOPY);
        });
    }
    int RowY(int i) const { return spread_ ? top_ + (2 * i + 1) * spread_ / (2 * height_) : top_ + i; }
    // The pixel at a screen point; black outside the rectangle.
    COLORREF At(int x, int y) const {
        x -= left_;
        y -= top_;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return RGB(0, 0, 0);
        const uint8_t* p = &bgra_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        return RGB(p[2], p[1], p[0]);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Bgra() const { return bgra_; }

private:
    template <class Blit>
    void Copy(Blit blit) {
        if (!width_ || !height_) return;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        blit(memory, screen);
        const auto* px = static_cast<const uint8_t*>(bits);
        bgra_.assign(px, px + size_t(width_) * size_t(height_) * 4);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    int left_, top_, width_ = 0, height_ = 0;
    // The height the rows of a grab of rows are spread over; 0 for a grab of the whole rectangle.
    int spread_ = 0;
    std::vector<uint8_t> bgra_;
};

// The spread (standard deviation, 0..255) of the grey levels the screen shows inside a child window: an empty
// pane is a flat fill, a thermal picture is not.
inline double ScreenSpread(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    const ScreenGrab grab(r);
    if (grab.Width() <= 0 || grab.Height() <= 0) return -1.0;
    double sum = 0.0, squares = 0.0;
    const std::vector<uint8_t>& px = grab.Bgra();
    const size_t n = static_cast<size_t>(grab.Width()) * static_cast<size_t>(grab.Height());
    for (size_t i = 0; i < n; ++i) {
        const double grey = (px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2]) / 3.0;
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

// The largest difference between the red and blue of a pixel that the screen shows inside a child window: 0 for
// a grey picture, large for a coloured one.
inline int ScreenColourfulness(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    HDC screen = GetDC(nullptr);
    int most = 0;
    for (int y = r.top + 5; y < r.bottom - 5; y += 7)
        for (int x = r.left + 5; x < r.right - 5; x += 5) {
            const COLORREF c = GetPixel(screen, x, y);
            most = std::max(most, std::abs(int(GetRValue(c)) - int(GetBValue(c))));
        }
    ReleaseDC(nullptr, screen);
    return most;
}

inline bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(200);
    }
}

// Waits until the main window's thread has taken a message from its message loop (a modal dialog's loop counts):
// whatever it was busy with when this was called, such as making a dialog that is on the screen already, is over,
// and input sent from now on is taken after it. It posts the camera list's edit box a new text limit, which only
// the loop takes, and reads it back with a message that any wait serving sent messages answers; the limit is
// then put back, so that the box is left as it was. False when the loop did not come round in time.
inline bool WaitForMessageLoop(HWND main, DWORD ms) {
    HWND box = GetDlgItem(main, kCameraListEdit);
    // 0 while the thread is busy: the read is a message the thread has to take too.
    auto limit = [box]() -> UINT {
        DWORD_PTR value = 0;
        return SendMessageTimeoutW(box, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 1000, &value) ? UINT(value) : 0;
    };
    UINT before = 0;
    if (!WaitUntil([&] { return (before = limit()) > 1; }, ms)) return false;
    auto set = [&](UINT want) {
        return PostMessageW(box, EM_SETLIMITTEXT, want, 0) && WaitUntil([&] { return limit() == want; }, ms);
    };
    return set(before - 1) && set(before);
}

// A string the program shows in English, from its language module.
inline std::wstring ProgramText(const std::wstring& folder, UINT id) {
    HMODULE texts = LoadLibraryExW((folder + L"\\Language\\Resource_eng.dll").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!texts) return L"(no language module)";
    wchar_t text[256] = {};
    LoadStringW(texts, id, text, 256);
    FreeLibrary(texts);
    return text;
}

inline void Drag(HWND main, POINT from, POINT to) {
    MoveTo(main, from);
    Sleep(200);
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &button, sizeof(INPUT));
    for (int step = 1; step <= 5; ++step) {
        Sleep(60);
        MoveTo(main, POINT{from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5});
    }
    Sleep(200);
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &button, sizeof(INPUT));
    Sleep(300);
}

// A point of a pane, in window coordinates, from its centre.
inline POINT InPane(HWND main, HWND pane, int dx, int dy) {
    RECT w, p;
    GetWindowRect(main, &w);
    GetWindowRect(pane, &p);
    return POINT{(p.left + p.right) / 2 - w.left + dx, (p.top + p.bottom) / 2 - w.top + dy};
}

struct WindowList {
    DWORD pid;
    HWND main;
    std::vector<HWND> found;
    SIZE least{0, 0};
    SIZE most{100000, 100000};
};

// The process's visible top-level windows other than the main window whose size is within the bounds, topmost
// first.
inline std::vector<HWND> ProcessWindows(DWORD pid, HWND main, SIZE least, SIZE most) {
    WindowList list{pid, main, {}, least, most};
    EnumWindows(
        [](HWND w, LPARAM param) -> BOOL {
            auto* l = reinterpret_cast<WindowList*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            RECT r;
            GetWindowRect(w, &r);
            const LONG width = r.right - r.left, height = r.bottom - r.top;
            if (owner == l->pid && w != l->main && IsWindowVisible(w) && width >= l->least.cx &&
                height >= l->least.cy && width <= l->most.cx && height <= l->most.cy)
                l->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list.found;
}

// The pop-out charts (tooltips and menus are smaller).
inline std::vector<HWND> PopoutWindows(DWORD pid, HWND main) {
    return ProcessWindows(pid, main, SIZE{300, 200}, SIZE{100000, 100000});
}

// The docked charts once the chart panel shows them, in their rows: histogram, profile, time plot, waveform.
inline std::vector<HWND> DockedCharts(HWND main) {
    WindowList list{0, main, {}};
    EnumChildWindows(
        main,
        [](HWND w, LPARAM param) -> BOOL {
            auto* l = reinterpret_cast<WindowList*>(param);
            RECT r;
            GetWindowRect(w, &r);
            if (GetParent(w) == l->main && GetDlgCtrlID(w) == 0 && IsWindowVisible(w) && r.right - r.left > 100)
                l->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    std::sort(list.found.begin(), list.found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return list.found;
}

// Makes the main window the active one and waits until it is. Under Wine SetForegroundWindow returns before the
// main window's thread has taken the activation from a pop-out (the foreground is then no window at all for a
// while), and a click sent meanwhile reaches a window that is not active yet.
inline void BringMainToFront(HWND main) {
    SetForegroundWindow(main);
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetForegroundWindow() != main && GetTickCount64() < end) Sleep(20);
}

// A thread of the program, suspended by the test: it runs no further until Resume (or the end of the test).
class HeldThread {
public:
    explicit HeldThread(DWORD id) : handle_(id ? OpenThread(THREAD_SUSPEND_RESUME, FALSE, id) : nullptr) {
        held_ = handle_ && SuspendThread(handle_) != static_cast<DWORD>(-1);
    }
    ~HeldThread() {
        Resume();
        if (handle_) CloseHandle(handle_);
    }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;
    explicit operator bool() const { return held_; }
    void Resume() {
        if (held_) ResumeThread(handle_);
        held_ = false;
    }

private:
    HANDLE handle_;
    bool held_ = false;
};

// The thread of the process with that name (the program names its workers), or 0.
inline DWORD NamedThread(DWORD pid, const wchar_t* name) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (!describe || snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more && !found; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        PWSTR text = nullptr;
        if (thread && SUCCEEDED(describe(thread, &text)) && text) {
            if (wcscmp(text, name) == 0) found = entry.th32ThreadID;
            LocalFree(text);
        }
        if (thread) CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return found;
}

// The thread of a docked chart: the window's children that another thread of the program made.
inline DWORD DockedChartThread(HWND main) {
    struct Search {
        DWORD mainThread;
        DWORD found;
    } search{GetWindowThreadProcessId(main, nullptr), 0};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            const DWORD thread = GetWindowThreadProcessId(child, nullptr);
            if (thread == s->mainThread) return TRUE;
            s->found = thread;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The pop-out button of a docked chart is its title; clicked near its right end, where no pop-out (centred
// on the screen) covers it.
inline void ClickTitle(HWND main, HWND chart) {
    BringMainToFront(main);
    RECT c, m;
    GetWindowRect(chart, &c);
    GetWindowRect(main, &m);
    Click(main, POINT{c.right - 120 - m.left, c.top + 20 - m.top});
}

// Waits until that many pop-outs are shown, then lets the newest settle: under Wine a chart's first paints take
// a while, and it is centred after it is shown, so a click that comes at once can miss.
inline bool WaitForPopouts(DWORD pid, HWND main, size_t count, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        if (PopoutWindows(pid, main).size() == count) {
            Sleep(3000);
            return PopoutWindows(pid, main).size() == count;
        }
        Sleep(200);
    }
    return false;
}

inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Waits until the program's log holds a line that many times; false when it did not in time.
inline bool WaitForLog(const std::wstring& folder, const std::string& line, DWORD ms, size_t times = 1) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        if (Count(ReadLog(folder), line) >= times) return true;
        Sleep(250);
    }
    return false;
}

inline std::wstring ControlText(HWND control) {
    wchar_t text[MAX_PATH] = {};
    SendMessageW(control, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
    return text;
}

inline bool HasKeyboardFocus(HWND control) {
    GUITHREADINFO info{sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(control, nullptr), &info) && info.hwndFocus == control;
}

// Types an address into the camera list and presses connect (where it is while the chart panel is hidden).
inline void ConnectTo(HWND main, const std::wstring& address, POINT connect = kConnect) {
    HWND edit = GetDlgItem(main, kCameraListEdit);
    Click(main, kCameraList);
    // The list's edit box takes the focus with its text selected, so that typing replaces it. Keys typed before
    // it has the focus go to the main window: on a busy machine the first digits of the address were lost.
    WaitUntil([&] { return HasKeyboardFocus(edit); }, 10000);
    Sleep(300);
    Type(address);
    if (!WaitUntil([&] { return ControlText(edit) == address; }, 5000)) {
        // Typed again over whatever arrived.
        SelectAll();
        Type(address);
        WaitUntil([&] { return ControlText(edit) == address; }, 5000);
    }
    PressKey(VK_RETURN);
    Click(main, connect);
}

// The recordings of today under the output folder the program stored in its settings, largest first.
inline std::vector<std::pair<std::wstring, ULONGLONG>> Recordings(const std::string& settings) {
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

struct DialogSearch {
    DWORD pid;
    HWND exclude;
    HWND found = nullptr;
};

inline BOOL CALLBACK FindFileDialog(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<DialogSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || window == s->exclude || !IsWindowVisible(window)) return TRUE;
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (wcscmp(cls, L"#32770") != 0) return TRUE;
    s->found = window;
    return FALSE;
}

// The file-name box of a common file dialog: the explorer-style combo (1148) or the older edit (1152).
inline HWND FileNameBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, 1148);
    if (box) {
        // The combo's own edit takes the text.
        if (HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr)) return edit;
        return box;
    }
    return GetDlgItem(dialog, 1152);
}

// Answers the file dialog the program opens with a path: waits for it, puts the path into its file-name box
// and presses its OK button; a question that follows (replace the file?) is answered yes. False when no dialog
// came, or it was still open afterwards.
inline bool ChooseFileInDialog(HANDLE process, const std::wstring& path, DWORD ms = 20000) {
    const DWORD pid = GetProcessId(process);
    const ULONGLONG end = GetTickCount64() + ms;
    HWND dialog = nullptr;
    while (!dialog && GetTickCount64() < end) {
        DialogSearch s{pid, nullptr};
        EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&s));
        if (s.found && FileNameBox(s.found)) dialog = s.found;
        if (!dialog) Sleep(200);
    }
    if (!dialog) return false;
    Sleep(500);
    SendMessageW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    while (GetTickCount64() < end) {
        Sleep(300);
        if (!IsWindow(dialog)) return true;
        // An overwrite question is a second dialog of the same process.
        DialogSearch s{pid, dialog};
        EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&s));
        if (s.found && GetDlgItem(s.found, IDYES))
            PostMessageW(s.found, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(s.found, IDYES)));
    }
    return !IsWindow(dialog);
}

// Starts the program of that folder under the test's debugger, with discovery reading the simulator's
// announcement, and brings its main window to the front.
inline void StartShippedProgram(const std::wstring& folder, const std::wstring& scenario,
                                std::unique_ptr<ProgramRun>& run, HWND& main) {
    SetEnvironmentVariableW(L"HALVEX_DNSSD_SCENARIO", scenario.c_str());
    run = std::make_unique<ProgramRun>(folder, true);
    ASSERT_TRUE(run->Started()) << "the program did not start, error " << run->StartError();
    main = run->WaitForMainWindow(120000, nullptr);
    ASSERT_NE(main, nullptr) << "no main window";
    SetForegroundWindow(main);
}

// The settings a test starts from: English (the trace carries the history rows in the ANSI code page) and an
// output folder of the test's own, inside its program folder, where no other run's outputs land (the default
// folder is the user's documents, which every program and test run on the machine shares); optionally more
// sections for the simulator's camera.
inline std::string StartSettings(const wchar_t* name, const std::string& camera = std::string()) {
    std::string output;
    for (wchar_t c : CurrentFolder() + L"\\" + name + L"\\output") {
        if (c == L'\\') output += '\\';
        output += static_cast<char>(c);
    }
    std::string text = "{ \"ENVIRONMENT\" : { \"LANGUAGE\" : \"1\", \"OUTPUT_PATH\" : \"" + output + "\" }";
    if (!camera.empty()) text += ", \"THERMAL_CAMERA\" : { \"00:1B:5A:10:20:30\" : { " + camera + " } }";
    return text + " }\n";
}

// A test of the shipped program beside the simulator. Launch copies the folder under that name (with a
// settings file to start from, if given), starts the simulator and the program (under the test's debugger, which keeps its trace lines), and returns once the
// main window is up and in front.
class ShippedProgramTest : public ::testing::Test {
protected:
    void Launch(const wchar_t* name, const char* settings = nullptr) {
        folder = CopyShippedFolder(name);
        if (settings) {
            // The program starts from these settings instead of its defaults.
            FILE* f = _wfopen((folder + L"\\halvex_data.json").c_str(), L"wb");
            ASSERT_NE(f, nullptr);
            fputs(settings, f);
            fclose(f);
        }
        const std::wstring scenario = CurrentFolder() + L"\\camsim-" + name + L".scenario";
        simulator = std::make_unique<Simulator>(scenario);
        port = simulator->WaitForPort(60000);
        ASSERT_GT(port, 0) << "the simulator did not announce itself";
        ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, scenario, run, main));
    }

    // The test's output folder (see StartSettings), removed once the program is gone: recordings are tens of
    // megabytes, and none is left behind.
    void RemoveOutputFolder() {
        if (run && WaitForSingleObject(run->Process(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(run->Process(), 99);
            WaitForSingleObject(run->Process(), 10000);
        }
        if (!folder.empty()) RemoveFolder(folder + L"\\output");
    }

    std::wstring folder;
    // Declared before the program, so that the program is ended first.
    std::unique_ptr<Simulator> simulator;
    int port = 0;
    std::unique_ptr<ProgramRun> run;
    HWND main = nullptr;
};

}  // namespace
