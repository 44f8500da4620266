#pragma once
// The program's only top-level window: a modal toolkit dialog that hosts every
// pane, owns the camera object and runs the file dialogs on a worker.
// Before windows.h: the camera and discovery headers need the socket API.
#include <winsock2.h>

#include "app/camera/outputs/camera_outputs.h"
#include "app/camera/thermal_camera.h"
#include "app/charts/chart_thread.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_popup_menu.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/foundation/string_list_ex.h"
#include "app/foundation/subject.h"
#include "app/panels/history_list.h"
#include "app/panels/quick_toolbar.h"
#include "app/panels/source_info_list.h"
#include "app/panels/statistic_view.h"
#include "app/shell/camera_list_combo.h"
#include "app/shell/file_requests.h"
#include "app/shell/history_echo.h"
#include "app/shell/main_layout.h"
#include "app/shell/roi_set_import.h"
#include "app/shell/popout_charts.h"
#include "app/view/colorbar.h"
#include "app/view/ir_player_control.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"

#include <atomic>
#include <vector>

// Ids of the main window's own controls.
enum : int {
    kCameraMessageButton = 20000,
    kRawRecordButton = 20001,
    kAviRecordButton = 20002,
    kChartPanelButton = 20010,
    kStatisticsPanelButton = 20011,
    kEnvironmentButton = 20014,
    kOpenRecordingButton = 20015,
    kSearchAgainButton = 20016,
    kCameraList = 20017,
    kConnectButton = 20018,
    kDisconnectButton = 20019,
    kSectionHeader = 20035,
    kHistoryHeader = 20036,
};

class CHalvexDlg : public D2DUIDialog,
                   public IObserver,
                   public ID2DUIEventHandler,
                   private IFileRequestHandler,
                   private IRoiSetImportTarget {
public:
    CHalvexDlg();
    ~CHalvexDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onComboSel(int id, int index) override;
    void Update(CSubject* subject, unsigned event, uint64_t a, uint64_t b) override;

    void Relayout();
    // Button 20005's menu and button 20015 signal these.
    void RequestFile(FileRequest request) { fileWorker_.Signal(request); }

    // The ROI-set commands: the export on the window's own thread, the imports on the file worker (they hand
    // their steps to the window's thread and wait for them).
    void ExportROISet(const CString& path);
    void ImportROISetReplace(const CString& path);
    void ImportROISetAdd(const CString& path);

    ThermalCamera& Camera() { return camera_; }
    // The found camera whose ip is that text, under the camera list's lock; false when none.
    bool FindCameraByIP(const CString& ip, CameraInfo& found);
    CameraListCombo* CameraList() { return cameraList_; }
    // Found cameras and list items, counted under the same lock (they stay parallel).
    size_t FoundCameraCount();
    size_t CameraListItemCount();
    // The process's main dialog while its window exists.
    static CHalvexDlg* GetMain() { return s_main; }

    static constexpr UINT kApplyFileRequest = WM_APP + 40;
    // Discovery's threads hand their news to the window's own thread: a found camera (heap copy) or the end,
    // each with the number of the search it belongs to (wParam).
    static constexpr UINT kCameraFoundMessage = WM_APP + 41;
    static constexpr UINT kSearchFinishedMessage = WM_APP + 42;
    // A step of a ROI-set import, sent by the file worker.
    static constexpr UINT kRoiSetImportStep = WM_APP + 43;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnPaint() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    CString GetInitialFolder() override;
    void OnFileChosen(FileRequest request, const CString& path) override;
    void ApplyFileRequest(FileRequest request, const CString& path);
    void ImportROISet(const CString& path, bool add);
    void ApplyRoiSetImportStep(LPARAM step);
    // IRoiSetImportTarget.
    void RoiSetImageSize(int& width, int& height) override;
    RoiSetSlots RoiSetSlotStates() override;
    void RoiSetEndDrawing() override;
    bool RoiSetDelete(int slot) override;
    void RoiSetResetManager() override;
    void RoiSetPlace(int slot, const RoiSetEntry& entry) override;
    void RoiSetSuspendSaves(bool suspend) override;
    void RoiSetRequestSave() override;
    void RoiSetHistory(unsigned textId) override;
    void RoiSetTrace(const std::string& styled) override;

    void RegisterPrivateFonts();
    void RemovePrivateFonts();
    void BuildToolbar();
    void BuildSourceBar();
    void BuildPanes();
    // A panel of one full row hosting one window.
    void AddWindowPanel(int panel, CLR frame, const RectF& margins, CWnd* window);
    void EnableSourceButtons(int on);
    void OnConnect();
    void OnDisconnect();
    // The source bar's buttons while a connect runs (connect and open off, disconnect on) and after it.
    void SetConnectingButtons(bool connecting);
    void OnCameraEvent(int code, LPARAM value);
    void OnSourceOpened(bool file);
    void ApplyCameraSettings();
    void SetPlaybackRowHeight(int height);
    void ToggleRecording(int id);
    // The REC or AVI button's text, colour and state: recording or idle.
    void ShowRecordButton(int id, bool recording);
    void OnRecordingEnded(OutputType type);
    void ShowMenuBelow(int buttonId);
    void WriteGeneralSetting(const char* key, int state);
    // The camera list's text, in its edit box too while that is open.
    void SetCameraListText(const CString& text);
    // Escape cancels a drawing through a low-level hook, installed only while one is in progress.
    static void startHooking();
    static void stopHooking();
    static LRESULT CALLBACK keyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    void BuildCameraList();
    void SearchAgain();
    void OnCameraFound(unsigned search, CameraInfo* info);
    void OnEffectNotify(int code, int effect);
    void OnMaximiseToggle();
    void AddHistory(const CString& text, CLR color, const CString& path);
    void OnIsothermCommand(int code, LPARAM value);
    void OnRoiCommand(int code, LPARAM value);
    // True when the deletion was started; false when the ROI is in use and was kept.
    bool DeleteROI(ROIRecord& record);
    bool ROIInUse(int index);
    void EnableROITools();
    void SetDrawingMode(int mode);
    void EndDrawing();
    void OnFramePublished();
    void PaintPanesIfImageOverdue();
    void OpenSettingsDialog(int id);
    void SetStatisticHeaders();
    void ResetPanes();
    // WM_CHART_COMMAND: a docked chart asks for a pop-out of its kind, a pop-out to be closed.
    void OnChartCommand(WPARAM code, LPARAM value);
    void StartDockedCharts();
    void EndDockedCharts();
    void RepaintDockedCharts();
    // The window of docked chart type 0..3; null before its thread made it or after it has gone.
    HWND DockedChartWindow(int type) const;
    D2DUIButton* MakeHeader(int id, UINT png, UINT text);

    static CHalvexDlg* s_main;

    D2DUIButton* toolbar_[14] = {};
    D2DUIButton* sourceButtons_[4] = {};
    D2DUIButton* headers_[3] = {};

    // The panes, in the template's control ids: 1001 the ROI tool column, 1000 the thermal image, 1002 the colour bar, 1003 the minimap, 1004 the source information
    // list, 1006 the history list, 1007 the playback bar, 1005 the level/span bar, 1010 the statistics table.
    QuickToolbar quickToolbar_;
    ScreenView screenView_;
    Colorbar colorbar_;
    MinimapView minimap_;
    SourceInfoList sourceInfo_;
    HistoryList history_;
    IRPlayerControl player_;
    LevelSpanbar levelSpan_;
    StatisticView statistics_;
    HistoryEcho historyEcho_{history_};

    float rightPanelWidth_ = 0.0f;
    float bottomPanelHeight_ = 0.0f;
    CStringListEx fontFiles_;
    ThermalCamera camera_;
    bool disconnecting_ = false;
    ROIMan roiMan_;
    // Shared by the list's items and the found cameras: both change only together, under the lock.
    CSection cameraListLock_;
    std::vector<CountedPtr<CameraInfo>> foundCameras_;
    CountedPtr<ICameraListItemCombo> cameraItemPainter_;
    CameraListCombo* cameraList_ = nullptr;
    D2DUIPopupMenu* popupMenu_ = nullptr;
    // The connected camera as the connection reports it.
    CameraInfo cameraRecord_;
    // Histogram, profile, time plot and waveform in the chart panel, each on a thread of its own.
    UIThreadBase* chartThreads_[4] = {};
    CWnd* chartWindows_[4] = {};
    // After the camera, which the pop-outs' watchers and charts read: they are gone before it.
    PopoutCharts popouts_{this, &camera_};
    // The alarms, output jobs and recorders behind the camera's hooks; destroyed before the camera.
    std::unique_ptr<CameraOutputs> outputs_;
    static HHOOK s_hook;
    // The search's threads call Update; once set it does nothing.
    std::atomic<bool> closing_{false};
    // The number of the search whose reports the camera list takes; each search again starts a new one.
    std::atomic<unsigned> search_{0};
    // -1 none, 0 an ROI being drawn, 1 an isotherm band being drawn.
    int drawingMode_ = -1;
    int maximised_ = 0;
    int restoring_ = 0;
    DWORD lastRepaint_;
    // The longest the image view waits for its paint while frames come; the last paint of the panes forced
    // for it, its end and its length.
    static constexpr DWORD kImagePaintOverdueMs = 50;
    DWORD forcedPaintEnd_ = 0;
    DWORD forcedPaintLength_ = 0;
    HICON icon_ = nullptr;
    // Last: stopped before anything it may hand work to is gone.
    FileRequestWorker fileWorker_;
};
