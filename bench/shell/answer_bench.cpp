// How long the main window goes without answering: from the moment it first appears (not its first paint), with
// the camera list clicked at once and again every 200 ms for the first 3 s while discovery's start-up search
// runs, over several starts; then while an operator connects to a camera and opens a recording. The shipped
// program against the camera simulator (announced through DNS-SD, so that the search finds it), worked through
// real input, while a second thread asks the main window every 50 ms (WM_NULL through SendMessageTimeout) and
// notes how long each answer took. Prints, per start and per phase, the slowest answer and when it came, and
// every answer slower than 250 ms. Then, with a camera live, every menu and dialog opened twice as an operator
// opens them, and the time from the click to each window shown and drawn, and from the click of a correction's
// Apply to the picture showing it, beside the same measure of a window of the benchmark's own (dialog_openings.h;
// the figures of record are with --model 1024x768).
//   scripts/wine-run build/bin/shell_answer_bench.exe [--model WxH] [--seconds S] [--starts N] [--click-every MS]
//                                                     [--startup-only | --dialogs]
//                                                     [--trace start|connect|open|dialogs]
// --click-every 0 starts the program without clicking it, for comparison; --dialogs runs the dialogs phase alone.
// Winsock before windows.h: the SDK header needs it.
#include <winsock2.h>
#include <windows.h>

#include "camsim.h"
#include "dialog_openings.h"
#include "operator_input.h"
#include "prober.h"
#include "qvlink/qvlink.h"
#include "replies.h"
#include "scene.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The slowest answer of the phase.
ULONGLONG Report(const char* phase, Prober& prober, ULONGLONG from, ULONGLONG until = ~0ULL) {
    const std::vector<Answer> answers = prober.Since(from, until);
    Answer slowest{from, 0};
    for (const Answer& a : answers)
        if (a.took > slowest.took) slowest = a;
    std::printf("%-22s %5zu asks, slowest answer %5llu ms at +%llu ms\n", phase, answers.size(), slowest.took,
                slowest.asked - from);
    for (const Answer& a : answers)
        if (a.took > 250) std::printf("%22s   %5llu ms at +%llu ms\n", "", a.took, a.asked - from);
    return slowest.took;
}

// The main window the moment it is shown: looked for every few milliseconds, not every 100 as the tests do, so
// that what the window does right after it appears is measured too. The start-up message box (no DNS-SD
// service) is answered.
HWND WaitForAppearance(ProgramRun& run, DWORD ms) {
    const DWORD pid = GetProcessId(run.Process());
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        Search s{pid};
        EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&s));
        if (s.main) return s.main;
        if (s.box) PostMessageW(s.box, WM_COMMAND, IDOK, 0);
        if (WaitForSingleObject(run.Process(), 2) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// An operator who clicks the camera list as soon as the window is there, and again and again while it searches:
// a click (press and release in one piece of input) at `from`, then every `everyMs` until `forMs` have passed.
// Input is queued, so a window that does not answer does not hold the clicks up.
class ListClicker {
public:
    ListClicker(HWND main, ULONGLONG from, DWORD forMs, DWORD everyMs)
        : thread_([=, this] {
              for (ULONGLONG due = from; due < from + forMs; due += everyMs) {
                  const ULONGLONG now = GetTickCount64();
                  if (due > now) Sleep(DWORD(due - now));
                  ClickAt(main, kCameraList);
                  ++clicks_;
              }
          }) {}
    ~ListClicker() {
        if (thread_.joinable()) thread_.join();
    }
    // Once every click is made.
    int Clicks() {
        if (thread_.joinable()) thread_.join();
        return clicks_;
    }

private:
    static void ClickAt(HWND main, POINT at) {
        RECT w;
        GetWindowRect(main, &w);
        const int x = w.left + at.x, y = w.top + at.y;
        INPUT input[3]{};
        for (INPUT& i : input) i.type = INPUT_MOUSE;
        input[0].mi.dx = static_cast<LONG>((x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
        input[0].mi.dy = static_cast<LONG>((y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
        input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(3, input, sizeof(INPUT));
    }

    std::atomic<int> clicks_{0};
    std::thread thread_;
};

constexpr DWORD kStartUpMs = 3000;
// 0: the camera list is not clicked, for a start-up to compare with.
DWORD g_clickEveryMs = 200;

// One start of the program, measured from its window's first appearance for the first 3 s while the camera list
// is clicked; the slowest answer, or ~0 when the window never came.
ULONGLONG MeasureStart(const std::wstring& folder, int index, bool trace) {
    ProgramRun run(folder);
    HWND main = run.Started() ? WaitForAppearance(run, 60000) : nullptr;
    if (!main) {
        std::printf("start %d: no main window\n", index);
        return ~0ULL;
    }
    const ULONGLONG from = GetTickCount64();
    SYSTEMTIME shown;
    GetLocalTime(&shown);
    ULONGLONG slowest = 0;
    {
        Prober prober(main, GetProcessId(run.Process()), trace);
        prober.Arm(trace);
        SetForegroundWindow(main);
        ListClicker clicker(main, from, g_clickEveryMs ? kStartUpMs : 0, g_clickEveryMs);
        const int clicks = clicker.Clicks();
        // The asks of the first 3 s are all answered (or given up after 20 s) before they are reported.
        const ULONGLONG until = from + kStartUpMs;
        while (GetTickCount64() < until) Sleep(20);
        while (!prober.Settled(until) && GetTickCount64() < until + 30000) Sleep(20);
        prober.Arm(false);
        char phase[40];
        std::snprintf(phase, sizeof phase, "start %d (%d clicks)", index, clicks);
        // The time of day, to find the moment in the program's log.
        std::printf("start %d: the window appeared at %02u:%02u:%02u.%03u\n", index, shown.wHour, shown.wMinute,
                    shown.wSecond, shown.wMilliseconds);
        slowest = Report(phase, prober, from, until);
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(run.Process(), 30000) != WAIT_OBJECT_0) std::printf("start %d: the program did not end\n", index);
    return slowest;
}

bool WriteRecording(const std::wstring& path, const camsim::Model& model, int frames) {
    IRF_IR_FILE_HEADER_T fileHeader{};
    IRF_IR_DATA_HEADER_T dataHeader{};
    fileHeader.version = 33;
    fileHeader.width = uint16_t(model.width);
    fileHeader.height = uint16_t(model.height);
    camsim::Settings settings;
    settings.model = model;
    const std::vector<uint8_t> block = camsim::BuildDataBlock(settings);
    std::copy(block.begin(), block.end(), dataHeader.dataBlock);
    const std::string name(path.begin(), path.end());
    FILE* file = nullptr;
    if (QVAPI_CreateQTF(&file, name.c_str(), &fileHeader, &dataHeader) != 1) return false;
    camsim::FrameRenderer renderer(model, camsim::Scene::Spots);
    std::vector<uint16_t> frame(camsim::FrameValues(model));
    uint32_t counter = 0;
    bool ok = true;
    for (int i = 1; i <= frames && ok; ++i) {
        renderer.Render(uint32_t(i), reinterpret_cast<uint8_t*>(frame.data()));
        IRF_WRITE_TEMPORARY_T row{};
        row.marker = IRF_FRAME_MARKER;
        row.time = 1700000000 + i;
        ok = QVAPI_Write_v2(file, frame.data(), uint32_t(model.width * model.height), &counter, 33, &row,
                            IRF_FILE_SIZE_600MB) == 1;
    }
    IRF_IR_CAM_DATA_T writer{};
    QVAPI_CloseQTF(&file, &writer);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring model = L"384x288";
    DWORD seconds = 10;
    std::string trace;  // the phase to trace: start, connect or open
    int starts = 5;
    bool startupOnly = false;
    bool dialogsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            const std::string v = argv[++i];
            model.assign(v.begin(), v.end());
        } else if (arg == "--trace" && i + 1 < argc) {
            trace = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = DWORD(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--starts" && i + 1 < argc) {
            starts = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--click-every" && i + 1 < argc) {
            g_clickEveryMs = DWORD(std::max(0, std::atoi(argv[++i])));
        } else if (arg == "--startup-only") {
            startupOnly = true;
        } else if (arg == "--dialogs") {
            dialogsOnly = true;
        } else {
            std::printf("usage: shell_answer_bench.exe [--model WxH] [--seconds S] [--starts N] [--click-every MS] "
                        "[--startup-only | --dialogs] "
                        "[--trace start|connect|open|dialogs]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    const std::optional<camsim::Model> sensor = camsim::ParseModel(std::string(model.begin(), model.end()));
    if (!sensor) {
        std::printf("unknown model\n");
        return 2;
    }

    if (dialogsOnly) return openings::Run(model, trace == "dialogs") ? 0 : 1;

    const std::wstring work = Folder(OwnFolder()) + L"\\answer";
    CreateDirectoryW(work.c_str(), nullptr);
    SetCurrentDirectoryW(work.c_str());
    const std::wstring recording = CurrentFolder() + L"\\answer_bench.qtf";
    if (!WriteRecording(recording, *sensor, 300)) {
        std::printf("cannot write the recording\n");
        return 1;
    }
    const std::wstring folder = CopyShippedFolder(L"Halvex");
    Simulator simulator(CurrentFolder() + L"\\camsim-answer.scenario", L"--model " + model);
    const int port = simulator.WaitForPort(60000);
    if (port <= 0) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    // Discovery finds the simulator, as it finds a camera on the network.
    SetEnvironmentVariableW(L"HALVEX_DNSSD_SCENARIO", (CurrentFolder() + L"\\camsim-answer.scenario").c_str());
    std::wprintf(L"Halvex against the simulator (%ls), the main window asked every 50 ms\n", model.c_str());
    std::printf("start-up: from the window's appearance for %lu ms, the camera list clicked every %lu ms\n",
                static_cast<unsigned long>(kStartUpMs), static_cast<unsigned long>(g_clickEveryMs));
    ULONGLONG worst = 0;
    for (int n = 1; n <= starts; ++n) {
        const ULONGLONG slowest = MeasureStart(folder, n, trace == "start");
        if (slowest == ~0ULL) return 1;
        worst = std::max(worst, slowest);
    }
    std::printf("start-up, worst answer over %d starts: %llu ms\n", starts, worst);
    if (startupOnly) return 0;

    ProgramRun run(folder);
    HWND main = run.Started() ? run.WaitForMainWindow(60000, nullptr) : nullptr;
    if (!main) {
        std::printf("no main window\n");
        return 1;
    }
    ULONGLONG from = 0;
    Prober prober(main, GetProcessId(run.Process()), !trace.empty());
    SetForegroundWindow(main);
    // The start-up search is over before the operator types an address.
    Sleep(3000);
    std::printf("%lu s per phase\n", static_cast<unsigned long>(seconds));

    bool connected = false;
    for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
        from = GetTickCount64();
        ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
        prober.Arm(trace == "connect");
        connected = WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000);
    }
    if (!connected) {
        std::printf("no connect:\n%s\n", ReadLog(folder).c_str());
        PostMessageW(main, WM_CLOSE, 0, 0);
        return 1;
    }
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    while (GetTickCount64() < from + seconds * 1000) Sleep(100);
    prober.Arm(false);
    Report("connect and live view", prober, from);

    Click(main, kOpenRecording);
    if (!ChooseFileInDialog(run.Process(), recording)) {
        std::printf("no file dialog\n");
        PostMessageW(main, WM_CLOSE, 0, 0);
        return 1;
    }
    from = GetTickCount64();
    prober.Arm(trace == "open");
    const bool opened = WaitForLog(folder, "< ThermalCamera > irfile open success.", 30000);
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    while (GetTickCount64() < from + seconds * 1000) Sleep(100);
    Report(opened ? "open a recording" : "open (no open line)", prober, from);

    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(run.Process(), 30000) != WAIT_OBJECT_0) std::printf("the program did not end\n");
    DeleteFileW(recording.c_str());
    return openings::Run(model, trace == "dialogs") ? 0 : 1;
}
