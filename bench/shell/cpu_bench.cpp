// The live program's CPU use: the shipped program against the camera simulator (1024x768 at 30 fps unless told
// otherwise; its hot spot moves, so the picture changes with every frame), connected once through the camera list,
// four box ROIs drawn with the mouse, then left alone. Once the live view has run for a few seconds, ten seconds
// are sampled:
// - each Windows thread of the program (toolhelp snapshot, GetThreadTimes), by its own name (the program's
//   workers carry theirs, Wine names its Direct3D command thread) and the windows it owns;
// - the process as the system counts it (GetProcessTimes);
// - under Wine, the Unix process behind it (/proc/<pid>/stat and its tasks): every thread, Wine's own Unix-side
//   threads too (the Direct3D command thread, the software rasteriser's threads), which no Windows call lists;
// - the engine's computations, from the counts the camera traces once a second for a debugger: the benchmark
//   runs the program under its own debugger to read them.
// With --charts the same run is sampled twice, first as above and then with the chart panel open (its four docked
// charts), and the two are printed side by side with what the screen showed meanwhile: the distinct pictures a
// second of the image view and of each chart, counted from grabs of their windows on the screen.
#include <windows.h>

#include <tlhelp32.h>

#include "live_program.h"
#include "screen_changes.h"
#include "unix_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

double Seconds(const FILETIME& t) {
    return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

// CPU seconds (user and kernel) of each Windows thread of the process.
std::map<DWORD, double> ThreadCpu(DWORD pid) {
    std::map<DWORD, double> cpu;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return cpu;
    THREADENTRY32 entry{sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        FILETIME created, ended, kernel, user;
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
            cpu[entry.th32ThreadID] = Seconds(kernel) + Seconds(user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return cpu;
}

double ProcessCpu(HANDLE process) {
    FILETIME created, ended, kernel, user;
    return GetProcessTimes(process, &created, &ended, &kernel, &user) ? Seconds(kernel) + Seconds(user) : 0.0;
}

// A thread's own name where it was given one (SetThreadDescription; Wine names its Direct3D command thread so).
std::string ThreadDescription(DWORD id) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up, not linked: older systems lack it.
    static const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    std::string name;
    HANDLE thread = describe ? OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id) : nullptr;
    if (!thread) return name;
    PWSTR text = nullptr;
    if (SUCCEEDED(describe(thread, &text)) && text) {
        for (const wchar_t* c = text; *c; ++c) name += *c < 128 ? char(*c) : '?';
        LocalFree(text);
    }
    CloseHandle(thread);
    return name;
}

// Which windows each thread of the process owns: the main window's thread is the UI thread, the charts and
// pop-outs have threads of their own.
struct WindowOwners {
    DWORD pid;
    HWND main;
    std::map<DWORD, std::string> names;
};

BOOL CALLBACK NoteOwner(HWND window, LPARAM param) {
    auto* owners = reinterpret_cast<WindowOwners*>(param);
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &pid);
    if (pid != owners->pid || owners->names.count(thread)) return TRUE;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    owners->names[thread] = window == owners->main ? std::string("UI, main window") : std::string("windows of ") + name;
    return TRUE;
}

std::map<DWORD, std::string> ThreadNames(DWORD pid, HWND main) {
    WindowOwners owners{pid, main, {}};
    NoteOwner(main, reinterpret_cast<LPARAM>(&owners));
    EnumWindows(NoteOwner, reinterpret_cast<LPARAM>(&owners));
    EnumChildWindows(main, NoteOwner, reinterpret_cast<LPARAM>(&owners));
    return owners.names;
}

// A Unix task's name and CPU seconds from its stat line; Linux counts in ticks of 1/100 s for user space.
struct UnixCpu {
    std::string name;
    double seconds = 0;
};

bool ReadUnixStat(const std::wstring& path, UnixCpu& out) {
    const std::string stat = ReadFile(path);
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    out.name = stat.substr(open + 1, close - open - 1);
    // After the name: state (field 3) ... utime (field 14) and stime (field 15).
    const char* p = stat.c_str() + close + 1;
    double fields[13] = {};
    for (int i = 0; i < 13 && *p; ++i) {
        while (*p == ' ') ++p;
        fields[i] = std::atof(p);
        while (*p && *p != ' ') ++p;
    }
    out.seconds = (fields[11] + fields[12]) / 100.0;
    return true;
}

std::map<std::wstring, UnixCpu> UnixTasks(const std::wstring& folder) {
    std::map<std::wstring, UnixCpu> tasks;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\task\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return tasks;
    do {
        if (found.cFileName[0] < L'1' || found.cFileName[0] > L'9') continue;
        UnixCpu task;
        if (ReadUnixStat(folder + L"\\task\\" + found.cFileName + L"\\stat", task)) tasks[found.cFileName] = task;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return tasks;
}

// The camera's counts as it traced them last: "< ThermalCamera > counts at <ms> ms: receive passes <n>, stream
// passes <n>, computed <n>".
struct Counts {
    bool found = false;
    double ms = 0, receives = 0, passes = 0, computed = 0;
};

Counts LastCounts(const ProgramRun& run) {
    Counts c;
    const std::vector<std::wstring> lines = run.DebugLines();
    for (auto line = lines.rbegin(); line != lines.rend() && !c.found; ++line) {
        const size_t at = line->find(L"< ThermalCamera > counts at ");
        if (at == std::wstring::npos) continue;
        unsigned ms = 0;
        unsigned long long receives = 0, passes = 0, computed = 0;
        c.found = swscanf(line->c_str() + at, L"< ThermalCamera > counts at %u ms: receive passes %llu, stream passes %llu, "
                                              L"computed %llu",
                          &ms, &receives, &passes, &computed) == 4;
        c.ms = ms, c.receives = double(receives), c.passes = double(passes), c.computed = double(computed);
    }
    return c;
}

// Everything sampled at one moment.
struct Sample {
    LARGE_INTEGER at{};
    std::map<DWORD, double> threads;
    double process = 0;
    bool unix = false;
    UnixCpu unixProcess;
    std::map<std::wstring, UnixCpu> unixTasks;
    Counts counts;
    size_t traceLines = 0;
};

Sample Take(const LiveProgram& live, DWORD pid, const std::wstring& unixFolder) {
    Sample s;
    QueryPerformanceCounter(&s.at);
    s.threads = ThreadCpu(pid);
    s.process = ProcessCpu(live.Process());
    if (!unixFolder.empty()) {
        s.unix = ReadUnixStat(unixFolder + L"\\stat", s.unixProcess);
        s.unixTasks = UnixTasks(unixFolder);
    }
    s.counts = LastCounts(live.Run());
    s.traceLines = live.Run().DebugLines().size();
    return s;
}

// The figures that a run with the charts is set beside the run without.
struct PhaseFigures {
    double windowThread = 0, process = 0, rssMiB = 0;
    // Distinct pictures a second of each window watched, in their order.
    std::vector<double> pictures;
};

// Waits out the sample while looking at the watched windows; false when the program ended meanwhile. The first
// window (the image view, at the camera's rate) is looked at every round, the others (charts, at most ten pictures
// a second) every second round: each look takes its time, and fewer looks than pictures would count too few.
bool Watch(const LiveProgram& live, int seconds, std::vector<ScreenChanges>& watched) {
    if (watched.empty()) return WaitForSingleObject(live.Process(), DWORD(seconds) * 1000) != WAIT_OBJECT_0;
    const ULONGLONG end = GetTickCount64() + ULONGLONG(seconds) * 1000;
    for (unsigned round = 0; GetTickCount64() < end; ++round) {
        for (size_t i = 0; i < watched.size(); ++i)
            if (i == 0 || round % 2 == 0) watched[i].Look();
        if (WaitForSingleObject(live.Process(), 2) == WAIT_OBJECT_0) return false;
    }
    return true;
}

// Samples the live program for `seconds` and prints what it took, thread by thread; false when it ended meanwhile.
bool SampleAndPrint(const LiveProgram& live, DWORD pid, const std::wstring& unixFolder, int seconds,
                    const std::string& heading, std::vector<ScreenChanges>& watched, PhaseFigures& figures) {
    const Sample before = Take(live, pid, unixFolder);
    if (!Watch(live, seconds, watched)) {
        std::printf("the program ended while it was sampled\n");
        return false;
    }
    const Sample after = Take(live, pid, unixFolder);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double wall = double(after.at.QuadPart - before.at.QuadPart) / double(frequency.QuadPart);

    std::printf("%s", heading.c_str());

    // Windows threads alive at both ends; one that started meanwhile counts from nothing.
    std::map<DWORD, std::string> names = ThreadNames(pid, live.Main());
    for (const auto& [id, cpu] : after.threads) {
        const std::string own = ThreadDescription(id);
        if (!own.empty()) names[id] = names.count(id) ? own + ", " + names[id] : own;
    }
    std::vector<std::pair<double, DWORD>> threads;
    double threadSum = 0;
    for (const auto& [id, cpu] : after.threads) {
        const auto was = before.threads.find(id);
        const double rate = (cpu - (was == before.threads.end() ? 0.0 : was->second)) / wall;
        threads.push_back({rate, id});
        threadSum += rate;
    }
    std::sort(threads.rbegin(), threads.rend());
    std::printf("\nWindows threads (GetThreadTimes), busiest first:\n%10s %8s  %s\n", "thread", "CPU s/s", "name, windows");
    for (size_t i = 0; i < threads.size() && i < 8; ++i) {
        const auto name = names.find(threads[i].second);
        std::printf("%10lu %8.3f  %s\n", threads[i].second, threads[i].first,
                    name == names.end() ? "" : name->second.c_str());
    }
    if (threads.size() > 8) std::printf("%10s and %u more\n", "", unsigned(threads.size() - 8));

    if (after.unix) {
        std::vector<std::pair<double, std::wstring>> tasks;
        for (const auto& [tid, task] : after.unixTasks) {
            const auto was = before.unixTasks.find(tid);
            tasks.push_back({(task.seconds - (was == before.unixTasks.end() ? 0.0 : was->second.seconds)) / wall, tid});
        }
        std::sort(tasks.rbegin(), tasks.rend());
        std::printf("\nUnix threads of the process (%ls\\task), busiest first; Windows threads among them:\n%10s %8s  %s\n",
                    unixFolder.c_str(), "task", "CPU s/s", "name");
        for (size_t i = 0; i < tasks.size() && i < 8; ++i)
            std::printf("%10ls %8.3f  %s\n", tasks[i].second.c_str(), tasks[i].first,
                        after.unixTasks.at(tasks[i].second).name.c_str());
        if (tasks.size() > 8) std::printf("%10s and %u more\n", "", unsigned(tasks.size() - 8));
    }

    std::printf("\n%-58s %s\n", "figure", "value");
    if (!threads.empty()) {
        const auto name = names.find(threads[0].second);
        char what[96];
        std::snprintf(what, sizeof what, "busiest Windows thread (%lu%s%s), CPU s/s", threads[0].second,
                      name == names.end() ? "" : ", ", name == names.end() ? "" : name->second.c_str());
        std::printf("%-58s %.3f   (goal <= 0.40)\n", what, threads[0].first);
    }
    const DWORD windowThread = GetWindowThreadProcessId(live.Main(), nullptr);
    for (const auto& [rate, id] : threads)
        if (id == windowThread) {
            std::printf("%-58s %.3f   (goal <= 0.20)\n", "main window's thread, CPU s/s", rate);
            figures.windowThread = rate;
        }
    std::printf("%-58s %.3f   (%u threads)\n", "sum of Windows threads, CPU s/s", threadSum, unsigned(threads.size()));
    // Wine answers for its own process only: another's reads as next to nothing.
    std::printf("%-58s %.3f\n", "process by GetProcessTimes, CPU s/s", (after.process - before.process) / wall);
    figures.process = (after.process - before.process) / wall;
    if (after.unix && before.unix) {
        figures.process = (after.unixProcess.seconds - before.unixProcess.seconds) / wall;
        std::printf("%-58s %.3f   (goal <= 0.45)\n", "process by Linux, all Unix threads, CPU s/s", figures.process);
    } else
        std::printf("%-58s %s\n", "process by Linux, all Unix threads, CPU s/s", "(no /proc: not under Wine)");
    const double span = (after.counts.ms - before.counts.ms) / 1000.0;
    if (before.counts.found && after.counts.found && span > 0) {
        std::printf("%-58s %.1f\n", "engine computations per second", (after.counts.computed - before.counts.computed) / span);
        std::printf("%-58s %.1f\n", "stream passes per second", (after.counts.passes - before.counts.passes) / span);
        std::printf("%-58s %.1f\n", "receive passes per second", (after.counts.receives - before.counts.receives) / span);
    } else {
        std::printf("%-58s %s\n", "engine computations per second", "(the camera traced no counts)");
    }
    if (!unixFolder.empty()) {
        const std::string status = ReadFile(unixFolder + L"\\status");
        const auto MiB = [&](const char* key) {
            const size_t at = status.find(key);
            return at == std::string::npos ? 0.0 : std::atof(status.c_str() + at + std::strlen(key)) / 1024.0;
        };
        figures.rssMiB = MiB("VmRSS:");
        std::printf("%-58s %.1f   (goal <= 600)\n", "resident memory at the end (VmRSS), MiB", figures.rssMiB);
        std::printf("%-58s %.1f\n", "of it anonymous (RssAnon), MiB", MiB("RssAnon:"));
    }
    // Each trace line stops the program for the debugger a moment: few lines, little disturbance.
    std::printf("%-58s %.1f\n", "trace lines per second (each a debugger event)",
                double(after.traceLines - before.traceLines) / wall);
    for (const ScreenChanges& w : watched) {
        figures.pictures.push_back(double(w.Changes()) / wall);
        std::printf("%-58s %.1f   (%.0f looks/s)\n", (w.Name() + ", distinct pictures/s").c_str(),
                    figures.pictures.back(), double(w.Looks()) / wall);
    }
    return true;
}

void Usage() {
    std::printf("usage: shell_cpu_bench.exe [--model WxH] [--fps F] [--rois N, default 4] [--warm-up S, default 5] "
                "[--seconds S, default 10] [--charts]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring model = L"1024x768", fps = L"30";
    int warmUp = 5, seconds = 10, rois = 4;
    bool charts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--model" && hasValue) {
            const std::string v = argv[++i];
            model.assign(v.begin(), v.end());
        } else if (arg == "--fps" && hasValue) {
            const std::string v = argv[++i];
            fps.assign(v.begin(), v.end());
        } else if (arg == "--warm-up" && hasValue) {
            warmUp = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--rois" && hasValue) {
            rois = std::clamp(std::atoi(argv[++i]), 0, 4);
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--charts") {
            charts = true;
        } else {
            Usage();
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);

    LiveProgram live(L"cpu", model, fps, true, rois);
    if (!live.Failure().empty()) {
        std::printf("%s\n", live.Failure().c_str());
        return 1;
    }
    const DWORD pid = GetProcessId(live.Process());
    // The live view runs once the engine computes frames; then it settles for the warm-up.
    if (!WaitUntil([&] { return LastCounts(live.Run()).computed > 0; }, 30000)) {
        std::printf("the camera computed no frame within 30 s of the connect\n");
        return 1;
    }
    Sleep(DWORD(warmUp) * 1000);
    const std::wstring unixFolder = UnixProcessFolderOf(live.ProgramFolder() + L"\\Halvex.exe");

    char heading[256];
    std::snprintf(heading, sizeof heading,
                  "Halvex live at %ls, %ls fps, %d box ROIs, no operator input meanwhile, under the benchmark's "
                  "debugger; %d s sampled after %d s of live view%s\n",
                  model.c_str(), fps.c_str(), rois, seconds, warmUp, charts ? ", the chart panel closed" : "");
    const HWND image = GetDlgItem(live.Main(), 1000);
    std::vector<ScreenChanges> watched;
    if (charts) watched.emplace_back("image view", image, 16);
    PhaseFigures closed;
    if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, closed)) return 1;
    if (!charts) return 0;

    // The operator opens the chart panel; its four charts take their rows beside the image.
    BringMainToFront(live.Main());
    Click(live.Main(), kChartPanelSwitch);
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    std::vector<HWND> docked;
    if (!WaitUntil([&] { return (docked = DockedCharts(live.Main())).size() == 4; }, 20000)) {
        std::printf("the chart panel did not show its four charts\n");
        return 1;
    }
    Sleep(DWORD(warmUp) * 1000);
    std::snprintf(heading, sizeof heading, "\n\nThe same run with the chart panel open, %d s sampled after %d s\n",
                  seconds, warmUp);
    const char* kinds[4] = {"histogram", "profile", "time plot", "waveform"};
    watched.clear();
    watched.emplace_back("image view", image, 16);
    for (int i = 0; i < 4; ++i) watched.emplace_back(kinds[i], docked[size_t(i)], 8);
    PhaseFigures open;
    if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, open)) return 1;

    std::printf("\n\n%-46s %14s %14s\n", "side by side", "panel closed", "charts open");
    std::printf("%-46s %14.1f %14.1f   (goal >= 27 open)\n", "image view, distinct pictures/s", closed.pictures[0],
                open.pictures[0]);
    for (int i = 0; i < 4; ++i)
        std::printf("%-46s %14s %14.1f\n", (std::string(kinds[i]) + ", distinct pictures/s").c_str(), "-",
                    open.pictures[size_t(i) + 1]);
    std::printf("%-46s %14.3f %14.3f\n", "main window's thread, CPU s/s", closed.windowThread, open.windowThread);
    std::printf("%-46s %14.3f %14.3f   (goal: open <= closed + 0.20)\n", "process, CPU s/s", closed.process,
                open.process);
    std::printf("%-46s %14.1f %14.1f\n", "resident memory (VmRSS), MiB", closed.rssMiB, open.rssMiB);
    return 0;
}
