/*
 * Builds a menu from buttons stacked in a grid panel and shows it beside a screen point. Rows are
 * added first; ShowAt then measures the texts, works out the size, picks the place and lays the
 * panel out before the window appears. The row and separator counts feed the size, so they have to
 * change together with the panel's rows. Escape or deactivation hides the window without
 * destroying it, so the rows stay for the next showing.
 */
#include "app/d2dui/d2dui_popup_menu.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

MenuSize MeasureMenu(int widestText, const RectF& m, int rowCount, int separatorCount, int itemHeight,
                     int itemSpacing) {
    MenuSize s;
    s.width = widestText + static_cast<int>(m.left) + static_cast<int>(m.right) + 10;
    if (s.width < 150) s.width = 150;
    // Every row is first counted at full height, then each separator gives back what it does not
    // use: 3 rows with 1 separator, items 35 high, spacing 4 and margins of 10 make 105 + 8 + 20 -
    // 29 = 104.
    s.height = rowCount * itemHeight + (rowCount - 1) * itemSpacing + static_cast<int>(m.top) +
               static_cast<int>(m.bottom) - (itemHeight - 6) * separatorCount;
    return s;
}

RECT PlaceMenu(POINT p, MenuSize size, const std::vector<RECT>& monitors) {
    RECT r{p.x, p.y, p.x + size.width, p.y + size.height};
    for (const RECT& m : monitors) {
        if (!PtInRect(&m, p)) continue;
        if (r.bottom <= m.bottom && r.right <= m.right) continue;  // fits whole here
        // A flip moves the menu by its whole size, so its other edge lands on the point: on a 1920
        // by 1080 monitor a 200 by 104 menu at (1900, 1000) goes to (1700, 896).
        if (m.bottom < r.bottom) OffsetRect(&r, 0, -size.height);
        if (m.right < r.right) OffsetRect(&r, -size.width, 0);
        break;
    }
    return r;
}

D2DUIPopupMenu::D2DUIPopupMenu(ID2DUIEventHandler* owner, CLR background, CWnd* parentWindow)
    : D2DUIDialog(191, 0, background, owner, parentWindow), commandOwner(owner) {
    frameVisible = 1;
    frameColor = CLR(64, 62, 77);
}

BOOL D2DUIPopupMenu::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    // Only the owner destroys the menu; anyone else's close just hides it.
    closeDestroys = 1;
    resizable = 0;
    D2DUIGridPanel* panel = AddPanel(kPanelId, 0, CLR(), 10.0f, 10.0f, 10.0f, 10.0f);
    // Copied once, while ShowAt measures with the current itemSpacing, so itemSpacing has to be
    // set before the window is created.
    panel->rowSpacing = itemSpacing;
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kPanelId, ToRectF(client));
    SetWindowPos(nullptr, 0, 0, 300, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// The look is copied from the item fields at this moment, so they have to be set before the items
// are added. Returns the new row's index.
int D2DUIPopupMenu::AddItem(int commandId, const CString& itemText, int itemEnabled) {
    auto* b = new D2DUIButton;
    b->id = commandId;
    b->enabled = itemEnabled;
    b->iconVisible = 0;
    b->textVisible = 1;
    b->text = itemText;
    b->fontFace = itemFontFace;
    b->fontSize = itemFontSize;
    b->bold = itemBold;
    b->textColor = b->textHoverColor = b->textPressedColor = itemTextColor;
    b->textDisabledColor = CLR(100, 100, 100);
    b->hoverColor = itemHoverColor;
    b->pressedColor = itemPressedColor;
    b->disabledColor = backgroundColor;
    b->textAlign = 0;
    b->rounded = 1;
    b->cornerRadius = {5, 5};
    b->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
    CountedPtr<ID2DUIControlBase> entry(b);
    items.push_back(entry);
    AddControl(entry);
    const int row = rowCount;
    D2DUIGrid::AddRow(kPanelId, itemHeight, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kPanelId, row, -1, b, nullptr);
    ++rowCount;
    return row;
}

// The height of 6 has to match the one in MeasureMenu. A separator is no button and stays out of
// items, so an item's index there can differ from its row.
int D2DUIPopupMenu::AddSeparator() {
    const int row = rowCount;
    D2DUIGrid::AddRow(kPanelId, 6, 1, CLR(64, 62, 77), 0, 2, 0, 2);
    ++separatorCount;
    ++rowCount;
    return row;
}

void D2DUIPopupMenu::RemoveAllItems() {
    // The counts restart together with the panel's rows, since AddItem takes rowCount as the index
    // of the row it adds.
    rowCount = 0;
    separatorCount = 0;
    if (D2DUIGridPanel* panel = GetPanel(kPanelId)) panel->ClearRows();
    items.clear();
    controls_.Clear();
}

std::vector<RECT> D2DUIPopupMenu::Monitors() const {
    if (!monitorsOverride.empty()) return monitorsOverride;
    std::vector<RECT> list;
    for (const auto& m : MyHelper::GetInstance().m_monitors) list.push_back(m->monitor);
    if (list.empty()) {
        // The callback cannot capture, so the list travels through the LPARAM; TRUE asks for the
        // next monitor.
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR, HDC, LPRECT r, LPARAM out) -> BOOL {
                reinterpret_cast<std::vector<RECT>*>(out)->push_back(*r);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&list));
    }
    return list;
}

void D2DUIPopupMenu::ShowAt(POINT p) {
    int widest = 0;
    for (const auto& entry : items) {
        auto* b = static_cast<D2DUIButton*>(entry.get());
        const int w = D2DManager::GetInstance().MeasureText(b->text, itemFontFace, itemFontSize, itemBold).width;
        if (w > widest) widest = w;
    }
    const D2DUIGridPanel* panel = GetPanel(kPanelId);
    const RectF margins = panel ? panel->margins : RectF();
    const MenuSize size = MeasureMenu(widest, margins, rowCount, separatorCount, itemHeight, itemSpacing);
    menuRect = PlaceMenu(p, size, Monitors());
    // Sized and laid out while hidden, so the menu is not seen half arranged at its new place.
    SetWindowPos(nullptr, menuRect.left, menuRect.top, size.width, size.height, SWP_HIDEWINDOW | SWP_NOZORDER);
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kPanelId, ToRectF(client));
    Recalc();
    // Shown activated, so that a click anywhere else deactivates and hides it.
    ShowWindow(SW_SHOW);
    Invalidate(FALSE);
}

BOOL D2DUIPopupMenu::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        return TRUE;
    }
    return D2DUIDialog::PreTranslateMessage(msg);
}

void D2DUIPopupMenu::OnMouseMove(UINT flags, CPoint point) {
    // A copy is walked, so a handler that changes items cannot upset the loop, and the copied
    // references keep the buttons alive.
    for (auto& entry : std::vector<CountedPtr<ID2DUIControlBase>>(items)) entry->OnMouseMove(flags, {point.x, point.y});
    D2DUIDialog::OnMouseMove(flags, point);
    // The items follow the pointer here, not only in the hover poll; a menu is small.
    Invalidate(FALSE);
}

void D2DUIPopupMenu::OnMouseLeave() {
    for (auto& entry : std::vector<CountedPtr<ID2DUIControlBase>>(items)) entry->OnMouseLeave();
    D2DUIDialog::OnMouseLeave();
    Invalidate(FALSE);
}

void D2DUIPopupMenu::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    D2DUIDialog::OnActivate(state, other, minimized);
    DebugTrace(L"[ %s ] state : %d", L"D2DUIPopupMenu::OnActivate", static_cast<int>(state));
    if (state == WA_INACTIVE) ShowWindow(SW_HIDE);
}

void D2DUIPopupMenu::OnSize(UINT type, int cx, int cy) {
    D2DUIDialog::OnSize(type, cx, cy);
    SetPanelRect(kPanelId, RectF(0, 0, cx, cy));
    Recalc();
    Invalidate(FALSE);
}
