// Figures of the frame pipeline: ProcessFrame called directly on synthetic frames, per sensor size and
// configuration (A baseline, B typical, C heavy), with the share of each engine call, and at the largest sensor
// the memory each owner keeps resident. The connection is a stand-in; the engine is the real one.
#include "app/camera/thermal_camera.h"
#include "app/foundation/environment.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The data block that the next connect hands over. Open fills it completely before it requests a
// connection, and Connect2 then copies it on the stream thread, so nothing may write to it between
// the request and the end of the connect.
uint8_t g_block[IRF_DATA_BLOCK_SIZE];

// No network is touched: the address and port are ignored and the record gets only its data block.
// 777 is just a value other than INVALID_SOCKET; it must not reach a real socket call, which is
// why the functions that would use it are replaced as well.
IRF_STATUS Connect2(SOCKET* sock, HANDLE* timer, const char*, uint16_t, IRF_IR_CAM_DATA_T* record) {
    std::copy(g_block, g_block + sizeof(g_block), record->dataBlock);
    *sock = 777;
    *timer = nullptr;
    return IRF_NO_ERROR;
}
// Only the caller's handles are reset. Nothing is closed, because Connect2 opened neither a socket
// nor a timer.
IRF_STATUS Disconnect(SOCKET* sock, HANDLE* timer) {
    *sock = INVALID_SOCKET;
    *timer = nullptr;
    return IRF_NO_ERROR;
}
IRF_STATUS SendCommand(SOCKET, HANDLE*, eIR_COMMAND_TYPE) { return IRF_NO_ERROR; }
IRF_STATUS SendMessage(SOCKET, HANDLE*, int, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t) { return 1; }
IRF_STATUS SendConfig(SOCKET, HANDLE*, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t) { return 1; }
// Sets the kind alone; the rest of the structure stays as the caller passed it.
IRF_STATUS SysData(SOCKET, HANDLE*, IRF_CAM_SYS_DATA_T* s) {
    s->kind = IRF_KIND_SYS_DATA;
    return 1;
}
// One fixed range whatever the camera data or dynamic range asked for. The raw limits follow the
// gradient of MakeFrames, so a change to one calls for the same change to the other.
IRF_STATUS Range(IRF_IR_CAM_DATA_T*, IRF_DYNAMIC_RANGE_T, float* tMin, float* tMax, uint16_t* rawMin,
                 uint16_t* rawMax) {
    *tMin = -20.0f, *tMax = 120.0f, *rawMin = 2000, *rawMax = 14000;
    return 1;
}

// Time per engine export, by QueryPerformanceCounter around each call.
std::map<std::string, double> g_ticks;
LARGE_INTEGER g_frequency;
// Times the scope it lives in. In TIMED the return expression runs the engine call first and the
// destructor runs afterwards, so the result passes through untouched while the span covers the
// call. The sums go into g_ticks without a lock, which requires the timed calls to come from one
// thread at a time.
struct Probe {
    explicit Probe(const char* n) : name(n) { QueryPerformanceCounter(&start); }
    ~Probe() {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        // The end time is already taken here, so the map lookup and a first insertion stay out of
        // this call's own figure. They do count in the ProcessFrame time around it.
        g_ticks[name] += double(end.QuadPart - start.QuadPart);
    }
    const char* name;
    LARGE_INTEGER start;
};
// clang-format off
#define TIMED(name, call) { Probe p(name); return call; }
// The forwarders from here on keep the signatures of the engine exports, so that BenchSdk can put
// them in their place. The quoted name is both the key in g_ticks and the label in the printed
// breakdown; two forwarders with the same name would be summed together.
PXCORE_RESULT MirrorFlip(QVAPI_OBJECT o, uint16_t* r, int m, int f) TIMED("MirrorFlip", QVAPI_MirrorFlip(o, r, m, f))
PXCORE_RESULT Raw2Temp(QVAPI_OBJECT o, float* t, const uint16_t* r, int i) TIMED("Raw2Temp", QVAPI_Raw2Temp(o, t, r, i))
PXCORE_RESULT TempCorr2(QVAPI_OBJECT o, const float* s, float* d,
                        const __thermal_camera_isp_sdk_thermal_correction_information__* c, int i)
    TIMED("TempCorr2", QVAPI_TempCorr2(o, s, d, c, i))
PXCORE_RESULT TempCorrROI(QVAPI_OBJECT o, const float* s, float* d,
                          const __thermal_camera_isp_sdk_thermal_correction_information__* c, int i, int roi)
    TIMED("TempCorrROI", QVAPI_TempCorrROI(o, s, d, c, i, roi))
PXCORE_RESULT BoxBlur(QVAPI_OBJECT o, float* t, int r) TIMED("BoxBlur", QVAPI_BoxBlur(o, t, r))
PXCORE_RESULT Sharpen(QVAPI_OBJECT o, float* t) TIMED("SharpeningFilter", QVAPI_SharpeningFilter(o, t))
PXCORE_RESULT Stats(QVAPI_OBJECT o, __thermal_camera_isp_sdk_roi_statistics__* s, const float* t, int i)
    TIMED("GetROIStats", QVAPI_GetROIStats(o, s, t, i))
PXCORE_RESULT Histogram(QVAPI_OBJECT o, int32_t* c, float* e, const float* t,
                        const __thermal_camera_isp_sdk_histogram_config__* g)
    TIMED("GetHistogram", QVAPI_GetHistogram(o, c, e, t, g))
PXCORE_RESULT Grey(QVAPI_OBJECT o, uint8_t* g, float* l, const float* t,
                   const __thermal_camera_isp_sdk_agc_config_param__* a)
    TIMED("GetGreyImage", QVAPI_GetGreyImage(o, g, l, t, a))
PXCORE_RESULT Paletted(QVAPI_OBJECT o, uint8_t* i, const uint8_t* g)
    TIMED("GetPalettedImage", QVAPI_GetPalettedImage(o, i, g))
PXCORE_RESULT Iso(QVAPI_OBJECT o, uint8_t* i, const uint8_t* s, const uint8_t* g, const float* l, const float* t)
    TIMED("GetIsoImage_v2", QVAPI_GetIsoImage_v2(o, i, s, g, l, t))
PXCORE_RESULT Profile(QVAPI_OBJECT o, float* v, int32_t* c, const float* t,
                      const __thermal_camera_isp_sdk_profile_plot_config__* g)
    TIMED("GetProfilePlot", QVAPI_GetProfilePlot(o, v, c, t, g))
PXCORE_RESULT Mask(QVAPI_OBJECT o, int i, uint8_t* m) TIMED("GetROIMask", QVAPI_GetROIMask(o, i, m))
    // clang-format on

// The process's working set, and the resident part of a buffer (QueryWorkingSetEx, page by page), in MiB.
double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.WorkingSetSize) / 1048576.0;
}

// Counts every page the buffer touches, so a partly covered page at either end counts whole. For
// 0x1000 bytes at 0x1800, first is 1 and last is 0x37FF / 0x1000 = 3: pages 1 and 2, up to 8 KiB
// for a 4 KiB buffer.
double ResidentMiB(const void* data, size_t bytes) {
    constexpr size_t kPage = 4096;
    const uintptr_t first = reinterpret_cast<uintptr_t>(data) / kPage, last = (reinterpret_cast<uintptr_t>(data) + bytes + kPage - 1) / kPage;
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages(last - first);
    // QueryWorkingSetEx reads the addresses from the same array it writes the attributes to, so
    // each entry needs its address beforehand.
    for (size_t i = 0; i < pages.size(); ++i) pages[i].VirtualAddress = reinterpret_cast<void*>((first + i) * kPage);
    // An empty range and a failed query both give 0, which in the report looks the same as a
    // buffer with no resident page.
    if (pages.empty() || !QueryWorkingSetEx(GetCurrentProcess(), pages.data(), DWORD(pages.size() * sizeof(pages[0]))))
        return 0.0;
    size_t resident = 0;
    for (const auto& page : pages) resident += page.VirtualAttributes.Valid;
    return double(resident * kPage) / 1048576.0;
}

// What the engine object took when it was made, by the working set around its making.
double g_engineMiB = 0.0;
// The difference covers whatever the process touched meanwhile, other threads included. Each
// creation overwrites g_engineMiB, so a report shows the object made last.
QVAPI_OBJECT CreateObject(const __thermal_camera_isp_initial_configuration__* config, PXCORE_RESULT* code) {
    const double before = WorkingSetMiB();
    QVAPI_OBJECT object = QVAPI_CreateObject(config, code);
    g_engineMiB = WorkingSetMiB() - before;
    return object;
}

// The three frame slots by part: the frame-sized images, and the twenty ROIs' buffers.
std::string SlotMemory(ThermalCamera& cam) {
    double images = 0.0, rois = 0.0;
    for (int k = 0; k < 3; ++k) {
        const FrameSlot& s = ThermalCameraTestAccess::Slot(cam, k);
        // Bytes per pixel by buffer: 1 for grey, 4 for temperatures, palette and display, and 2
        // for each raw word. The full capacity is examined even for a smaller sensor; pages that
        // were never written simply do not count.
        images += ResidentMiB(s.grey.get(), kMaxPixels) + ResidentMiB(s.temperatures.get(), kMaxPixels * 4) +
                  ResidentMiB(s.palette.get(), kMaxPixels * 4) + ResidentMiB(s.display.get(), kMaxPixels * 4) +
                  ResidentMiB(s.raw.get(), kRawCapacity * 2);
        for (const ROIResult& r : s.rois)
            rois += ResidentMiB(r.temperatures.get(), kMaxPixels * 4) + ResidentMiB(r.mask.get(), kMaxPixels);
    }
    char text[200];
    // The allocated figure takes 5 bytes per pixel for each ROI, 4 of temperature and 1 of mask,
    // over three slots. The slot records are plain sizeof, without the buffers they point to.
    std::snprintf(text, sizeof text,
                  "process %.1f MiB; engine object %.1f MiB when made; 3 frame slots: images %.1f MiB, ROI buffers "
                  "%.1f MiB (of %.1f MiB allocated), slot records %.1f MiB",
                  WorkingSetMiB(), g_engineMiB, images, rois, 3.0 * kROISlotCount * kMaxPixels * 5 / 1048576.0,
                  3.0 * sizeof(FrameSlot) / 1048576.0);
    return text;
}

// Starts from the real table, so an entry not replaced below still calls the real library. The
// camera receives a pointer to the table, so the caller must keep it alive longer than the camera.
CameraSdk BenchSdk() {
    CameraSdk sdk = RealCameraSdk();
    sdk.Connect2 = &Connect2;
    sdk.CreateObject = &CreateObject;
    sdk.Disconnect = &Disconnect;
    sdk.SendCommand = &SendCommand;
    sdk.SendMessageToCamera = &SendMessage;
    sdk.SendCameraConfig = &SendConfig;
    sdk.GetCamSysData = &SysData;
    sdk.GetTempRangeValue = &Range;
    sdk.MirrorFlip = &MirrorFlip;
    sdk.Raw2Temp = &Raw2Temp;
    sdk.TempCorr2 = &TempCorr2;
    sdk.TempCorrROI = &TempCorrROI;
    sdk.BoxBlur = &BoxBlur;
    sdk.SharpeningFilter = &Sharpen;
    sdk.GetROIStats = &Stats;
    sdk.GetHistogram = &Histogram;
    sdk.GetGreyImage = &Grey;
    sdk.GetPalettedImage = &Paletted;
    sdk.GetIsoImage_v2 = &Iso;
    sdk.GetProfilePlot = &Profile;
    sdk.GetROIMask = &Mask;
    return sdk;
}

// A gradient from 2000 to 14000 with noise, frame numbers in the metadata row.
std::vector<std::vector<uint16_t>> MakeFrames(uint32_t w, uint32_t h) {
    // Each frame has the full raw capacity rather than w * h words, because the metadata follows
    // the pixels. Words not written below stay zero.
    std::vector<std::vector<uint16_t>> frames(8, std::vector<uint16_t>(kRawCapacity));
    // A fixed seed gives the same noise in every run, which keeps the timings comparable.
    uint32_t seed = 12345;
    for (size_t f = 0; f < frames.size(); ++f) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // The unsigned overflow is part of the generator. The noise is taken from the top
                // four bits, 0 to 15, since the low bits of such a sequence repeat after short
                // periods.
                seed = seed * 1664525u + 1013904223u;
                // At 640x480 the last pixel has x + y = 1118, so 1118 * 12000 / 1120 = 11978 and
                // the value is 13978 plus noise. Multiplying before dividing keeps the slope in
                // integer arithmetic.
                frames[f][size_t(y) * w + x] = uint16_t(2000 + (x + y) * 12000 / (w + h) + (seed >> 28));
            }
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(frames[f].data() + size_t(w) * h + 146), uint32_t(f + 1));
    }
    return frames;
}

// Fills the engine configuration in place and then applies it. Anything a caller changes in that
// configuration afterwards needs another ApplyROI.
void SetROI(ThermalCamera& cam, int n, uint32_t type, int x, int y, int w, int h) {
    EngineROIConfig& c = ThermalCameraTestAccess::ROI(cam, n).record.config;
    c.enabled = 1, c.type = type, c.x = x, c.y = y, c.width = w, c.height = h;
    // These two types are described by points, here a triangle with its apex at the bottom. For x
    // 80, y 240, w 320, h 120 the points are (80,240), (400,240) and (240,360).
    if (type == 1 || type == 4) {
        c.pointCount = 3;
        c.points[0] = {x, y};
        c.points[1] = {x + w, y};
        c.points[2] = {x + w / 2, y + h};
    }
    cam.ApplyROI(n, 0);
}

// 'A' matches neither branch, so the baseline is the camera just as Open leaves it. Sizes come
// from the connected sensor, so Open must have succeeded first.
void Configure(ThermalCamera& cam, char config) {
    const int w = int(cam.Width()), h = int(cam.Height());
    if (config == 'B') {
        SetROI(cam, 1, 0, w / 2, h / 2, 1, 1);
        SetROI(cam, 2, 2, w / 8, h / 8, w / 4, h / 4);
        SetROI(cam, 3, 3, w / 2, h / 8, w / 4, h / 4);
        SetROI(cam, 4, 1, w / 8, h / 2, w / 2, h / 4);
        SetROI(cam, 5, 4, w / 2, h / 2, w / 4, h / 4);
        ThermalCameraTestAccess::ROI(cam, 2).ownCorrection = 1;
        ThermalCameraTestAccess::ROI(cam, 2).correction.emissivity = 0.9f;
        ThermalCameraTestAccess::ROI(cam, 3).histogramFlag = 1;
        ThermalCameraTestAccess::ROI(cam, 2).SetConsumer(0, true);
        for (int i = 0; i < 2; ++i) {
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.enabled = 1;
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.trackByColor = 0;
            // The two bands are 20 to 30 and 50 to 60, apart from each other and inside the range
            // that Range reports.
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.tempMin = 20.0f + 30.0f * i;
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.tempMax = 30.0f + 30.0f * i;
            cam.ApplyIsotherm(i, 0);
        }
    } else if (config == 'C') {
        const uint32_t kinds[] = {0, 1, 2, 3, 4, 5};
        for (int n = 1; n < kROISlotCount; ++n) {
            // The remainders keep the left and top edges in the first half of the picture, so a
            // quarter-size box always fits. At 1024x768, n = 19 gives 703 % 512 = 191 and 437 %
            // 384 = 53, with a box of 256 x 192. The types cycle with n % 6.
            SetROI(cam, n, kinds[n % 6], (n * 37) % (w / 2), (n * 23) % (h / 2), w / 4, h / 4);
            ThermalCameraTestAccess::ROI(cam, n).ownCorrection = 1;
            ThermalCameraTestAccess::ROI(cam, n).correction.emissivity = 0.8f + 0.01f * float(n % 10);
            ThermalCameraTestAccess::ROI(cam, n).histogramFlag = 1;
            ThermalCameraTestAccess::ROI(cam, n).SetConsumer(0, true);
            ThermalCameraTestAccess::ROI(cam, n).SetConsumer(1, true);
            EngineIsothermCore& iso = ThermalCameraTestAccess::ROI(cam, n).record.config.iso;
            iso.enabled = 1, iso.trackByColor = 0, iso.tempMin = 40.0f, iso.tempMax = 60.0f;
            // SetROI applied this ROI before its isotherm was filled in, so it is applied again.
            cam.ApplyROI(n, 0);
        }
        for (int n = 1; n <= 3; ++n) ThermalCameraTestAccess::ROI(cam, n).RaiseChart(0);
        for (int i = 0; i < 4; ++i) {
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.enabled = 1;
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.trackByColor = 0;
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.tempMin = 10.0f + 25.0f * i;
            ThermalCameraTestAccess::Image(cam).isotherms[i].config.tempMax = 20.0f + 25.0f * i;
            cam.ApplyIsotherm(i, 0);
        }
        ThermalCameraTestAccess::Image(cam).boxBlur = 5;
        ThermalCameraTestAccess::Image(cam).sharpening = 1;
    }
}

// Needs g_frequency, which main sets before anything is timed.
double Ms(double ticks) { return ticks * 1000.0 / double(g_frequency.QuadPart); }

// The stream thread runs the connect to the stand-in camera of the sensor; ProcessFrame is then called here.
bool Open(ThermalCamera& cam, uint8_t sensorCode) {
    cam.Close();
    cam.ResetThermalData();
    // Cleared first so that no byte of the previous sensor's block survives.
    std::fill(g_block, g_block + sizeof(g_block), uint8_t(0));
    g_block[4] = 33;
    g_block[5] = sensorCode;
    halvex::PutU16LE(g_block + 339, 1);
    cam.RequestConnect(L"127.0.0.1", 15001);
    // Polls for up to 500 * 10 ms, about five seconds, as the connect completes on another thread.
    // After a timeout the last check returns false and the caller gives up.
    for (int i = 0; i < 500 && !cam.SourceOpen(); ++i) Sleep(10);
    return cam.SourceOpen();
}

// The live program's usual case on a camera of its own (the configurations above leave every buffer written):
// the largest sensor and four boxes drawn, a few seconds of frames.
std::string FourBoxesMemory(const CameraSdk& sdk) {
    CameraServices services;
    services.sdk = &sdk;
    ThermalCamera cam(std::move(services));
    if (!Open(cam, 0x22)) return "set-up failed";
    const int w = int(cam.Width()), h = int(cam.Height());
    // At 1024x768 the boxes start at x = 102, 307, 512 and 716 and are 85 wide, so they neither
    // overlap nor leave the picture.
    for (int n = 1; n <= 4; ++n) SetROI(cam, n, 2, w * (2 * n - 1) / 10, h / 3, w / 12, h / 6);
    auto frames = MakeFrames(cam.Width(), cam.Height());
    for (int i = 0; i < 90; ++i) {
        ThermalCameraTestAccess::LatestRaw(cam).store(frames[size_t(i) % frames.size()].data());
        cam.ProcessFrame();
    }
    // The camera holds a bare pointer into frames, which is destroyed before cam because it was
    // declared later. The pointer has to be cleared while the frames still exist.
    ThermalCameraTestAccess::LatestRaw(cam).store(nullptr);
    // Measured before Release, while the camera still holds its buffers.
    const std::string memory = "1024x768, four boxes, a camera of its own: " + SlotMemory(cam);
    cam.Release();
    return memory;
}

}  // namespace

int main() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    EnvironmentMan::SetBasePathOverride(folder);
    QueryPerformanceFrequency(&g_frequency);
    // Static, so the table outlives both cameras that point to it.
    static const CameraSdk sdk = BenchSdk();
    CameraServices services;
    services.sdk = &sdk;
    ThermalCamera cam(std::move(services));

    std::printf("ProcessFrame, direct calls: 30 warm-up, 300 timed (ms)\n");
    std::printf("%-10s %-4s %8s %8s %8s %8s %8s\n", "sensor", "cfg", "mean", "p50", "p95", "max", "fps");
    const struct {
        uint8_t code;
        const char* name;
    } sensors[] = {{0x20, "384x288"}, {0x21, "640x480"}, {0x22, "1024x768"}};
    std::vector<std::string> breakdown, memory;
    for (const auto& sensor : sensors) {
        for (char config : {'A', 'B', 'C'}) {
            if (!Open(cam, sensor.code)) {
                std::printf("set-up failed\n");
                return 1;
            }
            Configure(cam, config);
            auto frames = MakeFrames(cam.Width(), cam.Height());
            std::vector<double> times;
            g_ticks.clear();
            for (int i = 0; i < 330; ++i) {
                // Drops the ticks of the 30 warm-up frames, so that the engine sums cover the same
                // 300 frames as the times. The clear before the loop already removed those of the
                // set-up.
                if (i == 30) g_ticks.clear();
                ThermalCameraTestAccess::LatestRaw(cam).store(frames[size_t(i) % frames.size()].data());
                LARGE_INTEGER a, b;
                QueryPerformanceCounter(&a);
                cam.ProcessFrame();
                QueryPerformanceCounter(&b);
                if (i >= 30) times.push_back(Ms(double(b.QuadPart - a.QuadPart)));
            }
            ThermalCameraTestAccess::LatestRaw(cam).store(nullptr);
            std::sort(times.begin(), times.end());
            double mean = 0;
            for (double t : times) mean += t;
            mean /= double(times.size());
            // With 300 sorted times, p50 is element 150 and p95 element 285. The rate comes from
            // the mean: 4 ms gives 250 fps.
            std::printf("%-10s %-4c %8.2f %8.2f %8.2f %8.2f %8.1f\n", sensor.name, config, mean,
                        times[times.size() / 2], times[times.size() * 95 / 100], times.back(), 1000.0 / mean);
            char line[160];
            std::snprintf(line, sizeof line, "%s %c:", sensor.name, config);
            std::string text = line;
            for (const auto& [name, ticks] : g_ticks) {
                // The divisor is the number of timed frames, not of calls: an engine function
                // called five times a frame at 0.2 ms shows 1.00. It must follow any change to the
                // loop above. A function that was not called has no entry.
                std::snprintf(line, sizeof line, " %s %.2f", name.c_str(), Ms(ticks) / 300.0);
                text += line;
            }
            breakdown.push_back(text);
            if (sensor.code == 0x22) memory.push_back(std::string(sensor.name) + " " + config + ": " + SlotMemory(cam));
        }
    }
    std::printf("\nPer frame, ms per engine call (sum over the frame's calls):\n");
    for (const std::string& line : breakdown) std::printf("%s\n", line.c_str());
    std::printf("\nResident memory by owner after the configuration's frames:\n");
    for (const std::string& line : memory) std::printf("%s\n", line.c_str());
    cam.Release();
    std::printf("%s\n", FourBoxesMemory(sdk).c_str());
    return 0;
}
