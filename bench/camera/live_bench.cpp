// Figures of the whole camera path: a camera server thread on loopback streams frames at 30 fps through the
// real SDK into the camera's receive and stream threads, and a message-only owner window notes every published
// frame. Then the camera plays recordings of a 30 fps camera at their recorded pace, and stays paused on the
// last frame.
//   latency    from the server's send of a frame to the owner's first notice of it, p50 / p95 / max
//   rates      frames sent, those of them published, and notices posted, per second
//   engine/s   passes that ran the engine
//   drops      frames sent but never published
// The camera keeps its set-up defaults (ROI 0, palette 1): the configuration A of the pipeline bench.
#include "app/camera/playback/ir_file_loader.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/environment.h"
#include "camsim.h"
#include "common/le_bytes.h"
#include "protocol.h"
#include "replies.h"
#include "scene.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

// Times frames across two threads by reading the same performance counter where a frame is sent
// and where its notice arrives. The main thread makes the requests and pumps messages; OwnerProc
// runs inside that pump and fills g_notices and g_result, so without PumpFor no result or notice
// is seen. Live matches the notices with the server's send times by frame number, while Playback
// has no server and counts distinct frames until the loader pauses. Both reset the shared results
// before a request and close the camera afterwards, so that the next run can use it again.
LARGE_INTEGER g_frequency;
int64_t Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}
double Ms(int64_t ticks) { return double(ticks) * 1000.0 / double(g_frequency.QuadPart); }

// The camera's side of a connection, enough for the SDK's connect and a stream: the three set-up replies and
// frames every 1/30 s after the stream command. Each frame's send time is noted by its number.
class FrameServer {
public:
    // Listens before the thread starts, so a client can connect as soon as the constructor
    // returns. Winsock must already be started and g_frequency filled in.
    explicit FrameServer(const camsim::Model& model) : model_(model), renderer_(model, camsim::Scene::Spots) {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        int len = sizeof addr;
        // The address was bound with port 0, so the system picked a free port; it is read back
        // here for Port().
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started in the body, not in the initialiser list: Run uses members declared after
        // thread_, and they are all initialised by now.
        thread_ = std::thread([this] { Run(); });
    }
    // The thread must have ended before the listener is closed, since Run may still be waiting on
    // it.
    ~FrameServer() {
        Join();
        closesocket(listener_);
    }
    // Ends the server; its figures are complete after this.
    void Join() {
        stop_ = true;
        // The check allows a second call, as when Live joins and the destructor joins again. Run
        // looks at stop_ after each wait of at most 20 ms.
        if (thread_.joinable()) thread_.join();
    }
    uint16_t Port() const { return port_; }
    // Stops the frames only; the connection stays open and requests are still answered.
    void StopStreaming() { streaming_ = false; }
    // Send times by frame number; read after Join.
    const std::map<uint32_t, int64_t>& Sent() const { return sent_; }
    int Late() const { return late_; }

private:
    void Run() {
        SOCKET client = INVALID_SOCKET;
        while (!stop_ && client == INVALID_SOCKET) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            // A wait of 20 ms at most, so that stop_ is noticed even if no client ever connects.
            timeval tv{0, 20000};
            if (select(0, &readable, nullptr, nullptr, &tv) == 1) client = accept(listener_, nullptr, nullptr);
        }
        if (client == INVALID_SOCKET) return;
        // Without this, Nagle's algorithm could hold back the last part of a frame and add to the
        // measured latency.
        BOOL noDelay = TRUE;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        const int64_t period = g_frequency.QuadPart / 30;
        int64_t next = 0;
        std::vector<uint8_t> inbound;
        std::vector<uint8_t> frame(camsim::FramePacketSize(model_));
        // The header is written once, with the whole packet's length at offset 4 and the id at
        // offset 8. Later frames only render a new payload behind it into the same buffer.
        camsim::PutU32LE(frame.data(), camsim::kMagic);
        camsim::PutU32LE(frame.data() + 4, uint32_t(frame.size()));
        camsim::PutU16LE(frame.data() + 8, camsim::id::kFrame);
        uint32_t number = 0;
        renderer_.Render(number + 1, frame.data() + camsim::kHeaderSize);
        while (!stop_) {
            const int64_t now = Now();
            if (streaming_ && now >= next) {
                // Behind by more than half a period: the server itself could not keep the pace.
                if (now - next > period / 2) ++late_;
                // Noted before the send, so the latency includes the time the transfer takes. The
                // increment brings number level with the frame already rendered as number + 1.
                sent_[++number] = Now();
                if (!SendAll(client, frame)) break;
                // Counting on from the planned time keeps small delays from adding up. After a
                // longer stall the schedule restarts instead of sending a burst: with a period of
                // 33 ms, next at 100 and now at 140, next becomes 133, which is past, and so 173.
                next += period;
                if (next < now) next = now + period;
                // The next frame is rendered while waiting for its time, not in it.
                renderer_.Render(number + 1, frame.data() + camsim::kHeaderSize);
            }
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(client, &readable);
            // Sleeps until the next frame is due, but at most 20 ms (20000 microseconds), so that
            // a stop is seen soon. An incoming request ends the wait early.
            const int64_t wait = streaming_ ? std::max<int64_t>(0, next - Now()) : period;
            timeval tv{0, long(std::min<int64_t>(20000, wait * 1000000 / g_frequency.QuadPart))};
            if (select(0, &readable, nullptr, nullptr, &tv) != 1) continue;
            char buffer[65536];
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            inbound.insert(inbound.end(), buffer, buffer + n);
            // TCP keeps no packet borders: one read can hold part of a request or several. Each
            // complete packet is answered and removed, and a partial one waits for more bytes. A
            // length of 0 would remove nothing and loop for ever, hence the lower limit.
            while (inbound.size() >= camsim::kHeaderSize) {
                const uint32_t length = camsim::GetU32LE(inbound.data() + 4);
                if (length < camsim::kHeaderSize || inbound.size() < length) break;
                Answer(client, camsim::GetU16LE(inbound.data() + 8), next);
                inbound.erase(inbound.begin(), inbound.begin() + length);
            }
        }
        closesocket(client);
    }
    // Runs on the server thread, between frames. Requests with other ids get no reply.
    void Answer(SOCKET client, uint16_t id, int64_t& next) {
        camsim::Settings settings;
        settings.model = model_;
        switch (id) {
            case camsim::id::kCamDataRequest:
                SendAll(client, camsim::BuildPacket(camsim::id::kCamData, camsim::BuildDataBlock(settings)));
                break;
            case camsim::id::kCoreInfoRequest:
                SendAll(client, camsim::BuildPacket(camsim::id::kCoreInfo, camsim::BuildCoreInfo()));
                break;
            case camsim::id::kSysDataRequest:
                SendAll(client, camsim::BuildPacket(camsim::id::kSysData, camsim::BuildSysData(settings)));
                break;
            case camsim::id::kStreamStart:
                // The first start command makes a frame due at once; a repeated one leaves the
                // running schedule alone.
                if (!streaming_.exchange(true)) next = Now();
                break;
            default: break;
        }
    }
    // send may take only part of the bytes, so it is repeated from where it stopped. The socket
    // blocks, so a receiver that reads too slowly holds up Run, and that shows up as late frames.
    static bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const int n = send(s, reinterpret_cast<const char*>(bytes.data() + done), int(bytes.size() - done), 0);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    camsim::Model model_;
    camsim::FrameRenderer renderer_;
    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> streaming_{false};
    std::map<uint32_t, int64_t> sent_;
    int late_ = 0;
};

// The owner window: every published-frame notice with its time and the published frame's number.
struct Notice {
    int64_t time;
    uint32_t frame;
};
// Set by main before the camera learns its owner window, because OwnerProc dereferences it.
ThermalCamera* g_camera = nullptr;
std::vector<Notice> g_notices;
std::atomic<int> g_result{0};

// Called on the main thread while PumpFor dispatches messages, so g_notices needs no lock.
LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_CAMERA_EVENT) return DefWindowProcW(window, msg, wParam, lParam);
    const int event = int(INT_PTR(wParam));
    if (event == kCameraFramePublished) {
        // Reads the slot that is current when the message is handled, not when it was posted. Two
        // notices can therefore carry the same frame number, which is why the evaluation keeps the
        // first time for each number.
        if (FrameSlot* slot = ThermalCameraTestAccess::Published(*g_camera).load()) g_notices.push_back({Now(), slot->frameNumber});
    } else if (event == kCameraConnectResult || event == kCameraFileOpenResult) {
        g_result = int(lParam);
        // Only a connection starts streaming here; for a file, Playback first sets the play mode
        // and then starts it.
        if (lParam == 1 && event == kCameraConnectResult) g_camera->StartStreaming();
    }
    return 0;
}

// Dispatches messages for ms milliseconds, or until done returns true. The wait lasts 5 ms at
// most, so done is checked even when no message arrives.
void PumpFor(DWORD ms, const std::function<bool()>& done = nullptr) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end && !(done && done())) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // The index is truncated and capped at the last element: of 150 values, 0.95 picks index 142,
    // and 1.0 would be 150 but becomes 149, the maximum.
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Live(ThermalCamera& cam, const camsim::Model& model, DWORD seconds) {
    FrameServer server(model);
    g_notices.clear();
    // Cleared before the request; a result left from an earlier run would end the wait below at
    // once.
    g_result = 0;
    cam.RequestConnect(L"127.0.0.1", server.Port());
    PumpFor(15000, [] { return g_result != 0; });
    if (g_result != 1) {
        std::printf("%-10s connect failed (%d)\n", model.name, g_result.load());
        return;
    }
    // The first second warms up; the figures cover the rest.
    PumpFor(1000);
    g_notices.clear();
    const uint64_t computedBefore = cam.m_computedFrames;
    const int64_t start = Now();
    PumpFor(seconds * 1000);
    const int64_t end = Now();
    // Read before the stream is stopped, so passes during the drain below are not counted.
    const uint64_t computed = cam.m_computedFrames - computedBefore;
    server.StopStreaming();
    // Gives frames sent just before end time to arrive and be noticed; otherwise they would be
    // missing from the latencies.
    PumpFor(300);
    cam.Close();
    cam.ResetThermalData();
    // Only now may Sent() and Late() be read, since the server thread changes both without a lock.
    server.Join();

    std::map<uint32_t, int64_t> first;
    for (const Notice& n : g_notices)
        if (!first.count(n.frame)) first[n.frame] = n.time;
    std::vector<double> latency;
    int sentInWindow = 0, dropped = 0;
    // Only gaps between the first and last noticed frame count as drops. With frames 31 to 180
    // noticed, a missing 95 is a drop, while a missing 30 or 181 lies at the edge of the
    // measurement and is not.
    uint32_t lo = first.empty() ? 0 : first.begin()->first, hi = first.empty() ? 0 : first.rbegin()->first;
    for (const auto& [frame, sent] : server.Sent()) {
        if (sent < start || sent >= end) continue;
        ++sentInWindow;
        auto shown = first.find(frame);
        if (shown == first.end()) {
            if (frame > lo && frame < hi) ++dropped;
            continue;
        }
        latency.push_back(Ms(shown->second - sent));
    }
    const double span = Ms(end - start) / 1000.0;
    std::printf("%-10s %7.1f %7.1f %7.1f %8.1f %8.2f %8.2f %8.2f %6d %5d\n", model.name, sentInWindow / span,
                double(latency.size()) / span, double(g_notices.size()) / span, double(computed) / span,
                Percentile(latency, 0.5), Percentile(latency, 0.95), Percentile(latency, 1.0), dropped, server.Late());
}

// A recording of `frames` frames of the model, from the simulator's scene, stamped as a 30 fps camera's are
// (the frames of a second share its stamp).
bool WriteRecording(const char* name, const camsim::Model& model, int frames) {
    IRF_IR_FILE_HEADER_T fileHeader{};
    IRF_IR_DATA_HEADER_T dataHeader{};
    fileHeader.version = 33;
    fileHeader.width = uint16_t(model.width);
    fileHeader.height = uint16_t(model.height);
    camsim::Settings settings;
    settings.model = model;
    const std::vector<uint8_t> block = camsim::BuildDataBlock(settings);
    std::copy(block.begin(), block.end(), dataHeader.dataBlock);
    FILE* file = nullptr;
    if (QVAPI_CreateQTF(&file, name, &fileHeader, &dataHeader) != 1) return false;
    camsim::FrameRenderer renderer(model, camsim::Scene::Spots);
    const uint32_t pixels = uint32_t(model.width * model.height);
    std::vector<uint16_t> frame(camsim::FrameValues(model));
    uint32_t counter = 0;
    bool ok = true;
    for (int i = 1; i <= frames && ok; ++i) {
        renderer.Render(uint32_t(i), reinterpret_cast<uint8_t*>(frame.data()));
        IRF_WRITE_TEMPORARY_T row{};
        row.marker = IRF_FRAME_MARKER;
        // Integer division gives frames 1 to 30 the same second and frame 31 the next.
        row.time = 1700000000 + (i - 1) / 30;
        ok = QVAPI_Write_v2(file, frame.data(), pixels, &counter, 33, &row, IRF_FILE_SIZE_600MB) == 1;
    }
    IRF_IR_CAM_DATA_T writer{};
    // Reached after a failed write as well, so the file is closed either way.
    QVAPI_CloseQTF(&file, &writer);
    return ok;
}

void Playback(ThermalCamera& cam, const camsim::Model& model, int frames) {
    const char* name = "live_bench.qtf";
    if (!WriteRecording(name, model, frames)) {
        std::printf("%-10s cannot write the recording\n", model.name);
        return;
    }
    g_notices.clear();
    g_result = 0;
    cam.RequestOpenFile(L"live_bench.qtf");
    PumpFor(15000, [] { return g_result != 0; });
    IRFileLoader* loader = cam.FileLoader();
    if (g_result == 1 && loader) {
        // Set before streaming starts, because the wait below takes PLAY_PAUSE as the end of the
        // recording.
        loader->SetPlayMode(PLAY_FORWARD);
        const uint64_t computedBefore = cam.m_computedFrames;
        const int64_t start = Now();
        cam.StartStreaming();
        // At 30 fps, 300 frames take about 10 s; the two minutes only bound a playback that does
        // not reach its end.
        PumpFor(120000, [&] { return loader->GetPlayMode() == PLAY_PAUSE; });
        const int64_t end = Now();
        const uint64_t computed = cam.m_computedFrames - computedBefore;
        // Lets notices still in the queue arrive before the paused counts start. Those later than
        // end are left out of first.
        PumpFor(50);
        std::map<uint32_t, int64_t> first;
        for (const Notice& n : g_notices)
            if (n.time <= end && !first.count(n.frame)) first[n.frame] = n.time;
        const double span = Ms(end - start) / 1000.0;
        const size_t posts = g_notices.size();
        // Paused on the last frame: nothing is new.
        const uint64_t pausedBefore = cam.m_computedFrames;
        const size_t pausedPostsBefore = g_notices.size();
        const int64_t pausedStart = Now();
        PumpFor(2000);
        const double pausedSpan = Ms(Now() - pausedStart) / 1000.0;
        std::printf("%-10s %7d %9zu %9.1f %9.1f %9.1f %13.1f %13.1f\n", model.name, frames, first.size(),
                    double(first.size()) / span, double(posts) / span, double(computed) / span,
                    double(g_notices.size() - pausedPostsBefore) / pausedSpan,
                    double(cam.m_computedFrames - pausedBefore) / pausedSpan);
    } else {
        std::printf("%-10s open failed (%d)\n", model.name, g_result.load());
    }
    // Closed before the deletion, since Windows normally refuses to delete a file that is still
    // open.
    cam.Close();
    cam.ResetThermalData();
    DeleteFileA(name);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so the measured span is not empty.
    const DWORD seconds = argc > 1 ? DWORD(std::max(1, atoi(argv[1]))) : 5;
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    EnvironmentMan::SetBasePathOverride(folder);
    QueryPerformanceFrequency(&g_frequency);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HalvexLiveBenchOwner";
    RegisterClassW(&wc);
    // A message-only window is never shown and gets no broadcasts, but it receives posted
    // messages, which is all the camera's owner needs here.
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ThermalCamera cam;
    g_camera = &cam;
    cam.SetOwner(owner);

    std::printf("Live camera at 30 fps through the SDK and both camera threads, %lu s per sensor\n",
                static_cast<unsigned long>(seconds));
    std::printf("%-10s %7s %7s %7s %8s %8s %8s %8s %6s %5s\n", "sensor", "sent/s", "shown/s", "posts/s", "engine/s",
                "lat p50", "lat p95", "lat max", "drops", "late");
    for (const camsim::Model& model : {camsim::kAlder, camsim::kBirch, camsim::kCedar}) Live(cam, model, seconds);

    std::printf("\nPlayback of a 30 fps recording at its pace (play from frame 1 to the end)\n");
    std::printf("%-10s %7s %9s %9s %9s %9s %13s %13s\n", "sensor", "frames", "distinct", "frames/s", "posts/s",
                "engine/s", "paused posts/s", "paused engine/s");
    Playback(cam, camsim::kAlder, 300);
    Playback(cam, camsim::kCedar, 100);

    // The camera is released while its owner window still exists, so the window outlives its use
    // as the target of notices.
    cam.Release();
    DestroyWindow(owner);
    WSACleanup();
    return 0;
}
