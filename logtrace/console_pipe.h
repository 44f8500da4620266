// Named message pipes read by the external console viewer "qv_console.exe".
#pragma once

#include "common/owned.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace logtrace {

// A viewer that has neither connected nor exited by then is given up, so that a broken viewer
// cannot hang the process (the process-wide pipe is opened while the library loads).
constexpr DWORD kViewerConnectTimeoutMs = 5000;
// How long a viewer that is given up may take to end once told to.
constexpr DWORD kViewerEndWaitMs = 2000;
// A viewer that stops reading stalls a write at most this long.
constexpr DWORD kRecordWriteTimeoutMs = 5000;

// Creates "\\.\pipe\<shortName>", starts "qv_console.exe <shortName> QV_DEBUG_MESSAGE <title>"
// and waits for it to connect. An empty handle when there is no viewer or it did not connect;
// a viewer that did not connect is ended.
halvex::HandleOwner OpenViewerPipe(std::wstring_view shortName, std::wstring_view title);
void CloseViewerPipe(halvex::HandleOwner& pipe);

uint16_t ColourOfLevel(int level);
// The bytes sent for one line: magic, length of the text with its NUL, colour, text without NUL.
std::vector<unsigned char> PipeRecord(int level, std::wstring_view line);
// 0 when the whole record was written, else the system error code.
DWORD WritePipeRecord(HANDLE pipe, int level, std::wstring_view line);

}  // namespace logtrace
