// The image view as the main window shows it, fed by a synthetic frame: one ROI of each kind with its label,
// the hot and cold markers, the minimap with the zoomed part outlined, the colour bar with two isotherm bands
// and the level/span bar with its histogram. scripts/gallery runs it under Xvfb (HALVEX_GALLERY=view_gallery)
// and saves a screenshot.
//   view_gallery.exe [--marker FILE] [--seconds N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
// Winsock before windows.h: the camera header needs it.
#include <winsock2.h>

#include "app/d2dui/d2dui_dialog.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"
#include "gallery_start.h"
#include "mfc/win_app.h"
#include "testkit/view_scene.h"
#include "testkit/camera_access.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT kSettingsTemplate = 193;
constexpr UINT_PTR kMarkerTimer = 1;
constexpr UINT_PTR kEndTimer = 2;
constexpr int kW = 320;
constexpr int kH = 240;

const CLR kPane(34, 32, 47);

class ViewGallery : public D2DUIDialog, public ID2DUIEventHandler {
public:
    ViewGallery(const wchar_t* marker, int seconds)
        : D2DUIDialog(kSettingsTemplate, 1, kPane, this, nullptr),
          marker_(marker),
          seconds_(seconds),
          camera_(viewscene::MakeCamera()),
          colorbar_(this),
          spanbar_(this) {
        StyleGalleryWindow(*this);
    }

    BOOL OnInitDialog() override {
        D2DUIDialog::OnInitDialog();
        KillTimer(kHoverTimer);
        SetWindowPos(nullptr, 10, 10, 1130, 730, SWP_NOZORDER);
        SetTitle(0, L"Image view gallery", L"Arial", 16.0f, 1, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
        viewscene::FillPalettes(ThermalCameraTestAccess::Image(*camera_));
        viewscene::FillFrame(*camera_, kW, kH, 0.0f, display_);
        IsothermRecord& band = ThermalCameraTestAccess::Image(*camera_).isotherms[0];
        band.config.enabled = 1;
        band.config.levelMin = 185;
        band.config.levelMax = 230;
        band.config.color = uint32_t(kIsothermMarkerColors[0]);
        IsothermRecord& pal = ThermalCameraTestAccess::Image(*camera_).isotherms[1];
        pal.config.enabled = 1;
        pal.config.levelMin = 30;
        pal.config.levelMax = 80;
        pal.config.usePalette = 1;
        pal.config.paletteIndex = 1;

        ThermalCameraTestAccess::Alarms(*camera_)[0].enabled = 1;
        ThermalCameraTestAccess::Alarms(*camera_)[0].effect.fill = 0;
        ThermalCameraTestAccess::Alarms(*camera_)[0].effect.thickness = 4;
        ThermalCameraTestAccess::Alarms(*camera_)[0].effect.color = 0x5C63C7;
        view_.Overlays().SetAlarmMaskSource([] { return 1u; });
        // The blink starts at 0 and then stays in its first shown phase: the gallery shows one still picture.
        view_.Overlays().SetClock([started = false]() mutable {
            const DWORD now = started ? 600 : 0;
            started = true;
            return now;
        });
        view_.logoPath = L"";
        view_.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(20, 55, 20 + 2 * kW, 55 + 2 * kH), this, 1000);
        roiMan_.Init(camera_.get(), &view_, m_hWnd);
        view_.Init(camera_.get(), &roiMan_, this);
        view_.SetImageSize(kW, kH, 4);
        using viewscene::ROIShape;
        viewscene::PlaceROIs(*camera_, roiMan_,
                             {
                                 {kROISpot, {{0.42f, 0.60f}}},
                                 {kROISpot3x3, {{0.27f, 0.70f}}},
                                 {kROILine, {{0.12f, 0.22f}, {0.40f, 0.34f}}},
                                 {kROIRect, {{0.50f, 0.22f}, {0.76f, 0.58f}}},
                                 {kROIEllipse, {{0.14f, 0.52f}, {0.40f, 0.84f}}},
                                 {kROIPolygon, {{0.62f, 0.68f}, {0.86f, 0.64f}, {0.84f, 0.86f}, {0.68f, 0.84f}}},
                             });
        // The pointer away from the view: its readout would cover a label.
        SetCursorPos(1270, 790);
        // Two notches in around the middle, so that the minimap outlines the part shown.
        CRect viewRect;
        view_.GetWindowRect(&viewRect);
        for (int notch = 0; notch < 2; ++notch)
            view_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                              MAKELPARAM(viewRect.CenterPoint().x, viewRect.CenterPoint().y));

        colorbar_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(680, 55, 780, 535), this, 1003);
        colorbar_.Init(camera_.get(), this);
        colorbar_.hover.body = 0;

        minimap_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(795, 55, 1115, 295), this, 1002);
        minimap_.Init(camera_.get(), &view_, this);
        minimap_.SetImageSize(kW, kH, 4);

        spanbar_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(20, 550, 1115, 715), this, 1005);
        spanbar_.Init(camera_.get());
        spanbar_.SetEnable(1);
        spanbar_.hover.range = 1;

        StartGalleryTimers(*this, kMarkerTimer, 2500, kEndTimer, seconds_);
        return TRUE;
    }

    void onBtnClk(int id) override {
        if (id == kCloseButtonId) EndDialog(IDCANCEL);
    }

    void OnTimer(UINT_PTR id) override {
        if (OnGalleryTimer(*this, id, kMarkerTimer, kEndTimer, marker_)) return;
        D2DUIDialog::OnTimer(id);
    }

    void OnDestroy() override {
        // The panes read the camera while they live; they go before the camera does.
        spanbar_.DestroyWindow();
        colorbar_.DestroyWindow();
        minimap_.DestroyWindow();
        roiMan_.Reset();
        view_.DestroyWindow();
        D2DUIDialog::OnDestroy();
    }

private:
    const wchar_t* marker_;
    int seconds_;
    std::unique_ptr<ThermalCamera> camera_;
    std::vector<uint32_t> display_;
    ScreenView view_;
    ROIMan roiMan_;
    MinimapView minimap_;
    Colorbar colorbar_;
    LevelSpanbar spanbar_;
};

class ViewGalleryApp : public CWinApp {
public:
    ViewGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        GalleryStart start;
        {
            ViewGallery gallery(start.marker, start.seconds);
            gallery.DoModal();
        }
        return FALSE;
    }
};

ViewGalleryApp theApp;

}  // namespace
