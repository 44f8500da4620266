/*
 * Holds the application settings and derives display text and paths from them. The shared instance
 * is built on the first GetInstance call, with a base path taken from the override, else from the
 * documents folder in the registry, else from the executable's folder. The numeric settings are
 * atomics read without a lock, while the path strings are copied under textLock_.
 */
#include "app/foundation/environment.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"

#include <vector>

namespace {
// A function-local static is constructed on first use, so the override can be set even during
// static initialization.
CString& BasePathOverride() {
    static CString path;
    return path;
}
}  // namespace

EnvironmentMan& EnvironmentMan::GetInstance() {
    // This initializer runs once; an override set later changes the stored text but not the
    // instance's base path.
    static EnvironmentMan environment(BasePathOverride().IsEmpty()
                                          ? ComputeBasePath(&ReadDocumentsFromRegistry, FileHelper::GetModuleFolder())
                                          : BasePathOverride());
    return environment;
}

void EnvironmentMan::SetBasePathOverride(const CString& basePath) { BasePathOverride() = basePath; }

EnvironmentMan::EnvironmentMan(const CString& basePath) : basePath_(basePath) {}

bool EnvironmentMan::ReadDocumentsFromRegistry(CString& folder) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    // One character more than the 512 the value may hold, so that a value
    // stored without its terminator still ends inside the buffer.
    std::vector<wchar_t> buffer(513, L'\0');
    DWORD type = 0;
    DWORD bytes = 512 * sizeof(wchar_t);
    LONG status = RegQueryValueExW(key, L"Personal", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    RegCloseKey(key);
    // A value longer than 1024 bytes fails the query with ERROR_MORE_DATA and ends here too, so
    // the caller falls back to the module folder.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // bytes now holds the stored size: 20 bytes put the terminator at index 10, and a full 1024
    // bytes put it at index 512, the spare element.
    buffer[bytes / sizeof(wchar_t) < 512 ? bytes / sizeof(wchar_t) : 512] = L'\0';
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[MAX_PATH * 2] = {};
        DWORD n = ExpandEnvironmentStringsW(buffer.data(), expanded, static_cast<DWORD>(std::size(expanded)));
        // The result counts the terminator; a value above the 520 elements is the size needed,
        // meaning the text did not fit.
        if (n == 0 || n > std::size(expanded)) return false;
        folder = expanded;
    } else {
        folder = buffer.data();
    }
    return true;
}

CString EnvironmentMan::ComputeBasePath(const DocumentsReader& readDocuments, const CString& moduleFolder) {
    CString folder;
    if (!readDocuments || !readDocuments(folder)) folder = moduleFolder;
    CString basePath = FormatString(L"%s\\%s", folder.GetString(), L"Korveth Halvex");
    if (!FileHelper::IsFolder(basePath)) FileHelper::CreateFolderPath(basePath);
    DebugTrace(L"basepath : %s", basePath.GetString());
    return basePath;
}

// A code without a case gives an empty string, as in the two getters below, so callers must cope
// with empty text.
CString EnvironmentMan::GetTempUnit() const {
    switch (TEMP_FORMAT.load()) {
        case 0: return L"\u00B0C";
        case 1: return L"\u00B0F";
        default: return CString();
    }
}

CString EnvironmentMan::GetLanguageCode() const {
    switch (LANGUAGE.load()) {
        case 0: return L"kor";
        case 1: return L"eng";
        default: return CString();
    }
}

CString EnvironmentMan::GetDatePattern() const {
    switch (TIMESTAMP_FORMAT.load()) {
        case 0: return L"%Y-%m-%d";
        case 1: return L"%d-%m-%Y";
        case 2: return L"%m-%d-%Y";
        default: return CString();
    }
}

CString EnvironmentMan::GetOutputPath() const {
    ScopedLock guard(textLock_);
    // The choice and the copy happen under one lock, so a concurrent SetOutputPath cannot change
    // the text between the test and the return.
    return outputPath_.IsEmpty() ? basePath_ : outputPath_;
}

CString EnvironmentMan::GetOutputPathSetting() const {
    ScopedLock guard(textLock_);
    return outputPath_;
}

void EnvironmentMan::SetOutputPath(const CString& path) {
    ScopedLock guard(textLock_);
    outputPath_ = path;
}

CString EnvironmentMan::GetBasePath() const {
    ScopedLock guard(textLock_);
    return basePath_;
}
