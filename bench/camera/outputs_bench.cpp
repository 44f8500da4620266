// Figures of the output writers: the off-screen composition, PNG files, AVI frames, CSV files, raw frame
// writes and the shared text services, at the sensor sizes that matter, on synthetic frames. One line per
// case: case, size, median, unit, budget. The camera object is real (no connection: its frame slot is
// filled here); files go to a folder of their own under the working folder and are removed afterwards.
//   scripts/wine-run build/bin/camera_outputs_bench.exe [--quick | --recorder]
#include <winsock2.h>

#include "app/camera/outputs/csv_format.h"
#include "app/camera/outputs/frame_composer.h"
#include "app/camera/published_frame.h"
#include "app/camera/outputs/output_csv.h"
#include "app/camera/outputs/output_png.h"
#include "app/camera/outputs/output_raw.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/figures/image_label.h"
#include "app/foundation/environment.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

LARGE_INTEGER g_frequency;

double NowMs() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(g_frequency.QuadPart);
}

// The median of n runs of body, in milliseconds.
double MedianMs(int n, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        const double start = NowMs();
        body();
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* name, const char* size, double value, const char* unit, const char* budget) {
    std::printf("%-28s %-10s %10.3f %-8s %s\n", name, size, value, unit, budget);
    std::fflush(stdout);
}

// A sensor of w x h with a hot spot, four ROIs, a temperature ramp and a raw frame.
void Fill(ThermalCamera& cam, uint32_t w, uint32_t h) {
    ThermalCameraTestAccess::SetSize(cam, w, h);
    FrameSlot& slot = ThermalCameraTestAccess::Slot(cam, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = slot.display.get() + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 128, p[3] = 255;
            slot.rois[0].temperatures[size_t(y) * w + x] = 20.0f + 30.0f * float(x) / float(w);
        }
    for (int i = 0; i < 257; ++i) slot.levels[i] = 20.0f + float(i) * 0.12f;
    EngineROIStatistics& s = slot.rois[0].stats;
    s.min = 20.0f, s.minX = 0, s.minY = int(h / 2), s.max = 50.0f, s.maxX = int(w - 1), s.maxY = int(h / 3);
    s.mean = 35.0f, s.count = int(w * h);
    for (int i = 1; i <= 4; ++i) {
        CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, i);
        roi.record.config.enabled = 1;
        roi.record.index = i;
        roi.record.rect = ROIRect{int(w) * i / 6, int(h) / 4, int(w) * i / 6 + 40, int(h) / 4 + 40};
        // Rectangles with their labels, as the exported pictures draw them.
        EngineROIConfig& c = roi.record.config;
        c.type = kROIRect;
        c.x = roi.record.rect.left, c.y = roi.record.rect.top, c.width = 41, c.height = 41;
        roi.record.name.Format(L"Rect %d", i);
        roi.record.color = 0x00FF00;
    }
    std::fill(slot.rois[5].mask.get(), slot.rois[5].mask.get() + size_t(w) * h, uint8_t(1));
    ThermalCameraTestAccess::ROI(cam, 5).record.config.enabled = 1;
    ThermalCameraTestAccess::ROI(cam, 5).record.rect = ROIRect{0, 0, 199, 199};
    ThermalCameraTestAccess::Published(cam).store(&slot);
    uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
    std::fill(raw, raw + size_t(w) * h, uint16_t(8000));
    ThermalCameraTestAccess::LatestRaw(cam).store(raw);
    ThermalCameraTestAccess::CameraData(cam).dataBlock[4] = 33;
    ThermalCameraTestAccess::CameraData(cam).dataBlock[5] = w == 640 ? IRF_MODEL_BIRCH : w == 1024 ? IRF_MODEL_CEDAR : IRF_MODEL_ALDER;
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW d;
    HANDLE f = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(f, &d));
        FindClose(f);
    }
    RemoveDirectoryW(folder.c_str());
}

std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> ids;
    halvex::HandleOwner snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    return ids;
}

double ThreadCpuSeconds(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1.0;
    auto seconds = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1.0;
    auto seconds = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

// CPU seconds per second of recording that the raw recorder takes at 30 fps: its own thread, and the whole
// process beyond what the same frames cost it with the recorder idle.
struct RecorderCpu {
    double thread = -1.0;
    double process = -1.0;
};

// The raw recorder while it records a w x h camera at 30 fps for `seconds`, after as long with its thread idle
// (negative figures when its thread could not be found). This thread plays the receive thread, filling the three
// raw buffers in turn under their sequences.
RecorderCpu RawRecorderCpu(ThermalCamera& cam, uint32_t w, uint32_t h, double seconds) {
    const std::set<DWORD> before = ThreadsOfThisProcess();
    OutputRAW recorder(cam);
    recorder.Prepare();
    halvex::HandleOwner thread;
    for (DWORD id : ThreadsOfThisProcess())
        if (!before.count(id)) thread.reset(OpenThread(THREAD_QUERY_INFORMATION, FALSE, id));
    const size_t pixels = size_t(w) * h;
    uint32_t n = 1;
    auto frame = [&] {
        const int k = int(n % 3);
        ThermalCameraTestAccess::RawSequence(cam, k).fetch_add(1);
        uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, k);
        std::fill(raw, raw + pixels, uint16_t(8000 + n % 100));
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(raw + pixels + 146), n);
        ThermalCameraTestAccess::RawSequence(cam, k).fetch_add(1);
        ThermalCameraTestAccess::LatestRaw(cam).store(raw);
        ++n;
    };
    // Frames at 30 fps for `seconds`: the process's CPU seconds per second meanwhile, and the thread's.
    auto run = [&](double& threadRate) {
        const double threadStart = ThreadCpuSeconds(thread.get());
        const double processStart = ProcessCpuSeconds();
        const double start = NowMs();
        double due = start;
        while (NowMs() - start < seconds * 1000.0) {
            due += 1000.0 / 30.0;
            const double wait = due - NowMs();
            if (wait > 0) Sleep(DWORD(wait));
            frame();
        }
        const double elapsed = (NowMs() - start) / 1000.0;
        threadRate = (ThreadCpuSeconds(thread.get()) - threadStart) / elapsed;
        return (ProcessCpuSeconds() - processStart) / elapsed;
    };
    frame();
    double idleThread = 0.0, recordingThread = 0.0;
    const double idle = run(idleThread);
    recorder.RecordOn(1);
    Sleep(200);  // the file is open and the first frame written
    const double recording = run(recordingThread);
    recorder.RecordOff(1);
    recorder.Stop();
    RecorderCpu cpu;
    if (thread && recordingThread >= 0.0) {
        cpu.thread = recordingThread;
        cpu.process = recording - idle;
    }
    return cpu;
}

void ReportRecorderCpu(const RecorderCpu& cpu) {
    Report("raw recorder thread CPU", "1024x768", cpu.thread, "CPU-s/s", "<= 0.04 at 30 fps");
    Report("raw recording process CPU", "1024x768", cpu.process, "CPU-s/s", "<= 0.06 at 30 fps");
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    // --recorder: only the raw recorder at 30 fps: its thread's CPU, and what recording adds to the process's.
    const bool recorderOnly = argc > 1 && std::string(argv[1]) == "--recorder";
    const int runs = quick ? 5 : 30;
    QueryPerformanceFrequency(&g_frequency);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring folder = std::wstring(cwd) + L"\\outputs_bench_files";
    CreateDirectoryW(folder.c_str(), nullptr);
    EnvironmentMan::SetBasePathOverride(folder.c_str());
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    env.IMG_SIZE = 0;
    env.IMG_INC_COLORBAR = env.IMG_INC_TIMESTAMP = env.IMG_TIMESTAMP_LOC = 1;
    env.IMG_INC_INDICATOR = env.IMG_INC_ROI = 1;

    CameraServices services;
    services.noPaletteModule = false;
    ThermalCamera cam(std::move(services));
    std::printf("%-28s %-10s %10s %-8s %s\n", "case", "size", "median", "unit", "budget");

    if (recorderOnly) {
        Fill(cam, 1024, 768);
        ReportRecorderCpu(RawRecorderCpu(cam, 1024, 768, 10.0));
        RemoveTree(folder);
        CoUninitialize();
        return 0;
    }
    for (uint32_t w : {640u, 1024u}) {
        const uint32_t h = w * 3 / 4;
        char size[32];
        std::snprintf(size, sizeof(size), "%ux%u", w, h);
        Fill(cam, w, h);

        FrameComposer composer(cam, false);
        if (!composer.Prepare()) {
            std::printf("no Direct2D target at %s\n", size);
            continue;
        }
        composer.Compose();  // warm: factories, fonts, gradients
        Report("compose (all overlays)", size, MedianMs(runs, [&] { composer.Compose(); }), "ms",
               "<= 33 ms at 1024x768");
        {
            // The share of each overlay: the picture alone, then one overlay at a time.
            struct Part {
                const char* name;
                std::atomic<int>* flag;
            };
            const Part parts[] = {{"  image alone", nullptr},
                                  {"  + colour bar", &env.IMG_INC_COLORBAR},
                                  {"  + ROIs", &env.IMG_INC_ROI},
                                  {"  + markers", &env.IMG_INC_INDICATOR},
                                  {"  + time stamp", &env.IMG_INC_TIMESTAMP}};
            for (const Part& part : parts) {
                env.IMG_INC_COLORBAR = env.IMG_INC_TIMESTAMP = env.IMG_INC_INDICATOR = env.IMG_INC_ROI = 0;
                if (part.flag) *part.flag = 1;
                Report(part.name, size, MedianMs(runs, [&] { composer.Compose(); }), "ms", "");
            }
            env.IMG_INC_COLORBAR = env.IMG_INC_TIMESTAMP = env.IMG_INC_INDICATOR = env.IMG_INC_ROI = 1;
        }

        OutputPNG png(&cam, 0);
        png.SetJob(OutputJobInfo{OutputType::IMAGE, -1, -1});
        png.Open(1, cam.GetOutputPath(), L"");
        Report("compose + PNG file", size, MedianMs(quick ? 3 : 10, [&] { png.Write(); }), "ms",
               "<= 300 ms at 1024x768");
        png.Finish(nullptr);

        // One AVI frame as the recorder makes it: composition, pixels to BGR, Motion-JPEG append.
        FrameComposer video(cam, true);
        video.Prepare();
        cv::VideoWriter writer;
        const std::string aviPath = std::string(folder.begin(), folder.end()) + "\\bench.avi";
        writer.open(aviPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0,
                    cv::Size(int(w), int(h)), true);
        cv::Mat bgr;
        auto aviFrame = [&] {
            video.Compose();
            video.ReadPixels([&](const uint8_t* p, UINT stride, int fw, int fh) {
                cv::cvtColor(cv::Mat(fh, fw, CV_8UC4, const_cast<uint8_t*>(p), stride), bgr, cv::COLOR_BGRA2BGR);
                return true;
            });
            writer.write(bgr);
        };
        aviFrame();
        Report("AVI frame", size, MedianMs(quick ? 10 : 60, aviFrame), "ms", "< 10 ms at 1024x768");
        Report("  of which compose", size, MedianMs(runs, [&] { video.Compose(); }), "ms", "");
        {
            // The worst of a live scene: the levels and the hottest pixel change with every frame to values never
            // seen before, so every label is a new text drawn by Direct2D (the frames above change only by the
            // second of their time stamp; a live scene mostly revisits values whose labels are kept).
            FrameSlot& slot = ThermalCameraTestAccess::Slot(cam, 0);
            const float levels0 = slot.levels[0];
            const EngineROIStatistics whole0 = slot.rois[0].stats;
            int step = 0;
            auto moveLevels = [&] {
                for (int i = 0; i < 257; ++i) slot.levels[i] = levels0 + float(i) * 0.12f + 0.1f * float(step);
            };
            auto moveHottest = [&] {
                slot.rois[0].stats.maxX = int(w / 4) + step % 50;
                slot.rois[0].stats.max = 50.0f + 0.1f * float(step);
            };
            const struct {
                const char* name;
                bool levels, hottest;
            } changes[] = {{"AVI frame, new bar labels", true, false},
                           {"AVI frame, new marker", false, true},
                           {"AVI frame, new bar + marker", true, true}};
            for (const auto& change : changes) {
                Report(change.name, size,
                       MedianMs(quick ? 10 : 40,
                                [&] {
                                    ++step;
                                    if (change.levels) moveLevels();
                                    if (change.hottest) moveHottest();
                                    aviFrame();
                                }),
                       "ms", "");
            }
            for (int i = 0; i < 257; ++i) slot.levels[i] = levels0 + float(i) * 0.12f;
            slot.rois[0].stats = whole0;
        }
        Report("  of which MJPEG append", size, MedianMs(runs, [&] { writer.write(bgr); }), "ms", "");
        writer.release();

        OutputCSV csv(&cam);
        csv.SetJob(OutputJobInfo{OutputType::CSV, -1, -1});
        csv.Open(1, cam.GetOutputPath(), L"");
        Report("matrix CSV file", size, MedianMs(quick ? 2 : 5, [&] { csv.Write(); }), "ms", "<= 250 ms at 1024x768");
        // The same cells through snprintf, formatting only, for comparison.
        std::string text;
        Report("  cells by snprintf (only)", size,
               MedianMs(quick ? 2 : 3,
                        [&] {
                            text.clear();
                            char cell[32];
                            const float* t = ThermalCameraTestAccess::Slot(cam, 0).rois[0].temperatures.get();
                            for (size_t i = 0; i < size_t(w) * h; ++i) {
                                const int n = std::snprintf(cell, sizeof(cell), "%.1f,", double(t[i]));
                                text.append(cell, size_t(n));
                            }
                        }),
               "ms", "");
        Report("  cells by to_chars (only)", size,
               MedianMs(quick ? 2 : 3,
                        [&] {
                            text.clear();
                            const float* t = ThermalCameraTestAccess::Slot(cam, 0).rois[0].temperatures.get();
                            for (size_t i = 0; i < size_t(w) * h; ++i) {
                                AppendCell(text, t[i]);
                                text += ',';
                            }
                        }),
               "ms", "");

        std::vector<float> temps(size_t(w) * h);
        std::vector<uint8_t> mask(size_t(w) * h);
        Report("sequence-checked copy", size,
               MedianMs(runs,
                        [&] {
                            cam.Frame().Copy([&](const FrameSlot& s) {
                                std::memcpy(temps.data(), s.rois[0].temperatures.get(), temps.size() * sizeof(float));
                                std::memcpy(mask.data(), s.rois[5].mask.get(), mask.size());
                            });
                        }),
               "ms", "<= 2 ms at 1024x768");

        // A raw frame as the recorder writes it: copy under the buffer's sequence, its row, Qvlink's append.
        IRF_IR_FILE_HEADER_T fh{};
        fh.version = 33, fh.width = uint16_t(w), fh.height = uint16_t(h);
        IRF_IR_DATA_HEADER_T dh{};
        FILE* file = nullptr;
        const std::string qtf = std::string(folder.begin(), folder.end()) + "\\bench.qtf";
        if (QVAPI_CreateQTF(&file, qtf.c_str(), &fh, &dh) == IRF_NO_ERROR) {
            std::vector<uint16_t> frame(kRawCapacity);
            AlarmSlot alarms[kAlarmCount];
            CString names[kROISlotCount];
            IRF_WRITE_TEMPORARY_T row;
            uint32_t counter = 0, number = 0;
            const size_t words = size_t(w) * h + w;
            Report("raw frame write", size,
                   MedianMs(quick ? 20 : 100,
                            [&] {
                                cam.Frame().CopyLatestRaw(frame.data(), words, number);
                                BuildFrameRow(row, 0, 1, alarms, names);
                                QVAPI_Write_v2(file, frame.data(), w * h, &counter, 33, &row, IRF_FILE_SIZE_600MB);
                            }),
                   "ms", "< 1 ms");
            IRF_IR_CAM_DATA_T scratch{};
            QVAPI_CloseQTF(&file, &scratch);
        }
    }

    ReportRecorderCpu(RawRecorderCpu(cam, 1024, 768, quick ? 2.0 : 5.0));

    OutputROICSV roiCsv(&cam, 5);
    roiCsv.SetJob(OutputJobInfo{OutputType::ROI_CSV, -1, 5});
    roiCsv.Open(1, cam.GetOutputPath(), L"");
    Report("ROI CSV file 200x200", "1024x768", MedianMs(quick ? 3 : 10, [&] { roiCsv.Write(); }), "ms", "");
    OutputROIStatisticCSV stat(&cam, 5);
    stat.SetJob(OutputJobInfo{OutputType::STAT_CSV, -1, 5});
    stat.Open(1, cam.GetOutputPath(), L"");
    const int lines = quick ? 100 : 1000;
    const double statMs = MedianMs(1, [&] {
        for (int i = 0; i < lines; ++i) stat.Write();
    });
    Report("stats CSV line (append)", "-", statMs * 1000.0 / lines, "us", "");

    D2DManager& d2d = D2DManager::GetInstance();
    d2d.GetTextFormat(L"Arial", 15.0f, 1, 1, 4);
    const int calls = 100000;
    const double formatMs = MedianMs(3, [&] {
        for (int i = 0; i < calls; ++i) d2d.GetTextFormat(L"Arial", 15.0f, 1, 1, 4);
    });
    Report("GetTextFormat cache hit", "-", formatMs * 1e6 / calls, "ns", "<= 2000 ns");

    FrameComposer target(cam, false);
    target.Prepare();
    IWICImagingFactory* wic = d2d.wicFactory.get();
    halvex::ComPtr<IWICBitmap> bitmap;
    halvex::ComPtr<ID2D1RenderTarget> rt;
    wic->CreateBitmap(640, 480, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, bitmap.receive());
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    d2d.d2dFactory->CreateWicBitmapRenderTarget(bitmap.get(), props, rt.receive());
    // A picture's label as the product writes it: a sprite from the shared cache, uploaded and drawn. The same
    // text again costs the upload and the drawing; a new text its rasterisation too.
    IDWriteTextFormat* bold = d2d.GetTextFormat(L"Arial", 15.0f, 1, 1, 4);
    ImageLabel label;
    label.text = L"[ 123.4\u00B0C ] outlined";
    const int draws = quick ? 20 : 200;
    const double cachedMs = MedianMs(3, [&] {
        rt->BeginDraw();
        for (int i = 0; i < draws; ++i) DrawImageLabel(rt.get(), bold, label, 10, 10, 290, 50);
        rt->EndDraw(nullptr, nullptr);
    });
    Report("DrawImageLabel 20 chars, same text", "-", cachedMs * 1000.0 / draws, "us", "");
    int serial = 0;
    const double newMs = MedianMs(3, [&] {
        rt->BeginDraw();
        for (int i = 0; i < draws; ++i) {
            label.text.Format(L"[ %d.%d\u00B0C ] outlined", 100 + serial / 10 % 900, serial % 10);
            ++serial;
            DrawImageLabel(rt.get(), bold, label, 10, 10, 290, 50);
        }
        rt->EndDraw(nullptr, nullptr);
    });
    Report("DrawImageLabel 20 chars, new text", "-", newMs * 1000.0 / draws, "us", "");

    RemoveTree(folder);
    CoUninitialize();
    return 0;
}
