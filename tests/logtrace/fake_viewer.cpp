// Stand-in for the external console viewer, built only into the pipe tests' folder.
// Command line: qv_console.exe <pipe> QV_DEBUG_MESSAGE <title>. In its current folder it writes
// <pipe>.cmd (its command line, UTF-16), <pipe>.pid (its process id) and <pipe>.rec (every
// message read: u32 size, then the bytes). Titles change its behaviour for the failure tests:
//   "exit_early"  exits without connecting;  "stall" never connects (exits after 60 s);
//   "deaf" connects but never reads, until the library closes its end (at most 60 s);
//   a file "stall_all" in the folder makes every title stall.
// A message whose text contains "viewer:exit" makes it exit after recording it.
#include <windows.h>
#include <shellapi.h>

#include "common/owned.h"

#include <string>
#include <vector>

namespace {

void WriteWholeFile(const std::wstring& path, const void* data, DWORD bytes) {
    const halvex::HandleOwner f(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return;
    DWORD written = 0;
    ::WriteFile(f.get(), data, bytes, &written, nullptr);
}

halvex::HandleOwner ConnectToPipe(const std::wstring& pipeName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE pipe = ::CreateFileW(pipeName.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            DWORD mode = PIPE_READMODE_MESSAGE;
            ::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
            return halvex::HandleOwner(pipe);
        }
        ::Sleep(100);
    }
    return {};
}

bool AskedToExit(const std::vector<unsigned char>& message) {
    const std::wstring_view text(reinterpret_cast<const wchar_t*>(message.data() + 8),
                                 message.size() > 8 ? (message.size() - 8) / 2 : 0);
    return text.find(L"viewer:exit") != std::wstring_view::npos;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 2;
    const std::wstring shortName = argv[1];
    const std::wstring title = argv[3];

    const wchar_t* commandLine = ::GetCommandLineW();
    WriteWholeFile(shortName + L".cmd", commandLine, static_cast<DWORD>(wcslen(commandLine) * sizeof(wchar_t)));
    const std::string pid = std::to_string(::GetCurrentProcessId());
    WriteWholeFile(shortName + L".pid", pid.data(), static_cast<DWORD>(pid.size()));
    WriteWholeFile(shortName + L".rec", "", 0);

    if (title == L"exit_early") return 3;
    if (title == L"stall" || ::GetFileAttributesW(L"stall_all") != INVALID_FILE_ATTRIBUTES) {
        ::Sleep(60000);
        return 4;
    }

    const halvex::HandleOwner pipe = ConnectToPipe(L"\\\\.\\pipe\\" + shortName);
    if (!pipe) return 5;
    if (title == L"deaf") {
        // Peeking reads nothing; it fails once the server end is gone.
        for (int i = 0; i < 600 && ::PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, nullptr, nullptr); ++i)
            ::Sleep(100);
        return 0;
    }
    const halvex::HandleOwner records(::CreateFileW((shortName + L".rec").c_str(), FILE_APPEND_DATA,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<unsigned char> buffer(16384);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(pipe.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) break;
        const std::vector<unsigned char> message(buffer.begin(), buffer.begin() + got);
        DWORD written = 0;
        const uint32_t size = got;
        ::WriteFile(records.get(), &size, sizeof size, &written, nullptr);
        ::WriteFile(records.get(), message.data(), got, &written, nullptr);
        if (AskedToExit(message)) break;
    }
    return 0;
}
