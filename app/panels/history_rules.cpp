/*
 * Builds the Explorer parameters that show a row's file and supplies the launcher that hands them
 * to the shell.
 */
#include "app/panels/history_rules.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

ShellLauncher SystemShellLauncher() {
    return [](const CString& program, const CString& parameters) {
        ShellExecuteW(nullptr, L"open", program.GetString(), parameters.GetString(), nullptr, SW_SHOW);
    };
}

bool IsExistingFile(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString ExplorerParameters(const CString& path) {
    if (path.IsEmpty()) return CString();
    if (IsExistingFile(path)) return L"/select, \"" + path + L"\"";
    // PathRemoveFileSpecW cuts the string in place, so it gets a writable copy, terminator
    // included: C:\a\b.png becomes C:\a.
    std::vector<wchar_t> folder(path.GetString(), path.GetString() + path.GetLength() + 1);
    PathRemoveFileSpecW(folder.data());
    return L"/open, \"" + CString(folder.data()) + L"\"";
}
