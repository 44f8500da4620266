/*
 * Ties an object's mode to its target: OpenTarget fills the file or pipe handle, WriteLine formats
 * a text and sends it by mode, and CloseTarget releases both handles. A failed pipe write comes
 * back through ReportedResult and ReportOwnMessage into WriteLine, this time on the library's own
 * object. That is why the object locks must be recursive and why the order of locks matters here.
 */
#include "object_targets.h"

#include "console_pipe.h"
#include "debug_sink.h"
#include "line_format.h"
#include "log_file.h"
#include "object_registry.h"

#include <cwchar>
#include <string>

namespace logtrace {
namespace {

// The tick tells apart pipes of objects with the same name. It is printed signed, so tick
// 4294967295 gives the suffix "_-1"; the longest suffix, 12 characters, fits the buffer.
std::wstring OwnPipeName(const std::wstring& objectName) {
    wchar_t tick[16];
    std::swprintf(tick, std::size(tick), L"_%d", static_cast<int>(::GetTickCount()));
    return objectName + tick;
}

int ReportedResult(DWORD error, const wchar_t* failureFormat) {
    if (error == 0) return 1;
    wchar_t message[64];
    std::swprintf(message, std::size(message), failureFormat, static_cast<unsigned>(error));
    ReportOwnMessage(message);
    return 0;
}

}  // namespace

bool OpenTarget(DebugObject& object) {
    switch (object.mode) {
        case LG_MODE_FILE: object.file = OpenLogFile(LogFolder(), object.prefix); return static_cast<bool>(object.file);
        case LG_MODE_OWN_PIPE:
            object.pipe = OpenViewerPipe(OwnPipeName(object.name), object.name);
            return static_cast<bool>(object.pipe);
        // Unknown modes succeed here too, so an object can be created with mode 9; WriteLine then
        // refuses its lines.
        default: return true;
    }
}

void CloseTarget(DebugObject& object) {
    CloseViewerPipe(object.pipe);
    object.file.reset();
}

int WriteLine(DebugObject& object, int level, std::wstring_view text) {
    // Must come before the switch below, whose default case takes whatever is left as own-pipe
    // mode.
    if (object.mode < LG_MODE_DEBUGGER || object.mode > LG_MODE_OWN_PIPE) return 0;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::optional<std::wstring> line = FormatLine(object.format, now, object.name, text);
    if (!line) return 0;
    switch (object.mode) {
        case LG_MODE_DEBUGGER: SendToDebugger(*line); return 1;
        case LG_MODE_FILE: return object.file && WriteLogLine(object.file.get(), *line) ? 1 : 0;
        case LG_MODE_GLOBAL_PIPE: {
            DWORD error = 0;
            {
                GlobalPipeLock lock;
                if (!GlobalPipe()) return 0;
                error = WritePipeRecord(GlobalPipe().get(), level, *line);
            }
            // Reported after the pipe lock is released: a thread writing through the library's own
            // object in this mode takes the two locks in the other order.
            return ReportedResult(error, L"ERROR : write console. %08X");
        }
        default:
            if (!object.pipe) return 0;
            return ReportedResult(WritePipeRecord(object.pipe.get(), level, *line),
                                  L"ERROR : write object console. %08X");
    }
}

void ReportOwnMessage(std::wstring_view text) {
    // Guards against a loop should the library's own object itself write to a failing pipe.
    thread_local bool reporting = false;
    LGHANDLE ownHandle = 0;
    {
        // Released before LockedObject is built, because an object's lock must not be waited for
        // while the list lock is held.
        RegistryLock lock;
        ownHandle = OwnObject();
    }
    // A failure met while already reporting on this thread goes straight to the debugger, which
    // ends the recursion after one level.
    if (!reporting && ownHandle) {
        LockedObject own(ownHandle);
        if (own) {
            if (text.size() > kMaxTextChars) return;
            reporting = true;
            WriteLine(*own, 1, text);
            reporting = false;
            return;
        }
    }
    SendToDebugger(text);
}

}  // namespace logtrace
