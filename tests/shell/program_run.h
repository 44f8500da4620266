#pragma once
// The real program as a test starts it: a program folder of its own, the process, its windows and its log.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(path);
}

std::wstring CurrentFolder() {
    wchar_t path[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, path);
    return path;
}

// The program folder as it is copied to a PC: the program, its libraries and its language modules.
std::wstring MakeProgramFolder(const wchar_t* name, bool withLanguages) {
    std::wstring from = OwnFolder(), to = CurrentFolder() + L"\\" + name;
    std::wstring command = L"cmd /c rmdir /s /q \"" + to + L"\" 2>nul";
    _wsystem(command.c_str());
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

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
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

std::string ReadLog(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\LOG\\LOG_*.txt").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::wstring name = found.cFileName;
    FindClose(h);
    return ReadFile(folder + L"\\LOG\\" + name);
}

// Positions of the lines in order; npos for one that is missing or out of order.
size_t InOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos) return at;
        at += line.size();
    }
    return at;
}

class ProgramRun {
public:
    explicit ProgramRun(const std::wstring& folder) : folder_(folder) {
        std::wstring exe = folder + L"\\Halvex.exe";
        std::vector<wchar_t> command(exe.begin(), exe.end());
        command.push_back(0);
        STARTUPINFOW si{sizeof(si)};
        started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                                  &pi_) != 0;
    }
    ~ProgramRun() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    bool Started() const { return started_; }
    HANDLE Process() const { return pi_.hProcess; }

    // Waits for the main window, answering the start-up message box if one comes first.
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

private:
    std::wstring folder_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

}  // namespace
