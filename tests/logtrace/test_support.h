// Small helpers shared by the Logtrace tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lttest {

std::vector<uint8_t> ReadBytes(const std::wstring& path);
// The file's UTF-16 text after its byte-order mark, as narrow text (the tests write ASCII).
std::string ReadLogText(const std::wstring& path);
// "LOG\<prefix>_YYYYMMDD.log" for today.
std::wstring TodayLogPath(const std::wstring& prefix);
std::string Narrow(const std::wstring& text);
std::wstring ExeDirectory();
std::wstring CurrentDirectory();
// Polls `ready` until it holds or `timeoutMs` passed; the result of the last poll.
bool WaitUntil(const std::function<bool()>& ready, DWORD timeoutMs = 20000);
std::vector<uint8_t> Utf16Bytes(const std::wstring& text);

}  // namespace lttest
