#pragma once
// Files of a test live under its working folder (<build>/testrun/<test>).
#include "mfc/cstring.h"

#include <string>

inline CString WorkFolder() {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    return cwd;
}

inline void RemoveTree(const CString& path) {
    std::wstring pattern = std::wstring(path.GetString()) + L"\\*";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
            CString child = path + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path);
}

// A fresh, empty folder under the working folder.
inline CString FreshFolder(const wchar_t* name) {
    CString path = WorkFolder() + L"\\" + name;
    RemoveTree(path);
    CreateDirectoryW(path, nullptr);
    return path;
}

inline std::string ReadBytes(const CString& path) {
    std::string bytes;
    if (FILE* f = _wfopen(path, L"rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const CString& path, const std::string& bytes) {
    if (FILE* f = _wfopen(path, L"wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

// Keeps the process-wide environment (built by the logger and the settings
// store on first use) off the user's Documents folder.
#include "app/foundation/environment.h"
inline const bool kBasePathOverridden = (EnvironmentMan::SetBasePathOverride(WorkFolder() + L"\\base"), true);

inline bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
