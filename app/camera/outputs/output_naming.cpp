/*
 * Builds the dated folders and file names that output is saved under, and turns text into ANSI
 * bytes for callers that cannot take wide strings. A caller passes one clock reading to both the
 * folder and the time part, cleans free text before formatting it into the name, and creates the
 * folder before writing. Nothing is kept between calls.
 */
#include "app/camera/outputs/output_naming.h"

#include "app/foundation/file_helper.h"

SYSTEMTIME LocalNameTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t;
}

CString KindFolder(const CString& basePath, const SYSTEMTIME& t, const wchar_t* kind) {
    CString folder;
    folder.Format(L"%s\\%04d%02d%02d\\%s", basePath.GetString(), int(t.wYear), int(t.wMonth), int(t.wDay), kind);
    return folder;
}

CString NameClock(const SYSTEMTIME& t) {
    CString text;
    text.Format(L"%02d%02d%02d", int(t.wHour), int(t.wMinute), int(t.wSecond));
    return text;
}

CString SafeNamePart(const CString& text) {
    CString safe = text;
    for (int i = 0; i < safe.GetLength(); ++i) {
        const wchar_t c = safe[i];
        // Replacement is one for one, so the length the loop runs on does not change: "Gate 1:2"
        // becomes "Gate 1_2".
        if (c < 32 || c == 127 || wcschr(L"\\/:*?\"<>|", c)) safe.SetAt(i, L'_');
    }
    return safe;
}

CString FolderOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString FirstFreePath(const CString& path) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return path;
    const int slash = path.ReverseFind(L'\\');
    int dot = path.ReverseFind(L'.');
    // A dot before the last backslash belongs to a folder, and no dot at all gives -1. Either way
    // the number goes at the end: "C:\a.b\file" gives "C:\a.b\file_1", while "C:\a\x.qtf" gives
    // "C:\a\x_1.qtf".
    if (dot <= slash) dot = path.GetLength();
    const CString stem = path.Left(dot), extension = path.Mid(dot);
    for (int n = 1;; ++n) {
        CString candidate;
        candidate.Format(L"%s_%d%s", stem.GetString(), n, extension.GetString());
        if (GetFileAttributesW(candidate) == INVALID_FILE_ATTRIBUTES) return candidate;
    }
}

bool MakeFolder(const CString& folder) {
    if (FileHelper::IsFolder(folder)) return true;
    return FileHelper::CreateFolderPath(folder);
}

bool AnsiPath(const CString& path, std::string& out) {
    out.clear();
    if (path.IsEmpty()) return false;
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.GetString(), path.GetLength(), nullptr, 0,
                                          nullptr, &lossy);
    // The length is passed explicitly, so bytes excludes the terminator; 259 bytes still leave
    // room for it in MAX_PATH, 260 do not.
    if (bytes <= 0 || bytes >= MAX_PATH || lossy) return false;
    out.resize(size_t(bytes));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.GetString(), path.GetLength(), out.data(), bytes, nullptr,
                        &lossy);
    return !lossy;
}

std::string AnsiField(const CString& text, size_t size) {
    std::string out;
    if (size == 0) return out;
    // Characters are added one at a time, so that a double-byte character is never split.
    for (int i = 0; i < text.GetLength(); ++i) {
        int units = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.GetLength() ? 2 : 1;
        char bytes[8];
        const int n =
            WideCharToMultiByte(CP_ACP, 0, text.GetString() + i, units, bytes, sizeof(bytes), nullptr, nullptr);
        // One byte stays reserved for the terminator: with size 20 and 18 bytes held, a
        // double-byte character ends the text at 18.
        if (n <= 0 || out.size() + size_t(n) > size - 1) break;
        out.append(bytes, size_t(n));
        i += units - 1;
    }
    return out;
}
