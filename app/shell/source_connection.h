#pragma once
// The main window's source: the source bar's buttons, the connect and disconnect of a camera, the open of a
// recording, and the camera's events (WM_CAMERA_EVENT) with what the window shows for each state the camera
// reports. The address to connect to comes from the camera list, which the search keeps.
// Before windows.h: the camera headers need the socket API.
#include <winsock2.h>

#include "app/camera/discovery/camera_info.h"
#include "app/d2dui/pane_turns.h"
#include "app/foundation/value_types.h"
#include "app/shell/main_rules.h"

class CameraSearch;
class ChartDock;
class Colorbar;
class D2DUIButton;
class D2DUIDialog;
class HistoryList;
class ID2DUIEventHandler;
class IHistoryList;
class IRPlayerControl;
class LevelSpanbar;
class MainToolbar;
class MinimapView;
class QuickToolbar;
class ROIMan;
class ScreenView;
class SourceInfoList;
class StatisticView;
class ThermalCamera;

// The panes a source fills, follows frame by frame and empties again.
struct SourcePanes {
    QuickToolbar& quickToolbar;
    ScreenView& screenView;
    Colorbar& colorbar;
    MinimapView& minimap;
    SourceInfoList& sourceInfo;
    HistoryList& history;
    IRPlayerControl& player;
    LevelSpanbar& levelSpan;
    StatisticView& statistics;
};

class SourceConnection {
public:
    // window: the host of the source bar; events: where the stored view toggles go, as the operator's own;
    // history: the rows of what happened; search: the camera list beside the source bar's buttons.
    SourceConnection(D2DUIDialog& window, ID2DUIEventHandler& events, ThermalCamera& camera, IHistoryList& history,
                     const SourcePanes& panes, MainToolbar& toolbar, ChartDock& charts, ROIMan& roiMan,
                     CameraSearch& search);
    SourceConnection(const SourceConnection&) = delete;
    SourceConnection& operator=(const SourceConnection&) = delete;

    // The source bar's buttons with the camera list between them, in the window's source bar panel.
    void BuildSourceBar();

    void Connect();
    void Disconnect();
    // A recording chosen in the file dialog is played in place of the current source.
    void OpenRecording(const CString& path);
    void OnCameraEvent(int code, LPARAM value);
    // The toolbar and the source bar with a source open (on) or not.
    void EnableSourceButtons(int on);
    // The stored view toggles, palette, isotherms and ROIs of the camera just bound.
    void ApplyCameraSettings();
    // The main window's timers that are the source's (the side panes' refresh owed to the last frame, and the
    // live rows while no frame comes); false for any other.
    bool OnTimer(UINT_PTR id);
    static constexpr UINT_PTR kPaneRefreshTimer = 0x5352;
    static constexpr UINT_PTR kLiveRowsTimer = 0x534C;

private:
    // The source bar's buttons while a connect runs (connect and open off, disconnect on) and after it.
    void SetConnectingButtons(bool connecting);
    void OpenFile(const CString& path);
    // The camera's close on its worker; disconnect: the window lets the source go when it is over.
    void CloseSource(bool disconnect);
    void OnSourceClosed();
    void ResetAfterDisconnect();
    void OnSourceOpened(bool file);
    void OnFileOpenFailed();
    void ResetPanes();
    void SetPlaybackRowHeight(int height);
    void OnFramePublished();
    // The side panes that follow the frame on show.
    void RefreshPanes();
    void ArmPaneRefresh(DWORD now);
    void StopSourceTimers();
    void AddHistory(const CString& text, CLR color);

    D2DUIDialog& window_;
    ID2DUIEventHandler& events_;
    ThermalCamera& camera_;
    IHistoryList& history_;
    SourcePanes panes_;
    MainToolbar& toolbar_;
    ChartDock& charts_;
    ROIMan& roiMan_;
    CameraSearch& search_;

    D2DUIButton* buttons_[4] = {};
    // The connected camera as the connection reports it.
    CameraInfo cameraRecord_;
    // The camera list's text the running connect was asked with.
    CString connectText_;
    // A close runs on the camera's worker; what the window does when it is over; a connect or a recording to
    // open then.
    bool closing_ = false;
    bool resetAfterClose_ = false;
    bool connectAfterClose_ = false;
    CString pendingFile_;
    PaneRefresh refresh_;
    bool refreshArmed_ = false;
    // A camera's rates fall while it sends nothing, and its live rows with them, this often.
    static constexpr UINT kLiveRowsMs = 500;
    // Every pane of the window takes its turn while frames come.
    PaneTurns turns_;
};
