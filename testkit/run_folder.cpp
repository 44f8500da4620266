// Every test program works in a folder of its own, whatever folder it was started from: its run folder in the
// build tree (where CTest starts it, and where its data files lie), or, when that folder is gone, a temporary
// folder it makes and removes. Files a test writes by a relative path, or beside the working folder it reads,
// never land in the checkout a program was started from by hand.
//
// The run folder's place relative to the program comes from the build (halvex_test_run_folder in
// cmake/halvex.cmake). One thing lies outside this program's reach: the diagnostic library sets up its LOG
// folder in the folder current when it loads, before any code of the program runs.
#include <windows.h>

#include <filesystem>
#include <string>

extern const wchar_t* const kHalvexTestRunFolder;

namespace {

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), DWORD(std::size(full)), full, nullptr);
    return n > 0 && n < std::size(full) ? std::wstring(full, n) : path;
}

std::wstring Trimmed(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH * 2];
    const DWORD n = GetCurrentDirectoryW(DWORD(std::size(folder)), folder);
    return n > 0 && n < std::size(folder) ? std::wstring(folder, n) : std::wstring();
}

std::wstring TempFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(DWORD(std::size(folder)), folder);
    return n > 0 && n < std::size(folder) ? Trimmed(std::wstring(folder, n)) : std::wstring(L".");
}

std::wstring OwnRunFolder() {
    wchar_t program[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    if (n == 0 || n >= std::size(program)) return {};
    std::wstring folder(program, n);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    for (const wchar_t* c = kHalvexTestRunFolder; *c; ++c) folder += *c == L'/' ? L'\\' : *c;
    return Trimmed(FullPath(folder));
}

class RunFolder {
public:
    RunFolder() {
        std::wstring folder = OwnRunFolder();
        if (folder.empty() || !IsFolder(folder)) {
            const std::wstring made = TempFolder() + L"\\halvex-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                      std::to_wstring(GetTickCount64());
            if (!CreateDirectoryW(made.c_str(), nullptr)) return;
            folder = temporary_ = made;
        }
        if (CompareStringOrdinal(Trimmed(CurrentFolder()).c_str(), -1, folder.c_str(), -1, TRUE) != CSTR_EQUAL)
            SetCurrentDirectoryW(folder.c_str());
    }
    ~RunFolder() {
        if (temporary_.empty()) return;
        SetCurrentDirectoryW(TempFolder().c_str());
        std::error_code ignored;
        std::filesystem::remove_all(temporary_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

private:
    std::wstring temporary_;
};

// Before any other static object of the program, so that none of them sees the folder it was started from.
__attribute__((init_priority(101))) RunFolder g_runFolder;

}  // namespace
