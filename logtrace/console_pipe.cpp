/*
 * Shows log lines in a separate console process, fed through a named pipe. Opening creates the
 * pipe, starts the viewer and waits for it to connect; after that each line goes out as one pipe
 * message, a packed header followed by UTF-16 text. Connecting and writing are overlapped, so that
 * a viewer that hangs or dies costs the caller a limited wait.
 */
#include "console_pipe.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace logtrace {

using halvex::HandleOwner;

namespace {

#pragma pack(push, 1)
// Sent as raw memory, so packing, field order and sizes are the wire format.
struct RecordHeader {
    uint32_t magic;
    uint16_t textBytes;  // including the NUL that is not sent
    uint16_t colour;
};
#pragma pack(pop)
static_assert(sizeof(RecordHeader) == 8);
static_assert(offsetof(RecordHeader, colour) == 6);

constexpr uint32_t kRecordMagic = 0x00025156;
constexpr size_t kRecordBufferBytes = 4104;
// (4104 - 8) / 2 - 1 = 2047 characters, one place being kept for the NUL. textBytes therefore
// peaks at 4096 and fits its 16 bits.
constexpr size_t kMaxRecordChars = (kRecordBufferBytes - sizeof(RecordHeader)) / sizeof(wchar_t) - 1;

HandleOwner StartViewer(std::wstring_view shortName, std::wstring_view title) {
    std::wstring command = L"qv_console.exe ";
    command.append(shortName);
    command.append(L" QV_DEBUG_MESSAGE ");
    command.append(title);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable string.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                          &startup, &process))
        return {};
    HandleOwner thread(process.hThread);
    return HandleOwner(process.hProcess);
}

// Waits for the connection or the viewer's end, whichever comes first, within the time limit.
bool WaitForViewer(HANDLE pipe, HANDLE viewer) {
    HandleOwner connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!connected) return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = connected.get();
    if (::ConnectNamedPipe(pipe, &overlapped)) return true;
    const DWORD error = ::GetLastError();
    // The viewer may connect between the pipe's creation and this call; Windows reports that as an
    // error although the connection stands.
    if (error == ERROR_PIPE_CONNECTED) return true;
    if (error != ERROR_IO_PENDING) return false;

    const HANDLE waits[2] = {connected.get(), viewer};
    const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, kViewerConnectTimeoutMs);
    // Reached on time-out or when the viewer ended first. A connection that completes just before
    // the cancel still counts as success below.
    if (which != WAIT_OBJECT_0) ::CancelIoEx(pipe, &overlapped);
    DWORD ignored = 0;
    // Waits for the cancellation too: the OVERLAPPED must outlive the operation.
    return ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE) != FALSE;
}

// A viewer that was given up would otherwise stay on screen with a console nobody writes to,
// or connect later to a pipe that is gone.
void EndViewer(HANDLE viewer) {
    if (::WaitForSingleObject(viewer, 0) != WAIT_TIMEOUT) return;
    ::TerminateProcess(viewer, ERROR_TIMEOUT);
    ::WaitForSingleObject(viewer, kViewerEndWaitMs);
}

}  // namespace

// The pipe must exist before the viewer starts, or the viewer could look for it too early. Empty
// on any failure, the owners closing what was opened; on success only the viewer's handle is
// closed, and its process runs on.
HandleOwner OpenViewerPipe(std::wstring_view shortName, std::wstring_view title) {
    std::wstring name = L"\\\\.\\pipe\\";
    name.append(shortName);
    // Overlapped so that waiting for the viewer can have an end.
    HandleOwner pipe(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_MESSAGE, 1,
                                        4096, 0, 1, nullptr));
    if (!pipe) return {};
    HandleOwner viewer = StartViewer(shortName, title);
    if (!viewer) return {};
    if (!WaitForViewer(pipe.get(), viewer.get())) {
        EndViewer(viewer.get());
        return {};
    }
    return pipe;
}

void CloseViewerPipe(HandleOwner& pipe) {
    if (!pipe) return;
    ::DisconnectNamedPipe(pipe.get());
    pipe.reset();
}

uint16_t ColourOfLevel(int level) {
    static const uint16_t colours[4] = {0, 1, 2, 4};
    // Levels outside 0..3 are a caller's slip; they get the plain colour.
    return (level >= 0 && level < 4) ? colours[level] : 0;
}

std::vector<unsigned char> PipeRecord(int level, std::wstring_view line) {
    if (line.size() > kMaxRecordChars) line = line.substr(0, kMaxRecordChars);
    // "abc" gives textBytes 3 * 2 + 2 = 8, while the record holds 8 + 6 = 14 bytes.
    const RecordHeader header{kRecordMagic, static_cast<uint16_t>(line.size() * sizeof(wchar_t) + 2),
                              ColourOfLevel(level)};
    std::vector<unsigned char> record(sizeof header + line.size() * sizeof(wchar_t));
    std::memcpy(record.data(), &header, sizeof header);
    std::memcpy(record.data() + sizeof header, line.data(), line.size() * sizeof(wchar_t));
    return record;
}

// Returns 0 or a Win32 error code.
DWORD WritePipeRecord(HANDLE pipe, int level, std::wstring_view line) {
    const std::vector<unsigned char> record = PipeRecord(level, line);
    HandleOwner done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) return ::GetLastError();
    OVERLAPPED overlapped{};
    overlapped.hEvent = done.get();
    const DWORD bytes = static_cast<DWORD>(record.size());
    if (!::WriteFile(pipe, record.data(), bytes, nullptr, &overlapped)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) return error;
        if (::WaitForSingleObject(done.get(), kRecordWriteTimeoutMs) != WAIT_OBJECT_0) ::CancelIoEx(pipe, &overlapped);
    }
    DWORD written = 0;
    // Waits even after a cancel, because the system may use the record and the OVERLAPPED until
    // the write has ended. A cancelled write is reported as ERROR_TIMEOUT.
    if (!::GetOverlappedResult(pipe, &overlapped, &written, TRUE)) {
        const DWORD error = ::GetLastError();
        return error == ERROR_OPERATION_ABORTED ? ERROR_TIMEOUT : error;
    }
    return written == bytes ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace logtrace
