// The panes around the thermal image, fed by a synthetic frame: the minimap with the zoomed part outlined,
// the colour bar with two isotherm bands and the level/span bar with its histogram. scripts/gallery runs it
// under Xvfb (HALVEX_GALLERY=view_gallery) and saves a screenshot.
//   view_gallery.exe [--marker FILE] [--seconds N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/screen_overlays.h"
#include "mfc/win_app.h"

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

constexpr UINT kSettingsTemplate = 193;
constexpr UINT_PTR kMarkerTimer = 1;
constexpr UINT_PTR kEndTimer = 2;
constexpr int kW = 160;
constexpr int kH = 120;

const CLR kPane(34, 32, 47);

// An iron-like ramp: black, purple, red, orange, yellow, white.
void IronColour(float t, float rgb[3]) {
    t = std::clamp(t, 0.0f, 1.0f);
    rgb[0] = std::min(1.0f, t * 1.9f);
    rgb[1] = std::clamp(t * 1.8f - 0.75f, 0.0f, 1.0f);
    rgb[2] =
        t < 0.35f ? t * 1.6f : std::clamp(0.56f - (t - 0.35f) * 2.5f, 0.0f, 1.0f) + std::max(0.0f, t - 0.8f) * 4.0f;
    rgb[2] = std::min(rgb[2], 1.0f);
}

// A rainbow for the second palette, blue to red.
void RainbowColour(float t, float rgb[3]) {
    t = std::clamp(t, 0.0f, 1.0f);
    rgb[0] = std::clamp(t * 3.0f - 1.5f, 0.0f, 1.0f);
    rgb[1] = std::clamp(1.5f - std::fabs(t * 3.0f - 1.5f), 0.0f, 1.0f);
    rgb[2] = std::clamp(1.5f - t * 3.0f, 0.0f, 1.0f);
}

void FillPalettes(ImageSettings& im) {
    for (int p = 0; p < kPaletteCount; ++p) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            GradientStop* stops = im.Stops(p, reversed);
            uint8_t* table = reversed ? im.palettes[size_t(p)].reversed : im.palettes[size_t(p)].normal;
            for (int j = 0; j < 256; ++j) {
                const float t = float(reversed ? 255 - j : j) / 255.0f;
                float rgb[3];
                (p == 1 ? RainbowColour : IronColour)(t, rgb);
                stops[j].position = float(j + 1) / 256.0f;
                for (int c = 0; c < 3; ++c) {
                    stops[j].color[c] = rgb[c];
                    table[3 * j + c] = uint8_t(rgb[c] * 255.0f);
                }
                stops[j].color[3] = 1.0f;
            }
        }
    }
}

// A warm object in a cooler room, with a gradient along the floor: 18 to 72 deg C.
float SceneTemperature(int x, int y) {
    const float dx = float(x) - kW * 0.62f, dy = float(y) - kH * 0.42f;
    return 18.0f + 48.0f * std::exp(-(dx * dx + dy * dy) / 500.0f) + 6.0f * float(y) / kH;
}

void FillFrame(ThermalCamera& camera, std::vector<uint32_t>& display) {
    ImageSettings& im = camera.m_image;
    FrameSlot& slot = camera.Slot(0);
    float lo = 1e9f, hi = -1e9f;
    std::vector<float> temps(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float t = SceneTemperature(x, y);
            temps[size_t(y) * kW + x] = t;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    im.palette.palette = 0;
    im.agc.low = 20.0f;
    im.agc.high = 60.0f;
    im.levelMode = 0;
    im.histogram1Config.min = lo;
    im.histogram1Config.max = hi;
    for (int i = 0; i <= 256; ++i) slot.levels[i] = im.agc.low + (im.agc.high - im.agc.low) * float(i) / 256.0f;
    HistogramResult& h = slot.histogram1;
    h.binCount = kHistogramBins;
    for (int i = 0; i <= kHistogramBins; ++i) h.edges[i] = lo + (hi - lo) * float(i) / kHistogramBins;
    std::fill(std::begin(h.counts), std::end(h.counts), 0);
    display.resize(temps.size());
    const uint8_t* palette = im.palettes[0].normal;
    for (size_t i = 0; i < temps.size(); ++i) {
        const int bin = std::clamp(int((temps[i] - lo) / (hi - lo) * kHistogramBins), 0, kHistogramBins - 1);
        ++h.counts[bin];
        const int grey = std::clamp(int((temps[i] - im.agc.low) / (im.agc.high - im.agc.low) * 255.0f), 0, 255);
        display[i] = 0xFF000000u | (uint32_t(palette[3 * grey]) << 16) | (uint32_t(palette[3 * grey + 1]) << 8) |
                     palette[3 * grey + 2];
    }
    EngineROIStatistics& whole = slot.rois[0].stats;
    whole.min = whole.max = temps[0];
    for (int i = 0; i < kW * kH; ++i) {
        slot.rois[0].temperatures[size_t(i)] = temps[size_t(i)];
        if (temps[size_t(i)] < whole.min) {
            whole.min = temps[size_t(i)];
            whole.minX = i % kW;
            whole.minY = i / kW;
        }
        if (temps[size_t(i)] > whole.max) {
            whole.max = temps[size_t(i)];
            whole.maxX = i % kW;
            whole.maxY = i / kW;
        }
    }
    camera.m_width = kW;
    camera.m_height = kH;
    camera.m_sourceOpen = 1;
    camera.m_published = &slot;
}

class FixedZoom : public IZoomView {
public:
    int IsZoomed() const override { return 1; }
    RectF GetZoomRect() const override { return rect; }
    void SetZoomRect(const RectF& r) override { rect = r; }
    RectF rect{70.0f, 20.0f, 130.0f, 65.0f};
};

// A stand-in for the image view: the frame with the overlays drawn over it (markers, cursor readout, the
// drawing-mode box and an alarm border).
class OverlayPreview : public D2DUIImageView, public ID2DUIImageViewHandler {
public:
    OverlayPreview() { contentHandler = this; }
    void OnDraw() override {
        ID2D1BitmapRenderTarget* t = offscreenTarget.get();
        if (!t) return;
        if (!brush) t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
        CRect client;
        GetClientRect(&client);
        const RectF area = ToRectF(client);
        t->BeginDraw();
        t->Clear(D2D1::ColorF(0, 0, 0, 1));
        t->SetTransform(D2D1::Matrix3x2F::Identity());
        if (image && imageData) {
            image->CopyFromMemory(nullptr, imageData, UINT32(imageWidth) * 4);
            t->DrawBitmap(image.get(), ToD2DRect(area), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        }
        ViewGeometry g;
        g.imageWidth = imageWidth;
        g.imageHeight = imageHeight;
        RecalcScales(g, area.right, area.bottom);
        OverlayFrame f;
        f.target = t;
        f.brush = brush.get();
        f.client = area;
        f.geometry = &g;
        f.camera = camera;
        if (brush) {
            overlays.DrawAlarmEffect(f);
            overlays.DrawHotColdMarkers(f);
            overlays.DrawCursorTemp(f, {150.0f, 250.0f});
            overlays.DrawModeBox(f);
        }
        t->EndDraw();
    }
    ThermalCamera* camera = nullptr;
    ScreenOverlays overlays;
};

std::unique_ptr<ThermalCamera> MakeCamera() {
    CameraServices services;
    services.noPaletteModule = true;
    return std::make_unique<ThermalCamera>(std::move(services));
}

class ViewGallery : public D2DUIDialog, public ID2DUIEventHandler {
public:
    ViewGallery(const wchar_t* marker, int seconds)
        : D2DUIDialog(kSettingsTemplate, 1, kPane, this, nullptr),
          marker_(marker),
          seconds_(seconds),
          camera_(MakeCamera()),
          colorbar_(this),
          spanbar_(this) {
        gradientVisible = 1;
        gradientStartColor = CLR(24, 22, 37);
        gradientEndColor = CLR(20, 20, 20);
        gradientDirection = 2;
        frameVisible = 1;
        frameColor = CLR(64, 62, 77);
    }

    BOOL OnInitDialog() override {
        D2DUIDialog::OnInitDialog();
        KillTimer(kHoverTimer);
        SetWindowPos(nullptr, 10, 10, 1000, 620, SWP_NOZORDER);
        SetTitle(0, L"Image panes gallery", L"Arial", 16.0f, 1, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
        FillPalettes(camera_->m_image);
        FillFrame(*camera_, display_);
        IsothermRecord& band = camera_->m_image.isotherms[0];
        band.config.enabled = 1;
        band.config.levelMin = 185;
        band.config.levelMax = 230;
        band.config.color = uint32_t(kIsothermMarkerColors[0]);
        IsothermRecord& pal = camera_->m_image.isotherms[1];
        pal.config.enabled = 1;
        pal.config.levelMin = 30;
        pal.config.levelMax = 80;
        pal.config.usePalette = 1;
        pal.config.paletteIndex = 1;

        camera_->m_alarms[0].enabled = 1;
        camera_->m_alarms[0].effect.fill = 0;
        camera_->m_alarms[0].effect.thickness = 6;
        camera_->m_alarms[0].effect.color = 0x5C63C7;
        image_.camera = camera_.get();
        image_.overlays.SetAlarmMaskSource([] { return 1u; });
        // The blink starts at 0 and then stays in its first shown phase: the gallery shows one still picture.
        image_.overlays.SetClock([started = false]() mutable {
            const DWORD now = started ? 600 : 0;
            started = true;
            return now;
        });
        image_.overlays.SetDrawingMode(1);
        image_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(20, 55, 500, 415), this);
        image_.CreateRenderTargets(&image_);
        image_.SetImageSize(kW, kH, 4);
        image_.imageData = display_.data();

        minimap_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(660, 55, 980, 295), this);
        minimap_.Init(camera_.get(), &zoom_, this);
        minimap_.SetImageSize(kW, kH, 4);
        minimap_.SetImageData(reinterpret_cast<const uint8_t*>(display_.data()));

        colorbar_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(520, 55, 640, 415), this);
        colorbar_.Init(camera_.get(), this);
        colorbar_.hover.body = 0;

        spanbar_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(20, 430, 980, 600), this);
        spanbar_.Init(camera_.get());
        spanbar_.SetEnable(1);
        spanbar_.hover.range = 1;

        SetTimer(kMarkerTimer, 2500);
        if (seconds_ > 0) SetTimer(kEndTimer, static_cast<UINT>(seconds_) * 1000);
        return TRUE;
    }

    void onBtnClk(int id) override {
        if (id == kCloseButtonId) EndDialog(IDCANCEL);
    }

    void OnTimer(UINT_PTR id) override {
        if (id == kMarkerTimer) {
            KillTimer(kMarkerTimer);
            if (marker_ && *marker_) {
                FILE* f = _wfopen(marker_, L"w");
                if (f) {
                    fputs("painted\n", f);
                    fclose(f);
                }
            }
            return;
        }
        if (id == kEndTimer) {
            EndDialog(IDOK);
            return;
        }
        D2DUIDialog::OnTimer(id);
    }

    void OnDestroy() override {
        // The bars hold the camera's brushes; they go before the camera does.
        spanbar_.DestroyWindow();
        colorbar_.DestroyWindow();
        minimap_.DestroyWindow();
        image_.DestroyWindow();
        D2DUIDialog::OnDestroy();
    }

private:
    const wchar_t* marker_;
    int seconds_;
    std::unique_ptr<ThermalCamera> camera_;
    std::vector<uint32_t> display_;
    FixedZoom zoom_;
    OverlayPreview image_;
    MinimapView minimap_;
    Colorbar colorbar_;
    LevelSpanbar spanbar_;
};

class ViewGalleryApp : public CWinApp {
public:
    ViewGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const wchar_t* marker = L"";
        int seconds = 0;
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
        for (int i = 1; argv && i + 1 < argc; ++i) {
            if (wcscmp(argv[i], L"--marker") == 0)
                marker = argv[++i];
            else if (wcscmp(argv[i], L"--seconds") == 0)
                seconds = _wtoi(argv[++i]);
        }
        {
            ViewGallery gallery(marker, seconds);
            gallery.DoModal();
        }
        LocalFree(argv);
        CoUninitialize();
        return FALSE;
    }
};

ViewGalleryApp theApp;

}  // namespace
