/*
 * Reads the files the tests compare, converts between UTF-16 bytes and strings, and polls for
 * results of other processes. ReadBytes is the base for the readers: a file that can't be opened
 * counts as empty, so it can be polled before it exists. Relative paths depend on the current
 * directory.
 */
#include "test_support.h"

#include "common/owned.h"

#include <cwchar>
#include <fstream>
#include <iterator>

namespace lttest {

std::vector<uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    // Sharing everything lets the file be read while its writer still has it open.
    const halvex::HandleOwner f(::CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return bytes;
    uint8_t chunk[4096];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the file.
    while (::ReadFile(f.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

std::string ReadLogText(const std::wstring& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::string text;
    // Starts after the two-byte mark; a trailing odd byte is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

std::wstring TodayLogPath(const std::wstring& prefix) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t date[16];
    // 13 characters and the terminator, which fit in 16.
    std::swprintf(date, std::size(date), L"_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    return L"LOG\\" + prefix + date;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

std::wstring ExeDirectory() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

std::wstring CurrentDirectory() {
    wchar_t dir[MAX_PATH * 2];
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(dir)), dir);
    return std::wstring(dir, n);
}

bool WaitUntil(const std::function<bool()>& ready, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!ready()) {
        // Polls once more, as the condition may have come true during the last sleep.
        if (::GetTickCount64() > end) return ready();
        ::Sleep(20);
    }
    return true;
}

std::vector<uint8_t> Utf16Bytes(const std::wstring& text) {
    std::vector<uint8_t> bytes;
    for (wchar_t c : text) {
        // Low byte first: 0xD55C becomes 5C D5.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace lttest
