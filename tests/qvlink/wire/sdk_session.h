// Helpers for driving the SDK library against the camera simulator: a connection with its caller-owned
// buffers, a frame read that cannot hang the test, and the library's network log.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "camsim.h"
#include "qvlink/qvlink.h"

namespace camsim::test {

inline constexpr size_t kCedarFrameValues = 1024 * 769;

// One camera connection as an application holds it: two handles and a record with its buffers.
struct SdkConnection {
    SdkConnection() : raw(kCedarFrameValues), staging(IRF_STAGING_BUFFER_SIZE) {
        record.rawBuffer = raw.data();
        record.rawCapacity = uint32_t(raw.size());
        record.stagingBuffer = staging.data();
    }
    ~SdkConnection() { QVAPI_Disconnect(&sock, &timer); }
    SdkConnection(const SdkConnection&) = delete;
    SdkConnection& operator=(const SdkConnection&) = delete;

    IRF_STATUS Connect(uint16_t port) { return QVAPI_Connect2(&sock, &timer, "127.0.0.1", port, &record); }

    // One QVAPI_GetIRImages call that cannot hang the test: past the time limit the socket is shut down, which
    // ends the library's wait, and the result is reported as timedOut.
    struct Read {
        IRF_STATUS status = 0;
        bool timedOut = false;
    };
    Read ReadOnce(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto pending = std::async(std::launch::async, [this] { return QVAPI_GetIRImages(sock, &timer, &record); });
        Read r;
        if (pending.wait_for(limit) != std::future_status::ready) {
            r.timedOut = true;
            ::shutdown(sock, SD_BOTH);
        }
        r.status = pending.get();
        return r;
    }
    // Reads until a frame (kind 5) arrives or a read fails.
    Read ReadFrame(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        for (int i = 0; i < 8; ++i) {
            Read r = ReadOnce(limit);
            if (r.timedOut || r.status != IRF_NO_ERROR || record.lastKind == IRF_KIND_IR_DATA) return r;
        }
        return {IRF_NO_ERROR, true};
    }

    SOCKET sock = INVALID_SOCKET;
    HANDLE timer = nullptr;
    std::vector<uint16_t> raw;
    std::vector<uint8_t> staging;
    IRF_IR_CAM_DATA_T record{};
};

// The library writes its network log to <exe folder>\Log\net_YYYYMMDD.log, and only when the folder exists.
class NetLog {
public:
    NetLog() {
        char exe[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string dir(exe);
        dir.resize(dir.find_last_of("\\/") + 1);
        folder_ = dir + "Log";
        ::CreateDirectoryA(folder_.c_str(), nullptr);
    }
    std::string Path() const {
        SYSTEMTIME t;
        ::GetLocalTime(&t);
        char name[32];
        std::snprintf(name, sizeof name, "\\net_%04d%02d%02d.log", t.wYear, t.wMonth, t.wDay);
        return folder_ + name;
    }
    void Clear() const { ::DeleteFileA(Path().c_str()); }
    // Every file in the folder: the logs of an earlier day (a run across midnight) and those the engine and the
    // debug output write there too.
    void ClearAll() const {
        WIN32_FIND_DATAA found;
        HANDLE search = ::FindFirstFileA((folder_ + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileA((folder_ + "\\" + found.cFileName).c_str());
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    const std::string& Folder() const { return folder_; }
    std::string Text() const {
        std::ifstream in(Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The texts of the timestamped lines, stamps removed, in order ("[YYYY/MM/DD hh:mm:ss] text").
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(Text());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 22 && line[0] == '[' && line[20] == ']') lines.push_back(line.substr(22));
        }
        return lines;
    }
    size_t Count(const std::string& text) const {
        const std::string all = Text();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
        return n;
    }

private:
    std::string folder_;
};

}  // namespace camsim::test
