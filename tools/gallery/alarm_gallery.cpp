// The alarm configuration dialog on a camera with two configured alarms (one switched off) and two empty
// ones, for review. scripts/gallery runs it under Xvfb and saves a screenshot.
//   alarm_gallery.exe [--marker FILE] [--seconds N] [--page N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
// --page N opens alarm N's page (0..3) before the picture is taken (HALVEX_GALLERY_ARGS="--page 0"). The
// dialog is 960 pixels high: give the display room for it with HALVEX_GALLERY_SCREEN=1280x1000.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"
#include "app/dialogs/alarm_config_dlg.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "gallery_start.h"
#include "mfc/win_app.h"
#include "testkit/camera_access.h"

#include <cwchar>
#include <map>

namespace {

// Stages a camera in memory and runs the real alarm dialog over it, with the wording taken from a
// table here. InitInstance makes the settings store, the camera and the dialog services, fills two
// of the camera's alarms and then blocks in the modal dialog. They are passed on by pointer, so
// each is declared before its user and outlives it. While the dialog is open, timers do the work:
// one opens an alarm page if the command line named one, and the marker and end timers go to the
// shared gallery helpers.
constexpr UINT_PTR kMarkerTimer = 0x4701;
constexpr UINT_PTR kEndTimer = 0x4702;
constexpr UINT_PTR kOpenTimer = 0x4703;

// English wording of the texts the dialog shows, until the language modules carry them.
const std::map<UINT, const wchar_t*> kTexts = {
    {20004, L"Min (%s)"},
    {20005, L"Max (%s)"},
    {20006, L"Mean (%s)"},
    {20027, L"Above"},
    {20028, L"Below"},
    {20043, L"OK"},
    {20044, L"Cancel"},
    {20046, L"Delete"},
    {20047, L"Between"},
    {20052, L"Target"},
    {20055, L"Min"},
    {20056, L"Max"},
    {20057, L"Mean"},
    {20119, L"Type"},
    {20169, L"Alarm"},
    {20178, L"Alarm"},
    {20179, L"On"},
    {20181, L"Condition"},
    {20182, L"Outside"},
    {20183, L"Rising"},
    {20184, L"Falling"},
    {20185, L"Conditions"},
    {20186, L"Temp."},
    {20187, L"Operator"},
    {20188, L"AND"},
    {20189, L"OR"},
    {20191, L"Schedule"},
    {20192, L"Schedule"},
    {20193, L"Start date"},
    {20194, L"End date"},
    {20195, L"Use"},
    {20197, L"Pattern"},
    {20198, L"All day"},
    {20200, L"Delete this alarm?"},
    {20201, L"Start"},
    {20202, L"End"},
    {20203, L"Mon"},
    {20204, L"Tue"},
    {20205, L"Wed"},
    {20206, L"Thu"},
    {20207, L"Fri"},
    {20208, L"Sat"},
    {20209, L"Sun"},
    {20210, L"Effect"},
    {20211, L"Mode"},
    {20212, L"Outline"},
    {20213, L"Fill"},
    {20214, L"Colour"},
    {20215, L"Opacity"},
    {20216, L"Thickness"},
    {20217, L"Digital outputs"},
    {20218, L"DO 1"},
    {20219, L"DO 2"},
    {20220, L"Sound and files"},
    {20221, L"Sound"},
    {20222, L"File"},
    {20223, L"Preview"},
    {20224, L"Image"},
    {20225, L"CSV"},
    {20226, L"ROI CSV"},
    {20227, L"ROI stat. CSV"},
    {20228, L"Raw rec."},
    {20229, L"AVI rec."},
    {20230, L"Use"},
    {20231, L"Image"},
    {20232, L"CSV"},
    {20233, L"ROI CSV"},
    {20234, L"Stat. CSV"},
    {20235, L"Raw"},
    {20236, L"AVI"},
    {20237, L"%d frames"},
    {20238, L"On"},
    {20239, L"Off"},
    {20240, L"Effect"},
    {20190, L"Condition 2 joins condition 1 by the operator; a schedule limits the alarm to its days and hours."},
};

// An id that the table lacks gives an empty string, so a text not listed shows as a blank. The map
// sorts by id, so the order of the entries above does not matter.
CString GalleryText(UINT id) {
    auto it = kTexts.find(id);
    return it == kTexts.end() ? CString() : CString(it->second);
}

class GalleryDialog : public AlarmConfigDlg {
public:
    // A page below 0 means that no page is opened. The marker is kept as a bare pointer, so its
    // text must outlive the dialog.
    GalleryDialog(ThermalCamera* camera, AlarmDialogServices services, const wchar_t* marker, int seconds, int page)
        : AlarmConfigDlg(camera, nullptr, std::move(services)), marker_(marker), seconds_(seconds), page_(page) {}

    BOOL OnInitDialog() override {
        AlarmConfigDlg::OnInitDialog();
        // SWP_NOSIZE makes the two zeros count for nothing: the dialog keeps the size its base
        // class gave it.
        SetWindowPos(nullptr, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (page_ >= 0) SetTimer(kOpenTimer, 300);
        // With a page to open, the marker waits 2500 instead of 1500: the page opens at 300 ms and
        // needs time to paint before the picture is taken.
        StartGalleryTimers(*this, kMarkerTimer, page_ >= 0 ? 2500 : 1500, kEndTimer, seconds_);
        return TRUE;
    }

protected:
    // The ids of this class and those of the base dialog arrive here together, so they must all
    // differ.
    void OnTimer(UINT_PTR id) override {
        if (id == kOpenTimer) {
            // A window timer repeats until it is killed; without this the page would be opened
            // again every 300 ms.
            KillTimer(id);
            OpenAlarm(page_);
            return;
        }
        // True means that the helper has dealt with the id. Everything else goes on to the base
        // dialog, which may run timers of its own.
        if (OnGalleryTimer(*this, id, kMarkerTimer, kEndTimer, marker_)) return;
        AlarmConfigDlg::OnTimer(id);
    }

private:
    const wchar_t* marker_;
    int seconds_;
    int page_;
};

// Alarm 0 is filled in and switched on, alarm 1 is filled in but off, and the other two stay as
// the camera made them.
void SetUpAlarms(ThermalCamera& camera) {
    const wchar_t* names[] = {L"Furnace", L"Door", L"Belt"};
    for (int i = 0; i < 3; ++i) {
        // The names go to ROI slots 1 to 3; slot 0 is left alone. The conditions below repeat both
        // slot number and name, so keep them in step: roiIndex 2 goes with "Door", which is
        // names[1].
        ThermalCameraTestAccess::ROI(camera, i + 1).record.config.enabled = 1;
        ThermalCameraTestAccess::ROI(camera, i + 1).record.name = names[i];
    }
    AlarmSlot& a = ThermalCameraTestAccess::Alarms(camera)[0];
    a.configured = a.enabled = 1;
    a.conditions[0].enabled = 1;
    a.conditions[0].roiIndex = 1;
    a.conditions[0].roiName = L"Furnace";
    a.conditions[0].target = 2;
    a.conditions[0].type = 0;
    a.conditions[0].temp1 = 350.0f;
    a.conditions[1].enabled = 1;
    a.conditions[1].roiIndex = 2;
    a.conditions[1].roiName = L"Door";
    a.conditions[1].target = 0;
    a.conditions[1].type = 4;
    a.conditions[1].temp1 = 60.0f;
    a.conditions[1].trendCount = 3;
    a.combineOperator = 1;
    a.schedule.useSchedule = 1;
    a.schedule.startDate.SetDate(2026, 12, 1);
    // SetDate above gives midnight at the start of the day, so the end needs an explicit time to
    // take in the whole of 31 December.
    a.schedule.endDate.SetDateTime(2026, 12, 31, 23, 59, 59);
    a.schedule.patternType = 1;
    a.schedule.patternStart.SetTime(8, 30, 0);
    a.schedule.patternEnd.SetTime(17, 0, 0);
    // 0x7C is 4 + 8 + 16 + 32 + 64: bit 2 is Monday and bit 6 is Friday.
    a.schedule.weekMask = 0x7C;  // Monday to Friday
    a.effect.fill = 1;
    a.effect.alpha = 0.6f;
    a.effect.color = 0x3C8CF0;
    a.useSound = 1;
    a.soundPath = L"C:\\Sounds\\siren.wav";
    a.outputs.digital1 = 1;
    a.outputs.image = a.outputs.csv = a.outputs.recordAvi = 1;

    AlarmSlot& b = ThermalCameraTestAccess::Alarms(camera)[1];
    b.configured = 1;
    b.enabled = 0;
    b.conditions[0].enabled = 1;
    b.conditions[0].roiIndex = 3;
    b.conditions[0].roiName = L"Belt";
    b.conditions[0].target = 1;
    b.conditions[0].type = 1;
    b.conditions[0].temp1 = 5.0f;
    b.effect.color = 0xFF0000;
    b.outputs.digital2 = 1;
}

class AlarmGalleryApp : public CWinApp {
public:
    AlarmGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        GalleryStart start({L"--page"});
        const wchar_t* page = start.Option(L"--page");
        {
            const CString folder = FileHelper::GetModuleFolder();
            // Set before the store is built, so that the environment handed to it already has the
            // program's own folder as its base.
            EnvironmentMan::SetBasePathOverride(folder);
            DataLoader store(folder + L"\\alarm_gallery.json", EnvironmentMan::GetInstance());
            CameraServices cameraServices;
            cameraServices.settings = &store;
            cameraServices.noPaletteModule = true;
            ThermalCamera camera(std::move(cameraServices));
            SetUpAlarms(camera);
            AlarmDialogServices services;
            services.settings = &store;
            services.texts = &GalleryText;
            // Without --page the option is null and the page becomes -1, which leaves the dialog
            // on its first view.
            GalleryDialog dialog(&camera, std::move(services), start.marker, start.seconds, page ? _wtoi(page) : -1);
            dialog.DoModal();
            // Released while the store that the camera points to still exists; the block then
            // destroys the objects in reverse order.
            camera.Release();
        }
        // The dialog has already run its own message loop, so FALSE ends the program instead of
        // starting the main loop.
        return FALSE;
    }
};

AlarmGalleryApp theApp;

}  // namespace
