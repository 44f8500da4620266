#include "app/shell/source_connection.h"

#include "app/charts/chart_types.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/text_format.h"
#include "app/panels/history_list.h"
#include "app/panels/quick_toolbar.h"
#include "app/panels/source_info_list.h"
#include "app/panels/statistic_view.h"
#include "app/shell/camera_list_rules.h"
#include "app/shell/camera_search.h"
#include "app/shell/chart_dock.h"
#include "app/shell/main_commands.h"
#include "app/shell/main_layout.h"
#include "app/shell/main_rules.h"
#include "app/shell/main_toolbar.h"
#include "app/view/colorbar.h"
#include "app/view/ir_player_control.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"

#include <algorithm>

namespace {

CString Text(UINT id) { return MyHelper::GetInstance().GetResString(id); }

const CLR kWhite(255, 255, 255);
const CLR kGood(158, 234, 215);
const CLR kBad(199, 99, 92);

}  // namespace

SourceConnection::SourceConnection(D2DUIDialog& window, ID2DUIEventHandler& events, ThermalCamera& camera,
                                   IHistoryList& history, const SourcePanes& panes, MainToolbar& toolbar,
                                   ChartDock& charts, ROIMan& roiMan, CameraSearch& search)
    : window_(window), events_(events), camera_(camera), history_(history), panes_(panes), toolbar_(toolbar),
      charts_(charts), roiMan_(roiMan), search_(search), refresh_(GetTickCount()),
      turns_(PaneTurns::Of(panes.screenView),
             {PaneTurns::Of(panes.minimap), PaneTurns::Of(panes.player), PaneTurns::Of(panes.colorbar),
              PaneTurns::Of(panes.levelSpan), PaneTurns::Of(panes.statistics), PaneTurns::Of(panes.sourceInfo),
              PaneTurns::Of(panes.history), PaneTurns::Of(panes.quickToolbar)}) {}

void SourceConnection::AddHistory(const CString& text, CLR color) { history_.AddItem(text, color.ToInt(), CString()); }

// ---- The source bar.

void SourceConnection::BuildSourceBar() {
    window_.AddPanel(kSourceBarPanel, 0, CLR(255, 255, 0), 5, 0, 10, 10);
    window_.AddRow(kSourceBarPanel, 40, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 10;
    struct Item {
        int id;
        UINT png;
        int tooltip;
    };
    const Item items[4] = {{kOpenRecordingButton, 131, 18},
                           {kSearchAgainButton, 130, 19},
                           {kConnectButton, 252, 21},
                           {kDisconnectButton, 254, 22}};
    int cell = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            CameraListCombo* list = search_.MakeCameraList();
            window_.AddCell(kSourceBarPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
            window_.AttachToCell(kSourceBarPanel, 0, cell++, list, nullptr);
        }
        auto* b = new D2DUIButton;
        b->id = items[i].id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(items[i].png);
        b->iconBitmap = window_.Picture(items[i].png);
        b->placementKind = 1;
        b->textVisible = 0;
        b->tooltipId = items[i].tooltip;
        buttons_[i] = b;
        window_.AddControl(b);
        window_.AddCell(kSourceBarPanel, 0, 40, 0, CLR(), 0, 0, 0, 0);
        window_.AttachToCell(kSourceBarPanel, 0, cell++, b, nullptr);
    }
}

// ---- Connect, open and disconnect.

void SourceConnection::EnableSourceButtons(int on) {
    toolbar_.EnableForSource(on != 0, camera_.FileMode());
    for (D2DUIButton* b : buttons_) {
        const int enabled = b ? SourceButtonEnabled(b->id, on != 0) : -1;
        if (enabled < 0) continue;
        b->enabled = enabled;
        b->hovered = 0;
    }
    window_.Invalidate(FALSE);
}

void SourceConnection::SetConnectingButtons(bool connecting) {
    // While a connect runs: no second connect and no recording to open, but a disconnect ends the attempt.
    const int ids[3] = {kOpenRecordingButton, kConnectButton, kDisconnectButton};
    const int enabled[3] = {connecting ? 0 : 1, connecting ? 0 : 1, connecting ? 1 : 0};
    for (D2DUIButton* b : buttons_)
        for (int i = 0; i < 3; ++i)
            if (b && b->id == ids[i]) {
                b->enabled = enabled[i];
                b->hovered = 0;
            }
    window_.Invalidate(FALSE);
}

void SourceConnection::Connect() {
    // Pressed while a close runs, the connect follows it.
    if (closing_) {
        connectAfterClose_ = true;
        pendingFile_.Empty();
        return;
    }
    if (camera_.SourceOpen() && camera_.Streaming()) return;
    if (!search_.CameraList()) return;
    const CString text = search_.ListText();
    CString ip;
    int port = 0;
    if (!ParseConnectTarget(text, ip, port)) return;
    // A connect in progress or a source still open keeps the camera as it is (the camera says so in the log).
    if (camera_.State() != SourceState::Idle) {
        camera_.RequestConnect(ip, port);
        return;
    }
    AddHistory(FormatText(Text(20126), {text}), kWhite);
    if (!camera_.RequestConnect(ip, port)) return;
    // The camera is stored under what was connected to: the list may show something else by the time it answers.
    connectText_ = text;
    SetConnectingButtons(true);
}

void SourceConnection::OpenRecording(const CString& path) {
    // The disconnect button's own steps, so that nothing of the camera (pop-outs, ROIs, view toggles, captions,
    // recording buttons) is carried into the playback. A source that is open but not streaming (a paused file)
    // is let go too, and so is a connect still under way (the file dialog runs beside the window, so a file can
    // be picked after a connect was pressed): the camera would ignore the open.
    const SourceState state = camera_.State();
    if (camera_.SourceOpen() || state == SourceState::Connecting || state == SourceState::Open) Disconnect();
    AddHistory(Text(20131), kWhite);
    // The file opens once the close under way is over.
    if (closing_) {
        pendingFile_ = path;
        connectAfterClose_ = false;
        return;
    }
    OpenFile(path);
}

void SourceConnection::OpenFile(const CString& path) {
    // A close that gave up waiting for the camera's threads keeps the source closing: the file is refused, and
    // the list keeps showing what it showed.
    if (!camera_.RequestOpenFile(path)) {
        Logger::GetInstance().WriteFormat(L">> [E] < ThermalCamera > irfile open refused: the source is %s.",
                                          SourceStateName(camera_.State()));
        AddHistory(Text(20133), kBad);
        window_.Invalidate(FALSE);
        return;
    }
    search_.SetListText(path);
    window_.Invalidate(FALSE);
}

void SourceConnection::Disconnect() {
    // The close under way finishes the job.
    if (closing_) return;
    const bool file = camera_.FileMode();
    AddHistory(Text(file ? 20130 : 20129), CLR(88, 164, 145));
    if (file) {
        if (buttons_[1]) buttons_[1]->enabled = 1;
        search_.LockList(false);
        search_.SetListText(CString());
    }
    charts_.Popouts().CloseAllPopoutCharts();
    // Nothing of the source can be used while it closes.
    EnableSourceButtons(0);
    panes_.quickToolbar.SetEnable(0);
    panes_.levelSpan.SetEnable(0);
    CloseSource(true);
}

void SourceConnection::CloseSource(bool disconnect) {
    // The camera waits for its threads on a worker: the window keeps painting and answering meanwhile, and
    // finishes when the camera says the close is over; a connect or a recording asked for meanwhile follows then.
    // A close already under way (the program's own) leaves the rest to be done at once.
    resetAfterClose_ = disconnect;
    if (camera_.CloseInBackground()) {
        closing_ = true;
        SetConnectingButtons(false);
        return;
    }
    OnSourceClosed();
}

void SourceConnection::OnSourceClosed() {
    closing_ = false;
    if (!resetAfterClose_) {
        SetConnectingButtons(false);
    } else {
        ResetAfterDisconnect();
    }
    if (connectAfterClose_) {
        connectAfterClose_ = false;
        Connect();
        return;
    }
    if (pendingFile_.IsEmpty()) return;
    const CString path = pendingFile_;
    pendingFile_.Empty();
    OpenFile(path);
}

void SourceConnection::ResetAfterDisconnect() {
    StopSourceTimers();
    ResetPanes();
    charts_.ResetDocked();
    SetPlaybackRowHeight(0);
    camera_.ResetThermalData();
    roiMan_.Reset();
    toolbar_.ShowRecordingIdle();
    SetConnectingButtons(false);
    window_.Invalidate(FALSE);
}

void SourceConnection::ResetPanes() {
    panes_.statistics.DeleteAllItems();
    panes_.statistics.Invalidate(FALSE);
    panes_.screenView.Reset();
    panes_.minimap.ClearImage();
    panes_.sourceInfo.DeleteAllItems();
    panes_.sourceInfo.Invalidate(FALSE);
    panes_.player.Invalidate(FALSE);
    panes_.colorbar.Invalidate(FALSE);
    // The toggles show the next source's stored state; nothing is sent for them now.
    for (int id : {kToggleInvert, kToggleMirror, kToggleFlip, kToggleIndicator, kToggleAlarmFunction})
        panes_.quickToolbar.SetItemState(id, 0, 0);
    panes_.quickToolbar.SelectFrameRate(1);
}

void SourceConnection::SetPlaybackRowHeight(int height) {
    if (D2DUIGridRow* row = window_.GetRow(kImageColumnPanel, 1)) row->size = height;
    window_.Recalc();
}

// ---- The camera's events.

void SourceConnection::OnCameraEvent(int code, LPARAM value) {
    switch (code) {
        case kCameraFramePublished: OnFramePublished(); break;
        case kCameraAlarmRaised:
            if (value >= 0 && value < kAlarmCount)
                AddHistory(FormatText(Text(20251), {static_cast<int>(value) + 1}), kBad);
            break;
        case kCameraAlarmCleared:
            if (value >= 0 && value < kAlarmCount)
                AddHistory(FormatText(Text(20252), {static_cast<int>(value) + 1}), kWhite);
            break;
        case kCameraFramesStopped:
        case kCameraFramesResumed:
            if (camera_.FileMode() || !camera_.SourceOpen()) break;
            AddHistory(Text(code == kCameraFramesStopped ? 20253 : 20254), code == kCameraFramesStopped ? kBad : kGood);
            panes_.sourceInfo.UpdateLiveRows();
            break;
        case kCameraConnectResult:
            if (camera_.FileMode()) break;
            // A result posted just before a close began: the close's end sets the buttons.
            if (!closing_) SetConnectingButtons(false);
            if ((value & 0xFFFF) != 1) {
                Logger::GetInstance().Write(L">> [E] < ThermalCamera > camera connect fail.");
                AddHistory(Text(20128), kBad);
                // A refused set-up leaves the camera's session open: nothing may keep it alive or send to it.
                if (camera_.State() == SourceState::Open) CloseSource(false);
                break;
            }
            Logger::GetInstance().Write(L"< ThermalCamera > camera connect success.");
            // A result posted just before a file was opened in the connect's place belongs to no open source.
            if (!closing_ && camera_.SourceOpen() && !camera_.FileMode()) OnSourceOpened(false);
            break;
        case kCameraFileOpenResult:
            if (!camera_.FileMode()) break;
            if ((value & 0xFFFF) != 1) {
                OnFileOpenFailed();
                break;
            }
            Logger::GetInstance().Write(L"< ThermalCamera > irfile open success.");
            if (!closing_ && camera_.SourceOpen()) OnSourceOpened(true);
            break;
        case kCameraFileReadFailed:
            // The disconnect button's steps: a recording the read failure stopped leaves its button idle, and the
            // panes let the file go. A failure reported for a file closed since is nobody's.
            if (camera_.FileMode() && camera_.State() == SourceState::Open) Disconnect();
            break;
        case kCameraClosed:
            // Reached while the window is being destroyed, it has nothing left to reset.
            if (closing_ && !search_.Closing()) OnSourceClosed();
            break;
        case kCameraRecordingEnded: toolbar_.OnRecordingEnded(OutputType(value)); break;
        case kCameraReceiveFailed: Disconnect(); break;
        default: break;
    }
}

void SourceConnection::OnFileOpenFailed() {
    Logger::GetInstance().Write(L">> [E] < ThermalCamera > irfile open fail.");
    AddHistory(Text(20133), kBad);
    // A file the set-up refused is still open.
    if (camera_.State() == SourceState::Open) CloseSource(false);
    if (buttons_[1]) buttons_[1]->enabled = 1;
    search_.LockList(false);
    window_.Invalidate(FALSE);
}

void SourceConnection::OnSourceOpened(bool file) {
    EnableSourceButtons(1);
    panes_.quickToolbar.SetEnable(1);
    panes_.levelSpan.SetEnable(1);
    panes_.statistics.PushROI(0);
    const int width = static_cast<int>(camera_.Width());
    const int height = static_cast<int>(camera_.Height());
    panes_.screenView.SetImageSize(width, height, 4);
    panes_.minimap.SetImageSize(width, height, 4);
    if (!file) {
        cameraRecord_ = CameraInfo();
        cameraRecord_.ip = connectText_;
        cameraRecord_.mac = camera_.GetMacAddress();
        cameraRecord_.fwver = camera_.GetFirmwareVersion();
        cameraRecord_.reserved1 = camera_.GetIPAddress();
        const CameraInfoTexts info{cameraRecord_.mac, cameraRecord_.fwver, cameraRecord_.reserved1};
        panes_.sourceInfo.ShowCameraInfo(&info);
        SetPlaybackRowHeight(0);
        window_.SetTimer(kLiveRowsTimer, kLiveRowsMs);
    } else {
        panes_.sourceInfo.ShowFileInfo(panes_.sourceInfo.CurrentRecordingFacts());
        panes_.player.CreateControls();
        panes_.player.SetPlayMode(5);
        SetPlaybackRowHeight(120);
    }
    // The docked time plot follows the whole image.
    if (HWND timePlot = charts_.DockedWindow(kChartTimePlot)) camera_.AddChartFeed(timePlot, {0});
    camera_.StartStreaming();
    if (!file) {
        AddHistory(Text(20127), kGood);
        DataLoader& loader = DataLoader::GetInstance();
        loader.LoadAndWait();
        loader.BindCamera(&camera_, cameraRecord_.mac, cameraRecord_.ip);
        ApplyCameraSettings();
    } else {
        AddHistory(Text(20132), kGood);
        if (buttons_[1]) buttons_[1]->enabled = 0;
        search_.LockList(true);
    }
    window_.Invalidate(FALSE);
}

void SourceConnection::ApplyCameraSettings() {
    // The stored view toggles take effect exactly as the operator's click would.
    const std::pair<int, GeneralKey> toggles[5] = {{kToggleInvert, GeneralKey::Invert},
                                                   {kToggleMirror, GeneralKey::Mirror},
                                                   {kToggleFlip, GeneralKey::Flip},
                                                   {kToggleIndicator, GeneralKey::Indicator},
                                                   {kToggleAlarmFunction, GeneralKey::AlarmFunction}};
    for (const auto& [id, key] : toggles) {
        const int value = camera_.GetGeneral(key);
        if (!value) continue;
        panes_.quickToolbar.SetItemState(id, value, 0);
        events_.onCheckBtnClk(id, value);
    }
    panes_.quickToolbar.Invalidate(FALSE);
    camera_.ApplyPalette(camera_.GetGeneral(GeneralKey::Palette), camera_.GetGeneral(GeneralKey::Invert), 0);
    const ImageSnapshot image = camera_.ImageCopy();
    for (int i = 0; i < kIsothermCount; ++i)
        if (image.isotherms[i].config.enabled) camera_.ApplyIsotherm(i, 0);
    for (int n = 1; n < kROISlotCount; ++n)
        if (camera_.ROIEnabled(n)) roiMan_.AddROI(n, 0, 0);
}

void SourceConnection::OnFramePublished() {
    if (!camera_.SourceOpen()) return;
    // A notice comes with each new frame, up to a camera's full rate; the side panes follow at most ten times a
    // second, and a frame that comes sooner is shown by a refresh owed to it.
    const DWORD now = GetTickCount();
    if (refresh_.Frame(now))
        RefreshPanes();
    else
        ArmPaneRefresh(now);
    if (camera_.FileMode()) panes_.player.UpdateFrameInfo();
    // The stream thread only asks for the image view's paints; should frames come faster than this thread paints,
    // the panes take their turns.
    turns_.OnFrame();
}

void SourceConnection::RefreshPanes() {
    panes_.colorbar.Invalidate(FALSE);
    panes_.levelSpan.Invalidate(FALSE);
    panes_.statistics.UpdateValues();
    charts_.RepaintDocked();
    panes_.sourceInfo.UpdateLiveRows();
}

void SourceConnection::ArmPaneRefresh(DWORD now) {
    // One timer for the owed refresh: frames that come meanwhile are shown by it.
    if (refreshArmed_) return;
    const DWORD wait = refresh_.OwedInMs(now);
    if (wait == PaneRefresh::kNothingOwed) return;
    refreshArmed_ = window_.SetTimer(kPaneRefreshTimer, std::max<DWORD>(wait, USER_TIMER_MINIMUM)) != 0;
}

bool SourceConnection::OnTimer(UINT_PTR id) {
    if (id == kLiveRowsTimer) {
        // Rewritten only when their texts change: a camera that sends nothing shows its rates fall.
        if (camera_.SourceOpen()) panes_.sourceInfo.UpdateLiveRows();
        return true;
    }
    if (id != kPaneRefreshTimer) return false;
    window_.KillTimer(kPaneRefreshTimer);
    refreshArmed_ = false;
    if (!camera_.SourceOpen()) return true;
    const DWORD now = GetTickCount();
    if (refresh_.TakeOwed(now))
        RefreshPanes();
    else
        ArmPaneRefresh(now);
    return true;
}

void SourceConnection::StopSourceTimers() {
    window_.KillTimer(kPaneRefreshTimer);
    window_.KillTimer(kLiveRowsTimer);
    refreshArmed_ = false;
}
