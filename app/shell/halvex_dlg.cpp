#include "app/shell/halvex_dlg.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_path_font.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/d2dui/d2dui_tooltip_worker.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/process_end.h"
#include "app/foundation/settings_writers.h"
#include "app/foundation/environment.h"
#include "app/panels/statistic_rows.h"
#include "app/shell/main_rules.h"
#include "app/shell/settings_dialogs.h"
#include "mfc/conversion.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr UINT kMainTemplate = 102;
// From the start of the close: the whole end of the process, and the pop-out and docked charts' shares of it. The
// camera's own waits are bounded too (its threads' answers, then their ends). The docked charts are asked to end
// as the close begins and waited for last, so that their share runs beside the camera's waits: with the camera's
// receive thread and a chart that do not answer, the waits come to about 3 s of the 7, not 5.
constexpr DWORD kExitLimitMs = 7000;
constexpr DWORD kDockedChartsEndMs = 2000;
constexpr DWORD kPopoutChartsEndMs = 2000;
// The end of a session has a few seconds before the system ends the process: the recorders' share (side by side),
// then the log's file, which its writer may hold for a moment; within 3 s in all.
constexpr DWORD kEndSessionRecordersMs = 1800;
constexpr DWORD kEndSessionLogWaitMs = 1000;
constexpr UINT kAppIcon = 128;
const CLR kPaneColor(34, 32, 47);
const CLR kDeepColor(24, 22, 37);
const CLR kFrameColor(64, 62, 77);

CString FontsFolder() { return FileHelper::GetModuleFolderPath(L"Fonts"); }

CString Text(UINT id) { return MyHelper::GetInstance().GetResString(id); }

RECT WorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return RECT{0, 0, 1440, 1000};
    return info.rcWork;
}

SIZE WorkAreaSize(HWND window) {
    const RECT work = WorkArea(window);
    return SIZE{work.right - work.left, work.bottom - work.top};
}

// Paints the window and those of its children that belong to this thread at once, and only invalidates the
// children of other threads (the docked charts), which paint on their own threads. A paint or an erase sent to
// such a child would hold this thread for as long as that thread does not answer. The window's own moves and its
// panes' are made without the erase that Wine sends at once to every child waiting for one (SWP_DEFERERASE;
// Windows posts it to another thread's window): this paint covers what they uncovered.
void PaintOwnNowOthersLater(HWND window) {
    if (::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return;
    }
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        PaintOwnNowOthersLater(child);
}

}  // namespace

CHalvexDlg* CHalvexDlg::s_main = nullptr;

CHalvexDlg::CHalvexDlg()
    : D2DUIDialog(kMainTemplate, 1, kPaneColor, this, nullptr),
      quickToolbar_(this),
      colorbar_(this),
      player_(this),
      levelSpan_(this),
      drawing_(*this, camera_, roiMan_, DrawingPanes{screenView_, colorbar_, quickToolbar_, statistics_},
               charts_.Popouts()),
      roiSets_(*this, camera_, roiMan_, screenView_, historyEcho_, drawing_),
      search_(*this, *this, *this, camera_, historyEcho_),
      source_(*this, *this, camera_, historyEcho_,
              SourcePanes{quickToolbar_, screenView_, colorbar_, minimap_, sourceInfo_, history_, player_, levelSpan_,
                          statistics_},
              toolbar_, charts_, roiMan_, search_),
      fileCommands_(*this, camera_, search_, source_, roiSets_),
      fileWorker_(fileCommands_) {
    icon_ = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kAppIcon));
    BuildCommands();
}

CHalvexDlg::~CHalvexDlg() {
    // The window is gone before the members: the file worker stops first (declared last), then the camera.
    if (m_hWnd) DestroyWindow();
}

void CHalvexDlg::DoDataExchange(CDataExchange* dx) {
    D2DUIDialog::DoDataExchange(dx);
    DDX_Control(dx, 1000, screenView_);
    DDX_Control(dx, 1001, quickToolbar_);
    DDX_Control(dx, 1002, colorbar_);
    DDX_Control(dx, 1003, minimap_);
    DDX_Control(dx, 1004, sourceInfo_);
    DDX_Control(dx, 1005, levelSpan_);
    DDX_Control(dx, 1010, statistics_);
    DDX_Control(dx, 1006, history_);
    DDX_Control(dx, 1007, player_);
}

BOOL CHalvexDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    if (icon_) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    s_main = this;

    RegisterPrivateFonts();
    const SIZE start = MinimumWindowSize(WorkAreaSize(m_hWnd));
    SetWindowPos(nullptr, 0, 0, start.cx, start.cy, SWP_NOMOVE | SWP_NOZORDER);

    D2DManager& d2d = D2DManager::GetInstance();
    d2d.LoadFontFolder(FontsFolder());
    const wchar_t* slots[5] = {L"SEBANG Gothic Bold.ttf", L"kangwon_edu_bold.ttf", L"SUITE-Heavy.ttf",
                               L"SUITE-Light.ttf", L"Arial"};
    for (int i = 0; i < 5; ++i) {
        // A slot whose file is not shipped keeps the stand-in family: an unknown family draws no text at all.
        if (i == 4 || d2d.FindFontFile(slots[i])) d2d.SetFontSlot(i, slots[i]);
    }
    SetLatinPathSeparator(EnvironmentMan::GetInstance().GetLanguageCode() == L"eng");
    SetTitle(189, L"Halvex", d2d.GetFontSlotFamily(0), 20.0f, 0, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));

    // The alarms and output jobs exist before the panes that reach them.
    outputs_ = std::make_unique<CameraOutputs>(camera_, OutputServices{});
    toolbar_.SetOutputs(outputs_.get());
    drawing_.SetOutputs(outputs_.get());

    toolbar_.Build();
    source_.BuildSourceBar();
    BuildPanes();
    Relayout();
    EnableSourceButtons(0);
    quickToolbar_.SetEnable(0);
    levelSpan_.SetEnable(0);
    charts_.StartDocked();

    fileWorker_.Start();
    D2DUITooltip::GetInstance().Init(this);
    search_.StartDiscovery();
    BuildPopupMenu();

    camera_.SetOwner(m_hWnd);
    camera_.SetLinks(&roiMan_, &screenView_, &minimap_, &historyEcho_);
    camera_.SetHooks(outputs_.get());
    outputs_->CreateRecorders();
    // The window's first frame pays for everything drawn for the first time (each picture made a bitmap, each
    // text laid out, the drawing device's programs for each kind of shape): on a loaded machine under Wine a
    // second or more, in which the window, shown already, answers nothing. Drawn once here, while the window is
    // still hidden, the first frame on screen costs what any later one does.
    D2DUIDialog::OnPaint();
    return TRUE;
}

void CHalvexDlg::BuildPopupMenu() {
    popupMenu_ = new D2DUIPopupMenu(this, CLR(34, 32, 47), this);
    popupMenu_->itemFontFace = D2DManager::GetInstance().GetFontSlotName(3);
    popupMenu_->itemFontSize = 15.0f;
    popupMenu_->gradientVisible = 1;
    popupMenu_->gradientStartColor = kDeepColor;
    popupMenu_->gradientEndColor = CLR(0, 0, 0);
    popupMenu_->gradientDirection = 2;
    if (popupMenu_->Create(191)) {
        popupMenu_->ShowWindow(SW_HIDE);
    } else {
        delete popupMenu_;
        popupMenu_ = nullptr;
    }
}

void CHalvexDlg::RegisterPrivateFonts() {
    CStringList files;
    FileHelper::ListFiles(files, FontsFolder());
    for (POSITION pos = files.GetHeadPosition(); pos;) {
        CString name = files.GetNext(pos);
        int added = AddFontResourceExW(FileHelper::JoinPath(FontsFolder(), name), FR_PRIVATE, nullptr);
        fontFiles_.AddTail(name);
        DebugTrace(L"file[%s], cnt[%d]", FileHelper::GetFileTitleNoExt(name).GetString(), added);
    }
}

void CHalvexDlg::RemovePrivateFonts() {
    for (POSITION pos = fontFiles_.GetHeadPosition(); pos;)
        RemoveFontResourceExW(FileHelper::JoinPath(FontsFolder(), fontFiles_.GetNext(pos)), FR_PRIVATE, nullptr);
    fontFiles_.RemoveAll();
}

D2DUIButton* CHalvexDlg::MakeHeader(int id, UINT png, UINT text) {
    auto* b = new D2DUIButton;
    b->id = id;
    b->iconVisible = 1;
    b->iconPngId = static_cast<int>(png);
    b->iconBitmap = Picture(png);
    b->placementKind = 2;
    b->text = Text(text);
    b->fontFace = D2DManager::GetInstance().GetFontSlotFamily(2);
    b->fontSize = 15.0f;
    b->rounded = 1;
    b->cornerRadius = {10, 10};
    b->borderVisible = 1;
    b->borderWidth = 2.0f;
    AddControl(b);
    return b;
}

void CHalvexDlg::AddWindowPanel(int panel, CLR frame, const RectF& margins, CWnd* window) {
    AddPanel(panel, 0, frame, margins.left, margins.top, margins.right, margins.bottom);
    AddRow(panel, -1, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(panel, 0, -1, nullptr, window);
}

void CHalvexDlg::BuildPanes() {
    quickToolbar_.CreateItems();

    roiMan_.Init(&camera_, &screenView_, m_hWnd, this);
    roiMan_.SetOutputs(outputs_.get());
    roiMan_.showPropertiesHandler = [this](int slot) { RunROIPropertiesDialog(camera_, slot, this); };
    screenView_.Init(&camera_, &roiMan_, this);
    screenView_.Overlays().SetAlarmMaskSource([this]() {
        uint32_t mask = 0;
        if (outputs_)
            for (int n = 0; n < kAlarmCount; ++n)
                if (outputs_->Alarms().Runtime(n).raised) mask |= 1u << n;
        return mask;
    });
    player_.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    player_.Attach(camera_.FileLoader());
    player_.backgroundColor = kDeepColor;
    player_.rounded = 1;
    player_.cornerRadius = {10, 10};
    levelSpan_.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    levelSpan_.Init(&camera_);

    colorbar_.Init(&camera_, this);
    colorbar_.backgroundColor = kPaneColor;
    colorbar_.SetOutputRequests(outputs_.get());
    colorbar_.openIsothermProperties = [this](int isotherm) { RunIsothermDialog(camera_, isotherm, this); };

    minimap_.Init(&camera_, &screenView_, this);
    minimap_.onZoomRectMoved = [this]() {
        roiMan_.RelayoutAll();
        screenView_.Invalidate(FALSE);
    };
    sourceInfo_.AttachCamera(&camera_);
    sourceInfo_.Init();
    history_.Init();

    BuildStatistics();

    AddWindowPanel(kToolColumnPanel, CLR(0, 0, 255), RectF(10.0f, 0.0f, 10.0f, 10.0f), &quickToolbar_);

    AddPanel(kImageColumnPanel, 0, CLR(0, 128, 0), 0, 0, 10, 10);
    D2DUIGridRow* image = AddRow(kImageColumnPanel, -1, 0, CLR(), 2, 2, 2, 2);
    image->frameWidth = 1.0f;
    // Black, and red while something is being drawn on the image.
    image->frameVisible = 1;
    image->frameColor = CLR(0, 0, 0);
    AttachToCell(kImageColumnPanel, 0, -1, nullptr, &screenView_);
    // The playback row is 0 high until a recorded file is open.
    AddRow(kImageColumnPanel, 0, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kImageColumnPanel, 1, -1, nullptr, &player_);
    D2DUIGridRow* levels = AddRow(kImageColumnPanel, 150, 0, CLR(), 0, 0, 0, 0);
    levels->frameColor = CLR(62, 123, 188);
    AttachToCell(kImageColumnPanel, 2, -1, nullptr, &levelSpan_);

    AddWindowPanel(kColourBarPanel, CLR(165, 42, 42), RectF(0.0f, 0.0f, 5.0f, 5.0f), &colorbar_);

    BuildRightColumn();

    AddWindowPanel(kStatisticsPanel, CLR(255, 102, 204), RectF(10.0f, 0.0f, 10.0f, 10.0f), &statistics_);

    // The four docked chart windows (histogram, profile, time plot, waveform) take these rows.
    D2DUIGridPanel* charts = AddPanel(kChartPanel, 0, CLR(62, 123, 188), 0, 5, 10, 10);
    charts->rowSpacing = 15;
    for (int i = 0; i < 4; ++i) AddRow(kChartPanel, -1, 0, CLR(), 0, 0, 0, 0);
}

void CHalvexDlg::BuildStatistics() {
    D2DManager& d2d = D2DManager::GetInstance();
    statistics_.backgroundColor = kPaneColor;
    statistics_.headerFont = d2d.GetFontSlotName(2);
    statistics_.rowFont = d2d.GetFontSlotName(3);
    statistics_.headerFontSize = 15.0f;
    statistics_.rowFontSize = 15.0f;
    statistics_.headerVisible = 1;
    statistics_.rounded = 1;
    statistics_.cornerRadius = {15, 15};
    statistics_.frameVisible = 1;
    statistics_.selectionRounded = 1;
    statistics_.selectionRadius = {10, 10};
    statistics_.Attach(&camera_, this);
    statistics_.gradientVisible = 1;
    statistics_.gradientStartColor = kDeepColor;
    statistics_.gradientEndColor = CLR(20, 20, 20);
    statistics_.CreateColumns(EnvironmentMan::GetInstance().GetTempUnit());
}

void CHalvexDlg::BuildRightColumn() {
    D2DUIGridPanel* right = AddPanel(kRightColumnPanel, 0, CLR(128, 0, 128), 0, 0, 10, 10);
    right->rowSpacing = 5;
    headers_[0] = MakeHeader(kSectionHeader, 276, 20125);
    headers_[1] = MakeHeader(kSectionHeader, 269, 20108);
    headers_[2] = MakeHeader(kHistoryHeader, 272, 20124);
    const int heights[8] = {35, 160, 10, 35, 260, 10, 35, -1};
    for (int i = 0; i < 8; ++i) AddRow(kRightColumnPanel, heights[i], 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kRightColumnPanel, 0, -1, headers_[0], nullptr);
    D2DUIGridRow* map = GetRow(kRightColumnPanel, 1);
    map->fillVisible = 1;
    map->fillColor = kDeepColor;
    map->frameVisible = 1;
    map->frameColor = kFrameColor;
    map->frameWidth = 2.0f;
    map->rounded = 1;
    map->cornerRadius = {10, 10};
    map->windowInsets = RectF(6.0f, 6.0f, 6.0f, 6.0f);
    AttachToCell(kRightColumnPanel, 1, -1, nullptr, &minimap_);
    AttachToCell(kRightColumnPanel, 3, -1, headers_[1], nullptr);
    AttachToCell(kRightColumnPanel, 4, -1, nullptr, &sourceInfo_);
    AttachToCell(kRightColumnPanel, 6, -1, headers_[2], nullptr);
    AttachToCell(kRightColumnPanel, 7, -1, nullptr, &history_);
}

void CHalvexDlg::LayOutPanels() {
    if (toolbar_.Built()) {
        CRect client;
        GetClientRect(&client);
        MainLayout m = ComputeMainLayout(ToRectF(client), static_cast<float>(captionHeight),
                                         toolbar_.Checked(kChartPanelButton), toolbar_.Checked(kStatisticsPanelButton));
        for (int panel : {kToolbarPanel, kSourceBarPanel, kToolColumnPanel, kImageColumnPanel, kColourBarPanel,
                          kRightColumnPanel, kStatisticsPanel, kChartPanel})
            SetPanelRect(panel, *m.Find(panel));
        toolbar_.FitCells(m.toolbarCell);
        if (D2DUIGridRow* info = GetRow(kRightColumnPanel, 4)) info->size = m.sourceInfoRow;
        // A panel with nothing to show keeps its windows out of sight.
        // Without the erase of this window that a shown or hidden pane brings at once (see PaintLaidOut).
        const bool statistics = m.statistics.bottom - m.statistics.top > 0.0f;
        statistics_.SetWindowPos(nullptr, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE |
                                     (statistics ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        charts_.ShowDocked(m.charts.right - m.charts.left > 0.0f);
    }
    Recalc();
}

void CHalvexDlg::Relayout() {
    LayOutPanels();
    PaintLaidOut();
}

void CHalvexDlg::PaintLaidOut() {
    // The panes moved: this window and each of its panes paint themselves at their new places now, before the
    // next frame's message is taken. Left to the queue, a live camera's frames went first and the panes were
    // painted one a frame, the screen showing their old pictures at the old places for seconds meanwhile.
    PaintWholeNow([this] { PaintOwnNowOthersLater(m_hWnd); });
}

void CHalvexDlg::BuildCommands() {
    CommandTable& b = buttonCommands_;
    b.Add({kMinimiseButtonId}, [this](int, int) {
        ModifyStyle(0, WS_CAPTION);
        ShowWindow(SW_MINIMIZE);
        ModifyStyle(WS_CAPTION, WS_BORDER);
    });
    b.Add({kMaximiseButtonId}, [this](int, int) { OnMaximiseToggle(); });
    b.Add({kCloseButtonId}, [this](int, int) {
        // The operator closed the program: it ends within this time, whatever a thread of it does.
        EndProcessWithin(kExitLimitMs);
        ModifyStyle(0, WS_CAPTION);
        PostMessage(WM_CLOSE);
    });
    b.Add({kCameraMessageButton}, [this](int, int) {
        if (camera_.SourceOpen()) camera_.SendCameraConfig(1074, 0);
    });
    b.Add({kRawRecordButton, kAviRecordButton}, [this](int id, int) { toolbar_.ToggleRecording(id); });
    b.Add({kImageButton}, [this](int, int) {
        if (outputs_) outputs_->StartOutput(OutputType::IMAGE, 0, -1, -1, CString());
    });
    b.Add({kCsvButton}, [this](int, int) {
        if (outputs_) outputs_->StartOutput(OutputType::CSV, 0, -1, -1, CString());
    });
    b.Add({kRoiSetButton}, [this](int, int) { ShowRoiSetMenu(); });
    b.Add({kIsothermButton}, [this](int, int) { ShowIsothermMenu(); });
    b.Add({kChartPanelButton, kStatisticsPanelButton}, [this](int, int) { Relayout(); });
    b.Add({kPaletteButton, kCorrectionButton, kAlarmButton, kFilterButton, kEnvironmentButton},
          [this](int id, int) { OpenSettingsDialog(id); });
    b.Add({kOpenRecordingButton}, [this](int, int) { RequestFile(FileRequest::OpenRecording); });
    b.Add({kSearchAgainButton}, [this](int, int) { search_.SearchAgain(); });
    b.Add({kConnectButton}, [this](int, int) { OnConnect(); });
    b.Add({kDisconnectButton}, [this](int, int) { OnDisconnect(); });
    b.Add({kSectionHeader, kHistoryHeader}, [](int, int) {});
    // The menus' items: the focus moves here first, which hides the menu.
    b.Add({kIsothermMenuBand0, kIsothermMenuBand1, kIsothermMenuBand2, kIsothermMenuReset}, [this](int id, int) {
        SetFocus();
        PostMessage(WM_ISOTHERM_COMMAND, kIsothermBegin, id - kIsothermMenuBand0);
    });
    b.Add({kRoiSetMenuSave, kRoiSetMenuLoadReplace, kRoiSetMenuLoadAdd}, [this](int id, int) {
        SetFocus();
        PostMessage(WM_ROI_COMMAND, kROICmdFileRequest, id);
    });

    CommandTable& c = checkCommands_;
    c.Add({kChartPanelButton, kStatisticsPanelButton}, [this](int, int) { Relayout(); });
    c.Add({kToolSpot, kToolLine, kToolRectangle, kToolEllipse, kToolPolygon, kToolSpot3x3},
          [this](int id, int) { PostMessage(WM_ROI_COMMAND, kROICmdStartDrawing, id - kToolSpot); });
    c.Add({kToggleInvert, kToggleMirror, kToggleFlip, kToggleIndicator, kToggleAlarmFunction},
          [this](int id, int state) { OnViewToggle(id, state); });
}

void CHalvexDlg::onBtnClk(int id) {
    if (!buttonCommands_.Run(id)) DebugTrace(L"[ onBtnClk ]  ButtonClk ID[%d]", id);
}

void CHalvexDlg::onCheckBtnClk(int id, int state) {
    if (!checkCommands_.Run(id, state)) DebugTrace(L"[ onCheckBtnClk ]  ButtonClk ID[%d]", id);
}

void CHalvexDlg::OnViewToggle(int id, int state) {
    // The key each toggle is stored under, for a live camera only: a played file's toggles are its own.
    const char* key = nullptr;
    switch (id) {
        case kToggleInvert:
            camera_.ApplyPalette(camera_.GetGeneral(GeneralKey::Palette), state, 0);
            key = "INVERT";
            break;
        case kToggleMirror:
            camera_.SetGeneral(GeneralKey::Mirror, state);
            key = "MIRROR";
            break;
        case kToggleFlip:
            camera_.SetGeneral(GeneralKey::Flip, state);
            key = "FLIP";
            break;
        case kToggleIndicator:
            camera_.SetGeneral(GeneralKey::Indicator, state);
            key = "INDICATOR";
            break;
        case kToggleAlarmFunction:
            historyEcho_.AddItem(Text(state ? 20241 : 20242), CLR(158, 234, 215).ToInt(), CString());
            camera_.SetGeneral(GeneralKey::AlarmFunction, state);
            key = "ALARM_FUNCTION";
            break;
        default: return;
    }
    if (!camera_.FileMode()) WriteGeneralSetting(key, state);
}

void CHalvexDlg::onComboSel(int id, int index) {
    if (id == kCameraList) {
        search_.OnCameraListChoice(index);
    } else if (id == kFrameRateCombo) {
        if (index == 0)
            camera_.SendCommand(4);
        else if (index > 0)
            camera_.SetFrameRate(index);
    }
}

void CHalvexDlg::WriteGeneralSetting(const char* key, int state) {
    DataLoader::GetInstance().EditCamera(
        [&](Json::Value& camera) { return settings_writers::WriteGeneralValue(camera, key, state); },
        DataLoader::CameraMember::Existing);
}

void CHalvexDlg::ShowMenuBelow(int buttonId) {
    D2DUIControlBase* button = AsControlBase(FindControl(buttonId));
    if (!button || !popupMenu_) return;
    POINT p{static_cast<LONG>(button->rect.left), static_cast<LONG>(button->rect.bottom)};
    ClientToScreen(&p);
    popupMenu_->ShowAt(p);
}

void CHalvexDlg::ShowRoiSetMenu() {
    if (!popupMenu_) return;
    popupMenu_->RemoveAllItems();
    popupMenu_->AddItem(kRoiSetMenuSave, Text(20244), 1);
    popupMenu_->AddItem(kRoiSetMenuLoadReplace, Text(20245), 1);
    popupMenu_->AddItem(kRoiSetMenuLoadAdd, Text(20246), 1);
    ShowMenuBelow(kRoiSetButton);
}

void CHalvexDlg::OnRoiCommand(int code, LPARAM value) {
    // The ROI-set menu's commands are the ROI-set files' requests to the file worker; the rest are the drawing
    // tools'.
    if (code != kROICmdFileRequest) return drawing_.OnRoiCommand(code, value);
    if (const std::optional<FileRequest> request = RoiSetFiles::MenuRequest(static_cast<int>(value)))
        RequestFile(*request);
}

void CHalvexDlg::ShowIsothermMenu() {
    if (!popupMenu_) return;
    int inUse = 0;
    const ImageSnapshot image = camera_.ImageCopy();
    for (const IsothermRecord& isotherm : image.isotherms) inUse += isotherm.config.enabled ? 1 : 0;
    const int room = IsothermMenuHasRoom(inUse, kIsothermCount) ? 1 : 0;
    popupMenu_->RemoveAllItems();
    popupMenu_->AddItem(kIsothermMenuBand0, Text(20047), room);
    popupMenu_->AddItem(kIsothermMenuBand1, Text(20027), room);
    popupMenu_->AddItem(kIsothermMenuBand2, Text(20028), room);
    popupMenu_->AddSeparator();
    popupMenu_->AddItem(kIsothermMenuReset, Text(20046), 1);
    ShowMenuBelow(kIsothermButton);
}

void CHalvexDlg::OpenSettingsDialog(int id) {
    RunSettingsDialog(id, camera_, outputs_ ? &outputs_->Alarms() : nullptr, this);
    // Whatever the environment dialog's result: an applied unit change must not leave the old unit shown.
    if (id == kEnvironmentButton) SetStatisticHeaders();
}

void CHalvexDlg::SetStatisticHeaders() {
    const CString unit = EnvironmentMan::GetInstance().GetTempUnit();
    {
        ScopedLock hold(statistics_.Lock());
        for (size_t c = 0; c < statistics_.columns.size() && c < static_cast<size_t>(kStatisticColumns); ++c)
            if (statistics_.columns[c])
                statistics_.columns[c]->text = StatisticHeaderText(static_cast<int>(c), statistics_.texts, unit);
    }
    statistics_.Invalidate(FALSE);
}

void CHalvexDlg::OnMaximiseToggle() {
    // The button shows its new look in the paint that follows the new size.
    if (auto* b = dynamic_cast<D2DUIButton*>(FindControl(kMaximiseButtonId))) {
        b->tooltipId = maximised_ ? 1 : 2;
        b->toggled = !maximised_;
    }
    // The window sizes itself to the work area rather than taking the system's maximised state: a host that
    // does not resize a maximised window itself (no window manager) would otherwise leave the window at its
    // old size while the panes are laid out for the whole screen.
    CRect before;
    GetClientRect(&before);
    restoring_ = 1;
    if (maximised_) {
        SetWindowPos(nullptr, restoreRect_.left, restoreRect_.top, restoreRect_.Width(), restoreRect_.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
        maximised_ = 0;
    } else {
        GetWindowRect(&restoreRect_);
        const RECT work = WorkArea(m_hWnd);
        SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
        maximised_ = 1;
    }
    restoring_ = 0;
    // The new size laid the window out and painted it; a size that did not change did neither.
    CRect after;
    GetClientRect(&after);
    if (after.Size() == before.Size()) Relayout();
}

void CHalvexDlg::OnSize(UINT type, int cx, int cy) {
    // The base lays the panels out, once.
    D2DUIDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && toolbar_.Built()) PaintLaidOut();
}

void CHalvexDlg::OnPaint() {
    if (::IsIconic(m_hWnd) && icon_) {
        CPaintDC dc(m_hWnd);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect client;
        GetClientRect(&client);
        int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc.GetSafeHdc(), x, y, icon_);
        return;
    }
    D2DUIDialog::OnPaint();
}

void CHalvexDlg::OnActivate(UINT state, CWnd*, BOOL) { focus_.OnActivate(m_hWnd, state != WA_INACTIVE); }

void CHalvexDlg::OnSetFocus(CWnd*) { focus_.OnSetFocus(m_hWnd); }

BOOL CHalvexDlg::PreTranslateMessage(MSG* msg) {
    if (IsEnterOrEscape(msg)) return TRUE;
    // Not the system dialog's key handling: it asks the docked charts about keys, and waits for their threads.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return OwnThreadDialogKey(m_hWnd, msg);
    PartFocusBeforePress(*msg);
    return FALSE;
}

void CHalvexDlg::OnTimer(UINT_PTR id) {
    if (!source_.OnTimer(id)) D2DUIDialog::OnTimer(id);
}

bool CHalvexDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE least = MinimumWindowSize(WorkAreaSize(m_hWnd));
            info->ptMinTrackSize = POINT{least.cx, least.cy};
            break;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_ACTIVE) {
                if (HIWORD(wParam))
                    ModifyStyle(0, WS_CAPTION);
                else
                    ModifyStyle(WS_CAPTION, WS_BORDER);
            }
            return false;
        case WM_MOVE:
            if (maximised_ && !restoring_) OnMaximiseToggle();
            return false;
        case WM_QUERYENDSESSION:
            // Nothing is asked of the operator: what the end of the session would lose is written out when it comes.
            result = TRUE;
            return true;
        case WM_ENDSESSION:
            if (wParam) OnEndSession();
            break;
        case WM_CAMERA_EVENT: OnCameraEvent(static_cast<int>(wParam), lParam); break;
        case WM_ISOTHERM_COMMAND: OnIsothermCommand(static_cast<int>(wParam), lParam); break;
        case WM_ROI_COMMAND: OnRoiCommand(static_cast<int>(wParam), lParam); break;
        case WM_CHART_COMMAND: OnChartCommand(wParam, lParam); break;
        case WM_CHART_WINDOW:
            if (PlaceChartWindow(*this, wParam, lParam)) Relayout();
            break;
        case CameraSearch::kCameraFoundMessage:
            search_.OnCameraFound(static_cast<unsigned>(wParam), reinterpret_cast<CameraInfo*>(lParam));
            break;
        case CameraSearch::kSearchFinishedMessage: search_.OnSearchFinished(static_cast<unsigned>(wParam)); break;
        case WM_ALARM_SOUND_EVENT + 0:
        case WM_ALARM_SOUND_EVENT + 1:
        case WM_ALARM_SOUND_EVENT + 2:
        case WM_ALARM_SOUND_EVENT + 3:
            if (outputs_) outputs_->Alarms().OnSoundEvent(static_cast<int>(message - WM_ALARM_SOUND_EVENT));
            break;
        case WM_EFFECT: OnEffectNotify(static_cast<int>(wParam), static_cast<int>(lParam)); break;
        case WM_TOOLTIP_SHOW: result = D2DUITooltip::GetInstance().OnShowMessage(wParam, lParam); return true;
        case FileCommands::kApplyMessage: fileCommands_.Apply(lParam); break;
        case RoiSetFiles::kImportStepMessage:
            // A step that arrives while the window is being destroyed finds the camera released already.
            if (!search_.Closing()) roiSets_.ApplyImportStep(lParam);
            break;
        default: return D2DUIDialog::OnMessage(message, wParam, lParam, result);
    }
    // Every message this window handles itself answers 0.
    result = 0;
    return true;
}

void CHalvexDlg::Update(CSubject*, unsigned event, uint64_t a, uint64_t) {
    // Called on discovery's threads with its lock held; OnDestroy detaches under that lock.
    search_.OnDiscoveryEvent(event, a);
}

void CHalvexDlg::OnEndSession() {
    // A logoff or a shutdown: once this returns the system ends the process as it is, with no close and no
    // WM_DESTROY. What the close would write out is written now, within the few seconds the system gives: the
    // recordings finished (an AVI without its index has no frames for a player), the settings, the log.
    Logger& log = Logger::GetInstance();
    log.Write(L"< Halvex > the session ends: the recordings are finished and the settings saved.");
    if (outputs_) outputs_->StopRecordersWithin(kEndSessionRecordersMs);
    DataLoader::GetInstance().SaveFile();
    log.WriteOut(kEndSessionLogWaitMs);
}

void CHalvexDlg::OnClose() {
    // However the program is closed (its button, the system's close), it ends within this time: the destruction
    // below may already wait for another thread.
    EndProcessWithin(kExitLimitMs);
    // Hidden first, without the erase that the destruction's own hiding would send to the docked charts and wait
    // for (see PaintOwnNowOthersLater).
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
    D2DUIDialog::OnClose();
}

void CHalvexDlg::OnDestroy() {
    // However the program was closed, it ends within this time.
    EndProcessWithin(kExitLimitMs);
    // First of all: a search still running must not call into a window that is going away.
    search_.StopDiscovery();
    // Their ends are waited for last (see below), and meanwhile take their course beside the camera's.
    charts_.AskDockedToEnd();
    // Before anything that may take long (the windows going, the chart threads ending): what is being recorded is
    // written out whole, whatever holds the rest of the close up until the time limit ends the process.
    if (outputs_) outputs_->StopRecorders();

    D2DUIDialog::OnDestroy();
    // The menu window is owned by this one: it was destroyed before this window, and its object freed itself.
    popupMenu_ = nullptr;
    RemovePrivateFonts();
    // Before the camera goes: the pop-outs' watchers release their data on it. A chart thread that does not end
    // soon is left running, as a docked one is below: the process then ends without waiting for it.
    charts_.Popouts().CloseAllPopoutCharts(kPopoutChartsEndMs);
    // Bounded: the camera shuts its socket down when a thread does not answer in time.
    camera_.Release();
    camera_.SetLinks(nullptr, nullptr, nullptr, nullptr);
    camera_.SetHooks(nullptr);
    drawing_.StopHooking();
    // Waits while dispatching: the worker hands its steps to this thread. A file dialog that is open is
    // waited for, so that the worker never outlives the window it reports to.
    fileWorker_.StopPumping();
    s_main = nullptr;
    // Last: a docked chart whose thread does not end stays a child of this window, and the system's destruction
    // of the children would wait for that thread without end. Nothing is left to do then but to end as it is.
    if (!charts_.EndDocked(kDockedChartsEndMs))
        EndProcessLeavingThreads(L">> [E] < Halvex > a docked chart did not end: the program ends without it.");
}
