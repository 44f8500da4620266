// The live program's CPU use: the shipped program against the camera simulator (1024x768 at 30 fps unless told
// otherwise; its hot spot moves, so the picture changes with every frame), connected once through the camera list,
// four box ROIs drawn with the mouse, then left alone. Once the live view has run for a few seconds, ten seconds
// are sampled:
// - each Windows thread of the program (toolhelp snapshot, GetThreadTimes), by its own name (the program's
//   workers carry theirs, Wine names its Direct3D command thread) and the windows it owns;
// - the process as the system counts it (GetProcessTimes);
// - under Wine, the Unix process behind it (/proc/<pid>/stat and its tasks): every thread, Wine's own Unix-side
//   threads too (the Direct3D command thread, the software rasteriser's threads), which no Windows call lists;
// - the engine's computations and the camera's frames, from the counts the camera traces once a second for a
//   debugger, and the frames the image view put on its window, which it traces beside them: the benchmark runs the
//   program under its own debugger to read them;
// - what the screen showed meanwhile: the new pictures a second of the image view (and of the other windows a
//   mode watches), counted from looks at their windows on the screen, each look one copy of the whole window.
// Modes sample the same run again after an operator's step, and print every phase side by side:
// --charts the chart panel opened; --popouts the chart panel opened, then two charts popped out; --playback a
// recording of the camera made with the raw record button, then opened and played.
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
// passes <n>, computed <n>"; and the image view's: "< ScreenView > presents at <ms> ms: new frames <n>", the paints
// that put a frame on the window, once per frame.
struct Counts {
    bool found = false;
    double ms = 0, receives = 0, passes = 0, computed = 0;
    bool presentsFound = false;
    double presentsMs = 0, presents = 0;
};

Counts LastCounts(const ProgramRun& run) {
    Counts c;
    const std::vector<std::wstring> lines = run.DebugLines();
    for (auto line = lines.rbegin(); line != lines.rend() && !(c.found && c.presentsFound); ++line) {
        unsigned ms = 0;
        unsigned long long receives = 0, passes = 0, computed = 0;
        size_t at = line->find(L"< ThermalCamera > counts at ");
        if (at != std::wstring::npos && !c.found) {
            c.found = swscanf(line->c_str() + at,
                              L"< ThermalCamera > counts at %u ms: receive passes %llu, stream passes %llu, computed %llu",
                              &ms, &receives, &passes, &computed) == 4;
            c.ms = ms, c.receives = double(receives), c.passes = double(passes), c.computed = double(computed);
            continue;
        }
        at = line->find(L"< ScreenView > presents at ");
        if (at != std::wstring::npos && !c.presentsFound) {
            c.presentsFound = swscanf(line->c_str() + at, L"< ScreenView > presents at %u ms: new frames %llu", &ms,
                                      &computed) == 2;
            c.presentsMs = ms, c.presents = double(computed);
        }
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

// The figures of one phase of the run, set beside the other phases at the end.
struct PhaseFigures {
    std::string name;
    double windowThread = 0, process = 0, rssMiB = 0;
    // Per second: the image view's new pictures on the screen, and the camera's frames received, the engine's
    // computations and the image view's new frames put on the window as the program counted them (-1 where it
    // traced none).
    double screenPictures = -1, cameraFrames = -1, computations = -1, presents = -1;
    // New pictures a second on the screen of each window watched, in their order, and their names.
    std::vector<double> pictures;
    std::vector<std::string> watchedNames;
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
        std::printf("%-58s %.3f   (goal <= 0.40)\n", "process by Linux, all Unix threads, CPU s/s", figures.process);
    } else
        std::printf("%-58s %s\n", "process by Linux, all Unix threads, CPU s/s", "(no /proc: not under Wine)");
    const double span = (after.counts.ms - before.counts.ms) / 1000.0;
    if (before.counts.found && after.counts.found && span > 0) {
        figures.computations = (after.counts.computed - before.counts.computed) / span;
        figures.cameraFrames = (after.counts.receives - before.counts.receives) / span;
        std::printf("%-58s %.1f\n", "engine computations per second", figures.computations);
        std::printf("%-58s %.1f\n", "stream passes per second", (after.counts.passes - before.counts.passes) / span);
        std::printf("%-58s %.1f\n", "receive passes per second", figures.cameraFrames);
    } else {
        std::printf("%-58s %s\n", "engine computations per second", "(the camera traced no counts)");
    }
    const double presentSpan = (after.counts.presentsMs - before.counts.presentsMs) / 1000.0;
    if (before.counts.presentsFound && after.counts.presentsFound && presentSpan > 0) {
        figures.presents = (after.counts.presents - before.counts.presents) / presentSpan;
        std::printf("%-58s %.1f\n", "image view, new frames put on the window per second", figures.presents);
    } else {
        std::printf("%-58s %s\n", "image view, new frames put on the window per second", "(the view traced none)");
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
        figures.watchedNames.push_back(w.Name());
        if (figures.watchedNames.size() == 1) figures.screenPictures = figures.pictures.back();
        std::printf("%-58s %.1f   (%.0f looks/s)\n", (w.Name() + ", new pictures/s on the screen").c_str(),
                    figures.pictures.back(), double(w.Looks()) / wall);
    }
    return true;
}

void Usage() {
    std::printf("usage: shell_cpu_bench.exe [--model WxH] [--fps F] [--rois N, default 4] [--warm-up S, default 5] "
                "[--seconds S, default 10] [--charts | --popouts | --playback]\n"
                "  --charts:   live, then with the chart panel open\n"
                "  --popouts:  live, with the chart panel open, then with two charts popped out beside it\n"
                "  --playback: live, then a recording of the same camera played (made first with the raw record "
                "button: warm-up + seconds + 4 s of frames; --model 384x288 keeps it small)\n");
}

enum class Mode { Live, Charts, Popouts, Playback };

// The part of the image view looked at: the square the simulator's hot spot goes round in (see ScreenChanges).
constexpr double kImageMiddle = 0.6;

// The newest recording under the program's output folder (<output>\<day>\RAW\*.qtf), empty for none.
std::wstring NewestRecording(const std::wstring& output) {
    std::wstring newest;
    FILETIME newestTime{};
    WIN32_FIND_DATAW day;
    HANDLE days = FindFirstFileW((output + L"\\*").c_str(), &day);
    if (days == INVALID_HANDLE_VALUE) return newest;
    do {
        if (day.cFileName[0] == L'.' || !(day.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring raw = output + L"\\" + day.cFileName + L"\\RAW";
        WIN32_FIND_DATAW file;
        HANDLE files = FindFirstFileW((raw + L"\\*.qtf").c_str(), &file);
        if (files == INVALID_HANDLE_VALUE) continue;
        do {
            if (newest.empty() || CompareFileTime(&file.ftLastWriteTime, &newestTime) > 0) {
                newest = raw + L"\\" + file.cFileName;
                newestTime = file.ftLastWriteTime;
            }
        } while (FindNextFileW(files, &file));
        FindClose(files);
    } while (FindNextFileW(days, &day));
    FindClose(days);
    return newest;
}

ULONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Records the live camera for that long with the raw record button and opens the recording, which then plays;
// false (said) when it could not.
bool RecordAndPlay(const LiveProgram& live, int recordSeconds) {
    BringMainToFront(live.Main());
    Click(live.Main(), kRawRecord);
    Sleep(DWORD(recordSeconds) * 1000);
    Click(live.Main(), kRawRecord);
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    const std::wstring output = live.ProgramFolder() + L"\\output";
    std::wstring path;
    // Done once the file stops growing.
    ULONGLONG size = 0;
    const bool written = WaitUntil(
        [&] {
            path = NewestRecording(output);
            const ULONGLONG now = path.empty() ? 0 : FileSize(path);
            const bool still = now > 0 && now == size;
            size = now;
            return still;
        },
        30000);
    if (!written) {
        std::printf("no recording under %ls\n", output.c_str());
        return false;
    }
    std::printf("\nrecorded %.1f MB for %d s: %ls\n", double(size) / 1e6, recordSeconds, path.c_str());
    BringMainToFront(live.Main());
    Click(live.Main(), kOpenRecording);
    if (!ChooseFileInDialog(live.Process(), path)) {
        std::printf("no file dialog for the recording\n");
        return false;
    }
    if (!WaitForLog(live.ProgramFolder(), "< ThermalCamera > irfile open success.", 30000)) {
        std::printf("the recording did not open:\n%s\n", ReadLog(live.ProgramFolder()).c_str());
        return false;
    }
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    return true;
}

// Opens the chart panel and returns its four docked charts; empty (said) when they did not show.
std::vector<HWND> OpenChartPanel(const LiveProgram& live) {
    BringMainToFront(live.Main());
    Click(live.Main(), kChartPanelSwitch);
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    std::vector<HWND> docked;
    if (!WaitUntil([&] { return (docked = DockedCharts(live.Main())).size() == 4; }, 20000)) {
        std::printf("the chart panel did not show its four charts\n");
        docked.clear();
    }
    return docked;
}

// Pops out the histogram and the profile and sets them right of the main window, one above the other, where they
// cover nothing that is watched; empty (said) when they did not open.
std::vector<HWND> PopOutTwo(const LiveProgram& live, const std::vector<HWND>& docked) {
    const DWORD pid = GetProcessId(live.Process());
    for (size_t row = 0; row < 2; ++row) {
        ClickTitle(live.Main(), docked[row]);
        if (!WaitForPopouts(pid, live.Main(), row + 1, 60000)) {
            std::printf("pop-out %u did not open\n", unsigned(row + 1));
            return {};
        }
    }
    std::vector<HWND> popouts = PopoutWindows(pid, live.Main());
    RECT main;
    GetWindowRect(live.Main(), &main);
    int top = 0;
    for (HWND w : popouts) {
        RECT r;
        GetWindowRect(w, &r);
        SetWindowPos(w, nullptr, std::max<int>(main.right, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)), top, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        top += r.bottom - r.top + 10;
    }
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    return popouts;
}

void PrintRow(const char* what, const std::vector<PhaseFigures>& phases, double PhaseFigures::*field,
              const char* format, const char* note = "") {
    std::printf("%-48s", what);
    for (const PhaseFigures& p : phases) {
        const double v = p.*field;
        if (v < 0)
            std::printf(" %16s", "-");
        else
            std::printf(format, v);
    }
    std::printf("%s\n", note);
}

// Every phase side by side, with the goals the phases are held to.
void PrintSideBySide(const std::vector<PhaseFigures>& phases, Mode mode) {
    std::printf("\n\n%-48s", "side by side");
    for (const PhaseFigures& p : phases) std::printf(" %16s", p.name.c_str());
    std::printf("\n");
    PrintRow("image view, new pictures/s on the screen", phases, &PhaseFigures::screenPictures, " %16.1f",
             "   (goal >= 28 at 30 fps)");
    PrintRow("image view, new frames put on the window/s", phases, &PhaseFigures::presents, " %16.1f");
    PrintRow("camera, frames received/s", phases, &PhaseFigures::cameraFrames, " %16.1f");
    PrintRow("engine, computations/s", phases, &PhaseFigures::computations, " %16.1f");
    // The other windows watched, by name, in the phases that watched them.
    std::vector<std::string> others;
    for (const PhaseFigures& p : phases)
        for (size_t i = 1; i < p.watchedNames.size(); ++i)
            if (std::find(others.begin(), others.end(), p.watchedNames[i]) == others.end())
                others.push_back(p.watchedNames[i]);
    for (const std::string& name : others) {
        std::printf("%-48s", (name + ", new pictures/s on the screen").c_str());
        for (const PhaseFigures& p : phases) {
            const auto at = std::find(p.watchedNames.begin(), p.watchedNames.end(), name);
            if (at == p.watchedNames.end())
                std::printf(" %16s", "-");
            else
                std::printf(" %16.1f", p.pictures[size_t(at - p.watchedNames.begin())]);
        }
        std::printf("\n");
    }
    PrintRow("main window's thread, CPU s/s", phases, &PhaseFigures::windowThread, " %16.3f", "   (goal <= 0.20 live)");
    PrintRow("process, CPU s/s", phases, &PhaseFigures::process, " %16.3f", "   (goal <= 0.40 live)");
    PrintRow("resident memory (VmRSS), MiB", phases, &PhaseFigures::rssMiB, " %16.1f");
    if (mode == Mode::Playback && phases.size() == 2)
        std::printf("%-48s %16.3f   (goal <= +0.05)\n", "playback against live, process CPU s/s",
                    phases[1].process - phases[0].process);
    if (mode == Mode::Popouts && phases.size() == 3) {
        const double docked = (phases[1].process - phases[0].process) / 4.0;
        const double popout = (phases[2].process - phases[1].process) / 2.0;
        std::printf("%-48s %16.3f\n", "a docked chart, process CPU s/s (a quarter)", docked);
        std::printf("%-48s %16.3f   (goal <= a docked chart + 0.05)\n", "a pop-out, process CPU s/s (a half)", popout);
    }
    std::printf("%-48s %s\n", "load average at the end (/proc/loadavg)", ReadFile(L"Z:\\proc\\loadavg").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring model = L"1024x768", fps = L"30";
    int warmUp = 5, seconds = 10, rois = 4;
    Mode mode = Mode::Live;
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
            mode = Mode::Charts;
        } else if (arg == "--popouts") {
            mode = Mode::Popouts;
        } else if (arg == "--playback") {
            mode = Mode::Playback;
        } else {
            Usage();
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);

    // The recording of the playback mode goes into the program folder of the run (see LiveProgram), removed with
    // the next run's copy.
    const std::wstring work = Folder(OwnFolder()) + L"\\cpu";
    CreateDirectoryW(work.c_str(), nullptr);
    SetCurrentDirectoryW(work.c_str());
    const std::string settings = mode == Mode::Playback ? StartSettings(L"Halvex") : std::string();
    LiveProgram live(L"cpu", model, fps, true, rois, L"", settings);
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
    // Right of the main window is room for pop-outs that cover nothing watched.
    SetWindowPos(live.Main(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(DWORD(warmUp) * 1000);
    const std::wstring unixFolder = UnixProcessFolderOf(live.ProgramFolder() + L"\\Halvex.exe");

    char heading[320];
    std::snprintf(heading, sizeof heading,
                  "Halvex live at %ls, %ls fps, %d box ROIs, no operator input meanwhile, under the benchmark's "
                  "debugger; %d s sampled after %d s of live view%s\nload average before (/proc/loadavg): %s",
                  model.c_str(), fps.c_str(), rois, seconds, warmUp,
                  mode == Mode::Live ? "" : ", the chart panel closed", ReadFile(L"Z:\\proc\\loadavg").c_str());
    const HWND image = GetDlgItem(live.Main(), 1000);
    std::vector<ScreenChanges> watched{ScreenChanges("image view", image, kImageMiddle)};
    std::vector<PhaseFigures> phases(1);
    phases[0].name = "live";
    if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, phases[0])) return 1;

    if (mode == Mode::Charts || mode == Mode::Popouts) {
        // The operator opens the chart panel; its four charts take their rows beside the image.
        const std::vector<HWND> docked = OpenChartPanel(live);
        if (docked.empty()) return 1;
        Sleep(DWORD(warmUp) * 1000);
        std::snprintf(heading, sizeof heading, "\n\nThe same run with the chart panel open, %d s sampled after %d s\n",
                      seconds, warmUp);
        const char* kinds[4] = {"histogram", "profile", "time plot", "waveform"};
        watched = {ScreenChanges("image view", image, kImageMiddle)};
        for (int i = 0; i < 4; ++i) watched.emplace_back(kinds[i], docked[size_t(i)]);
        phases.emplace_back().name = "charts open";
        if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, phases.back())) return 1;
        if (mode == Mode::Popouts) {
            const std::vector<HWND> popouts = PopOutTwo(live, docked);
            if (popouts.size() != 2) return 1;
            Sleep(DWORD(warmUp) * 1000);
            std::snprintf(heading, sizeof heading,
                          "\n\nThe same run with the histogram and the profile popped out besides, %d s sampled after "
                          "%d s\n",
                          seconds, warmUp);
            watched = {ScreenChanges("image view", image, kImageMiddle), ScreenChanges("pop-out 1", popouts[0]),
                       ScreenChanges("pop-out 2", popouts[1])};
            phases.emplace_back().name = "two pop-outs";
            if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, phases.back())) return 1;
        }
    }
    if (mode == Mode::Playback) {
        const int warmPlay = std::max(2, warmUp / 2);
        if (!RecordAndPlay(live, warmPlay + seconds + 4)) return 1;
        Sleep(DWORD(warmPlay) * 1000);
        std::snprintf(heading, sizeof heading,
                      "\n\nThe recording of the same camera played, %d s sampled after %d s of playback\n", seconds,
                      warmPlay);
        constexpr int kPlaybackBar = 1007;
        watched = {ScreenChanges("image view", image, kImageMiddle),
                   ScreenChanges("playback bar", GetDlgItem(live.Main(), kPlaybackBar))};
        phases.emplace_back().name = "playback";
        if (!SampleAndPrint(live, pid, unixFolder, seconds, heading, watched, phases.back())) return 1;
    }
    PrintSideBySide(phases, mode);
    return 0;
}
