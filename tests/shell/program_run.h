#pragma once
// The real program as a test starts it: a program folder of its own, the process, its windows and its log.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

inline std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

inline std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(path);
}

inline std::wstring CurrentFolder() {
    wchar_t path[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, path);
    return path;
}

// Folders are made and removed in the test's own process: a command started for it fails now and then on a loaded
// machine, and said so only in its own output.
inline void RemoveFolder(const std::wstring& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    EXPECT_FALSE(error) << "could not remove " << std::filesystem::path(path).string() << ": " << error.message();
}

inline void CopyFolder(const std::wstring& from, const std::wstring& to) {
    std::error_code error;
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    EXPECT_FALSE(error) << "could not copy " << std::filesystem::path(from).string() << " to "
                        << std::filesystem::path(to).string() << ": " << error.message();
}

// The program folder as it is copied to a PC: the program, its libraries and its language modules.
inline std::wstring MakeProgramFolder(const wchar_t* name, bool withLanguages) {
    std::wstring from = OwnFolder(), to = CurrentFolder() + L"\\" + name;
    RemoveFolder(to);
    CreateDirectoryW(to.c_str(), nullptr);
    for (const wchar_t* file : {L"Halvex.exe", L"qvlink.dll", L"pixwrap.dll", L"pixcore.dll", L"logtrace.dll"})
        EXPECT_TRUE(CopyFileW((from + L"\\" + file).c_str(), (to + L"\\" + file).c_str(), FALSE)) << file;
    if (withLanguages) {
        CreateDirectoryW((to + L"\\Language").c_str(), nullptr);
        for (const wchar_t* file : {L"Resource_eng.dll", L"Resource_kor.dll"})
            EXPECT_TRUE(
                CopyFileW((from + L"\\Language\\" + file).c_str(), (to + L"\\Language\\" + file).c_str(), FALSE));
    }
    return to;
}

struct Search {
    DWORD pid;
    HWND main = nullptr;
    HWND box = nullptr;
};

inline BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || !IsWindowVisible(window)) return TRUE;
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    // The start-up message box (no service) is a system dialog; the main window is titled "Halvex".
    if (wcscmp(cls, L"#32770") == 0 && GetDlgItem(window, IDOK) && wcscmp(title, L"Halvex") != 0)
        s->box = window;
    else if (wcscmp(title, L"Halvex") == 0)
        s->main = window;
    return TRUE;
}

inline std::string ReadFile(const std::wstring& path) {
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// The program's log of the run: a file a day, so a run that passes midnight goes on in the next day's file.
inline std::string ReadLog(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\LOG\\LOG_*.txt").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::vector<std::wstring> names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    // LOG_<yyyymmdd>.txt: the name's order is the days' order.
    std::sort(names.begin(), names.end());
    std::string log;
    for (const std::wstring& name : names) log += ReadFile(folder + L"\\LOG\\" + name);
    return log;
}

// Positions of the lines in order; npos for one that is missing or out of order.
inline size_t InOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos) return at;
        at += line.size();
    }
    return at;
}

// The program's debugger output ("[HISTORY] ..." rows and the other trace lines), collected by a debugger
// thread of the test. The thread that starts a debugged process is the one that must wait for its events, so
// that thread starts the program too.
class DebugCapture {
public:
    DebugCapture() = default;
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    ~DebugCapture() {
        if (thread_) {
            WaitForSingleObject(thread_, 30000);
            CloseHandle(thread_);
        }
        if (started_) CloseHandle(started_);
    }

    // Starts the program under the debugger; false when it could not start.
    bool Start(const std::wstring& exe, const std::wstring& folder, PROCESS_INFORMATION& pi) {
        exe_ = exe;
        folder_ = folder;
        started_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &DebugCapture::Loop, this, 0, nullptr);
        if (!thread_) return false;
        WaitForSingleObject(started_, INFINITE);
        pi = pi_;
        return ok_;
    }
    // Why the start failed.
    DWORD Error() const { return error_; }

    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    // When each line came (GetTickCount64), in the same order.
    std::vector<ULONGLONG> Times() {
        std::lock_guard<std::mutex> hold(lock_);
        return times_;
    }

    // The codes of the exceptions the program left unhandled.
    std::vector<DWORD> Unhandled() {
        std::lock_guard<std::mutex> hold(lock_);
        return unhandled_;
    }

private:
    static DWORD WINAPI Loop(void* param) {
        auto* self = static_cast<DebugCapture*>(param);
        std::vector<wchar_t> command(self->exe_.begin(), self->exe_.end());
        command.push_back(0);
        STARTUPINFOW si{sizeof(si)};
        self->ok_ = CreateProcessW(self->exe_.c_str(), command.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                                   nullptr, self->folder_.c_str(), &si, &self->pi_) != 0;
        self->error_ = self->ok_ ? 0 : GetLastError();
        HANDLE process = nullptr;
        if (self->ok_)
            DuplicateHandle(GetCurrentProcess(), self->pi_.hProcess, GetCurrentProcess(), &process, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        SetEvent(self->started_);
        if (!self->ok_) return 0;
        for (bool finished = false; !finished;) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, 500)) continue;
            DWORD status = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
                case OUTPUT_DEBUG_STRING_EVENT: self->Add(process, event.u.DebugString); break;
                case CREATE_PROCESS_DEBUG_EVENT:
                    if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                    break;
                case LOAD_DLL_DEBUG_EVENT:
                    if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                    break;
                case EXCEPTION_DEBUG_EVENT:
                    // The program's own exceptions are its own business; only the loader's breakpoint is ours.
                    if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                        status = DBG_EXCEPTION_NOT_HANDLED;
                    // One the program did not handle ends it: a fault.
                    if (!event.u.Exception.dwFirstChance) {
                        // Where it happened, for the symbols of the program's map: the test only sees it end.
                        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
                        fprintf(stderr, "program_run: exception 0x%08lX left unhandled at %p in thread %lu (%llx %llx)\n",
                                record.ExceptionCode, record.ExceptionAddress, event.dwThreadId,
                                static_cast<unsigned long long>(record.ExceptionInformation[0]),
                                static_cast<unsigned long long>(record.ExceptionInformation[1]));
                        fflush(stderr);
                        std::lock_guard<std::mutex> hold(self->lock_);
                        self->unhandled_.push_back(event.u.Exception.ExceptionRecord.ExceptionCode);
                    }
                    break;
                case EXIT_PROCESS_DEBUG_EVENT: finished = true; break;
                default: break;
            }
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        }
        CloseHandle(process);
        return 0;
    }

    void Add(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
        const size_t units = info.nDebugStringLength;
        std::wstring text;
        SIZE_T got = 0;
        if (info.fUnicode) {
            text.assign(units, L'\0');
            ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t), &got);
            text.resize(got / sizeof(wchar_t));
        } else {
            std::string narrow(units, '\0');
            ReadProcessMemory(process, info.lpDebugStringData, narrow.data(), units, &got);
            narrow.resize(got);
            text.assign(narrow.size(), L'\0');
            text.resize(
                static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()),
                                                        text.data(), static_cast<int>(text.size()))));
        }
        while (!text.empty() && (text.back() == L'\0' || text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
        std::lock_guard<std::mutex> hold(lock_);
        lines_.push_back(text);
        times_.push_back(GetTickCount64());
    }

    std::wstring exe_, folder_;
    HANDLE thread_ = nullptr;
    HANDLE started_ = nullptr;
    bool ok_ = false;
    DWORD error_ = 0;
    PROCESS_INFORMATION pi_{};
    std::mutex lock_;
    std::vector<std::wstring> lines_;
    std::vector<ULONGLONG> times_;
    std::vector<DWORD> unhandled_;
};

// One history row as the program traces it: "[HISTORY] text|r,g,b|path".
struct HistoryRow {
    std::wstring text;
    int r = 0, g = 0, b = 0;
    std::wstring path;
};

class ProgramRun {
public:
    // captureDebug: the program runs under a debugger of the test, which keeps its trace lines.
    explicit ProgramRun(const std::wstring& folder, bool captureDebug = false) : folder_(folder) {
        std::wstring exe = folder + L"\\Halvex.exe";
        if (captureDebug) {
            capture_ = std::make_unique<DebugCapture>();
            started_ = capture_->Start(exe, folder, pi_);
            if (!started_) error_ = capture_->Error();
            return;
        }
        std::vector<wchar_t> command(exe.begin(), exe.end());
        command.push_back(0);
        STARTUPINFOW si{sizeof(si)};
        started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                                  &pi_) != 0;
        if (!started_) error_ = GetLastError();
    }
    ~ProgramRun() {
        if (started_) {
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
            CloseHandle(pi_.hThread);
            CloseHandle(pi_.hProcess);
        }
        // The debugger thread ends with the process.
        capture_.reset();
    }
    bool Started() const { return started_; }
    // The system's error code of a start that failed.
    DWORD StartError() const { return error_; }
    HANDLE Process() const { return pi_.hProcess; }

    // Waits for the main window, answering the start-up message box if one comes first. Callers give a bound that
    // only a hang reaches: Wine starting the program on a loaded machine takes a minute and more.
    HWND WaitForMainWindow(DWORD ms, bool* sawBox) {
        ULONGLONG end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            Search s{pi_.dwProcessId};
            EnumWindows(FindWindows, reinterpret_cast<LPARAM>(&s));
            if (s.box) {
                if (sawBox) *sawBox = true;
                PostMessageW(s.box, WM_COMMAND, IDOK, 0);
            } else if (s.main) {
                return s.main;
            }
            if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }

    // The trace lines so far (empty without captureDebug).
    std::vector<std::wstring> DebugLines() const { return capture_ ? capture_->Lines() : std::vector<std::wstring>{}; }
    // The last n trace lines, one per line of text.
    std::string LastDebugLines(size_t n) const {
        const std::vector<std::wstring> lines = DebugLines();
        std::string text;
        for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
            text += std::string(lines[i].begin(), lines[i].end()) + "\n";
        return text;
    }
    // The trace lines that came at or after a GetTickCount64 time, each with its ms from that time: what the program
    // did after a step of the test, and how long each part of it took.
    std::string DebugLinesSince(ULONGLONG since) const {
        if (!capture_) return {};
        const std::vector<std::wstring> lines = capture_->Lines();
        const std::vector<ULONGLONG> times = capture_->Times();
        std::string text;
        for (size_t i = 0; i < lines.size() && i < times.size(); ++i) {
            if (times[i] < since) continue;
            char at[32];
            snprintf(at, sizeof at, "%+7lld ms ", static_cast<long long>(times[i] - since));
            text += at + std::string(lines[i].begin(), lines[i].end()) + "\n";
        }
        return text;
    }
    // The exceptions the program left unhandled (none known without captureDebug).
    std::vector<DWORD> UnhandledExceptions() const { return capture_ ? capture_->Unhandled() : std::vector<DWORD>{}; }

    // The history rows so far, in the order they were added.
    std::vector<HistoryRow> HistoryRows() const {
        std::vector<HistoryRow> rows;
        const std::wstring tag = L"[HISTORY] ";
        for (const std::wstring& line : DebugLines()) {
            const size_t at = line.find(tag);
            if (at == std::wstring::npos) continue;
            const std::wstring rest = line.substr(at + tag.size());
            const size_t bar1 = rest.find(L'|'), bar2 = bar1 == std::wstring::npos ? bar1 : rest.find(L'|', bar1 + 1);
            if (bar2 == std::wstring::npos) continue;
            HistoryRow row;
            row.text = rest.substr(0, bar1);
            swscanf(rest.substr(bar1 + 1, bar2 - bar1 - 1).c_str(), L"%d,%d,%d", &row.r, &row.g, &row.b);
            row.path = rest.substr(bar2 + 1);
            rows.push_back(row);
        }
        return rows;
    }

    // Waits until the program has traced at least that many history rows; the log line that says the same may
    // come first, because the log has a writer thread of its own.
    std::vector<HistoryRow> WaitForHistoryRows(size_t count, DWORD ms) const {
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            std::vector<HistoryRow> rows = HistoryRows();
            if (rows.size() >= count || GetTickCount64() >= end) return rows;
            Sleep(100);
        }
    }

    // Waits until that many trace lines hold the text; false when they did not in time.
    bool WaitForDebugLine(const std::wstring& text, DWORD ms, size_t times = 1) const {
        const ULONGLONG end = GetTickCount64() + ms;
        for (;;) {
            size_t n = 0;
            for (const std::wstring& line : DebugLines()) n += line.find(text) != std::wstring::npos ? 1 : 0;
            if (n >= times) return true;
            if (GetTickCount64() >= end) return false;
            Sleep(100);
        }
    }

private:
    std::wstring folder_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    DWORD error_ = 0;
    std::unique_ptr<DebugCapture> capture_;
};

}  // namespace
