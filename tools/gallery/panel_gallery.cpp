// The information panels beside the image, for review: the quick toolbar (a tool checked, a toggle hovered,
// the alarm function on), the history list with rows of every colour, the source information list of a
// recording and the statistics table with a few ROIs. scripts/gallery runs it under Xvfb and saves a
// screenshot (HALVEX_GALLERY=panel_gallery).
//   panel_gallery.exe [--marker FILE] [--seconds N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
#include <winsock2.h>

#include "app/d2dui/d2dui_dialog.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "app/panels/history_list.h"
#include "app/panels/quick_toolbar.h"
#include "app/panels/source_info_list.h"
#include "app/panels/statistic_view.h"
#include "gallery_start.h"
#include "mfc/win_app.h"

#include <map>

namespace {

constexpr UINT kSettingsTemplate = 193;
// The ids must differ from one another: OnTimer and OnGalleryTimer tell the ticks apart by id
// alone.
constexpr UINT_PTR kFillTimer = 1;
constexpr UINT_PTR kMarkerTimer = 2;
constexpr UINT_PTR kEndTimer = 3;

const CLR kPane(34, 32, 47);
const CLR kFrame(64, 62, 77);

// The English language module's texts, and sample texts for the numbers it does not carry yet.
CString GalleryText(UINT id) {
    // The module's text wins, so a text added there replaces its sample without a change here.
    // While the module has none for 20147, the table gives "30 fps".
    CString text = MyHelper::GetInstance().GetResString(id);
    if (!text.IsEmpty()) return text;
    static const std::map<UINT, const wchar_t*> samples = {
        {20109, L"MAC"},    {20110, L"Mode"},       {20111, L"Normal"},    {20112, L"Security"}, {20113, L"Firmware"},
        {20114, L"IP"},     {20115, L"Image size"}, {20116, L"-"},         {20117, L"Range"},    {20118, L"Frame rate"},
        {20119, L"Source"}, {20120, L"Recorded"},   {20121, L"Recording"}, {20122, L"Frames"},   {20123, L"File size"},
        {20146, L"Stop"},   {20147, L"30 fps"},     {20148, L"15 fps"},    {20149, L"10 fps"},   {20150, L"7.5 fps"},
        {20151, L"1 fps"},  {20152, L"1/2 fps"},    {20153, L"1/3 fps"},   {20154, L"1/4 fps"},  {20155, L"1/5 fps"},
    };
    // An id that neither source knows gives an empty string.
    auto it = samples.find(id);
    return it == samples.end() ? CString() : CString(it->second);
}

// A dialog that is also its own event handler. OnInitDialog creates the four panels and gives them
// their fixed data; the statistics rows get their texts later, from the first tick of kFillTimer.
class PanelGallery : public D2DUIDialog, public ID2DUIEventHandler {
public:
    // The marker's text is not copied, so the caller has to keep it alive as long as the dialog.
    PanelGallery(const wchar_t* marker, int seconds)
        : D2DUIDialog(kSettingsTemplate, 1, kPane, this, nullptr), marker_(marker), seconds_(seconds) {
        StyleGalleryWindow(*this);
    }

    BOOL OnInitDialog() override {
        D2DUIDialog::OnInitDialog();
        // The one hovered control in this picture is set by hand in FillStatistics, so the
        // dialog's own hover timer is not left running.
        KillTimer(kHoverTimer);
        SetWindowPos(nullptr, 10, 10, 1240, 760, SWP_NOZORDER);
        SetTitle(0, L"Panels gallery", L"Arial", 16.0f, 1, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
        D2DManager& d2d = D2DManager::GetInstance();
        d2d.LoadFontFolder(FileHelper::GetModuleFolderPath(L"Fonts"));
        const wchar_t* slots[5] = {L"SEBANG Gothic Bold.ttf", L"kangwon_edu_bold.ttf", L"SUITE-Heavy.ttf",
                                   L"SUITE-Light.ttf", L"Arial"};
        // A slot whose font file is not found keeps what it had. Slot 4 is set without a search,
        // since Arial is not looked for in the Fonts folder. The folder has to be loaded before
        // this loop.
        for (int i = 0; i < 5; ++i)
            if (i == 4 || d2d.FindFontFile(slots[i])) d2d.SetFontSlot(i, slots[i]);

        toolbar_.Create(L"", WS_VISIBLE, CRect(20, 60, 70, 600), this);
        // The text source is given before CreateItems, and below before Init, so that it is in
        // place when the panels build their contents.
        toolbar_.texts = GalleryText;
        toolbar_.CreateItems();
        toolbar_.SetItemState(kToolRectangle, 1, 0);
        toolbar_.SetItemState(kToggleMirror, 1, 0);
        toolbar_.SetItemState(kToggleAlarmFunction, 1, 0);
        toolbar_.EnableROITools(1);

        history_.Create(L"", WS_VISIBLE, CRect(90, 60, 600, 360), this);
        history_.Init();
        // The launcher does nothing, so the sample paths, which name no real files, never start a
        // program.
        history_.launcher = [](const CString&, const CString&) {};
        // The size repeats the rectangle above: 600 - 90 = 510 wide and 360 - 60 = 300 high.
        // Whoever changes the rectangle has to change this too; the same holds for the two panels
        // below.
        history_.SendMessage(WM_SIZE, 0, MAKELPARAM(510, 300));
        struct Row {
            const wchar_t* text;
            int colour;
            const wchar_t* path;
        };
        const Row rows[] = {
            {L"Camera connected", 0xD7EA9E, L""},
            {L"Recording started", 0xFFFFFF, L"C:\\Halvex\\20261212\\RAW\\rec_120301.qtf"},
            {L"Image saved", 0xFFFFFF, L"C:\\Halvex\\20261212\\Image\\img_120415.png"},
            {L"Alarm 1 on", 0x5C63C7, L""},
            {L"Alarm 1 off", 0x91A458, L""},
            {L"CSV written", 0xFFFFFF, L"C:\\Halvex\\20261212\\CSV\\temp_120502.csv"},
            {L"Recording stopped", 0xFFFFFF, L"C:\\Halvex\\20261212\\RAW\\rec_120301.qtf"},
            {L"Camera disconnected", 0x91A458, L""},
            {L"Recorded file opened", 0xD7EA9E, L""},
        };
        // Rows that have no file pass an empty path.
        for (const Row& r : rows) history_.AddItem(r.text, r.colour, r.path);

        info_.Create(L"", WS_VISIBLE, CRect(620, 60, 1020, 360), this);
        info_.texts = GalleryText;
        info_.Init();
        info_.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
        RecordingFacts rec;
        // The last three values, 12, 3 and 1, agree with the 120301 in the recording's name in the
        // history list.
        const int when[6] = {2026, 12, 12, 12, 3, 1};
        std::copy(when, when + 6, rec.dateTime);
        // 700 * 1024 * 1024.
        rec.fileSize = 734003200;
        rec.frameCount = 4512;
        rec.width = 640;
        rec.height = 480;
        rec.rangeLow = -20.0f;
        rec.rangeHigh = 120.0f;
        info_.ShowFileInfo(rec);

        stats_.Create(L"", WS_VISIBLE, CRect(90, 380, 1220, 600), this);
        stats_.texts = GalleryText;
        // Slot 3 is filled by the font loop above, so the name must be read after it.
        stats_.headerFont = d2d.GetFontSlotName(3);
        stats_.rowFont = d2d.GetFontSlotName(3);
        stats_.headerFontSize = 13.0f;
        stats_.rowFontSize = 13.0f;
        stats_.Attach(nullptr, this);
        stats_.CreateColumns(EnvironmentMan::GetInstance().GetTempUnit());
        stats_.SendMessage(WM_SIZE, 0, MAKELPARAM(1130, 220));
        // FillStatistics addresses the rows by these same four numbers, so a ROI added there needs
        // its row pushed here first.
        for (int roi : {0, 1, 2, 3}) stats_.PushROI(roi);

        // The fill comes at 400 ms and the marker at 2500 ms, which leaves about 2.1 seconds for
        // the filled panels to be painted before the marker file appears.
        SetTimer(kFillTimer, 400);
        StartGalleryTimers(*this, kMarkerTimer, 2500, kEndTimer, seconds_);
        return TRUE;
    }

    void onBtnClk(int id) override {
        if (id == kCloseButtonId) EndDialog(IDCANCEL);
    }

private:
    void FillStatistics() {
        struct Sample {
            int roi, kind;
            const wchar_t* name;
            int colour;
            EngineROIStatistics stats;
            bool own;
        };
        // The figures agree with each other: 307200 in the first row is 640 * 480, the recording's
        // size above, and the third row, with a last figure of 1, has three equal temperatures of
        // 71.5 and a spread of 0.
        const Sample samples[] = {
            {0, 2, L"", 0xAFC276, {18.2f, 12, 300, 96.4f, 410, 120, 41.7f, 9.3f, 307200}, false},
            {1, 2, L"Kiln door", 0x2F8CF0, {35.1f, 200, 90, 88.9f, 231, 104, 62.3f, 7.1f, 2400}, true},
            {2, 0, L"Bearing", 0x5C63C7, {71.5f, 330, 140, 71.5f, 330, 140, 71.5f, 0.0f, 1}, false},
            {3, 3, L"Belt", 0x60D0F0, {22.0f, 40, 400, 54.8f, 88, 377, 30.2f, 4.4f, 5120}, false},
        };
        for (const Sample& s : samples) {
            StatisticRowInput in;
            in.index = s.roi;
            in.kind = s.kind;
            in.name = s.name;
            in.stats = s.stats;
            in.ownCorrection = s.own;
            // Rows without their own correction leave this field as StatisticRowInput sets it up;
            // here only row 1 fills it.
            if (s.own) in.correction = {0.88f, 25.0f, 0.95f, 0.5f};
            stats_.SetRowTexts(s.roi, StatisticRowTexts(in, EnvironmentMan::GetInstance().TEMP_FORMAT.load()),
                               s.colour);
        }
        stats_.Invalidate(FALSE);
        // A hovered toggle, as the hover worker leaves it while the pointer rests on it.
        if (auto* c = AsControlBase(toolbar_.FindControl(kToggleFlip))) c->hovered = 1;
        // The hovered flag was written straight into the control, so the repaint is asked for
        // separately.
        toolbar_.Invalidate(FALSE);
        history_.Invalidate(FALSE);
        info_.Invalidate(FALSE);
    }

    void OnTimer(UINT_PTR id) override {
        if (id == kFillTimer) {
            // Stopped first, or the rows would be filled again every 400 ms.
            KillTimer(kFillTimer);
            FillStatistics();
            return;
        }
        if (OnGalleryTimer(*this, id, kMarkerTimer, kEndTimer, marker_)) return;
        D2DUIDialog::OnTimer(id);
    }

    const wchar_t* marker_;
    int seconds_;
    QuickToolbar toolbar_{this};
    HistoryList history_;
    SourceInfoList info_;
    StatisticView stats_;
};

class PanelGalleryApp : public CWinApp {
public:
    PanelGalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        // Declared before the dialog, so the COM apartment and the text behind start.marker
        // outlast it.
        GalleryStart start;
        // Loaded before the dialog is built, because GalleryText asks this module first.
        MyHelper::GetInstance().LoadLanguageModule(FileHelper::GetModuleFolderPath(L"Language\\Resource_eng.dll"));
        {
            PanelGallery gallery(start.marker, start.seconds);
            gallery.DoModal();
        }
        // The modal dialog was the whole run; FALSE keeps the application from entering its main
        // message loop.
        return FALSE;
    }
};

PanelGalleryApp theApp;

}  // namespace
