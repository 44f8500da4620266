// The settings dialogs one at a time, over a camera with no source open, so
// that a reviewer can look at them. scripts/gallery runs it under Xvfb and
// saves a screenshot.
//   dialog_gallery.exe [--dialog iso|correction|roi|environment|palette|filter] [--language kor|eng] [--marker FILE]
//                      [--seconds N]
// FILE is written once the dialog has been painted; the program ends after N seconds (default: when closed).
// Winsock before windows.h.
#include "app/camera/thermal_camera.h"

#include "app/d2dui/d2d_manager.h"
#include "app/dialogs/environment_dlg.h"
#include "app/dialogs/iso_properties_dlg.h"
#include "app/dialogs/roi_properties_dlg.h"
#include "app/dialogs/select_palette_dlg.h"
#include "app/dialogs/temp_corr_dlg.h"
#include "app/dialogs/temp_filter_dlg.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "gallery_start.h"
#include "mfc/win_app.h"
#include "testkit/camera_access.h"

#include <memory>

namespace {

const wchar_t* g_marker = L"";
int g_seconds = 0;
HWND g_dialog = nullptr;

void CALLBACK WriteMarker(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    WriteGalleryMarker(g_marker);
}

void CALLBACK EndGallery(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_dialog) PostMessageW(g_dialog, WM_COMMAND, IDCANCEL, 0);
}

void OnModal(HWND window, void*) {
    if (g_dialog) return;
    g_dialog = window;
    SetTimer(nullptr, 0, 2500, &WriteMarker);
    if (g_seconds > 0) SetTimer(nullptr, 0, static_cast<UINT>(g_seconds) * 1000, &EndGallery);
}

CString TempFolder() {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    return path;
}

// A camera as the dialogs see it with no source open: a range, levels, a ROI and an isotherm to edit.
void Stage(ThermalCamera& cam) {
    ThermalCameraTestAccess::Image(cam).range.min = -20.0f;
    ThermalCameraTestAccess::Image(cam).range.max = 120.0f;
    ThermalCameraTestAccess::Image(cam).agc.low = 20.0f;
    ThermalCameraTestAccess::Image(cam).agc.high = 40.0f;
    IsothermRecord& iso = ThermalCameraTestAccess::Image(cam).isotherms[0];
    iso.config.enabled = 1;
    iso.config.usePalette = 1;
    iso.config.paletteIndex = 4;
    iso.config.alpha = 0.7f;
    iso.config.trackByColor = 0;
    iso.config.tempMin = 35.0f;
    iso.config.tempMax = 80.0f;
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 1);
    roi.record.index = 1;
    roi.record.name = L"Furnace door";
    roi.record.color = 0x3CB4F0;
    roi.record.flag = 1;
    roi.record.config.enabled = 1;
    roi.record.config.type = 2;
    roi.record.config.iso.enabled = 1;
    roi.record.config.iso.color = 0x4040FF;
    roi.record.config.iso.alpha = 0.5f;
    // Tracked by colour, as a new ROI isotherm starts: its ends are grey levels.
    roi.record.config.iso.trackByColor = 1;
    roi.record.config.iso.levelMin = 100;
    roi.record.config.iso.levelMax = 200;
    roi.ownCorrection = 1;
    roi.correction = {0.92f, 24.0f, 0.97f, 0.5f};
    ThermalCameraTestAccess::CameraData(cam).frameFilter = 1;
    ThermalCameraTestAccess::Image(cam).boxBlur = 5;
}

class DialogGalleryApp : public CWinApp {
public:
    DialogGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        GalleryStart start({L"--dialog", L"--language"});
        g_marker = start.marker;
        g_seconds = start.seconds;
        const CString which = start.Option(L"--dialog") ? CString(start.Option(L"--dialog")) : CString(L"iso");
        // Nothing of the reviewer's own folders or settings is touched.
        EnvironmentMan::SetBasePathOverride(TempFolder());
        const wchar_t* language = start.Option(L"--language");
        EnvironmentMan::GetInstance().LANGUAGE = language && CString(language) == L"kor" ? 0 : 1;
        MyHelper::GetInstance().LoadLanguageResource();
        D2DManager& d2d = D2DManager::GetInstance();
        d2d.LoadFontFolder(FileHelper::GetModuleFolderPath(L"Fonts"));
        const wchar_t* slots[5] = {L"SEBANG Gothic Bold.ttf", L"kangwon_edu_bold.ttf", L"SUITE-Heavy.ttf",
                                   L"SUITE-Light.ttf", L"Arial"};
        for (int i = 0; i < 5; ++i)
            if (i == 4 || d2d.FindFontFile(slots[i])) d2d.SetFontSlot(i, slots[i]);
        {
            DataLoader store(TempFolder() + L"halvex_dialog_gallery.json", EnvironmentMan::GetInstance());
            SetDialogStores(&store, &EnvironmentMan::GetInstance());
            CameraServices services;
            services.settings = &store;
            ThermalCamera camera(std::move(services));
            Stage(camera);
            AfxSetModalCreatedHook(&OnModal, nullptr);
            if (which == L"correction") {
                TempCorrDlg(&camera, nullptr).DoModal();
            } else if (which == L"roi") {
                ROIPropertiesDlg(&camera, 1, nullptr).DoModal();
            } else if (which == L"environment") {
                EnvironmentDlg(nullptr).DoModal();
            } else if (which == L"palette") {
                SelectPaletteDlg(&camera, nullptr).DoModal();
            } else if (which == L"filter") {
                TempFilterDlg(&camera, nullptr).DoModal();
            } else {
                ISOPropertiesDlg(&camera, 0, nullptr).DoModal();
            }
            AfxSetModalCreatedHook(nullptr, nullptr);
            SetDialogStores(nullptr, nullptr);
            camera.Release();
        }
        return FALSE;
    }
};

DialogGalleryApp theApp;

}  // namespace
