/*
 * Appends time-stamped lines to one log file per day and passes debugger text to a replaceable
 * sink. Each write takes the local time, builds the path from it, then opens, extends and closes
 * the file under one mutex, so a new day needs no rollover step. The same mutex guards the folder
 * override that path building reads, so the path has to be complete before a writer locks. The
 * file writers save the thread's last error first and put it back at the end.
 */
#include "netlog.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "common/owned.h"

namespace qvlink {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

// Read and changed under LogMutex; empty means that the executable's folder applies.
std::string& BaseFolderOverride() {
    static std::string folder;
    return folder;
}

std::string TimeStamp(const SYSTEMTIME& t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%04d/%02d/%02d %02d:%02d:%02d]", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return stamp;
}

std::string LogPathFor(const SYSTEMTIME& t) {
    char name[40];
    std::snprintf(name, sizeof name, "Log\\net_%04d%02d%02d.log", t.wYear, t.wMonth, t.wDay);
    return NetLogBaseFolder() + name;
}

void DefaultSink(const char* text) { OutputDebugStringA(text); }

// Declared first in a function, so it is destroyed last: the file is closed and the mutex released
// before the error is put back.
struct LastErrorKeeper {
    DWORD saved = GetLastError();
    ~LastErrorKeeper() { SetLastError(saved); }
};
std::atomic<DebugSink> gSink{DefaultSink};

}  // namespace

std::string NetLogBaseFolder() {
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        if (!BaseFolderOverride().empty()) return BaseFolderOverride();
    }
    char path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

void SetNetLogBaseFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(LogMutex());
    BaseFolderOverride() = folder;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') BaseFolderOverride() += '\\';
}

std::string NetLogPath() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LogPathFor(t);
}

void WriteNetLog(const char* text) {
    // The connect path logs its line first and the failed call's system message after it: the file
    // calls here (CreateFile on an existing log sets ERROR_ALREADY_EXISTS) must leave that error alone.
    const LastErrorKeeper keep;
    SYSTEMTIME t;
    GetLocalTime(&t);
    // Before the lock below: NetLogBaseFolder takes the same mutex, and a std::mutex must not be
    // locked twice by one thread.
    const std::string path = LogPathFor(t);
    const std::string line = TimeStamp(t) + " " + text;
    // One writer at a time: the file is opened without write sharing.
    std::lock_guard<std::mutex> lock(LogMutex());
    const halvex::HandleOwner f(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return;
    // An existing file opens at offset 0; without the seek the new line would overwrite the oldest
    // entries.
    SetFilePointer(f.get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(f.get(), line.data(), DWORD(line.size()), &written, nullptr);
}

void WriteNetLogF(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteNetLog(text);
}

void WriteNetErrorLogText(const char* call, const char* message) {
    const LastErrorKeeper keep;
    SYSTEMTIME t;
    GetLocalTime(&t);
    const std::string path = LogPathFor(t);
    std::lock_guard<std::mutex> lock(LogMutex());
    // Binary append: the system text brings its own CR LF, which text mode would turn into CR CR LF.
    const halvex::CrtFileOwner f(std::fopen(path.c_str(), "a+b"));
    if (!f) return;
    std::fprintf(f.get(), "%s\t%s\t%s", TimeStamp(t).c_str(), call, message);
    std::fflush(f.get());
}

void WriteNetErrorLog(const char* call) {
    const DWORD code = GetLastError();
    char message[512] = {};
    // No arguments are passed, so inserts such as %1 in a system text have to stay unexpanded.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, message,
                             sizeof message, nullptr);
    if (n == 0) std::snprintf(message, sizeof message, "error %lu\r\n", static_cast<unsigned long>(code));
    WriteNetErrorLogText(call, message);
    // FormatMessageA may have replaced the error before WriteNetErrorLogText saved it, so the
    // keeper there cannot be relied on for the caller's code.
    SetLastError(code);
}

void DebugOut(const char* text) {
    const LastErrorKeeper keep;
    gSink.load()(text);
}

void SetDebugSink(DebugSink sink) { gSink.store(sink ? sink : DefaultSink); }

}  // namespace qvlink
