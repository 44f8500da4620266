#pragma once
// A second thread that asks the program's main window every 50 ms (WM_NULL through SendMessageTimeout) and notes
// how long each answer took; with tracing on, a long wait has the debugger print the program's threads' stacks.
#include <windows.h>

#include <tlhelp32.h>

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
    // The answers asked for from `from` on, and before `until`.
    std::vector<Answer> Since(ULONGLONG from, ULONGLONG until = ~0ULL) {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Answer> out;
        for (const Answer& a : answers_)
            if (a.asked >= from && a.asked < until) out.push_back(a);
        return out;
    }
    // Every ask made before `until` has its answer.
    bool Settled(ULONGLONG until) const {
        const ULONGLONG asked = pending_;
        return asked == 0 || asked >= until;
    }

private:
    void Loop() {
        while (!stop_) {
            const ULONGLONG asked = GetTickCount64();
            pending_ = asked;
            DWORD_PTR result = 0;
            SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
            const ULONGLONG took = GetTickCount64() - asked;
            {
                std::lock_guard<std::mutex> guard(lock_);
                answers_.push_back({asked, took});
            }
            // Cleared after the answer is kept: Settled then never reports an answer that Since does not hold.
            pending_ = 0;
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

}  // namespace
