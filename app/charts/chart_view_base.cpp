#include "app/charts/chart_view_base.h"

#include "app/charts/chart_chrome.h"
#include "app/charts/chart_panel_slide.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/figures/cpu_shapes.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/logger.h"
#include "app/foundation/thread_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Posted by a chart to itself when its kept layers are to be brought up to date.
constexpr UINT kLayersAsked = WM_APP + 0x44;
}  // namespace

ChartViewBase::ChartViewBase(ChartViewType type, int roi, int popOutFlag, UINT templateId, IChartSource* given,
                             ThermalCamera* camera, CWnd* parent)
    : CDialogEx(templateId, parent),
      parentWindow(parent),
      popOut(popOutFlag),
      roiIndex(ValidChartROI(roi)),
      type_(type) {
    if (given) {
        source = given;
    } else if (camera) {
        ownedSource_ = std::make_unique<CameraChartSource>(camera);
        source = ownedSource_.get();
    }
}

ChartViewBase::~ChartViewBase() {
    DebugTrace(L"[ %s ] start", L"ChartViewBase::~ChartViewBase");
    controls_.Clear();
    panels_.clear();
    DebugTrace(L"[ %s ] end", L"ChartViewBase::~ChartViewBase");
}

CString ChartViewBase::FormatTitle(const wchar_t* kind, const CString& roiName) {
    return CString(kind) + L": " + roiName;
}

BOOL ChartViewBase::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The targets are made under the drawing lock alone, as every target is: no turn of the windows' paints.
    ComposeEveryPicture();
    CreateRenderTargets(this);
    return TRUE;
}

BOOL ChartViewBase::PreTranslateMessage(MSG* msg) {
    // Neither key closes a chart.
    if (IsEnterOrEscape(msg)) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT ChartViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The controls and the layout change only through this window's messages (pointer, size, effects, settings);
    // a paint, a data notice or the layers' own turn leaves them as they were.
    if (message == WM_CHART_DATA) {
        OnChartData();
        return 0;
    }
    if (message == kLayersAsked) {
        OnLayersAsked();
        return 0;
    }
    // A press in the chart may give the focus to it or to its edit box: the main window's thread may have parted
    // from this thread's input while it did not answer (see thread_input.h).
    if (message == WM_MOUSEACTIVATE) ShareInputWithParent(m_hWnd);
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_NCPAINT) ++chromeGeneration_;
    return CDialogEx::WindowProc(message, wParam, lParam);
}

// A paint only lays the kept layers and the data together and presents them: it never waits for the drawing lock
// with the picture in hand. Layers that no longer show what the chart is (a control's look, the size) are brought
// up to date first, outside the paint, which is put off until then.
void ChartViewBase::OnPaint() {
    CPaintDC dc(m_hWnd);
    if (!LayersCurrent()) {
        AskForLayers();
        return;
    }
    notedStamp_ = DataStamp();
    bool composed = false;
    PaintFrame([&](ID2D1RenderTarget*) {
        // A message served while the paint waited for its share may have changed the chart.
        if (!LayersCurrent()) {
            AskForLayers();
            return S_OK;
        }
        CRect client;
        GetClientRect(&client);
        ComposePicture(client.Width(), client.Height());
        if (picture_.Pixels().empty()) return S_OK;
        PresentComposed(picture_.Pixels().data(), picture_.Width(), picture_.Height(), size_t(picture_.Width()) * 4);
        composed = true;
        return S_OK;
    });
    // Counted once the picture is on the window.
    if (composed) ++paints_;
}

std::string ChartViewBase::LayersKey() const {
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    LayerKey key;
    key.Add(chromeGeneration_).Add(client.Width()).Add(client.Height());
    return key.Bytes();
}

void ChartViewBase::AskForLayers() {
    if (layersAsked_ || refreshingLayers_) return;
    layersAsked_ = ::PostMessageW(m_hWnd, kLayersAsked, 0, 0) != FALSE;
}

void ChartViewBase::OnLayersAsked() {
    layersAsked_ = false;
    // Not in the windows' paint turn: the chrome is painted on the CPU, and the controls' layer takes the drawing
    // lock alone for its Direct2D drawing, which no paint shares. A chart held while it painted its chrome held
    // every paint of the main window with the turn.
    RefreshLayers();
    // At once, before any other message can change the chrome again.
    Invalidate(FALSE);
    UpdateWindow();
}

void ChartViewBase::RefreshLayers() {
    // A layer may wait for the drawing lock, serving what other threads send meanwhile (a resize, a paint): what
    // they change is seen by the next pass, and a paint among them is put off.
    if (refreshingLayers_) return;
    refreshingLayers_ = true;
    for (int pass = 0; pass < 3 && !LayersCurrent(); ++pass) {
        const std::string key = LayersKey();
        CRect client;
        GetClientRect(&client);
        DrawLayers(client.Width(), client.Height());
        layersKey_ = key;
    }
    refreshingLayers_ = false;
}

void ChartViewBase::DrawLayers(int width, int height) {
    FollowSettingsSlide();
    if (layersFailed_ || width <= 0 || height <= 0) return;
    const D2D1_RECT_F area = D2D1::RectF(0.0f, 0.0f, float(width), float(height));
    const int redraws = under_.Redraws() + controlsLayer_.Redraws() + over_.Redraws() + top_.Redraws();
    // The chrome is the size's (and the axes', drawn once there is a source); the controls change with any
    // message but a paint or a data notice.
    const bool axes = source != nullptr;
    LayerKey sized;
    sized.Add(width).Add(height).Add(int(axes));
    LayerKey key;
    key.Add(chromeGeneration_).Add(width).Add(height);
    under_.Paint(area, sized, true, [&](const PixelRows& layer) {
        chartchrome::PaintBackground(layer, width, height);
        chartchrome::PaintUnderData(type_, layer, width, height, axes);
    });
    over_.Paint(area, sized, false, [&](const PixelRows& layer) {
        chartchrome::PaintOverData(type_, layer, width, height, axes);
    });
    bool drawn = true;
    const D2D1_RECT_F panels = PanelsArea(width, height);
    if (panels.right > panels.left && panels.bottom > panels.top)
        drawn = controlsLayer_.Update(panels, key, true, D2D1::ColorF(0, 0, 0, 1.0f),
                                      [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                          PutChromeUnder(layer, panels);
                                          DrawPanels(layer, b, false);
                                      });
    else
        controlsLayer_.Reset();
    if (settingsPanelShown)
        drawn = drawn && top_.Update(area, key, false, D2D1::ColorF(0, 0, 0, 0.0f),
                                     [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                         DrawSettingsOverlay(layer, b);
                                         DrawPanels(layer, b, true);
                                     });
    layerDraws_ += under_.Redraws() + controlsLayer_.Redraws() + over_.Redraws() + top_.Redraws() - redraws;
    if (drawn) return;
    layersFailed_ = true;
    static const wchar_t* const kinds[] = {L"histogram", L"profile", L"time plot", L"waveform"};
    Logger::GetInstance().WriteFormat(L">> [E] < Chart > the %s chart's kept layers could not be drawn: it shows its "
                                      L"data alone until the graphics device is made again.",
                                      IsValidChartType(type_) ? kinds[type_] : L"");
}

void ChartViewBase::OnDeviceLost() {
    // Tried again with the new device.
    layersFailed_ = false;
    layersKey_.clear();
}

void ChartViewBase::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    if (!picture.data) return;
    if (layersFailed_) {
        FillRect(picture, D2D1::RectF(0.0f, 0.0f, float(width), float(height)), CLR(0, 0, 0));
    } else {
        under_.PutOnto(picture);
        controlsLayer_.PutOnto(picture);
    }
    ComposeData(picture);
    if (layersFailed_) return;
    over_.PutOnto(picture);
    if (settingsPanelShown) top_.PutOnto(picture);
}

void ChartViewBase::DrawPanels(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, bool settingsPanel) {
    D2DUIGridPanel* settings = GetPanel(kChartSettingsPanel);
    const int visible = settings ? settings->visible : 0;
    if (settings && !settingsPanel) settings->visible = 0;
    D2DUIGrid::Draw(t, b);
    if (settings) settings->visible = visible;
}

D2D1_RECT_F ChartViewBase::PanelsArea(int width, int height) const {
    // From the client's corner: a layer drawn through no translation lays its text as the window would.
    float right = 0.0f, bottom = 0.0f;
    for (const auto& [id, panel] : Panels())
        if (panel && panel->visible && id != uint32_t(kChartSettingsPanel) && panel->rect.right > panel->rect.left &&
            panel->rect.bottom > panel->rect.top) {
            // A pixel beyond, for an edge that strays out of its panel.
            right = std::max(right, std::ceil(panel->rect.right) + 1.0f);
            bottom = std::max(bottom, std::ceil(panel->rect.bottom) + 1.0f);
        }
    return D2D1::RectF(0.0f, 0.0f, std::min(right, float(width)), std::min(bottom, float(height)));
}

void ChartViewBase::PutChromeUnder(ID2D1RenderTarget* t, const D2D1_RECT_F& area) {
    const int w = int(area.right), h = int(area.bottom);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0);
    const PixelRows rows{pixels.data(), w, h, size_t(w) * 4};
    // The area's part of the chrome layer painted just before.
    under_.PutOnto(rows);
    ComPtr<ID2D1Bitmap> bitmap;
    const D2D1_BITMAP_PROPERTIES props =
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
    if (FAILED(t->CreateBitmap(D2D1::SizeU(UINT32(w), UINT32(h)), pixels.data(), UINT32(rows.stride), props,
                               bitmap.receive())))
        return;
    t->DrawBitmap(bitmap.get(), area, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, area);
}

uint64_t ChartViewBase::FrameStamp() {
    uint64_t stamp = 0;
    if (source && source->FrameReady())
        source->ReadFrame([&](const FrameSlot& slot) {
            stamp = uint64_t(reinterpret_cast<uintptr_t>(&slot)) * 0x9E3779B97F4A7C15ull ^ slot.sequence.load();
        });
    return stamp;
}

void ChartViewBase::OnChartData() {
    const uint64_t stamp = DataStamp();
    if (stamp == notedStamp_) return;
    notedStamp_ = stamp;
    Invalidate(FALSE);
}

void ChartViewBase::Layout() {
    if (!m_hWnd) return;
    CRect c;
    GetClientRect(&c);
    const RectF title = PlaceParts(c);
    SlideSettingsPanel(c);
    SetPanelRect(kChartTitlePanel, title);
    Recalc();
}

RectF ChartViewBase::PlaceParts(const CRect& c) {
    layout = ChartLayoutOf(c.left, c.top, c.right, c.bottom);
    return layout.title;
}

void ChartViewBase::OnSize(UINT, int cx, int cy) {
    if (slide_.effectId >= 0) {
        CRect c;
        GetClientRect(&c);
        panelRect = ClosedPanelRect(c.left, c.top, c.right, c.bottom);
    }
    Layout();
    ResizeTargets(static_cast<UINT>(cx), static_cast<UINT>(cy));
    if (GetPanel(2000)) {
        CRect client;
        GetClientRect(&client);
        SetPanelRect(2000, RectF(static_cast<int>(client.left), static_cast<int>(client.top),
                                 static_cast<int>(client.right), static_cast<int>(client.top + 30)));
    }
    Recalc();
    Invalidate(FALSE);
    Default();
}

void ChartViewBase::OnMouseMove(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    RouteMouseMove(flags, point);
}

void ChartViewBase::RouteMouseMove(UINT flags, CPoint point) {
    StartMouseTracking(tracking, m_hWnd);
    D2DUIPoint p{point.x, point.y};
    bool changed = false;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled && c->OnMouseMove(flags, p)) changed = true;
    }
    if (changed) Invalidate(FALSE);
    Default();
}

void ChartViewBase::OnLButtonDown(UINT flags, CPoint point) {
    if (popOut)
        PopOutLButtonDown(flags, point);
    else
        RouteLButtonDown(flags, point);
}

void ChartViewBase::RouteLButtonDown(UINT, CPoint point) {
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (!c || !c->enabled) continue;
        // The press says itself what is under the pointer: a leave may have come since the last move (another
        // window shown over or beside the chart), and a pointer that stayed where it was sends no move again.
        if (c->kind != kKindRadio) c->OnMouseMove(0, p);
        if (c->OnLButtonDown(p)) pressedControlId = c->id;
    }
    Invalidate(FALSE);
    Default();
}

void ChartViewBase::OnLButtonUp(UINT flags, CPoint point) {
    if (popOut) HitTestBorder(flags, point);
    RouteLButtonUp(flags, point);
}

void ChartViewBase::RouteLButtonUp(UINT, CPoint point) {
    pressedControlId = -1;
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled && c->OnLButtonUp(p) && c->HitTest(p)) c->OnClick(controlHandler, p);
    }
    Invalidate(FALSE);
    Default();
}

BOOL ChartViewBase::OnMouseWheel(UINT flags, short delta, CPoint point) {
    ScreenToClient(&point);
    D2DUIPoint p{point.x, point.y};
    bool changed = false;
    for (auto& entry : controls_.Snapshot()) {
        D2DUIControlBase* c = entry ? AsControlBase(entry.get()) : nullptr;
        if (c && c->enabled && c->visible && c->HitTest(p) && c->OnMouseWheel(flags, delta, p)) changed = true;
    }
    if (changed) Invalidate(FALSE);
    return TRUE;
}

void ChartViewBase::OnMouseLeave() {
    tracking = 0;
    for (auto& entry : controls_.Snapshot())
        if (entry) entry->OnMouseLeave();
    pressedControlId = -1;
    Invalidate(FALSE);
    Default();
}

void ChartViewBase::OnClose() { DestroyWindow(); }

void ChartViewBase::OnDestroy() {
    if (!effects.IsEmpty()) effects.CloseAll();
    CDialogEx::OnDestroy();
}

void ChartViewBase::PostNcDestroy() { delete this; }

int ChartViewBase::HitTestBorder(UINT flags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    const wchar_t* cursor = nullptr;
    const int code = HitTestBorderZone(client, POINT{point.x, point.y}, &cursor);
    if (!code) return 0;
    if (cursor) ::SetCursor(::LoadCursorW(nullptr, cursor));
    if (flags & MK_LBUTTON) {
        // The system's sizing loop expects screen coordinates.
        POINT screen{point.x, point.y};
        ClientToScreen(&screen);
        SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), MAKELPARAM(screen.x, screen.y));
    }
    return 1;
}

void ChartViewBase::PopOutLButtonDown(UINT flags, CPoint point) {
    RouteLButtonDown(flags, point);
    if (!m_hWnd || HitTestBorder(flags, point)) return;
    if (pressedControlId == titleId_) {
        pressedControlId = -1;
        if (ID2DUIControlBase* title = FindControl(titleId_)) title->OnMouseLeave();
    } else if (pressedControlId != -1) {
        return;
    }
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void ChartViewBase::PostCommand(const ChartCommandMessage& command) {
    if (parentWindow && parentWindow->m_hWnd)
        ::PostMessageW(parentWindow->m_hWnd, WM_CHART_COMMAND, command.wParam, command.lParam);
}

void ChartViewBase::SetControlsState(const int* ids, int count, int visible, int enabled, float opacity) {
    for (int i = 0; i < count; ++i) {
        D2DUIControlBase* c = AsControlBase(FindControl(ids[i]));
        if (!c) continue;
        if (visible >= 0) c->visible = visible;
        if (enabled >= 0) {
            c->enabled = enabled;
            c->hovered = 0;
        }
        if (opacity >= 0.0f) c->opacity = opacity;
    }
}

void ChartViewBase::BuildTitleRow(int titleId, UINT iconPng, const wchar_t* kind, int settingsId, int closeId) {
    titleId_ = titleId;
    settingsId_ = settingsId;
    closeId_ = closeId;
    CLR roiColor(255, 255, 255);
    CString title = FormatTitle(kind, L"Image");
    if (source && popOut) {
        const ROISlotCopy roi = source->ROICopy(roiIndex);
        roiColor = CLR(roi.record.color);
        title = FormatTitle(kind, roi.record.name);
    }
    AddPanel(kChartTitlePanel, 0, CLR(0, 0, 0), 0, 0, 0, 0);
    AddRow(kChartTitlePanel, 5, 0, CLR(), 0, 0, 0, 0);
    AddRow(kChartTitlePanel, 30, 0, CLR(), 10, 0, 10, 0);
    int cell = 0;
    AddCell(kChartTitlePanel, 1, -1, 0, CLR(), 0, 0, 0, 0);
    const int titleCell = cell++;
    AddCell(kChartTitlePanel, 1, 20, 0, CLR(), 0, 0, 0, 0);
    ++cell;
    const CString face = D2DManager::GetInstance().GetFontSlotFamily(0);
    auto styleIconText = [&](D2DUIIconText& look) {
        look.iconVisible = 1;
        look.iconPngId = static_cast<int>(iconPng);
        look.iconBitmap = Picture(iconPng);
        look.placementKind = 0;
        look.centerGroup = 1;
        look.fontFace = face.IsEmpty() ? CString(L"Arial") : face;
        look.fontSize = 15.0f;
        look.rounded = 1;
        look.cornerRadius = {10, 10};
        look.borderVisible = 1;
    };
    if (popOut) {
        auto* label = new D2DUILabel();
        label->id = titleId;
        label->text = title;
        label->labelText = title;
        styleIconText(*label);
        label->borderColor = roiColor;
        AddControl(label);
        AttachToCell(kChartTitlePanel, 1, titleCell, label, nullptr);
    } else {
        auto* button = new D2DUIButton();
        button->id = titleId;
        button->text = title;
        styleIconText(*button);
        button->idleFill = 0;
        button->hoverColor = CLR(24, 22, 37);
        button->pressedColor = CLR(24, 22, 37);
        button->borderColor = CLR(79, 93, 115);
        button->borderHoverColor = CLR(118, 194, 175);
        AddControl(button);
        AttachToCell(kChartTitlePanel, 1, titleCell, button, nullptr);
    }
    auto iconButton = [&](int id, UINT png, bool toggle) {
        AddCell(kChartTitlePanel, 1, 30, 0, CLR(), 0, 0, 0, 0);
        auto* b = new D2DUIButton();
        b->id = id;
        b->iconVisible = 1;
        b->iconPngId = static_cast<int>(png);
        b->iconBitmap = Picture(png);
        b->textVisible = 0;
        b->rounded = 1;
        b->cornerRadius = {15, 15};
        if (toggle) {
            b->toggleMode = 1;
            b->toggledIconPngId = static_cast<int>(kChartSettingsOnIconPng);
            b->toggledIconBitmap = Picture(kChartSettingsOnIconPng);
        }
        AddControl(b);
        AttachToCell(kChartTitlePanel, 1, cell++, b, nullptr);
    };
    if (settingsId >= 0) iconButton(settingsId, kChartSettingsIconPng, true);
    if (popOut && closeId >= 0) iconButton(closeId, kChartCloseIconPng, false);
}
