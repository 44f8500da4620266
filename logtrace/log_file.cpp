/*
 * Opens the day's log file for a prefix and appends lines to it. OpenLogFile builds the path from
 * the local date, then opens the file already there at its end or creates one that begins with a
 * byte-order mark. WriteLogLine relies on that position and on the handle staying open between
 * lines. The date is read only on opening, so a handle kept past midnight goes on with the earlier
 * day's file.
 */
#include "log_file.h"

#include <cwchar>

namespace logtrace {

using halvex::HandleOwner;

namespace {

std::wstring LogFilePath(const std::wstring& folder, std::wstring_view prefix, const SYSTEMTIME& today) {
    wchar_t date[16];
    std::swprintf(date, std::size(date), L"_%04d%02d%02d.log", today.wYear, today.wMonth, today.wDay);
    std::wstring path = folder;
    path.append(L"\\");
    path.append(prefix);
    path.append(date);
    return path;
}

HandleOwner OpenExisting(const std::wstring& path) {
    // The share mode refuses a second writer: another object with the same prefix on the same day
    // gets an empty handle.
    HandleOwner file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER zero{};
    // A fresh handle starts at offset 0, where new lines would overwrite the mark and the oldest
    // lines.
    if (!::SetFilePointerEx(file.get(), zero, nullptr, FILE_END)) return {};
    return file;
}

HandleOwner CreateWithByteOrderMark(const std::wstring& path) {
    // CREATE_NEW fails if the file has appeared since the caller's check, so an existing log is
    // not truncated.
    HandleOwner file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    static const unsigned char bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    if (!::WriteFile(file.get(), bom, sizeof bom, &written, nullptr) || written != sizeof bom) return {};
    return file;
}

}  // namespace

HandleOwner OpenLogFile(const std::wstring& folder, std::wstring_view prefix) {
    SYSTEMTIME today;
    ::GetLocalTime(&today);
    const std::wstring path = LogFilePath(folder, prefix, today);
    // Wine accepts longer paths than Windows does; keep the Windows limit on both.
    if (path.size() >= MAX_PATH) return {};
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return OpenExisting(path);
    return CreateWithByteOrderMark(path);
}

bool WriteLogLine(HANDLE file, std::wstring_view line) {
    const DWORD bytes = static_cast<DWORD>(line.size() * sizeof(wchar_t));
    DWORD written = 0;
    return ::WriteFile(file, line.data(), bytes, &written, nullptr) && written == bytes;
}

}  // namespace logtrace
