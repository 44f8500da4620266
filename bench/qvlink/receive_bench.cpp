// Figures for the per-frame paths: frame reception over loopback TCP, the frame filters, and .qtf
// recording and playback. Not a test; run it by hand:
//   scripts/wine-run build/bin/qvlink_bench.exe
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "frame_filters.h"
#include "library.h"
#include "loopback.h"
#include "qvlink/qvlink.h"
#include "record_fixture.h"
#include "slots.h"

using namespace qvtest;

namespace {

struct Sensor {
    uint8_t model;
    uint32_t width, height;
};
// BM_ReceiveFrame picks the entry by its first argument; the other benchmarks use entry 2, the
// largest, with 786432 pixels.
const Sensor kSensors[] = {{0x20, 384, 288}, {0x21, 640, 480}, {0x22, 1024, 768}};

// The camera streams frames as fast as the library takes them; one iteration = one frame received.
void BM_ReceiveFrame(benchmark::State& state) {
    const Sensor& s = kSensors[state.range(0)];
    LoopbackPair pair;
    SlotRelease release(pair.library());
    CameraRecord r;
    r.rec.frameFilter = int(state.range(1));
    HANDLE timer = nullptr;
    const Bytes frame = Packet(0x23, FramePayload(s.width, s.height));
    // The data block goes out first and is taken by one call before the timed loop, so that the
    // iterations measure frames alone.
    pair.CameraSends(Packet(0x25, DataBlock(33, s.model)));
    if (QVAPI_GetIRImages(pair.library(), &timer, &r.rec) != 1) {
        state.SkipWithError("no data block");
        return;
    }
    std::atomic<bool> stop{false}, done{false};
    // An exception leaving the thread function would end the process, so a failed send is
    // swallowed. done is set on both ways out, or the drain below would wait for ever.
    std::thread camera([&] {
        try {
            while (!stop) pair.CameraSends(frame);
        } catch (...) {}
        done = true;
    });
    for (auto _ : state) {
        if (QVAPI_GetIRImages(pair.library(), &timer, &r.rec) != 1) {
            state.SkipWithError("frame failed");
            break;
        }
    }
    // A blocked send is not woken by closing its socket everywhere: read until the camera stops.
    stop = true;
    std::vector<char> sink(1 << 20);
    while (!done) {
        // Asks first how much is waiting: a recv on an empty blocking socket could hang here once
        // the camera has sent its last frame.
        u_long pending = 0;
        ioctlsocket(pair.library(), FIONREAD, &pending);
        if (pending)
            recv(pair.library(), sink.data(), int(sink.size()), 0);
        else
            Sleep(1);
    }
    // The thread uses pair, frame and both flags by reference, so it must be joined before they go
    // out of scope.
    camera.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Three sensors by three filter settings make nine runs. Wall time is used because sending and
// waiting do not show in this thread's CPU time.
BENCHMARK(BM_ReceiveFrame)->ArgsProduct({{0, 1, 2}, {0, 1, 3}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Filter(benchmark::State& state) {
    const Sensor& s = kSensors[2];
    const size_t n = size_t(s.width) * s.height;
    std::vector<uint16_t> src(n + s.width), dst(n);
    std::vector<uint32_t> scratch(n);
    // Values lie in 2000..13999 with big jumps between neighbours: pixels 0, 1 and 2 get 2000,
    // 9919 and 5838.
    for (size_t i = 0; i < n; ++i) src[i] = uint16_t(2000 + (i * 7919) % 12000);
    for (auto _ : state) {
        qvlink::ApplyFrameFilter(int(state.range(0)), src.data(), dst.data(), scratch.data(), s.width, s.height);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_Filter)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_QtfReadForward(benchmark::State& state) {
    const Sensor& s = kSensors[2];
    const uint32_t n = s.width * s.height;
    IRF_IR_FILE_HEADER_T fh{};
    IRF_IR_DATA_HEADER_T dh{};
    fh.version = 33;
    const Bytes block = DataBlock(33, s.model);
    std::memcpy(dh.dataBlock, block.data(), 512);
    FILE* f = nullptr;
    if (QVAPI_CreateQTF(&f, "bench.qtf", &fh, &dh) != 1) {
        state.SkipWithError("create");
        return;
    }
    std::vector<uint16_t> frame(n + s.width, 5000);
    IRF_WRITE_TEMPORARY_T row{};
    row.marker = IRF_FRAME_MARKER;
    uint32_t counter = 0;
    for (int i = 0; i < 20; ++i) QVAPI_Write_v2(f, frame.data(), n, &counter, 33, &row, IRF_FILE_SIZE_600MB);
    // Closed before the file is opened again, so that frames still buffered in the stream are
    // written out before the reading starts.
    std::fclose(f);
    IRF_IR_CAM_DATA_T rec{};
    char path[] = "bench.qtf";
    uint64_t size = 0, position = 0;
    if (QVAPI_OpenQTF(&f, path, &fh, &dh, &rec, &size, &position) != 1) {
        state.SkipWithError("open");
        return;
    }
    // position is carried from one iteration to the next, so each call starts from the value the
    // last one left.
    for (auto _ : state) {
        const IRF_STATUS st = QVAPI_ReadForward_v2(f, frame.data(), n, size, &position, &row, 1, 32, &rec);
        benchmark::DoNotOptimize(st);
    }
    QVAPI_CloseQTF(&f, &rec);
    std::remove("bench.qtf");
}
BENCHMARK(BM_QtfReadForward)->Unit(benchmark::kMillisecond);

// Bytes counted for one recorded frame, 4 KiB plus two per pixel: 1024x768 gives 4096 + 1572864 =
// 1576960. It feeds the throughput figure only.
int64_t qvlink_bench_frame_bytes(uint32_t n) { return 4 * 1024 + 2 * int64_t(n); }

// Recording: one iteration appends one Cedar frame (with its flushes).
void BM_QtfWrite(benchmark::State& state) {
    const Sensor& s = kSensors[2];
    const uint32_t n = s.width * s.height;
    IRF_IR_FILE_HEADER_T fh{};
    IRF_IR_DATA_HEADER_T dh{};
    FILE* f = nullptr;
    if (QVAPI_CreateQTF(&f, "bench_write.qtf", &fh, &dh) != 1) {
        state.SkipWithError("create");
        return;
    }
    std::vector<uint16_t> frame(n + s.width, 5000);
    IRF_WRITE_TEMPORARY_T row{};
    row.marker = IRF_FRAME_MARKER;
    uint32_t counter = 0;
    for (auto _ : state) {
        if (QVAPI_Write_v2(f, frame.data(), n, &counter, 33, &row, IRF_FILE_SIZE_600MB) != 1) {
            state.SkipWithError("write");
            break;
        }
    }
    std::fclose(f);
    std::remove("bench_write.qtf");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(qvlink_bench_frame_bytes(n)));
}
// A fixed count bounds the file, which grows with the iterations: 60 frames come to about 95 MB by
// the figure above.
BENCHMARK(BM_QtfWrite)->Iterations(60)->Unit(benchmark::kMillisecond);

// Ties the library's start-up and shutdown to a scope. As the first local of main it starts before
// the benchmarks run and is destroyed after them, on return.
struct Library {
    Library() { qvlink::LibraryStartup(); }
    ~Library() { qvlink::LibraryShutdown(); }
};

}  // namespace

int main(int argc, char** argv) {
    Library library;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
