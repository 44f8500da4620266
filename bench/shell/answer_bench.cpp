// How long the main window goes without answering while an operator connects to a camera and then opens a
// recording: the shipped program against the camera simulator, worked through real input, while a second thread
// asks the main window every 50 ms (WM_NULL through SendMessageTimeout) and notes how long each answer took.
// Prints, per phase, the slowest answer and when it came (from the click), and every answer slower than 250 ms.
//   scripts/wine-run build/bin/shell_answer_bench.exe [--model WxH] [--seconds S] [--trace start|connect|open]
// Winsock before windows.h: the SDK header needs it.
#include <winsock2.h>
#include <windows.h>

#include <tlhelp32.h>

#include "camsim.h"
#include "operator_input.h"
#include "qvlink/qvlink.h"
#include "replies.h"
#include "scene.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Answer {
    ULONGLONG asked;
    ULONGLONG took;
};

// With --trace, an answer that keeps the prober waiting 300 ms has the debugger print the program's threads'
// stacks into answer_trace_<n>.txt, so that a stall shows where the main thread waits.
class Prober {
public:
    Prober(HWND main, DWORD pid, bool trace)
        : main_(main), pid_(pid), trace_(trace), thread_([this] { Loop(); }), watch_([this] { Watch(); }) {}
    ~Prober() {
        stop_ = true;
        thread_.join();
        watch_.join();
    }
    // Traces are taken only while armed (the debugger stops the program for seconds).
    void Arm(bool on) { armed_ = on; }
    // The answers asked for from `from` on.
    std::vector<Answer> Since(ULONGLONG from) {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Answer> out;
        for (const Answer& a : answers_)
            if (a.asked >= from) out.push_back(a);
        return out;
    }

private:
    void Loop() {
        while (!stop_) {
            const ULONGLONG asked = GetTickCount64();
            pending_ = asked;
            DWORD_PTR result = 0;
            SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
            pending_ = 0;
            const ULONGLONG took = GetTickCount64() - asked;
            {
                std::lock_guard<std::mutex> guard(lock_);
                answers_.push_back({asked, took});
            }
            if (took < 50) Sleep(DWORD(50 - took));
        }
    }

    void Watch() {
        int traces = 0;
        ULONGLONG traced = 0;
        while (!stop_) {
            Sleep(20);
            const ULONGLONG asked = pending_;
            if (!trace_ || !armed_ || !asked || asked == traced || GetTickCount64() - asked < 300 || traces >= 6)
                continue;
            traced = asked;
            Trace(++traces);
        }
    }

    // Only the program's own threads, its window's thread first: "bt all" walks every process of the Wine
    // session and keeps the program stopped for half a minute on a busy machine.
    void Trace(int n) {
        const std::wstring script = L"answer_trace_" + std::to_wstring(n) + L".cmd";
        FILE* commands = _wfopen(script.c_str(), L"w");
        if (!commands) return;
        const DWORD ui = GetWindowThreadProcessId(main_, nullptr);
        std::fprintf(commands, "bt 0x%lx\n", static_cast<unsigned long>(ui));
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        if (snapshot != INVALID_HANDLE_VALUE) {
            for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
                if (entry.th32OwnerProcessID == pid_ && entry.th32ThreadID != ui)
                    std::fprintf(commands, "bt 0x%lx\n", static_cast<unsigned long>(entry.th32ThreadID));
            CloseHandle(snapshot);
        }
        std::fprintf(commands, "detach\n");
        std::fclose(commands);
        wchar_t command[300];
        swprintf(command, 300, L"cmd /c winedbg --file %ls %lu > answer_trace_%d.txt 2>&1", script.c_str(),
                 static_cast<unsigned long>(pid_), n);
        _wsystem(command);
        DeleteFileW(script.c_str());
    }

    HWND main_;
    DWORD pid_;
    bool trace_;
    std::atomic<ULONGLONG> pending_{0};
    std::atomic<bool> armed_{false};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Answer> answers_;
    std::thread thread_;
    std::thread watch_;
};

void Report(const char* phase, Prober& prober, ULONGLONG from) {
    const std::vector<Answer> answers = prober.Since(from);
    Answer slowest{from, 0};
    for (const Answer& a : answers)
        if (a.took > slowest.took) slowest = a;
    std::printf("%-22s %5zu asks, slowest answer %5llu ms at +%llu ms\n", phase, answers.size(), slowest.took,
                slowest.asked - from);
    for (const Answer& a : answers)
        if (a.took > 250) std::printf("%22s   %5llu ms at +%llu ms\n", "", a.took, a.asked - from);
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            const std::string v = argv[++i];
            model.assign(v.begin(), v.end());
        } else if (arg == "--trace" && i + 1 < argc) {
            trace = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = DWORD(std::max(1, std::atoi(argv[++i])));
        } else {
            std::printf("usage: shell_answer_bench.exe [--model WxH] [--seconds S] [--trace start|connect|open]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    const std::optional<camsim::Model> sensor = camsim::ParseModel(std::string(model.begin(), model.end()));
    if (!sensor) {
        std::printf("unknown model\n");
        return 2;
    }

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
    ProgramRun run(folder);
    HWND main = run.Started() ? run.WaitForMainWindow(60000, nullptr) : nullptr;
    if (!main) {
        std::printf("no main window\n");
        return 1;
    }
    // Asked from the moment the main window exists: its first paint of every pane is the start-up's own stall,
    // and on a slow machine it is still running when the operator first clicks.
    ULONGLONG from = GetTickCount64();
    Prober prober(main, GetProcessId(run.Process()), !trace.empty());
    prober.Arm(trace == "start");
    SetForegroundWindow(main);
    Sleep(3000);
    prober.Arm(false);
    std::wprintf(L"Halvex against the simulator (%ls), the main window asked every 50 ms, %lu s per phase\n",
                 model.c_str(), static_cast<unsigned long>(seconds));
    Report("start-up (3 s)", prober, from);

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
    return 0;
}
