// Figures of the toolkit's repaints, the kind hover and live values cause all the time: each window is invalidated
// and painted again n times, and the WM_PAINT's median and p90 are printed.
//   static view  600 x 200 with its gradient background, a radio group of four options and an ON/OFF switch
//   message box  the OK box with its gradient background
//   chart        a docked histogram on its own UI thread, fed by made-up frames (the send waits for its paint)
//   controls     the radio group and the switch alone, drawn n times on one off-screen WIC target: their own
//                drawing without the window's presentation
//   toolkit_paint_bench.exe [paints, default 300]
#include "app/charts/chart_demo_source.h"
#include "app/charts/chart_thread.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_message_box.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_static_view.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct NoEvents : ID2DUIEventHandler {};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// n runs of one step, median and p90.
template <class Step>
void PrintTimes(const char* name, int n, Step step) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QueryPerformanceCounter(&start);
        step();
        QueryPerformanceCounter(&end);
        ms.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    }
    std::printf("  %-14s median %7.3f ms   p90 %7.3f ms\n", name, Percentile(ms, 0.5), Percentile(ms, 0.9));
}

// A window of another thread paints while the send waits.
void PrintPaints(const char* name, HWND window, int n) {
    PrintTimes(name, n, [window] {
        ::InvalidateRect(window, nullptr, FALSE);
        ::SendMessageW(window, WM_PAINT, 0, 0);
    });
}

void ControlsScene(int n) {
    D2DManager& m = D2DManager::GetInstance();
    ComPtr<IWICBitmap> pixels;
    ComPtr<ID2D1RenderTarget> t;
    ComPtr<ID2D1SolidColorBrush> brush;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
    if (!m.wicFactory || FAILED(m.wicFactory->CreateBitmap(600, 60, GUID_WICPixelFormat32bppPBGRA,
                                                           WICBitmapCacheOnLoad, pixels.receive())) ||
        FAILED(m.d2dFactory->CreateWicBitmapRenderTarget(pixels.get(), props, t.receive())) ||
        FAILED(t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive())))
        return;
    D2DUIRadioButton radio;
    for (const wchar_t* text : {L"Off", L"Low", L"High", L"Auto"}) radio.AddOption(text, nullptr, 0);
    radio.SetRect(RectF(0.0f, 10.0f, 440.0f, 50.0f));
    radio.SetCurSel(1, nullptr);
    D2DUICheckButton sw;
    sw.switchLook = 1;
    sw.checked = 1;
    sw.SetRect(RectF(460.0f, 10.0f, 580.0f, 50.0f));
    PrintTimes("controls", n, [&] {
        t->BeginDraw();
        t->Clear(D2D1::ColorF(0, 0, 0, 1));
        radio.Draw(t.get(), brush.get());
        sw.Draw(t.get(), brush.get());
        t->EndDraw();
    });
}

void StaticViewScene(CWnd& parent, int n) {
    NoEvents events;
    D2DUIStaticView view(&events, &parent);
    if (!view.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &parent)) return;
    view.CreateRenderTargets(&view);
    view.backgroundColor = CLR(34, 32, 47);
    view.gradientVisible = 1;
    view.gradientStartColor = CLR(24, 22, 37);
    view.gradientEndColor = CLR(20, 20, 20);
    view.gradientDirection = 2;
    view.AddPanel(1, 0, CLR(), 10, 10, 10, 10);
    view.SetPanelRect(1, RectF(0.0f, 0.0f, 600.0f, 200.0f));
    view.AddRow(1, 40, 0, CLR(), 0, 0, 0, 0);
    view.AddRow(1, 40, 0, CLR(), 0, 0, 0, 0);
    view.AddCell(1, 0, -1, 0, CLR(), 0, 0, 0, 0);
    view.AddCell(1, 1, 120, 0, CLR(), 0, 0, 0, 0);
    auto* radio = new D2DUIRadioButton;
    for (const wchar_t* text : {L"Off", L"Low", L"High", L"Auto"}) radio->AddOption(text, nullptr, 0);
    radio->SetCurSel(1, nullptr);
    auto* sw = new D2DUICheckButton;
    sw->switchLook = 1;
    sw->checked = 1;
    view.AddControl(radio);
    view.AddControl(sw);
    view.AttachToCell(1, 0, 0, radio, nullptr);
    view.AttachToCell(1, 1, 0, sw, nullptr);
    view.Recalc();
    PrintPaints("static view", view.m_hWnd, n);
    view.DestroyWindow();
}

void MessageBoxScene(int n) {
    D2DUIMessageBox box(L"The recording could not be opened.", MB_OK, CLR(34, 32, 47));
    if (!box.Create(191, nullptr)) return;
    PrintPaints("message box", box.m_hWnd, n);
    box.DestroyWindow();
}

void ChartScene(CWnd& parent, int n) {
    ChartDemoSource source;
    CWnd* window = nullptr;
    ChartThreadRequest r;
    r.type = kChartHistogram;
    r.parent = &parent;
    r.source = &source;
    r.windowOut = &window;
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    r.createdEvent = created;
    UIThreadBase* thread = StartChartThread(r);
    if (thread && WaitChartCreated(created) && window) {
        ::SetWindowPos(window->m_hWnd, nullptr, 0, 220, 400, 250, SWP_NOZORDER | SWP_NOACTIVATE);
        PrintPaints("chart", window->m_hWnd, n);
    }
    if (thread) EndChartThread(thread);
    CloseHandle(created);
}

}  // namespace

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    CWnd parent;
    if (!parent.CreateEx(0, nullptr, L"paint bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0)) {
        std::fprintf(stderr, "toolkit_paint_bench: no window\n");
        return 1;
    }
    std::printf("%d repaints of each window\n", n);
    StaticViewScene(parent, n);
    MessageBoxScene(n);
    ChartScene(parent, n);
    ControlsScene(n);
    parent.DestroyWindow();
    CoUninitialize();
    return 0;
}
