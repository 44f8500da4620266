#include "app/d2dui/d2dui_tooltip_window.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_tooltip.h"
#include "app/d2dui/d2dui_tooltip_rules.h"
#include "app/foundation/debug_trace.h"

namespace {
constexpr int kTooltipPanel = 0;
}

D2DUITooltipDlg::D2DUITooltipDlg(CWnd* owner) : D2DUIDialog(191, 0, CLR(), nullptr, owner) {}

D2DUITooltipDlg::~D2DUITooltipDlg() {
    DebugTrace(L"[ %s ] start", L"D2DUITooltipDlg::~D2DUITooltipDlg");
    D2DUITooltip::GetInstance().ForgetWindow(this);
    DebugTrace(L"[ %s ] end", L"D2DUITooltipDlg::~D2DUITooltipDlg");
}

void D2DUITooltipDlg::OnClose() {
    DebugTrace(L"[ %s ] start", L"D2DUITooltipDlg::OnClose");
    D2DUIDialog::OnClose();
    DebugTrace(L"[ %s ] end", L"D2DUITooltipDlg::OnClose");
}

void D2DUITooltipDlg::OnDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUITooltipDlg::OnDestroy");
    D2DUIDialog::OnDestroy();
    DebugTrace(L"[ %s ] end", L"D2DUITooltipDlg::OnDestroy");
}

void D2DUITooltipDlg::PostNcDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUITooltipDlg::PostNcDestroy");
    // The window goes with its owner: the tooltip manager must not show it again.
    D2DUITooltip::GetInstance().ForgetWindow(this);
    DebugTrace(L"[ %s ] end", L"D2DUITooltipDlg::PostNcDestroy");
    D2DUIDialog::PostNcDestroy();  // deletes this window object when it destroys itself
}

BOOL D2DUITooltipDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    // Never activated, by the system either: a window that was once active is handed to the window manager under
    // Wine, and every later hide then waits for the manager (2 s on a display that has none).
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    // Nothing in it hovers, and the poll would only look for the foreground.
    KillTimer(kHoverTimer);
    resizable = 0;
    // Only its owner destroys it; any other close just hides it.
    closeDestroys = 1;
    gradientVisible = 1;
    gradientStartColor = CLR(40, 40, 40);
    gradientEndColor = CLR(60, 60, 60);
    gradientDirection = 2;
    frameVisible = 1;
    frameColor = CLR(64, 62, 77);
    D2DUIGridPanel* panel = AddPanel(kTooltipPanel, 0, CLR(), 5, 5, 5, 5);
    panel->rowSpacing = 4;
    D2DUIGrid::AddRow(kTooltipPanel, 30, 0, CLR(), 0, 0, 0, 0);
    D2DUIGrid::AddRow(kTooltipPanel, -1, 0, CLR(), 0, 0, 0, 0);
    titleLabel = new D2DUILabel;
    titleLabel->id = 1;
    titleLabel->fontFace = D2DManager::GetInstance().GetFontSlotName(2);
    titleLabel->fontSize = 15.0f;
    titleLabel->textColor = CLR(118, 194, 175);
    titleLabel->textAlign = 0;
    bodyLabel = new D2DUILabel;
    bodyLabel->id = 2;
    bodyLabel->fontFace = D2DManager::GetInstance().GetFontSlotName(3);
    bodyLabel->fontSize = 12.0f;
    bodyLabel->textAlign = 0;
    AddControl(titleLabel);
    AddControl(bodyLabel);
    AttachToCell(kTooltipPanel, 0, -1, titleLabel, nullptr);
    AttachToCell(kTooltipPanel, 1, -1, bodyLabel, nullptr);
    SetWindowPos(nullptr, 0, 0, 100, 50, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    // No focus: the dialog's creation would give it to the window, which activates it.
    return FALSE;
}

bool D2DUITooltipDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The pointer goes through to what lies under it, as it does through the system's tooltips: pushed back inside
    // the screen, the window may lie over its own control or a list just opened, whose click it would take.
    if (message == WM_NCHITTEST) {
        result = HTTRANSPARENT;
        return true;
    }
    return D2DUIDialog::OnMessage(message, wParam, lParam, result);
}

SIZE D2DUITooltipDlg::Measure(const CString& title, const CString& body) const {
    if (measure) return measure(title, body);
    D2DManager& m = D2DManager::GetInstance();
    const CString face = m.GetFontSlotName(3);
    const TextSize t = m.MeasureText(title, face, 15.0f, 0);
    const TextSize b = m.MeasureText(body, face, 12.0f, 0);
    return SIZE{t.width > b.width ? t.width : b.width, b.height + 44};
}

std::vector<RECT> D2DUITooltipDlg::WorkAreas() const {
    if (!workAreasOverride.empty()) return workAreasOverride;
    std::vector<RECT> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM out) -> BOOL {
            MONITORINFO info{sizeof(info)};
            if (GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(out)->push_back(info.rcWork);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

void D2DUITooltipDlg::PlaceAndShow(POINT anchor, int placement, const CString& title, const CString& body) {
    if (titleLabel) titleLabel->labelText = title;
    if (bodyLabel) bodyLabel->labelText = body;
    const SIZE size = Measure(title, body);
    const RECT r = PlaceTooltip(anchor, placement, size.cx, size.cy, WorkAreas());
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // Shown without the activation: the dialog under the pointer keeps its hover poll and its popups.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void D2DUITooltipDlg::OnSize(UINT type, int cx, int cy) {
    D2DUIDialog::OnSize(type, cx, cy);
    SetPanelRect(kTooltipPanel, RectF(0, 0, cx, cy));
    Recalc();
    Invalidate(FALSE);
}
