// Test helpers for discovery: an observer that records what it hears, the stand-in library's call log, and a
// debugger sink that keeps every trace and log line.
#pragma once

#include <winsock2.h>

#include "app/camera/discovery/bonjour_man.h"
#include "dnssd/standin.h"

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cstring_print.h"

namespace discovery_test {

// Update runs on the BonjourMan's threads while the test reads from its own, so the mutex guards
// the records and an event signals the end.
class RecordingObserver : public IObserver {
public:
    struct Record {
        unsigned event;
        CameraInfo camera;
        DWORD thread;
        DWORD tick;
    };

    // Auto-reset and initially unset: one end releases one wait, and an end that comes before the
    // wait stays signalled until it is taken.
    RecordingObserver() : finished_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~RecordingObserver() override { CloseHandle(finished_); }

    void Update(CSubject*, unsigned event, uint64_t a, uint64_t) override {
        Record record{event, {}, GetCurrentThreadId(), GetTickCount()};
        // Copies the camera during the call, so a record does not depend on how long the sender
        // keeps its object.
        if (event == BonjourMan::kCameraFound && a) record.camera = *reinterpret_cast<const CameraInfo*>(a);
        {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        }
        // Signalled after the record is stored, so a test woken by WaitFinished finds the end in
        // Records().
        if (event == BonjourMan::kSearchFinished) SetEvent(finished_);
    }

    bool WaitFinished(DWORD milliseconds) { return WaitForSingleObject(finished_, milliseconds) == WAIT_OBJECT_0; }

    // Returns a copy, which later events cannot change while a test walks it.
    std::vector<Record> Records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // Empties the records only; an end already signalled stays signalled.
    void Clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Record> records_;
    HANDLE finished_;
};

// One call-log line of the stand-in: its verb and its key=value fields.
struct Call {
    std::string verb;
    std::map<std::string, std::string> fields;
    std::string line;

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    // A missing key and an empty value both give an empty string; use Has() to tell them apart.
    std::string operator[](const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Splits the log into one Call per line. A module without the export gives an empty list.
inline std::vector<Call> ReadCallLog(HMODULE standin) {
    auto get =
        reinterpret_cast<StandInGetCallLogProc>(reinterpret_cast<void*>(GetProcAddress(standin, "StandIn_GetCallLog")));
    std::vector<Call> calls;
    if (!get) return calls;
    // The first call, with no buffer, asks for the size; the second fills the text. Calls logged
    // in between are not allowed for in that size, so read the log at a quiet moment.
    std::string text(static_cast<size_t>(get(nullptr, 0)), '\0');
    get(text.data(), static_cast<int>(text.size()));
    // The size includes the closing NUL, which must not end up in the last line.
    text.resize(text.size() - 1);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Call call;
        call.line = line;
        std::istringstream parts(line);
        std::string part;
        std::getline(parts, call.verb, '\t');
        while (std::getline(parts, part, '\t')) {
            // Splits at the first equals sign, so a value may contain more of them. A part without
            // one, such as double-free, becomes a key with an empty value.
            const size_t equals = part.find('=');
            if (equals == std::string::npos) {
                call.fields[part] = "";
            } else {
                call.fields[part.substr(0, equals)] = part.substr(equals + 1);
            }
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

// Every line that reaches the debugger (the log's copies included), from any thread.
class TraceLines {
public:
    // A single instance, because the sink is a plain function and has no other way to reach its
    // object.
    static TraceLines& Get() {
        static TraceLines lines;
        return lines;
    }
    void Install() { SetDebugSink(&Sink); }
    std::vector<std::wstring> Snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    size_t Count(const std::wstring& part) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& line : lines_) n += line.find(part) != std::wstring::npos;
        return n;
    }

private:
    // Runs on whichever thread writes the line. Trailing line breaks are removed before the lock
    // is taken.
    static void Sink(const wchar_t* text) {
        std::wstring line = text;
        while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
        std::lock_guard lock(Get().mutex_);
        Get().lines_.push_back(line);
    }
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

}  // namespace discovery_test
