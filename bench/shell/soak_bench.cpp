// The live view left running as an unattended monitor runs it: the shipped program against the camera
// simulator (1024x768 at 30 fps unless told otherwise), connected once through the camera list, four box ROIs
// drawn with the mouse, then left alone. Once a minute it prints the program's private bytes and working set and
// the slowest answer of its main window that minute; at the end, the growth per minute after the warm-up.
#include <windows.h>

#include <psapi.h>

#include "live_program.h"
#include "unix_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpMinutes = 5;

struct Sample {
    double minute;
    double privateMiB;
};

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Under Wine another process's private bytes read as 0, so the figures come from the Unix process behind it
// (found by its command line, the program's path): RssAnon is its private memory, VmRSS its working set.
// On Windows there is no such folder, and the system's own counters are used.
struct Memory {
    double privateMiB = 0, workingMiB = 0;
};

double StatusKiB(const std::string& status, const char* key) {
    const size_t at = status.find(key);
    return at == std::string::npos ? 0.0 : std::atof(status.c_str() + at + std::strlen(key));
}

Memory MemoryOf(HANDLE process, const std::wstring& unixStatus) {
    Memory m;
    if (!unixStatus.empty()) {
        const std::string status = ReadFile(unixStatus);
        m.privateMiB = StatusKiB(status, "RssAnon:") / 1024.0;
        m.workingMiB = StatusKiB(status, "VmRSS:") / 1024.0;
        return m;
    }
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    m.privateMiB = MiB(counters.PrivateUsage);
    m.workingMiB = MiB(counters.WorkingSetSize);
    return m;
}

// Least-squares growth in MiB per minute of the samples from the given minute on.
double Slope(const std::vector<Sample>& samples, double from) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& s : samples) {
        if (s.minute < from) continue;
        n += 1, sx += s.minute, sy += s.privateMiB, sxx += s.minute * s.minute, sxy += s.minute * s.privateMiB;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d != 0 ? (n * sxy - sx * sy) / d : 0.0;
}

void Usage() {
    std::printf("usage: shell_soak_bench.exe [minutes, default 60] [--model WxH] [--fps F] [--rois N, default 4]\n");
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60, rois = 4;
    std::wstring model = L"1024x768", fps = L"30";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc) {
            const std::string v = argv[++i];
            model.assign(v.begin(), v.end());
        } else if (arg == "--fps" && i + 1 < argc) {
            const std::string v = argv[++i];
            fps.assign(v.begin(), v.end());
        } else if (arg == "--rois" && i + 1 < argc) {
            rois = std::atoi(argv[++i]);
        } else if (arg[0] >= '1' && arg[0] <= '9') {
            minutes = std::atoi(arg.c_str());
        } else {
            Usage();
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);

    LiveProgram live(L"soak", model, fps, false, rois);
    if (!live.Failure().empty()) {
        std::printf("%s\n", live.Failure().c_str());
        return 1;
    }
    const std::wstring folder = live.ProgramFolder();
    const HWND main = live.Main();

    std::wprintf(L"Halvex live at %ls, %ls fps, %d box ROIs, no operator input meanwhile, %d minutes\n", model.c_str(),
                 fps.c_str(), rois, minutes);
    const std::wstring unixFolder = UnixProcessFolderOf(folder + L"\\Halvex.exe");
    const std::wstring unixStatus = unixFolder.empty() ? unixFolder : unixFolder + L"\\status";
    std::wprintf(L"memory from %ls\n", unixStatus.empty() ? L"the system's process counters" : unixStatus.c_str());
    std::printf("%6s %12s %10s %12s %14s\n", "minute", "private MiB", "+MiB", "working MiB", "slowest answer");
    std::vector<Sample> samples;
    const ULONGLONG start = GetTickCount64();
    double previous = 0.0;
    for (int minute = 0; minute <= minutes; ++minute) {
        // Until the minute is over, the main window is asked once a second whether it answers.
        ULONGLONG slowest = 0;
        const ULONGLONG due = start + ULONGLONG(minute) * 60000;
        while (GetTickCount64() < due) {
            const ULONGLONG asked = GetTickCount64();
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
            slowest = std::max(slowest, GetTickCount64() - asked);
            if (WaitForSingleObject(live.Process(), 1000) == WAIT_OBJECT_0) {
                std::printf("the program ended at minute %d\n", minute);
                return 1;
            }
        }
        const Memory memory = MemoryOf(live.Process(), unixStatus);
        const double now = memory.privateMiB;
        samples.push_back({double(minute), now});
        std::printf("%6d %12.2f %+10.2f %12.2f %11llu ms\n", minute, now, minute ? now - previous : 0.0,
                    memory.workingMiB, slowest);
        previous = now;
    }
    std::printf("growth of private bytes: %.3f MiB/minute over the whole run, %.3f MiB/minute after minute %d\n",
                Slope(samples, 0.0), Slope(samples, kWarmUpMinutes), kWarmUpMinutes);
    return 0;
}
