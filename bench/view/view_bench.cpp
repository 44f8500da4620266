// Figures of the UI thread's work for one published frame: the image view (1024x768 image in a 1024x768
// client, five ROIs with labels, the overlays) painted and presented, then the minimap, the colour bar and the
// level/span bar, each through its own WM_PAINT as the main window's frame notice causes them.
//   frame      the four paints together, median / p90 / max
//   paints     each window's WM_PAINT, median / p90
// in four scenes: labels fixed (the statistics stand still), labels changing every frame (the five ROI labels
// and the hot and cold markers' labels step a tenth of a degree up for 25 frames and down again, so that after the
// first 50 frames their texts are ones drawn before), labels new every frame (the statistics only climb, so that
// every frame's seven texts were never drawn before, as a live camera's refresh gives them), and the bars' inputs
// changing every frame (levels and range a tenth of a degree up or down, the histogram shifted by a
// bin), so that the bars draw their tick labels, value boxes and histogram anew at every paint
//   breakdown  the image view's picture composed on the CPU alone, with its figures' layer kept and drawn again;
//              presentation is the view's paint less the composition; how often the layer was drawn
//   view_bench.exe [frames, default 300]
// Winsock before windows.h: the camera header needs it.
#include <winsock2.h>

#include "app/camera/published_frame.h"
#include "app/foundation/environment.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"
#include "testkit/view_scene.h"
#include "testkit/camera_access.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

LARGE_INTEGER g_frequency;
int64_t Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}
double Ms(int64_t ticks) { return double(ticks) * 1000.0 / double(g_frequency.QuadPart); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// One window's WM_PAINT, as the frame notice's invalidation brings it.
double Paint(CWnd& window) {
    ::InvalidateRect(window.m_hWnd, nullptr, FALSE);
    const int64_t start = Now();
    ::UpdateWindow(window.m_hWnd);
    return Ms(Now() - start);
}

struct Series {
    const char* name;
    std::vector<double> ms;
};

void PrintSeries(const Series& s) {
    std::printf("  %-28s median %7.2f ms   p90 %7.2f ms   max %7.2f ms\n", s.name, Percentile(s.ms, 0.5),
                Percentile(s.ms, 0.9), Percentile(s.ms, 1.0));
}

// The four panes' paints of one run of frames.
struct FrameSeries {
    Series frame{"frame (all four paints)", {}}, view{"image view paint", {}}, minimap{"minimap paint", {}},
        colorbar{"colour bar paint", {}}, spanbar{"level/span bar paint", {}};
    void Print() const {
        for (const Series* s : {&frame, &view, &minimap, &colorbar, &spanbar}) PrintSeries(*s);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QueryPerformanceFrequency(&g_frequency);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;

    std::unique_ptr<ThermalCamera> camera = viewscene::MakeCamera();
    viewscene::FillPalettes(ThermalCameraTestAccess::Image(*camera));
    // Two frames that differ, shown in turn, so that no upload is of the picture already there.
    std::vector<uint32_t> display[2];
    viewscene::FillFrame(*camera, kW, kH, 1.0f, display[1]);
    viewscene::FillFrame(*camera, kW, kH, 0.0f, display[0]);

    CWnd main;
    if (!main.CreateEx(0, nullptr, L"view bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1500, 1000), nullptr, 0)) {
        std::fprintf(stderr, "view_bench: no main window\n");
        return 1;
    }
    ScreenView view;
    ROIMan roiMan;
    MinimapView minimap;
    Colorbar colorbar(&main);
    LevelSpanbar spanbar(&main);
    view.logoPath = L"";
    view.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, kW, kH), &main, 1000);
    roiMan.Init(camera.get(), &view, main.m_hWnd);
    view.Init(camera.get(), &roiMan, &main);
    view.SetImageSize(kW, kH, 4);
    minimap.Create(L"", WS_CHILD | WS_VISIBLE, CRect(1160, 0, 1480, 240), &main, 1002);
    minimap.Init(camera.get(), &view, &main);
    minimap.SetImageSize(kW, kH, 4);
    colorbar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(1030, 0, 1150, kH), &main, 1003);
    colorbar.Init(camera.get(), &main);
    spanbar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 780, kW, 960), &main, 1005);
    spanbar.Init(camera.get());
    spanbar.SetEnable(1);

    IsothermRecord& band = ThermalCameraTestAccess::Image(*camera).isotherms[0];
    band.config.enabled = 1;
    band.config.levelMin = 185;
    band.config.levelMax = 230;
    band.config.color = uint32_t(kIsothermMarkerColors[0]);

    using viewscene::ROIShape;
    viewscene::PlaceROIs(*camera, roiMan,
                         {
                             {kROIRect, {{0.52f, 0.28f}, {0.74f, 0.56f}}},
                             {kROIEllipse, {{0.15f, 0.58f}, {0.36f, 0.82f}}},
                             {kROILine, {{0.08f, 0.2f}, {0.42f, 0.36f}}},
                             {kROIPolygon, {{0.78f, 0.64f}, {0.94f, 0.7f}, {0.9f, 0.9f}, {0.74f, 0.86f}}},
                             {kROISpot, {{0.62f, 0.42f}}},
                         });
    Pump();

    // Warm-up: targets, brushes, the label bitmaps and the first uploads are made here, not measured.
    for (int i = 0; i < 10; ++i) {
        viewscene::ShowDisplay(*camera, display[i % 2]);
        Paint(view);
        Paint(minimap);
        Paint(colorbar);
        Paint(spanbar);
        Pump();
    }

    // Labels that change: every frame moves the statistics by a tenth of a degree and the labels refresh at every
    // paint. Stepping up for 25 frames and then down brings back texts already drawn; climbing never does.
    enum class Labels { fixed, stepping, climbing };
    auto runFrames = [&](Labels labels, bool changingBars) {
        const bool changingLabels = labels != Labels::fixed;
        FrameSeries r;
        EnvironmentMan& environment = EnvironmentMan::GetInstance();
        const int interval = environment.REFRESH_INTERVAL.load();
        if (changingLabels) environment.REFRESH_INTERVAL = 0;
        for (int i = 0; i < frames; ++i) {
            if (labels == Labels::stepping) viewscene::StepStatistics(*camera, (i / 25) % 2 ? -0.1f : 0.1f);
            if (labels == Labels::climbing) viewscene::StepStatistics(*camera, 0.1f);
            if (changingBars) {
                const float step = i % 2 ? -0.1f : 0.1f;
                FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
                for (float& level : slot.levels) level += step;
                ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
                im.agc.low += step;
                im.agc.high += step;
                std::rotate(slot.histogram1.counts, slot.histogram1.counts + 1,
                            slot.histogram1.counts + slot.histogram1.binCount);
            }
            viewscene::ShowDisplay(*camera, display[i % 2]);
            const double v = Paint(view), m = Paint(minimap), c = Paint(colorbar), s = Paint(spanbar);
            r.view.ms.push_back(v);
            r.minimap.ms.push_back(m);
            r.colorbar.ms.push_back(c);
            r.spanbar.ms.push_back(s);
            r.frame.ms.push_back(v + m + c + s);
            Pump();
        }
        environment.REFRESH_INTERVAL = interval;
        return r;
    };
    const int drawsBefore = view.Figures().Redraws();
    const FrameSeries fixedLabels = runFrames(Labels::fixed, false);
    const FrameSeries changingLabels = runFrames(Labels::stepping, false);
    const int layerDraws = view.Figures().Redraws() - drawsBefore;
    const FrameSeries newLabels = runFrames(Labels::climbing, false);
    const FrameSeries changingBars = runFrames(Labels::fixed, true);

    // The image view's picture alone, composed on the CPU: with the figures' layer kept (the usual paint), and with
    // the layer drawn again through Direct2D (a ROI edited, hovered or blinking).
    Series compose{"picture composed, layer kept", {}}, redraw{"picture composed, layer drawn", {}},
        present{"presentation (paint-compose)", {}};
    for (int i = 0; i < frames; ++i) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(display[i % 2].data());
        const FramePin frame = camera->Frame().Pin();
        int64_t start = Now();
        view.ComposePicture(frame.get(), data);
        compose.ms.push_back(Ms(Now() - start));
        present.ms.push_back(std::max(0.0, fixedLabels.view.ms[size_t(i)] - compose.ms.back()));
        const_cast<PixelLayer&>(view.Figures()).Invalidate();
        start = Now();
        view.ComposePicture(frame.get(), data);
        redraw.ms.push_back(Ms(Now() - start));
        Pump();
    }

    std::printf(
        "view bench: %dx%d frame, 5 ROIs with labels, minimap, colour bar (1 band), level/span bar; %d frames\n", kW,
        kH, frames);
    std::printf("per frame on the UI thread (target: under 8 ms), labels fixed:\n");
    fixedLabels.Print();
    std::printf("per frame on the UI thread, the 5 ROI labels and the 2 marker labels changing every frame, "
                "stepping 25 frames up and back (texts seen before):\n");
    changingLabels.Print();
    std::printf("per frame on the UI thread, the 5 ROI labels and the 2 marker labels new every frame "
                "(texts never seen before):\n");
    newLabels.Print();
    std::printf("per frame on the UI thread, the bars' levels, range and histogram changing every frame:\n");
    changingBars.Print();
    std::printf("image view breakdown:\n");
    for (const Series* s : {&compose, &redraw, &present}) PrintSeries(*s);
    std::printf("  figures' layer drawn %d times in the %d frames of the two label scenes\n", layerDraws, 2 * frames);

    spanbar.DestroyWindow();
    colorbar.DestroyWindow();
    minimap.DestroyWindow();
    roiMan.Reset();
    view.DestroyWindow();
    main.DestroyWindow();
    CoUninitialize();
    return 0;
}
