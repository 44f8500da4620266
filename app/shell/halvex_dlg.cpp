#include "app/shell/halvex_dlg.h"

#include "app/camera/discovery/bonjour_man.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/d2dui/d2dui_tooltip_worker.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/shell/roi_set.h"

#include <cstdio>
#include <memory>

namespace {

constexpr UINT kMainTemplate = 102;
constexpr UINT kAppIcon = 128;
const CLR kPaneColor(34, 32, 47);
const CLR kDeepColor(24, 22, 37);
const CLR kFrameColor(64, 62, 77);

// The toolbar: id, picture, toggled picture, caption text, tooltip.
struct ToolbarItem {
    int id;
    UINT png;
    UINT toggledPng;
    UINT text;
    int tooltip;
};
constexpr ToolbarItem kToolbar[14] = {
    {20000, 153, 0, 20159, 4},  {20001, 155, 156, 20160, 5}, {20002, 222, 223, 20162, 6}, {20003, 149, 0, 20164, 7},
    {20004, 148, 0, 20165, 8},  {20005, 151, 0, 20166, 9},   {20006, 154, 0, 20167, 10},  {20007, 147, 0, 20168, 11},
    {20009, 144, 0, 20169, 12}, {20010, 152, 0, 20170, 13},  {20011, 158, 0, 20171, 14},  {20012, 208, 0, 20172, 15},
    {20013, 259, 0, 20173, 16}, {20014, 146, 0, 20174, 17},
};

CString FontsFolder() { return FileHelper::GetModuleFolderPath(L"Fonts"); }

CString Text(UINT id) { return MyHelper::GetInstance().GetResString(id); }

struct FileStep {
    FileRequest request;
    const CString* path;
};

}  // namespace

CHalvexDlg* CHalvexDlg::s_main = nullptr;

CHalvexDlg::CHalvexDlg()
    : D2DUIDialog(kMainTemplate, 1, kPaneColor, this, nullptr),
      quickToolbar_(this, this),
      screenView_(this, this),
      colorbar_(this, this),
      minimap_(this, this),
      sourceInfo_(this, this),
      history_(this, this),
      player_(this, this),
      levelSpan_(this, this),
      statistics_(this, this),
      lastRepaint_(GetTickCount()),
      fileWorker_(*this) {
    icon_ = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kAppIcon));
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
    SetWindowPos(nullptr, 0, 0, 1440, 1000, SWP_NOMOVE | SWP_NOZORDER);

    D2DManager& d2d = D2DManager::GetInstance();
    d2d.LoadFontFolder(FontsFolder());
    const wchar_t* slots[5] = {L"SEBANG Gothic Bold.ttf", L"kangwon_edu_bold.ttf", L"SUITE-Heavy.ttf",
                               L"SUITE-Light.ttf", L"Arial"};
    for (int i = 0; i < 5; ++i) {
        // A slot whose file is not shipped keeps the stand-in family: an unknown family draws no text at all.
        if (i == 4 || d2d.FindFontFile(slots[i])) d2d.SetFontSlot(i, slots[i]);
    }
    SetTitle(189, L"Halvex", d2d.GetFontSlotFamily(0), 20.0f, 0, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));

    BuildToolbar();
    BuildSourceBar();
    BuildPanes();
    Relayout();
    EnableSourceButtons(0);

    fileWorker_.Start();
    D2DUITooltip::GetInstance().Init(this);

    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Attach(this, L"Halvex");
    discovery.Start();

    // The views, the ROI manager, the history list and the recorders join the camera as they are built.
    camera_.SetOwner(m_hWnd);
    return TRUE;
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

void CHalvexDlg::BuildToolbar() {
    const CString font = D2DManager::GetInstance().GetFontSlotFamily(1);
    AddPanel(kToolbarPanel, 0, CLR(255, 0, 0), 5, 5, 5, 0);
    AddRow(kToolbarPanel, 5, 0, CLR(), 0, 0, 0, 0);
    AddRow(kToolbarPanel, 65, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 10;
    for (int i = 0; i < 14; ++i) {
        const ToolbarItem& item = kToolbar[i];
        auto* b = new D2DUIButton;
        b->id = item.id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(item.png);
        b->iconBitmap = GetBitmap(item.png);
        if (item.toggledPng) {
            b->toggledIconPngId = static_cast<int>(item.toggledPng);
            b->toggledIconBitmap = GetBitmap(item.toggledPng);
        }
        b->placementKind = 3;
        b->centerGroup = 2;
        b->text = Text(item.text);
        b->fontFace = font;
        b->fontSize = item.id == 20005 ? 14.0f : 15.0f;
        b->rounded = 1;
        b->cornerRadius = {20, 20};
        b->tooltipId = item.tooltip;
        b->toggleMode = item.id == kChartPanelButton || item.id == kStatisticsPanelButton;
        toolbar_[i] = b;
        AddControl(b);
        AddCell(kToolbarPanel, 1, 90, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kToolbarPanel, 1, i, b, nullptr);
    }
}

void CHalvexDlg::BuildSourceBar() {
    AddPanel(kSourceBarPanel, 0, CLR(255, 255, 0), 5, 0, 10, 10);
    AddRow(kSourceBarPanel, 40, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 10;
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
            // The camera list's cell: the editable list of found cameras lives here.
            AddCell(kSourceBarPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
            ++cell;
        }
        auto* b = new D2DUIButton;
        b->id = items[i].id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(items[i].png);
        b->iconBitmap = GetBitmap(items[i].png);
        b->placementKind = 1;
        b->textVisible = 0;
        b->tooltipId = items[i].tooltip;
        sourceButtons_[i] = b;
        AddControl(b);
        AddCell(kSourceBarPanel, 0, 40, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kSourceBarPanel, 0, cell++, b, nullptr);
    }
}

D2DUIButton* CHalvexDlg::MakeHeader(int id, UINT png, UINT text) {
    auto* b = new D2DUIButton;
    b->id = id;
    b->iconVisible = 1;
    b->iconPngId = static_cast<int>(png);
    b->iconBitmap = GetBitmap(png);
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
    for (D2DUIStaticView* v : {&quickToolbar_, &screenView_, &colorbar_, &minimap_, &sourceInfo_, &history_, &player_,
                               &levelSpan_, &statistics_}) {
        v->CreateRenderTargets(v);
        v->backgroundColor = kPaneColor;
    }
    screenView_.backgroundColor = kDeepColor;
    minimap_.backgroundColor = kDeepColor;
    player_.backgroundColor = kDeepColor;
    player_.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    levelSpan_.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    statistics_.gradientVisible = 1;
    statistics_.gradientStartColor = kDeepColor;
    statistics_.gradientEndColor = CLR(20, 20, 20);
    statistics_.gradientDirection = 2;
    statistics_.rounded = 1;
    statistics_.cornerRadius = {15, 15};

    AddWindowPanel(kToolColumnPanel, CLR(0, 0, 255), RectF(10.0f, 0.0f, 10.0f, 10.0f), &quickToolbar_);

    AddPanel(kImageColumnPanel, 0, CLR(0, 128, 0), 0, 0, 10, 10);
    D2DUIGridRow* image = AddRow(kImageColumnPanel, -1, 0, CLR(), 2, 2, 2, 2);
    image->frameWidth = 1.0f;
    AttachToCell(kImageColumnPanel, 0, -1, nullptr, &screenView_);
    // The playback row is 0 high until a recorded file is open.
    AddRow(kImageColumnPanel, 0, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kImageColumnPanel, 1, -1, nullptr, &player_);
    D2DUIGridRow* levels = AddRow(kImageColumnPanel, 150, 0, CLR(), 0, 0, 0, 0);
    levels->frameColor = CLR(62, 123, 188);
    AttachToCell(kImageColumnPanel, 2, -1, nullptr, &levelSpan_);

    AddWindowPanel(kColourBarPanel, CLR(165, 42, 42), RectF(0.0f, 0.0f, 5.0f, 5.0f), &colorbar_);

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

    AddWindowPanel(kStatisticsPanel, CLR(255, 102, 204), RectF(10.0f, 0.0f, 10.0f, 10.0f), &statistics_);

    // The four docked chart windows (histogram, profile, time plot, waveform) take these rows.
    D2DUIGridPanel* charts = AddPanel(kChartPanel, 0, CLR(62, 123, 188), 0, 5, 10, 10);
    charts->rowSpacing = 15;
    for (int i = 0; i < 4; ++i) AddRow(kChartPanel, -1, 0, CLR(), 0, 0, 0, 0);
}

void CHalvexDlg::Relayout() {
    CRect client;
    GetClientRect(&client);
    auto checked = [this](int index) { return toolbar_[index] && toolbar_[index]->toggled; };
    MainLayout m = ComputeMainLayout(ToRectF(client), static_cast<float>(captionHeight), checked(9), checked(10));
    for (int panel : {kToolbarPanel, kSourceBarPanel, kToolColumnPanel, kImageColumnPanel, kColourBarPanel,
                      kRightColumnPanel, kStatisticsPanel, kChartPanel})
        SetPanelRect(panel, *m.Find(panel));
    rightPanelWidth_ = m.charts.right - m.charts.left;
    bottomPanelHeight_ = m.statistics.bottom - m.statistics.top;
    // A panel with nothing to show keeps its windows out of sight.
    statistics_.ShowWindow(bottomPanelHeight_ > 0.0f ? SW_SHOW : SW_HIDE);
    Recalc();
    Invalidate(FALSE);
}

void CHalvexDlg::EnableSourceButtons(int on) {
    const bool file = camera_.m_fileMode.load() != 0;
    for (D2DUIButton* b : toolbar_) {
        if (!b) continue;
        bool liveOnly = b->id == kCameraMessageButton || b->id == kRawRecordButton || b->id == 20009;
        b->enabled = on && !(liveOnly && file) ? 1 : 0;
        b->hovered = 0;
    }
    for (D2DUIButton* b : sourceButtons_) {
        if (!b) continue;
        if (b->id == kConnectButton)
            b->enabled = on ? 0 : 1;
        else if (b->id == kDisconnectButton)
            b->enabled = on ? 1 : 0;
        else
            continue;
        b->hovered = 0;
    }
    Invalidate(FALSE);
}

void CHalvexDlg::onBtnClk(int id) {
    switch (id) {
        case kCloseButtonId: PostMessage(WM_CLOSE); break;
        case kMinimiseButtonId: ShowWindow(SW_MINIMIZE); break;
        case kMaximiseButtonId: OnMaximiseToggle(); break;
        case kChartPanelButton:
        case kStatisticsPanelButton: Relayout(); break;
        case kOpenRecordingButton: RequestFile(FileRequest::OpenRecording); break;
        default: break;
    }
}

void CHalvexDlg::OnMaximiseToggle() {
    if (maximised_) {
        restoring_ = 1;
        ModifyStyle(0, WS_CAPTION);
        ShowWindow(SW_RESTORE);
        ModifyStyle(WS_CAPTION, WS_BORDER);
        maximised_ = 0;
        restoring_ = 0;
    } else {
        ShowWindow(SW_MAXIMIZE);
        ModifyStyle(WS_CAPTION, WS_BORDER);
        maximised_ = 1;
    }
    Relayout();
    if (auto* b = dynamic_cast<D2DUIButton*>(FindControl(kMaximiseButtonId))) {
        b->tooltipId = maximised_ ? 2 : 1;
        b->toggled = maximised_;
    }
    Invalidate(FALSE);
}

void CHalvexDlg::OnSize(UINT type, int cx, int cy) {
    if (toolbar_[0]) Relayout();
    D2DUIDialog::OnSize(type, cx, cy);
    for (D2DUIStaticView* v : {&minimap_, &sourceInfo_, &history_, &screenView_, &colorbar_})
        if (v->m_hWnd) v->Invalidate(FALSE);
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

bool CHalvexDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{1440, 1000};
            result = 0;
            return true;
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
        case WM_TOOLTIP_SHOW: result = D2DUITooltip::GetInstance().OnShowMessage(wParam, lParam); return true;
        case kApplyFileRequest: {
            auto* step = reinterpret_cast<const FileStep*>(lParam);
            if (step) ApplyFileRequest(step->request, *step->path);
            result = 0;
            return true;
        }
        default: return D2DUIDialog::OnMessage(message, wParam, lParam, result);
    }
}

void CHalvexDlg::Update(CSubject*, unsigned event, uint64_t a, uint64_t) {
    // Called on discovery's threads with its lock held; OnDestroy detaches under that lock.
    if (closing_.load()) return;
    // The camera list takes the found cameras; until it exists the search runs unseen.
    (void)event;
    (void)a;
}

CString CHalvexDlg::GetInitialFolder() { return camera_.GetOutputPath(); }

// On the file worker: every step that touches the window, the camera or the
// ROIs runs on the window's own thread, and the worker waits for it.
void CHalvexDlg::OnFileChosen(FileRequest request, const CString& path) {
    if (closing_.load() || !m_hWnd) return;
    FileStep step{request, &path};
    ::SendMessageW(m_hWnd, kApplyFileRequest, 0, reinterpret_cast<LPARAM>(&step));
}

void CHalvexDlg::ApplyFileRequest(FileRequest request, const CString& path) {
    // A step that arrives while the window is being destroyed finds the camera released already.
    if (closing_.load()) return;
    switch (request) {
        case FileRequest::OpenRecording:
            // A source that is open but not streaming (a paused file) would make the camera ignore the open.
            if (camera_.m_sourceOpen.load()) {
                const bool wasFile = camera_.m_fileMode.load() != 0;
                camera_.Close();
                AddHistory(Text(wasFile ? 20130 : 20129), CLR(88, 164, 145), CString());
            }
            AddHistory(Text(20131), CLR(255, 255, 255), CString());
            camera_.RequestOpenFile(path);
            Invalidate(FALSE);
            break;
        case FileRequest::SaveROISet: ExportROISet(path); break;
        default: break;
    }
}

void CHalvexDlg::ExportROISet(const CString& path) {
    std::vector<RoiSetEntry> rois;
    {
        ScopedLock hold(&camera_.ConfigLock());
        for (int n = 1; n <= kRoiSetUserSlots; ++n) {
            const ROIRecord& r = camera_.ROI(n).record;
            if (!r.config.enabled) continue;
            RoiSetEntry e;
            e.name = r.name;
            e.color = r.color;
            e.type = static_cast<int>(r.config.type);
            e.x = r.config.x;
            e.y = r.config.y;
            e.width = r.config.width;
            e.height = r.config.height;
            e.indicator = r.flag;
            e.pointCount = r.config.pointCount;
            for (int j = 0; j < kRoiSetMaxPoints; ++j) e.points[j] = POINT{r.config.points[j].x, r.config.points[j].y};
            e.rect = RECT{r.rect.left, r.rect.top, r.rect.right, r.rect.bottom};
            rois.push_back(e);
        }
    }
    std::string text = ExportRoiSet(rois, static_cast<int>(camera_.m_width), static_cast<int>(camera_.m_height));
    FILE* f = _wfopen(path, L"wb");
    if (!f) return;
    bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
    written = fclose(f) == 0 && written;
    if (written) AddHistory(Text(20247), CLR(255, 255, 255), CString());
}

void CHalvexDlg::AddHistory(const CString& text, CLR color, const CString& path) {
    // The history pane shows these rows; the trace makes them observable without it.
    DebugTrace(L"[HISTORY] %s|%d,%d,%d|%s", text.GetString(), color.r, color.g, color.b, path.GetString());
}

void CHalvexDlg::OnDestroy() {
    // First of all: a search still running must not call into a window that is going away. Detach waits for
    // a call in progress (it takes the lock Update runs under); the flag covers the rest.
    closing_.store(true);
    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Detach(this);
    discovery.Stop();

    D2DUIDialog::OnDestroy();
    RemovePrivateFonts();
    // Bounded: the camera shuts its socket down when a thread does not answer in time.
    camera_.Release();
    // Waits while dispatching: the worker hands its steps to this thread. A file dialog that is open is
    // waited for, so that the worker never outlives the window it reports to.
    fileWorker_.StopPumping();
    s_main = nullptr;
}
