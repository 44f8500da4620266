// What the fake viewer (fake_viewer.cpp) leaves in its current folder, read back by the tests.
// A viewer is named by its pipe's short name; a path prefix (folder\name) works as well.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lttest {

using Record = std::vector<uint8_t>;

// The pipe records the viewer has read so far, in order.
std::vector<Record> ReadRecords(const std::wstring& shortName);
// Waits (a while) until at least `count` records arrived; returns those there are.
std::vector<Record> WaitForRecords(const std::wstring& shortName, size_t count);
std::wstring ReadCommandLine(const std::wstring& shortName);

// Short pipe names "<objectName>_<tick>" of the viewers started so far, oldest first.
std::vector<std::wstring> ViewersOf(const std::wstring& objectName);
// Clears what earlier runs left for an object name.
void ForgetViewers(const std::wstring& objectName);

// Whether the viewer's process has ended, waiting at most `timeoutMs` for it.
bool ViewerEnded(const std::wstring& shortName, DWORD timeoutMs = 20000);

// The record the library sends for `line` with `colour`.
Record Expected(uint16_t colour, const std::wstring& line);

}  // namespace lttest
