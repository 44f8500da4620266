#include "debug_sink.h"

#include <windows.h>

#include <string>

namespace logtrace {

// Wine shows these only to an attached debugger (or with WINEDEBUG=+debugstr), which is how
// the tests observe them: they run a child process under a small debugger loop.
void SendToDebugger(std::wstring_view line) {
    std::wstring text(line);
    ::OutputDebugStringW(text.c_str());
}

}  // namespace logtrace
