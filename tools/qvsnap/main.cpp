// qvsnap: a small sample of the camera SDK. It connects to a camera, streams a few frames, turns the last one
// into temperatures and a palette PNG, prints the frame's minimum, maximum and mean, and disconnects.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frame_watchdog.h"
#include "qvlink/data_block.h"
#include "qvlink/qvlink.h"
#include "snapshot.h"

namespace {

constexpr uint16_t kDefaultPort = 15001;
// Counted in 16-bit values, 787456 in all, not in bytes. The buffer must exist before the
// connection tells which model answers, so it is sized for the largest frame.
constexpr size_t kLargestFrameValues = 1024 * 769;  // Cedar: image and metadata row
constexpr auto kFrameWait = std::chrono::seconds(10);

const char kUsage[] =
    "usage: qvsnap <address>[:port] [--frames N] [--out file.png]\n"
    "  Connects to the camera (port 15001 unless given), receives N frames (default 5), converts the last one\n"
    "  to temperatures and writes it as a palette PNG (default qvsnap.png in the current folder).\n";

struct Options {
    std::string address;
    uint16_t port = kDefaultPort;
    long frames = 5;
    std::string out = "qvsnap.png";
};

// Splits at the last colon, so "cam:8080" gives "cam" and 8080. Without a colon, substr(0, npos)
// takes the whole text and the port keeps its default. An empty address fails on either path.
bool ParseTarget(std::string_view text, Options& o) {
    const size_t colon = text.rfind(':');
    o.address = std::string(text.substr(0, colon));
    if (colon == std::string_view::npos) return !o.address.empty();
    const std::string port(text.substr(colon + 1));
    char* end = nullptr;
    const long value = std::strtol(port.c_str(), &end, 10);
    // *end rejects trailing characters, as in "80x". strtol clamps a number too large for long, so
    // the range test catches that too, and the cast to uint16_t below loses nothing.
    if (port.empty() || *end || value < 1 || value > 65535) return false;
    o.port = uint16_t(value);
    return !o.address.empty();
}

// Accepts one target and the options in any order; a repeated option overwrites the earlier value.
// An option given last without its value matches neither option branch, starts with '-' and so
// ends in the refusal, as does a second target.
bool ParseArguments(int argc, char** argv, Options& o) {
    bool haveTarget = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            o.frames = std::strtol(argv[++i], &end, 10);
            if (*end || o.frames < 1 || o.frames > 100000) return false;
        } else if (arg == "--out" && i + 1 < argc) {
            o.out = argv[++i];
        } else if (!haveTarget && !arg.empty() && arg[0] != '-') {
            if (!ParseTarget(arg, o)) return false;
            haveTarget = true;
        } else {
            return false;
        }
    }
    return haveTarget;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    const DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // The call returns the length without the terminator on success, 0 on failure and the needed
    // size when the buffer is too small. Outside those bounds the path is shown as given.
    return n > 0 && n < MAX_PATH ? std::string(full, n) : path;
}

// Receives frames until `count` arrived; replies of other kinds that may come in between are passed over.
bool ReceiveFrames(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T& record, long count) {
    qvsnap::FrameWatchdog watchdog(sock, kFrameWait);
    for (long received = 0; received < count;) {
        const IRF_STATUS st = QVAPI_GetIRImages(sock, timer, &record);
        if (st != IRF_NO_ERROR) {
            if (watchdog.Fired()) {
                std::fprintf(stderr, "qvsnap: no frame within %lld s\n", static_cast<long long>(kFrameWait.count()));
            } else {
                std::fprintf(stderr, "qvsnap: receiving failed with status %d\n", st);
            }
            return false;
        }
        // A reply of another kind skips both the count and Kick(), so only image frames count as
        // progress.
        if (record.lastKind != IRF_KIND_IR_DATA) continue;
        ++received;
        watchdog.Kick();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::vector<uint16_t> raw(kLargestFrameValues);
    std::vector<uint8_t> staging(IRF_STAGING_BUFFER_SIZE);
    IRF_IR_CAM_DATA_T record{};
    // The record holds plain pointers into these vectors, so neither may be resized or destroyed
    // while the library still uses the record.
    record.rawBuffer = raw.data();
    record.rawCapacity = uint32_t(raw.size());
    record.stagingBuffer = staging.data();

    SOCKET sock = INVALID_SOCKET;
    HANDLE timer = nullptr;
    std::printf("qvsnap: connecting to %s:%u\n", options.address.c_str(), options.port);
    const IRF_STATUS st = QVAPI_Connect2(&sock, &timer, options.address.c_str(), options.port, &record);
    if (st != IRF_NO_ERROR) {
        std::fprintf(stderr, "qvsnap: QVAPI_Connect2 failed with status %d\n", st);
        return 1;
    }
    const qvsnap::Geometry g = qvsnap::GeometryOf(record);
    namespace block = qvlink::block;
    std::printf("qvsnap: connected: data level %d, model code 0x%02X (%dx%d), range %d\n",
                block::DataLevel(record.dataBlock), block::Model(record.dataBlock), g.width, g.height,
                block::RangeIndex(record.dataBlock));
    qvsnap::CameraSetup camera;
    std::string error = block::DataLevel(record.dataBlock) < 33 ? "data level below 33: this camera is too old"
                                                                : qvsnap::ReadCameraSetup(record, camera);
    if (!error.empty()) {
        std::fprintf(stderr, "qvsnap: %s\n", error.c_str());
        QVAPI_Disconnect(&sock, &timer);
        return 1;
    }

    QVAPI_SendCommand(sock, &timer, _IRF_STREAM_START);
    const bool received = ReceiveFrames(sock, &timer, record, options.frames);
    // Runs after a failed reception too, which is why the result is kept and tested only after the
    // disconnect.
    QVAPI_SendCommand(sock, &timer, _IRF_STREAM_STOP);
    QVAPI_Disconnect(&sock, &timer);
    if (!received) return 1;
    const size_t meta = size_t(g.width) * g.height;
    // The metadata row follows directly after the width x height image values. The frame number is
    // split over two of its words, low half first: 5 and 1 give 5 + 65536 = 65541.
    std::printf("qvsnap: received %ld frames, the last one is camera frame %u\n", options.frames,
                unsigned(raw[meta + 146] | (uint32_t(raw[meta + 147]) << 16)));

    qvsnap::Snapshot snapshot;
    // Works without the connection: raw is this function's own buffer, and camera holds its ranges
    // by value.
    error = qvsnap::TakeSnapshot(camera, raw.data(), options.out, snapshot);
    if (!error.empty()) {
        std::fprintf(stderr, "qvsnap: %s\n", error.c_str());
        return 1;
    }
    std::printf("qvsnap: min %.2f C, max %.2f C, mean %.2f C\n", snapshot.min, snapshot.max, snapshot.mean);
    std::printf("qvsnap: wrote %s\n", FullPath(options.out).c_str());
    return 0;
}
