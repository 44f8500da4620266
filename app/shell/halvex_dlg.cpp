#include "app/shell/halvex_dlg.h"

#include "app/camera/discovery/bonjour_man.h"
#include "app/charts/chart_view_time_plot.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/d2dui/d2dui_tooltip_worker.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/text_format.h"
#include "app/foundation/environment.h"
#include "app/panels/statistic_rows.h"
#include "app/shell/camera_list_rules.h"
#include "app/shell/main_rules.h"
#include "app/shell/roi_set.h"
#include "app/shell/settings_dialogs.h"
#include "app/d2dui/d2dui_message_box.h"
#include "mfc/conversion.h"

#include <json/json.h>

#include <algorithm>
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
HHOOK CHalvexDlg::s_hook = nullptr;

CHalvexDlg::CHalvexDlg()
    : D2DUIDialog(kMainTemplate, 1, kPaneColor, this, nullptr),
      quickToolbar_(this),
      colorbar_(this),
      player_(this),
      levelSpan_(this),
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

    // The alarms and output jobs exist before the panes that reach them.
    OutputServices services;
    services.roiDrawer = &roiMan_;
    outputs_ = std::make_unique<CameraOutputs>(camera_, services);

    BuildToolbar();
    BuildSourceBar();
    BuildPanes();
    Relayout();
    EnableSourceButtons(0);
    quickToolbar_.SetEnable(0);
    levelSpan_.SetEnable(0);
    StartDockedCharts();

    fileWorker_.Start();
    D2DUITooltip::GetInstance().Init(this);

    if (cameraList_) cameraList_->StartSearchEffect();
    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Attach(this, L"Halvex");
    discovery.Start();

    popupMenu_ = new D2DUIPopupMenu(this, CLR(34, 32, 47), this);
    popupMenu_->itemFontFace = d2d.GetFontSlotName(3);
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

    camera_.SetOwner(m_hWnd);
    camera_.SetLinks(&roiMan_, &screenView_, &minimap_, &historyEcho_);
    camera_.SetHooks(outputs_.get());
    outputs_->CreateRecorders();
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
        const bool panelSwitch = item.id == kChartPanelButton || item.id == kStatisticsPanelButton;
        D2DUIButton* b = nullptr;
        if (panelSwitch) {
            auto* check = new D2DUICheckButton;
            check->checkMarkPngId = 186;
            check->checkMarkBitmap = Picture(186);
            check->checkMarkOffset = {-16, -16};
            b = check;
        } else {
            b = new D2DUIButton;
        }
        b->id = item.id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(item.png);
        b->iconBitmap = Picture(item.png);
        if (item.toggledPng) {
            b->toggledIconPngId = static_cast<int>(item.toggledPng);
            b->toggledIconBitmap = Picture(item.toggledPng);
        }
        b->placementKind = 3;
        b->centerGroup = 2;
        b->text = Text(item.text);
        b->fontFace = font;
        b->fontSize = item.id == 20005 ? 14.0f : 15.0f;
        b->rounded = 1;
        b->cornerRadius = {20, 20};
        b->tooltipId = item.tooltip;
        // The two recording buttons flip between their pictures.
        b->toggleMode = item.toggledPng != 0;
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
            BuildCameraList();
            AddCell(kSourceBarPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
            AttachToCell(kSourceBarPanel, 0, cell++, cameraList_, nullptr);
        }
        auto* b = new D2DUIButton;
        b->id = items[i].id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(items[i].png);
        b->iconBitmap = Picture(items[i].png);
        b->placementKind = 1;
        b->textVisible = 0;
        b->tooltipId = items[i].tooltip;
        sourceButtons_[i] = b;
        AddControl(b);
        AddCell(kSourceBarPanel, 0, 40, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kSourceBarPanel, 0, cell++, b, nullptr);
    }
}

void CHalvexDlg::BuildCameraList() {
    cameraItemPainter_ = CountedPtr<ICameraListItemCombo>(
        new ICameraListItemCombo([this](const CString& ip, CameraInfo& found) { return FindCameraByIP(ip, found); }));
    D2DManager& d2d = D2DManager::GetInstance();
    auto* combo = new CameraListCombo(this, cameraItemPainter_.get(), this);
    combo->id = kCameraList;
    combo->tooltipId = -1;
    combo->fontFace = d2d.GetFontSlotFamily(3);
    combo->fontSize = 20.0f;
    combo->editFontFace = d2d.GetEditFontFaceName();
    combo->text = CString();
    combo->idleFill = 1;
    combo->idleColor = CLR(34, 32, 47);
    combo->borderVisible = 1;
    combo->borderColor = CLR(64, 62, 77);
    combo->borderHoverColor = CLR(64, 62, 77);
    combo->Create();
    if (combo->dropDown) {
        combo->dropDown->itemFontFace = combo->fontFace;
        combo->dropDown->itemFontSize = 20.0f;
        combo->dropDown->itemSpacing = 10;
    }
    cameraList_ = combo;
    AddControl(combo);
}

bool CHalvexDlg::FindCameraByIP(const CString& ip, CameraInfo& found) {
    ScopedLock hold(&cameraListLock_);
    for (const CountedPtr<CameraInfo>& c : foundCameras_) {
        if (c && c->ip == ip) {
            found = *c;
            return true;
        }
    }
    return false;
}

size_t CHalvexDlg::FoundCameraCount() {
    ScopedLock hold(&cameraListLock_);
    return foundCameras_.size();
}

size_t CHalvexDlg::CameraListItemCount() {
    ScopedLock hold(&cameraListLock_);
    return cameraList_ && cameraList_->dropDown ? cameraList_->dropDown->items.size() : 0;
}

void CHalvexDlg::OnCameraFound(unsigned search, CameraInfo* info) {
    std::unique_ptr<CameraInfo> owned(info);
    // A camera of a search that has ended since would be listed a second time by the search that replaced it.
    if (!owned || closing_.load() || !cameraList_ || search != search_.load()) return;
    ScopedLock hold(&cameraListLock_);
    foundCameras_.push_back(CountedPtr<CameraInfo>(owned.release()));
    if (cameraList_->dropDown) cameraList_->dropDown->AddItem(foundCameras_.back()->ip);
    Invalidate(FALSE);
}

void CHalvexDlg::SearchAgain() {
    AddHistory(Text(20134), CLR(255, 255, 255), CString());
    BonjourMan& discovery = BonjourMan::GetInstance();
    // The old search reports nothing more once detached (the detach waits for a report in progress); what it
    // has reported already and is still queued carries the old search's number and is dropped, also while
    // the stop below dispatches messages.
    discovery.Detach(this);
    ++search_;
    {
        ScopedLock hold(&cameraListLock_);
        if (cameraList_) cameraList_->StartSearchEffect();
        foundCameras_.clear();
    }
    discovery.Stop();
    discovery.Attach(this, L"Halvex");
    discovery.Restart();
    Invalidate(FALSE);
}

void CHalvexDlg::OnEffectNotify(int code, int effect) {
    if (effect != kSearchEffectId || !cameraList_) return;
    if (code == kEffectStep) {
        Invalidate(FALSE);
    } else if (code == kEffectEnd) {
        cameraList_->enabled = 1;
        cameraList_->hovered = 0;
        Invalidate(FALSE);
    }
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
    D2DManager& d2d = D2DManager::GetInstance();
    quickToolbar_.CreateItems();

    roiMan_.Init(&camera_, &screenView_, m_hWnd, this);
    roiMan_.SetOutputs(outputs_.get());
    roiMan_.showPropertiesHandler = [this](CameraROISlot& slot) { RunROIPropertiesDialog(camera_, slot, this); };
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
    colorbar_.openIsothermProperties = [this](IsothermRecord& isotherm) { RunIsothermDialog(camera_, isotherm, this); };

    minimap_.Init(&camera_, &screenView_, this);
    minimap_.onZoomRectMoved = [this]() {
        roiMan_.RelayoutAll();
        screenView_.Invalidate(FALSE);
    };
    sourceInfo_.AttachCamera(&camera_);
    sourceInfo_.Init();
    history_.Init();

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
    auto checked = [this](int index) {
        auto* check = dynamic_cast<D2DUICheckButton*>(toolbar_[index]);
        return check && check->checked;
    };
    MainLayout m = ComputeMainLayout(ToRectF(client), static_cast<float>(captionHeight), checked(9), checked(10));
    for (int panel : {kToolbarPanel, kSourceBarPanel, kToolColumnPanel, kImageColumnPanel, kColourBarPanel,
                      kRightColumnPanel, kStatisticsPanel, kChartPanel})
        SetPanelRect(panel, *m.Find(panel));
    rightPanelWidth_ = m.charts.right - m.charts.left;
    bottomPanelHeight_ = m.statistics.bottom - m.statistics.top;
    // A panel with nothing to show keeps its windows out of sight.
    statistics_.ShowWindow(bottomPanelHeight_ > 0.0f ? SW_SHOW : SW_HIDE);
    // The charts belong to threads of their own: asked, not waited for.
    for (int type = 0; type < 4; ++type)
        if (HWND chart = DockedChartWindow(type))
            ::ShowWindowAsync(chart, rightPanelWidth_ > 0.0f ? SW_SHOWNA : SW_HIDE);
    Recalc();
    // The panes moved: each paints itself again at its new place, not only this window's own drawing.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CHalvexDlg::EnableSourceButtons(int on) {
    const bool file = camera_.FileMode() != 0;
    for (D2DUIButton* b : toolbar_) {
        if (!b) continue;
        b->enabled = ToolbarButtonEnabled(b->id, on != 0, file) ? 1 : 0;
        b->hovered = 0;
    }
    for (D2DUIButton* b : sourceButtons_) {
        const int enabled = b ? SourceButtonEnabled(b->id, on != 0) : -1;
        if (enabled < 0) continue;
        b->enabled = enabled;
        b->hovered = 0;
    }
    Invalidate(FALSE);
}

void CHalvexDlg::onBtnClk(int id) {
    switch (id) {
        case kMinimiseButtonId:
            ModifyStyle(0, WS_CAPTION);
            ShowWindow(SW_MINIMIZE);
            ModifyStyle(WS_CAPTION, WS_BORDER);
            break;
        case kMaximiseButtonId: OnMaximiseToggle(); break;
        case kCloseButtonId:
            ModifyStyle(0, WS_CAPTION);
            PostMessage(WM_CLOSE);
            break;
        case kCameraMessageButton:
            if (camera_.SourceOpen()) camera_.SendCameraConfig(1074, 0);
            break;
        case kRawRecordButton:
        case kAviRecordButton: ToggleRecording(id); break;
        case 20003:
            if (outputs_) outputs_->StartOutput(OutputType::IMAGE, 0, -1, -1, CString());
            break;
        case 20004:
            if (outputs_) outputs_->StartOutput(OutputType::CSV, 0, -1, -1, CString());
            break;
        case 20005:
            if (!popupMenu_) break;
            popupMenu_->RemoveAllItems();
            popupMenu_->AddItem(30017, Text(20244), 1);
            popupMenu_->AddItem(30018, Text(20245), 1);
            popupMenu_->AddItem(30019, Text(20246), 1);
            ShowMenuBelow(20005);
            break;
        case 20012: {
            if (!popupMenu_) break;
            int inUse = 0;
            for (int i = 0; i < kIsothermCount; ++i) inUse += camera_.GetIsotherm(i).config.enabled ? 1 : 0;
            const int room = IsothermMenuHasRoom(inUse, kIsothermCount) ? 1 : 0;
            popupMenu_->RemoveAllItems();
            popupMenu_->AddItem(30010, Text(20047), room);
            popupMenu_->AddItem(30011, Text(20027), room);
            popupMenu_->AddItem(30012, Text(20028), room);
            popupMenu_->AddSeparator();
            popupMenu_->AddItem(30013, Text(20046), 1);
            ShowMenuBelow(20012);
            break;
        }
        case kChartPanelButton:
        case kStatisticsPanelButton: Relayout(); break;
        case 20006:
        case 20007:
        case 20009:
        case 20013:
        case kEnvironmentButton: OpenSettingsDialog(id); break;
        case kOpenRecordingButton: RequestFile(FileRequest::OpenRecording); break;
        case kSearchAgainButton: SearchAgain(); break;
        case kConnectButton: OnConnect(); break;
        case kDisconnectButton: OnDisconnect(); break;
        case kSectionHeader:
        case kHistoryHeader: break;
        case 30010:
        case 30011:
        case 30012:
        case 30013:
            SetFocus();
            PostMessage(WM_ISOTHERM_COMMAND, kIsothermBegin, id - 30010);
            break;
        case 30017:
        case 30018:
        case 30019:
            SetFocus();
            PostMessage(WM_ROI_COMMAND, kROICmdFileRequest, id);
            break;
        default: DebugTrace(L"[ onBtnClk ]  ButtonClk ID[%d]", id); break;
    }
}

void CHalvexDlg::onCheckBtnClk(int id, int state) {
    const bool file = camera_.FileMode() != 0;
    switch (id) {
        case kChartPanelButton:
        case kStatisticsPanelButton: Relayout(); break;
        case 20020:
        case 20021:
        case 20022:
        case 20023:
        case 20024:
        case 20025: PostMessage(WM_ROI_COMMAND, kROICmdStartDrawing, id - 20020); break;
        case 20026:
            camera_.ApplyPalette(camera_.GetGeneral(GeneralKey::Palette), state, 0);
            if (!file) WriteGeneralSetting("INVERT", state);
            break;
        case 20027:
            camera_.SetGeneral(GeneralKey::Mirror, state);
            if (!file) WriteGeneralSetting("MIRROR", state);
            break;
        case 20028:
            camera_.SetGeneral(GeneralKey::Flip, state);
            if (!file) WriteGeneralSetting("FLIP", state);
            break;
        case 20029:
            camera_.SetGeneral(GeneralKey::Indicator, state);
            if (!file) WriteGeneralSetting("INDICATOR", state);
            break;
        case 20031:
            AddHistory(Text(state ? 20241 : 20242), CLR(158, 234, 215), CString());
            camera_.SetGeneral(GeneralKey::AlarmFunction, state);
            if (!file) WriteGeneralSetting("ALARM_FUNCTION", state);
            break;
        default: DebugTrace(L"[ onCheckBtnClk ]  ButtonClk ID[%d]", id); break;
    }
}

void CHalvexDlg::onComboSel(int id, int index) {
    if (id == kCameraList && index != -1 && cameraList_) {
        CString ip;
        {
            ScopedLock hold(&cameraListLock_);
            if (index < 0 || static_cast<size_t>(index) >= foundCameras_.size()) return;
            ip = foundCameras_[static_cast<size_t>(index)]->ip;
        }
        SetCameraListText(ip);
        Invalidate(FALSE);
    } else if (id == 20030) {
        if (index == 0)
            camera_.SendCommand(4);
        else if (index > 0)
            camera_.SetFrameRate(index);
    }
}

void CHalvexDlg::SetCameraListText(const CString& text) {
    if (!cameraList_) return;
    cameraList_->text = text;
    if (cameraList_->editWindow && cameraList_->editWindow->GetSafeHwnd()) cameraList_->editWindow->SetWindowText(text);
}

void CHalvexDlg::WriteGeneralSetting(const char* key, int state) {
    DataLoader& loader = DataLoader::GetInstance();
    {
        ScopedLock hold(&loader.GetDocumentLock());
        Json::Value& document = loader.GetDocument();
        const std::string cameraKey = WideToMultiByte(loader.GetCameraKey(), CP_UTF8);
        if (cameraKey.empty() || !document.isMember("THERMAL_CAMERA") ||
            !document["THERMAL_CAMERA"].isMember(cameraKey) ||
            !document["THERMAL_CAMERA"][cameraKey].isMember("GENERAL"))
            return;
        char text[16];
        std::snprintf(text, sizeof text, "%d", state);
        document["THERMAL_CAMERA"][cameraKey]["GENERAL"][key] = text;
    }
    loader.RequestSave();
}

void CHalvexDlg::ShowMenuBelow(int buttonId) {
    D2DUIControlBase* button = AsControlBase(FindControl(buttonId));
    if (!button || !popupMenu_) return;
    POINT p{static_cast<LONG>(button->rect.left), static_cast<LONG>(button->rect.bottom)};
    ClientToScreen(&p);
    popupMenu_->ShowAt(p);
}

void CHalvexDlg::ShowRecordButton(int id, bool recording) {
    auto* button = dynamic_cast<D2DUIButton*>(FindControl(id));
    if (!button) return;
    const bool raw = id == kRawRecordButton;
    button->toggled = recording ? 1 : 0;
    button->text = Text(raw ? (recording ? 20161 : 20160) : (recording ? 20163 : 20162));
    button->textColor = recording ? CLR(199, 99, 92) : CLR(255, 255, 255);
}

void CHalvexDlg::ToggleRecording(int id) {
    auto* button = dynamic_cast<D2DUIButton*>(FindControl(id));
    if (!button || !outputs_) return;
    const OutputType type = id == kRawRecordButton ? OutputType::RECORDING : OutputType::AVI;
    const bool start = button->toggled != 0;
    ShowRecordButton(id, start);
    if (start)
        outputs_->StartOutput(type, 1, 0, -1, CString());
    else
        outputs_->RecordOff(type, 1);
    Invalidate(FALSE);
}

void CHalvexDlg::OnRecordingEnded(OutputType type) {
    // The operator's own recording (bit 0) is over unless a newer press of the button started another.
    IRecorder* recorder = type == OutputType::RECORDING ? outputs_->RawRecorder() : outputs_->AviRecorder();
    if (!recorder || (recorder->GetMask() & 1)) return;
    ShowRecordButton(type == OutputType::RECORDING ? kRawRecordButton : kAviRecordButton, false);
    Invalidate(FALSE);
}

void CHalvexDlg::OnConnect() {
    if (camera_.SourceOpen() && camera_.Streaming()) return;
    if (!cameraList_) return;
    const CString text = cameraList_->GetText();
    CString ip;
    int port = 0;
    if (!ParseConnectTarget(text, ip, port)) return;
    // A connect in progress or a source still open keeps the camera as it is (the camera says so in the log).
    if (camera_.State() != SourceState::Idle) {
        camera_.RequestConnect(ip, port);
        return;
    }
    AddHistory(FormatText(Text(20126), {text}), CLR(255, 255, 255), CString());
    if (!camera_.RequestConnect(ip, port)) return;
    SetConnectingButtons(true);
}

void CHalvexDlg::SetConnectingButtons(bool connecting) {
    // While a connect runs: no second connect and no recording to open, but a disconnect ends the attempt.
    const int ids[3] = {kOpenRecordingButton, kConnectButton, kDisconnectButton};
    const int enabled[3] = {connecting ? 0 : 1, connecting ? 0 : 1, connecting ? 1 : 0};
    for (D2DUIButton* b : sourceButtons_)
        for (int i = 0; i < 3; ++i)
            if (b && b->id == ids[i]) {
                b->enabled = enabled[i];
                b->hovered = 0;
            }
    Invalidate(FALSE);
}

void CHalvexDlg::OnDisconnect() {
    // Reached again from a message served while the close waits: the close under way finishes the job.
    if (camera_.State() == SourceState::Closing && disconnecting_) return;
    disconnecting_ = true;
    const bool file = camera_.FileMode() != 0;
    AddHistory(Text(file ? 20130 : 20129), CLR(88, 164, 145), CString());
    if (file) {
        if (sourceButtons_[1]) sourceButtons_[1]->enabled = 1;
        if (cameraList_) cameraList_->locked = 0;
        SetCameraListText(CString());
    }
    popouts_.CloseAllPopoutCharts();
    camera_.Close();
    EnableSourceButtons(0);
    quickToolbar_.SetEnable(0);
    levelSpan_.SetEnable(0);
    ResetPanes();
    // The docked time plot starts its curve again with the next source; the other charts draw from the
    // published frame, which the close has taken away.
    ChartViewTimePlot::PostResetPlot(DockedChartWindow(kChartTimePlot));
    RepaintDockedCharts();
    SetPlaybackRowHeight(0);
    camera_.ResetThermalData();
    roiMan_.Reset();
    for (int id : {static_cast<int>(kRawRecordButton), static_cast<int>(kAviRecordButton)}) ShowRecordButton(id, false);
    SetConnectingButtons(false);
    disconnecting_ = false;
    Invalidate(FALSE);
}

void CHalvexDlg::OnCameraEvent(int code, LPARAM value) {
    switch (code) {
        case kCameraFramePublished: OnFramePublished(); break;
        case kCameraAlarmRaised:
            if (value >= 0 && value < kAlarmCount)
                AddHistory(FormatText(Text(20251), {static_cast<int>(value) + 1}), CLR(199, 99, 92), CString());
            break;
        case kCameraAlarmCleared:
            if (value >= 0 && value < kAlarmCount)
                AddHistory(FormatText(Text(20252), {static_cast<int>(value) + 1}), CLR(255, 255, 255), CString());
            break;
        case kCameraConnectResult:
            SetConnectingButtons(false);
            if ((value & 0xFFFF) != 1) {
                Logger::GetInstance().Write(L">> [E] < ThermalCamera > camera connect fail.");
                AddHistory(Text(20128), CLR(199, 99, 92), CString());
                // A refused set-up leaves the camera's session open: nothing may keep it alive or send to it.
                if (camera_.State() == SourceState::Open) camera_.Close();
                break;
            }
            Logger::GetInstance().Write(L"< ThermalCamera > camera connect success.");
            if (camera_.SourceOpen()) OnSourceOpened(false);
            break;
        case kCameraFileOpenResult:
            if ((value & 0xFFFF) != 1) {
                Logger::GetInstance().Write(L">> [E] < ThermalCamera > irfile open fail.");
                AddHistory(Text(20133), CLR(199, 99, 92), CString());
                // A file the set-up refused is still open.
                if (camera_.State() == SourceState::Open) camera_.Close();
                if (sourceButtons_[1]) sourceButtons_[1]->enabled = 1;
                if (cameraList_) cameraList_->locked = 0;
                Invalidate(FALSE);
                break;
            }
            Logger::GetInstance().Write(L"< ThermalCamera > irfile open success.");
            if (camera_.SourceOpen()) OnSourceOpened(true);
            break;
        case kCameraFileReadFailed: camera_.Close(); break;
        case kCameraRecordingEnded:
            if (outputs_) OnRecordingEnded(OutputType(value));
            break;
        case kCameraReceiveFailed: OnDisconnect(); break;
        default: break;
    }
}

void CHalvexDlg::OnChartCommand(WPARAM code, LPARAM value) {
    if (code == kChartCommandPopOut) {
        // The ROI selected now, when the operator asked, whatever the selection is when the watcher starts.
        popouts_.OpenPopoutChart(static_cast<int>(value), std::max(roiMan_.GetSelectedROI(), 0));
    } else if (code == kChartCommandClose) {
        popouts_.ClosePopoutChart(reinterpret_cast<HWND>(value));
    }
}

void CHalvexDlg::StartDockedCharts() {
    for (int type = 0; type < 4; ++type) {
        ChartThreadRequest request;
        request.type = type;
        request.parent = this;
        request.grid = this;
        request.gridPanelId = kChartPanel;
        request.rowIndex = type;
        request.camera = &camera_;
        request.windowOut = &chartWindows_[type];
        chartThreads_[type] = StartChartThread(request);
    }
}

void CHalvexDlg::EndDockedCharts() {
    // Dispatches this thread's messages meanwhile: a docked chart is a child of this window.
    for (int type = 0; type < 4; ++type) {
        if (chartThreads_[type] && !EndChartThread(chartThreads_[type]))
            Logger::GetInstance().WriteFormat(L">> [E] < Halvex > chart thread %d did not end; left running.", type);
        chartThreads_[type] = nullptr;
        chartWindows_[type] = nullptr;
    }
}

HWND CHalvexDlg::DockedChartWindow(int type) const {
    const UIThreadBase* thread = type >= 0 && type < 4 ? chartThreads_[type] : nullptr;
    const HWND window = thread ? thread->chartWindow.load() : nullptr;
    return window && ::IsWindow(window) ? window : nullptr;
}

void CHalvexDlg::RepaintDockedCharts() {
    for (int type = 0; type < 4; ++type)
        if (HWND window = DockedChartWindow(type)) ::InvalidateRect(window, nullptr, FALSE);
}

void CHalvexDlg::OnFramePublished() {
    if (!camera_.SourceOpen()) return;
    // Frames come every few milliseconds; the side panes follow at most ten times a second.
    if (RepaintDue(GetTickCount(), lastRepaint_)) {
        colorbar_.Invalidate(FALSE);
        levelSpan_.Invalidate(FALSE);
        statistics_.UpdateValues();
        RepaintDockedCharts();
        sourceInfo_.UpdateLiveRows();
    }
    PaintPanesIfImageOverdue();
    if (camera_.FileMode()) player_.UpdateFrameInfo();
}

void CHalvexDlg::PaintPanesIfImageOverdue() {
    // The stream thread only asks for the image view's paints. While a file plays, a frame comes every few
    // milliseconds and some pane invalidated on every frame always waits for a paint: the system hands the
    // paints to the panes before the image view in their order, and the image view would keep its start-up
    // logo. When it has waited too long, every pane of this thread that waits is painted now, in turn; the
    // operator's input still goes first, and the panes never take more than half of this thread's time.
    const DWORD now = GetTickCount();
    if (static_cast<DWORD>(now - screenView_.LastPaintTick()) <= kImagePaintOverdueMs) return;
    if (static_cast<DWORD>(now - forcedPaintEnd_) < forcedPaintLength_) return;
    if (HIWORD(::GetQueueStatus(QS_INPUT)) || !screenView_.PaintPending()) return;
    for (CWnd* pane : std::initializer_list<CWnd*>{&screenView_, &minimap_, &player_, &colorbar_, &levelSpan_,
                                                   &statistics_, &sourceInfo_, &history_})
        if (pane->m_hWnd) pane->UpdateWindow();
    forcedPaintEnd_ = GetTickCount();
    forcedPaintLength_ = forcedPaintEnd_ - now;
}

void CHalvexDlg::OnSourceOpened(bool file) {
    EnableSourceButtons(1);
    quickToolbar_.SetEnable(1);
    levelSpan_.SetEnable(1);
    statistics_.PushROI(0);
    const int width = static_cast<int>(camera_.Width());
    const int height = static_cast<int>(camera_.Height());
    screenView_.SetImageSize(width, height, 4);
    minimap_.SetImageSize(width, height, 4);
    if (!file) {
        cameraRecord_ = CameraInfo();
        cameraRecord_.ip = cameraList_ ? cameraList_->GetText() : CString();
        cameraRecord_.mac = camera_.GetMacAddress();
        cameraRecord_.fwver = camera_.GetFirmwareVersion();
        cameraRecord_.reserved1 = camera_.GetIPAddress();
        const CameraInfoTexts info{cameraRecord_.mac, cameraRecord_.fwver, cameraRecord_.reserved1};
        sourceInfo_.ShowCameraInfo(&info);
        SetPlaybackRowHeight(0);
    } else {
        sourceInfo_.ShowFileInfo(sourceInfo_.CurrentRecordingFacts());
        player_.CreateControls();
        player_.SetPlayMode(5);
        SetPlaybackRowHeight(120);
    }
    // The docked time plot follows the whole image.
    if (HWND timePlot = DockedChartWindow(2)) camera_.AddChartFeed(timePlot, {0});
    camera_.StartStreaming();
    if (!file) {
        AddHistory(Text(20127), CLR(158, 234, 215), CString());
        DataLoader& loader = DataLoader::GetInstance();
        loader.LoadAndWait();
        loader.BindCamera(&camera_, cameraRecord_.mac, cameraRecord_.ip);
        ApplyCameraSettings();
    } else {
        AddHistory(Text(20132), CLR(158, 234, 215), CString());
        if (sourceButtons_[1]) sourceButtons_[1]->enabled = 0;
        if (cameraList_) cameraList_->locked = 1;
    }
    Invalidate(FALSE);
}

void CHalvexDlg::ResetPanes() {
    statistics_.DeleteAllItems();
    statistics_.Invalidate(FALSE);
    screenView_.Reset();
    minimap_.ClearImage();
    sourceInfo_.DeleteAllItems();
    sourceInfo_.Invalidate(FALSE);
    player_.Invalidate(FALSE);
    colorbar_.Invalidate(FALSE);
    // The toggles show the next source's stored state; nothing is sent for them now.
    for (int id : {kToggleInvert, kToggleMirror, kToggleFlip, kToggleIndicator, kToggleAlarmFunction})
        quickToolbar_.SetItemState(id, 0, 0);
    quickToolbar_.SelectFrameRate(1);
}

void CHalvexDlg::SetPlaybackRowHeight(int height) {
    if (D2DUIGridRow* row = GetRow(kImageColumnPanel, 1)) row->size = height;
    Recalc();
}

void CHalvexDlg::ApplyCameraSettings() {
    // The stored view toggles take effect exactly as the operator's click would.
    const std::pair<int, GeneralKey> toggles[5] = {{kToggleInvert, GeneralKey::Invert},
                                                   {kToggleMirror, GeneralKey::Mirror},
                                                   {kToggleFlip, GeneralKey::Flip},
                                                   {kToggleIndicator, GeneralKey::Indicator},
                                                   {kToggleAlarmFunction, GeneralKey::AlarmFunction}};
    for (const auto& [id, key] : toggles) {
        const int value = camera_.GetGeneral(key);
        if (!value) continue;
        quickToolbar_.SetItemState(id, value, 0);
        onCheckBtnClk(id, value);
    }
    quickToolbar_.Invalidate(FALSE);
    camera_.ApplyPalette(camera_.GetGeneral(GeneralKey::Palette), camera_.GetGeneral(GeneralKey::Invert), 0);
    for (int i = 0; i < kIsothermCount; ++i)
        if (camera_.GetIsotherm(i).config.enabled) camera_.ApplyIsotherm(i, 0);
    for (int n = 1; n < kROISlotCount; ++n) {
        ROIRecord& record = camera_.ROI(n).record;
        if (record.config.enabled) roiMan_.AddROI(record, 0, 0);
    }
}

void CHalvexDlg::SetDrawingMode(int mode) {
    drawingMode_ = mode;
    screenView_.SetDrawingMode(mode);
    screenView_.Invalidate(FALSE);
    if (D2DUIGridRow* image = GetRow(kImageColumnPanel, 0))
        image->frameColor = mode != -1 ? CLR(199, 99, 92) : CLR(0, 0, 0);
    Invalidate(FALSE);
}

void CHalvexDlg::EndDrawing() {
    SetDrawingMode(-1);
    stopHooking();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CHalvexDlg::OnIsothermCommand(int code, LPARAM value) {
    switch (code) {
        case kIsothermBegin:
            if (value == 3) {
                colorbar_.ResetAllIsotherms();
            } else if (value >= 0 && value <= 2) {
                // With every isotherm in use the bar starts nothing, and the window stays out of drawing mode.
                if (!colorbar_.BeginIsothermEdit(static_cast<int>(value))) break;
                SetDrawingMode(1);
                screenView_.Invalidate(FALSE);
                startHooking();
            }
            break;
        case kIsothermCancel:
            colorbar_.CancelIsothermEdit();
            EndDrawing();
            break;
        case kIsothermStore: {
            // Only the bar's own working record is taken, and only for an isotherm that exists.
            const auto* working = reinterpret_cast<const IsothermRecord*>(value);
            if (working != &colorbar_.drawing.working || working->index >= static_cast<uint32_t>(kIsothermCount)) break;
            const int index = static_cast<int>(working->index);
            {
                ScopedLock hold(&camera_.ConfigLock());
                camera_.GetIsotherm(index) = *working;
            }
            colorbar_.CancelIsothermEdit();
            camera_.ApplyIsotherm(index, 1);
            EndDrawing();
            break;
        }
        case kIsothermDelete:
            for (int i = 0; i < kIsothermCount; ++i) {
                IsothermRecord& isotherm = camera_.GetIsotherm(i);
                if (reinterpret_cast<LPARAM>(&isotherm) != value) continue;
                {
                    ScopedLock hold(&camera_.ConfigLock());
                    // The slot keeps its own number, so a band drawn into it later is stored where it is shown.
                    ResetIsotherm(isotherm, static_cast<uint32_t>(i));
                }
                camera_.ApplyIsotherm(i, 1);
                break;
            }
            break;
        default: break;
    }
}

void CHalvexDlg::EnableROITools() {
    int active = 0;
    for (int n = 1; n < kROISlotCount; ++n) active += camera_.ROI(n).record.config.enabled ? 1 : 0;
    quickToolbar_.EnableROITools(active < kROISlotCount - 1 ? 1 : 0);
    quickToolbar_.Invalidate(FALSE);
}

void CHalvexDlg::OnRoiCommand(int code, LPARAM value) {
    switch (code) {
        case kROICmdStartDrawing:
            // Nothing starts without a free slot among 1..19 or for a kind that is none.
            if (!roiMan_.BeginDrawing(static_cast<int>(value))) {
                if (value >= 0 && value < 6) quickToolbar_.SetItemState(kToolSpot + static_cast<int>(value), 0, 0);
                break;
            }
            screenView_.Invalidate(FALSE);
            SetDrawingMode(0);
            startHooking();
            break;
        case kROICmdCopy: {
            const auto* source = reinterpret_cast<const ROIRecord*>(value);
            if (!source || !roiMan_.BeginCopy(*source)) break;
            screenView_.Invalidate(FALSE);
            SetDrawingMode(0);
            startHooking();
            break;
        }
        case kROICmdEndDrawing: {
            const int kind = static_cast<int>(roiMan_.WorkingRecord().config.type);
            if (kind >= 0 && kind < 6) quickToolbar_.SetItemState(kToolSpot + kind, 0, 0);
            roiMan_.EndDrawing();
            EndDrawing();
            screenView_.Invalidate(FALSE);
            break;
        }
        case kROICmdDrawn: {
            // Only the manager's own working record is taken.
            auto* record = reinterpret_cast<ROIRecord*>(value);
            if (record != &roiMan_.WorkingRecord()) break;
            const int kind = static_cast<int>(record->config.type);
            const int index = roiMan_.CommitDrawn(*record);
            if (index >= 1 && index < kROISlotCount) statistics_.PushROI(index);
            if (kind >= 0 && kind < 6) quickToolbar_.SetItemState(kToolSpot + kind, 0, 0);
            EndDrawing();
            EnableROITools();
            screenView_.Invalidate(FALSE);
            break;
        }
        case kROICmdAdded:
        case kROICmdAddedStored:
            if (value < 0 || value >= kROISlotCount) break;
            statistics_.PushROI(static_cast<int>(value));
            camera_.ApplyROI(static_cast<int>(value), code == kROICmdAddedStored ? 1 : 0);
            EnableROITools();
            break;
        case kROICmdDelete:
        case kROICmdFinishDelete: {
            // Only the records of the camera's user slots are deleted.
            ROIRecord* record = nullptr;
            for (int n = 1; n < kROISlotCount && !record; ++n)
                if (reinterpret_cast<LPARAM>(&camera_.ROI(n).record) == value) record = &camera_.ROI(n).record;
            if (!record) break;
            if (code == kROICmdDelete) {
                DeleteROI(*record);
            } else {
                roiMan_.FinishDelete(*record);
                EnableROITools();
                screenView_.Invalidate(FALSE);
            }
            break;
        }
        case kROICmdFileRequest:
            if (value >= 30017 && value <= 30019) {
                const FileRequest requests[3] = {FileRequest::SaveROISet, FileRequest::LoadROISetReplace,
                                                 FileRequest::LoadROISetAdd};
                RequestFile(requests[value - 30017]);
            }
            break;
        default: break;
    }
}

bool CHalvexDlg::ROIInUse(int index) {
    if (outputs_ && (outputs_->Jobs().IsROICsvRunning(index) || outputs_->Jobs().IsROIStatCsvRunning(index)))
        return true;
    // Only a condition that is switched on, of an alarm that is set up, holds its ROI.
    for (int n = 0; n < kAlarmCount; ++n) {
        const AlarmSlot& alarm = camera_.GetAlarmSlot(n);
        if (!alarm.configured) continue;
        for (const AlarmCondition& c : alarm.conditions)
            if (c.enabled && c.roiIndex == index) return true;
    }
    return false;
}

bool CHalvexDlg::DeleteROI(ROIRecord& record) {
    const int index = static_cast<int>(record.index);
    if (index < 1 || index >= kROISlotCount) return false;
    if (ROIInUse(index)) {
        D2DUIMessageBox::Show(FormatText(Text(20257), {record.name}), 48, kPaneColor);
        return false;
    }
    popouts_.CloseROIPopoutCharts(index);
    statistics_.RemoveRow(index);
    record.config.enabled = 0;
    PostMessage(WM_ROI_COMMAND, kROICmdFinishDelete, reinterpret_cast<LPARAM>(&record));
    return true;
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

void CHalvexDlg::startHooking() {
    if (s_hook) return;
    DebugTrace(L"startHooking");
    s_hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
}

void CHalvexDlg::stopHooking() {
    if (!s_hook) return;
    DebugTrace(L"stopHooking");
    UnhookWindowsHookEx(s_hook);
    s_hook = nullptr;
}

LRESULT CALLBACK CHalvexDlg::keyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if (key && key->vkCode == VK_ESCAPE && s_main && s_main->m_hWnd) {
            DebugTrace(L"keyboardHookProc ESC KEY Input");
            if (s_main->colorbar_.IsEditing())
                s_main->PostMessage(WM_ISOTHERM_COMMAND, kIsothermCancel, 0);
            else
                s_main->PostMessage(WM_ROI_COMMAND, kROICmdEndDrawing, 0);
        }
    }
    return CallNextHookEx(s_hook, code, wParam, lParam);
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
    for (CWnd* v : std::initializer_list<CWnd*>{&minimap_, &sourceInfo_, &history_, &screenView_, &colorbar_})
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
        case WM_CAMERA_EVENT:
            OnCameraEvent(static_cast<int>(wParam), lParam);
            result = 0;
            return true;
        case WM_ISOTHERM_COMMAND:
            OnIsothermCommand(static_cast<int>(wParam), lParam);
            result = 0;
            return true;
        case WM_ROI_COMMAND:
            OnRoiCommand(static_cast<int>(wParam), lParam);
            result = 0;
            return true;
        case WM_CHART_COMMAND:
            OnChartCommand(wParam, lParam);
            result = 0;
            return true;
        case WM_CHART_WINDOW:
            if (PlaceChartWindow(*this, wParam, lParam)) Relayout();
            result = 0;
            return true;
        case kCameraFoundMessage:
            OnCameraFound(static_cast<unsigned>(wParam), reinterpret_cast<CameraInfo*>(lParam));
            result = 0;
            return true;
        case kSearchFinishedMessage:
            if (static_cast<unsigned>(wParam) != search_.load()) {
                result = 0;
                return true;
            }
            if (camera_.SourceOpen() && camera_.Streaming())
                SetCameraListText(camera_.GetConnectAddress());
            DebugTrace(L"Bonjr Notify Search finish.");
            Invalidate(FALSE);
            result = 0;
            return true;
        case WM_ALARM_SOUND_EVENT + 0:
        case WM_ALARM_SOUND_EVENT + 1:
        case WM_ALARM_SOUND_EVENT + 2:
        case WM_ALARM_SOUND_EVENT + 3:
            if (outputs_) outputs_->Alarms().OnSoundEvent(static_cast<int>(message - WM_ALARM_SOUND_EVENT));
            result = 0;
            return true;
        case WM_EFFECT:
            OnEffectNotify(static_cast<int>(wParam), static_cast<int>(lParam));
            result = 0;
            return true;
        case WM_TOOLTIP_SHOW: result = D2DUITooltip::GetInstance().OnShowMessage(wParam, lParam); return true;
        case kApplyFileRequest: {
            auto* step = reinterpret_cast<const FileStep*>(lParam);
            if (step) ApplyFileRequest(step->request, *step->path);
            result = 0;
            return true;
        }
        case kRoiSetImportStep:
            // A step that arrives while the window is being destroyed finds the camera released already.
            if (!closing_.load()) ApplyRoiSetImportStep(lParam);
            result = 0;
            return true;
        default: return D2DUIDialog::OnMessage(message, wParam, lParam, result);
    }
}

void CHalvexDlg::Update(CSubject*, unsigned event, uint64_t a, uint64_t) {
    // Called on discovery's threads with its lock held; OnDestroy detaches under that lock.
    if (closing_.load()) return;
    // Never window code here: a copy goes to the window's own thread, which adds it to the list.
    if (event == BonjourMan::kCameraFound && a) {
        auto* copy = new CameraInfo(*reinterpret_cast<const CameraInfo*>(a));
        if (!PostMessage(kCameraFoundMessage, search_.load(), reinterpret_cast<LPARAM>(copy))) delete copy;
    } else if (event == BonjourMan::kSearchFinished) {
        PostMessage(kSearchFinishedMessage, search_.load());
    }
}

CString CHalvexDlg::GetInitialFolder() { return camera_.GetOutputPath(); }

// On the file worker: every step that touches the window, the camera or the
// ROIs runs on the window's own thread, and the worker waits for it.
void CHalvexDlg::OnFileChosen(FileRequest request, const CString& path) {
    if (closing_.load() || !m_hWnd) return;
    // The imports hand over steps of their own: they wait here for deletions that finish on the window's thread.
    if (request == FileRequest::LoadROISetReplace) return ImportROISetReplace(path);
    if (request == FileRequest::LoadROISetAdd) return ImportROISetAdd(path);
    FileStep step{request, &path};
    ::SendMessageW(m_hWnd, kApplyFileRequest, 0, reinterpret_cast<LPARAM>(&step));
}

void CHalvexDlg::ApplyFileRequest(FileRequest request, const CString& path) {
    // A step that arrives while the window is being destroyed finds the camera released already.
    if (closing_.load()) return;
    switch (request) {
        case FileRequest::OpenRecording:
            // The disconnect button's own steps, so that nothing of the camera (pop-outs, ROIs, view toggles,
            // captions, recording buttons) is carried into the playback. A source that is open but not streaming
            // (a paused file) is let go too: the camera would ignore the open.
            if (camera_.SourceOpen()) OnDisconnect();
            AddHistory(Text(20131), CLR(255, 255, 255), CString());
            camera_.RequestOpenFile(path);
            SetCameraListText(path);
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
    std::string text = ExportRoiSet(rois, static_cast<int>(camera_.Width()), static_cast<int>(camera_.Height()));
    FILE* f = _wfopen(path, L"wb");
    if (!f) return;
    bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
    written = fclose(f) == 0 && written;
    if (written) AddHistory(Text(20247), CLR(255, 255, 255), CString());
}

void CHalvexDlg::AddHistory(const CString& text, CLR color, const CString& path) {
    historyEcho_.AddItem(text, color.ToInt(), path);
}

void CHalvexDlg::OnDestroy() {
    // First of all: a search still running must not call into a window that is going away. Detach waits for
    // a call in progress (it takes the lock Update runs under); the flag covers the rest.
    closing_.store(true);
    BonjourMan& discovery = BonjourMan::GetInstance();
    discovery.Detach(this);
    discovery.Stop();

    D2DUIDialog::OnDestroy();
    // The menu window is owned by this one: it was destroyed before this window, and its object freed itself.
    popupMenu_ = nullptr;
    RemovePrivateFonts();
    // Before the camera goes: the pop-outs' watchers release their data on it.
    popouts_.CloseAllPopoutCharts();
    // Bounded: the camera shuts its socket down when a thread does not answer in time.
    camera_.Release();
    camera_.SetLinks(nullptr, nullptr, nullptr, nullptr);
    camera_.SetHooks(nullptr);
    EndDockedCharts();
    stopHooking();
    // Waits while dispatching: the worker hands its steps to this thread. A file dialog that is open is
    // waited for, so that the worker never outlives the window it reports to.
    fileWorker_.StopPumping();
    s_main = nullptr;
}
