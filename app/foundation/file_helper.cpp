/*
 * Path and folder helpers over the Win32 file calls; they keep no state. Folder tests read the
 * file attributes, and both CreateFolderPath and the base path setup rely on them. GetModuleFolder
 * supplies the root that GetModuleFolderPath joins names to.
 */
#include "app/foundation/file_helper.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

#include <shlwapi.h>

FileHelper& FileHelper::GetInstance() {
    static FileHelper helper;
    return helper;
}

CString FileHelper::GetModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {};
    _wsplitpath_s(path, drive, _MAX_DRIVE, folder, _MAX_DIR, nullptr, 0, nullptr, 0);
    return FormatString(L"%s%s", drive, folder);
}

CString FileHelper::JoinPath(const CString& folder, const CString& name) {
    if (folder.IsEmpty()) return CString();
    if (folder[folder.GetLength() - 1] == L'\\' || name[0] == L'\\') return folder + name;
    return folder + L"\\" + name;
}

bool FileHelper::IsFolder(const CString& path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing or unreadable path is neither a file nor a folder, so a false result here does not
// imply IsFolder.
bool FileHelper::IsFile(const CString& path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileHelper::CreateFolderPath(const CString& path) {
    if (IsFolder(path)) return true;
    CStringListEx parts;
    MyHelper::Split(path, L"\\", parts);
    CString built;
    for (POSITION pos = parts.GetHeadPosition(); pos;) {
        // The path grows one level at a time, "C:", then "C:\Data", then "C:\Data\Log", because
        // CreateDirectoryW makes only the last level. Single failures are ignored; the final
        // IsFolder decides the result.
        built += parts.GetNext(pos);
        if (!built.IsEmpty() && !IsFolder(built)) CreateDirectoryW(built, nullptr);
        built += L"\\";
    }
    return IsFolder(path);
}

void FileHelper::ListFiles(CStringList& list, const CString& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(JoinPath(folder, L"*.*"), &data);
    // When the search cannot start, as for a missing folder, the list keeps what it held.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        list.AddTail(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

CString FileHelper::GetFileTitleNoExt(const CString& path) {
    CString title = PathFindFileNameW(path);
    wchar_t* buffer = title.GetBuffer(title.GetLength() + 1);
    PathRemoveExtensionW(buffer);
    // The extension was cut inside the buffer, so the length must be measured again: "run.01.csv"
    // becomes "run.01".
    title.ReleaseBuffer();
    return title;
}
