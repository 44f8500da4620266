/*
 * Swaps in a sink that appends each traced line to one static list, and puts the former sink back
 * on destruction. The list outlives the object and is emptied by the next capture, so nested
 * captures would share it.
 */
#pragma once
// Captures the debugger lines of the process for the duration of a test.
#include "app/foundation/debug_trace.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

class DebugCapture {
public:
    DebugCapture() {
        Lines().clear();
        previous_ = SetDebugSink(&Sink);
    }
    ~DebugCapture() { SetDebugSink(previous_); }

    // Returns a copy made under the lock, so callers can search it while other threads trace.
    static std::vector<std::wstring> Snapshot() {
        std::lock_guard<std::mutex> guard(Mutex());
        return Lines();
    }
    // Matches the whole line, including its closing "\r\n".
    static bool Contains(const std::wstring& line) {
        auto lines = Snapshot();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static size_t Count(const std::wstring& line) {
        auto lines = Snapshot();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

private:
    static void Sink(const wchar_t* text) {
        std::lock_guard<std::mutex> guard(Mutex());
        Lines().push_back(text);
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::wstring>& Lines() {
        static std::vector<std::wstring> lines;
        return lines;
    }
    DebugSink previous_;
};
