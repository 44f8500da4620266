#pragma once
// The program's only top-level window: a modal toolkit dialog that hosts every pane and owns the camera
// object. Its work is done by controllers it hands the camera, the panes and itself to: the camera search (camera
// list, discovery), the source (connect, open, the camera's events), the charts, the drawings on the image, the ROI-set files and the file
// worker's requests; the window lays out, routes its messages and runs its commands from tables.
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
#include "app/shell/chart_dock.h"
#include "app/shell/command_table.h"
#include "app/shell/drawing_controller.h"
#include "app/shell/file_commands.h"
#include "app/shell/file_requests.h"
#include "app/shell/history_echo.h"
#include "app/shell/main_commands.h"
#include "app/shell/main_layout.h"
#include "app/shell/main_toolbar.h"
#include "app/shell/own_thread_focus.h"
#include "app/shell/roi_set_files.h"
#include "app/shell/camera_search.h"
#include "app/shell/source_connection.h"
#include "app/view/colorbar.h"
#include "app/view/ir_player_control.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"

#include <memory>

class CHalvexDlg : public D2DUIDialog, public IObserver, public ID2DUIEventHandler {
public:
    CHalvexDlg();
    ~CHalvexDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The controls' events: each id runs its row of the command tables.
    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onComboSel(int id, int index) override;
    // Discovery's reports, on its threads.
    void Update(CSubject* subject, unsigned event, uint64_t a, uint64_t b) override;

    void Relayout();
    void RequestFile(FileRequest request) { fileWorker_.Signal(request); }

    // The ROI-set commands: the export on the window's own thread, the imports on the file worker (they hand
    // their steps to the window's thread and wait for them).
    void ExportROISet(const CString& path) { roiSets_.Export(path); }
    void ImportROISetReplace(const CString& path) { roiSets_.Import(path, false); }
    void ImportROISetAdd(const CString& path) { roiSets_.Import(path, true); }

    ThermalCamera& Camera() { return camera_; }
    bool FindCameraByIP(const CString& ip, CameraInfo& found) { return search_.FindCameraByIP(ip, found); }
    CameraListCombo* CameraList() { return search_.CameraList(); }
    size_t FoundCameraCount() { return search_.FoundCameraCount(); }
    size_t CameraListItemCount() { return search_.CameraListItemCount(); }
    // The process's main dialog while its window exists.
    static CHalvexDlg* GetMain() { return s_main; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void LayOutPanels() override;
    void OnClose() override;
    void OnDestroy() override;
    // The session ends (a logoff, a shutdown) and the process with it, without a close.
    void OnEndSession();
    void OnPaint() override;
    // Not the system dialog's, which may give the focus to a docked chart (see OwnThreadFocus).
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnSetFocus(CWnd* oldWindow) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnTimer(UINT_PTR id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RegisterPrivateFonts();
    void RemovePrivateFonts();
    void BuildPanes();
    void BuildRightColumn();
    void BuildStatistics();
    void BuildPopupMenu();
    void BuildCommands();
    // A panel of one full row hosting one window.
    void AddWindowPanel(int panel, CLR frame, const RectF& margins, CWnd* window);
    D2DUIButton* MakeHeader(int id, UINT png, UINT text);

    // The names the window's messages and commands are known by; each hands its work to its controller.
    void EnableSourceButtons(int on) { source_.EnableSourceButtons(on); }
    void OnConnect() { source_.Connect(); }
    void OnDisconnect() { source_.Disconnect(); }
    void OnCameraEvent(int code, LPARAM value) { source_.OnCameraEvent(code, value); }
    void OnEffectNotify(int code, int effect) { search_.OnEffectNotify(code, effect); }
    void ApplyCameraSettings() { source_.ApplyCameraSettings(); }
    void OnRoiCommand(int code, LPARAM value);
    void OnIsothermCommand(int code, LPARAM value) { drawing_.OnIsothermCommand(code, value); }
    bool DeleteROI(int slot) { return drawing_.DeleteROI(slot); }
    void SetDrawingMode(int mode) { drawing_.SetDrawingMode(mode); }
    void OnChartCommand(WPARAM code, LPARAM value) { charts_.OnChartCommand(code, value); }

    void WriteGeneralSetting(const char* key, int state);
    // A view toggle of the quick toolbar: applied, and stored for a live camera.
    void OnViewToggle(int id, int state);
    void ShowMenuBelow(int buttonId);
    void ShowIsothermMenu();
    void ShowRoiSetMenu();
    void OpenSettingsDialog(int id);
    void SetStatisticHeaders();
    void OnMaximiseToggle();
    void PaintLaidOut();

    static CHalvexDlg* s_main;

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

    CStringListEx fontFiles_;
    ThermalCamera camera_;
    ROIMan roiMan_;
    MainToolbar toolbar_{*this};
    // After the camera, which the pop-outs' watchers and charts read: they are gone before it.
    ChartDock charts_{*this, *this, camera_, roiMan_};
    DrawingController drawing_;
    RoiSetFiles roiSets_;
    CameraSearch search_;
    SourceConnection source_;
    FileCommands fileCommands_;
    // The buttons' and menu items' commands, and the check buttons'.
    CommandTable buttonCommands_;
    CommandTable checkCommands_;
    D2DUIPopupMenu* popupMenu_ = nullptr;
    // The alarms, output jobs and recorders behind the camera's hooks; destroyed before the camera.
    std::unique_ptr<CameraOutputs> outputs_;
    OwnThreadFocus focus_;
    int maximised_ = 0;
    int restoring_ = 0;
    CRect restoreRect_;  // where the window was before it was maximised
    HICON icon_ = nullptr;
    // Last: stopped before anything it may hand work to is gone.
    FileRequestWorker fileWorker_;
};
