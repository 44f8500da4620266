/*
 * Runs a drop-down list: a popup window of button items with its own scroll thumb, and the combo
 * button that opens it and takes the choice back. Create makes the list object, which can hold
 * items before it has a window; the window itself is made on the first click. The combo is the
 * list's event owner: its onBtnClk turns an item id into text, hides the list and reports to the
 * combo's own owner. Style 2 lays an edit over the text and leaves the popup inactive, while style
 * 3 hides the popup when it loses activation. The scroll position lives in the thumb rectangle
 * alone, and the item positions are derived from it.
 */
#include "app/d2dui/d2dui_combo.h"

#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/debug_trace.h"

#include <algorithm>

namespace {

// The drop arrow's box ends 10 in from the text area's right and starts this far in; its glyph, centred in
// it, leaves the first few pixels of the box free for the end of a text.
constexpr float kArrowRoom = 40.0f;
constexpr float kTextEndBeforeArrow = 32.0f;

constexpr int kVisibleItems = 10;
// This moves the thumb, not the items: with a track of 320 and a thumb of 160, one wheel message
// shifts the items by 40.
constexpr float kWheelStep = 20.0f;

CRect IntRect(const RectF& r) {
    return CRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                 static_cast<int>(r.bottom));
}

}  // namespace

// Pure arithmetic apart from scroll, which carries the thumb's place from one call to the next. A
// text height of 20 gives items of 20 + 2 + 10 = 32; with no spacing, 20 items make 640 of content
// in a window showing 320 plus margins.
ComboPopupGeometry LayOutComboPopup(int h, int n, const RectF& m, int itemSpacing, float popupWidth,
                                    ComboScroll& scroll) {
    ComboPopupGeometry g;
    g.itemHeight = h + h / 10 + 10;
    const int pitch = g.itemHeight + itemSpacing;
    g.contentHeight = pitch * n;
    const int visible = n < kVisibleItems ? n : kVisibleItems;
    const int visibleHeight = pitch * visible;
    g.windowHeight = static_cast<int>(m.top + m.bottom) + visibleHeight;
    g.trackRect = RectF(m.left, m.top, popupWidth - m.right, g.windowHeight - m.bottom);
    g.windowRect = RectF(0.0f, 0.0f, popupWidth, static_cast<float>(g.windowHeight));
    if (n > kVisibleItems) {
        // The thumb takes the same share of the track as the visible part does of the content: 320
        // of 640 gives 160. The division is done in double because whole numbers would cut the
        // share to 0.
        const float thumbHeight =
            static_cast<float>(visibleHeight * (static_cast<double>(visibleHeight) / g.contentHeight));
        // Just the change to a scrolling list puts the thumb at the top; later calls keep its
        // place and clamp it to the new size.
        if (!scroll.scrolling) {
            scroll.scrolling = 1;
            scroll.thumbRect.top = g.trackRect.top;
        }
        scroll.thumbRect.left = g.trackRect.right - 15;
        scroll.thumbRect.right = scroll.thumbRect.left + 10;
        scroll.thumbRect.top = ClampThumbTop(scroll.thumbRect.top, thumbHeight, g.trackRect);
        scroll.thumbRect.bottom = scroll.thumbRect.top + thumbHeight;
    } else {
        // A list that fits forgets its scroll position, so it starts at the top if it grows past
        // ten items again.
        scroll = ComboScroll();
    }
    float offset = 0.0f;
    float right = g.trackRect.right;
    if (scroll.scrolling) {
        const float thumbHeight = scroll.thumbRect.bottom - scroll.thumbRect.top;
        // Thumb travel is scaled up to content travel. At the bottom a thumb of 160 in a track of
        // 320 has moved 160, and 160 x 320 / 160 = 320 is just the content that did not fit.
        offset = (scroll.thumbRect.top - g.trackRect.top) * (g.trackRect.bottom - g.trackRect.top) / thumbHeight;
        right = g.trackRect.right - 25;
    }
    for (int i = 0; i < n; ++i) {
        // Scrolled-out items get rectangles too, above or below the track, so that the index here
        // matches the index in the list.
        const float top = g.trackRect.top + itemSpacing / 2 + i * pitch - offset;
        g.items.emplace_back(g.trackRect.left, top, right, top + g.itemHeight);
    }
    return g;
}

// Keeps the whole thumb inside the track: for a track of 0 to 320 and a thumb of 160, a wanted top
// of 200 becomes 160 and one of -5 becomes 0.
float ClampThumbTop(float wantedTop, float thumbHeight, const RectF& track) {
    if (wantedTop < track.top) return track.top;
    if (wantedTop + thumbHeight >= track.bottom) return track.bottom - thumbHeight;
    return wantedTop;
}

D2DUIComboDlg::D2DUIComboDlg(ID2DUIEventHandler* owner, int placement, int style, ID2DUIButtonHandler* painter,
                             CWnd* parentWindow)
    : D2DUIDialog(191, 0, CLR(64, 62, 77), owner, nullptr),
      listPlacement(placement),
      comboStyle(style),
      itemPainter(painter),
      parentWindow_(parentWindow) {}

BOOL D2DUIComboDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    closeDestroys = 1;
    resizable = 0;
    overlay = this;
    // No focus, so no activation, for a list made while its combo is clicked: a window active while hidden is
    // handed to the window manager under Wine when it shows, and its every hide then waits for the manager.
    return FALSE;
}

void D2DUIComboDlg::AddItem(const CString& itemText) {
    auto* b = new D2DUIButton;
    // The id is the item's position, so it is read before the button joins the list. GetItemText,
    // selection and onBtnClk all rely on it.
    b->id = static_cast<int>(items.size());
    b->iconVisible = 0;
    b->textVisible = 1;
    b->text = itemText;
    // The look is copied now: a later change of these fields reaches just the items added after
    // it.
    b->fontSize = itemFontSize;
    b->fontFace = itemFontFace;
    b->bold = itemBold;
    b->textColor = itemTextColor;
    b->textHoverColor = itemHoverTextColor;
    b->textPressedColor = itemPressedTextColor;
    b->hoverColor = itemHoverColor;
    b->pressedColor = itemPressedColor;
    b->textAlign = 0;
    b->textVAlign = 4;
    b->insets = RectF(10.0f, 0.0f, 0.0f, 0.0f);
    b->rounded = 1;
    b->cornerRadius = {5, 5};
    if (itemPainter) b->painter = itemPainter;
    items.push_back(b);
    AddControl(b);
    Relayout();
}

// items points to the same buttons that AddControl was given, so both lists are emptied together.
// selection is left as it is, and the window rectangle keeps its old size until the next Relayout.
void D2DUIComboDlg::RemoveAllItems() {
    items.clear();
    controls_.Clear();
    scroll = ComboScroll();
    dragging = 0;
    thumbHovered = 0;
    pressedItem = -1;
}

CString D2DUIComboDlg::GetItemText(int id) const {
    for (const D2DUIButton* b : items)
        if (b->id == id) return b->text;
    return CString();
}

// Has to run after any change of items, width or thumb. The layout returns one rectangle per item,
// which is what makes the shared index below valid.
void D2DUIComboDlg::Relayout() {
    const int h = D2DManager::GetInstance().MeasureText(L"TEST", itemFontFace, itemFontSize, itemBold).height;
    const ComboPopupGeometry g =
        LayOutComboPopup(h, static_cast<int>(items.size()), margins, itemSpacing, popupWidth, scroll);
    itemHeight = g.itemHeight;
    contentHeight = g.contentHeight;
    trackRect = g.trackRect;
    windowRect = g.windowRect;
    for (size_t i = 0; i < items.size(); ++i) items[i]->SetRect(g.items[i]);
}

// comboRect is in the parent's client coordinates; without a parent window it is taken as screen
// coordinates.
void D2DUIComboDlg::ShowDropDown(const CRect& comboRect, float width) {
    CPoint topLeft(comboRect.left, comboRect.top), bottomRight(comboRect.right, comboRect.bottom);
    if (parentWindow_ && parentWindow_->GetSafeHwnd()) {
        parentWindow_->ClientToScreen(&topLeft);
        parentWindow_->ClientToScreen(&bottomRight);
    }
    // The width goes in before Relayout, which derives the track, thumb and item edges from it.
    popupWidth = width;
    Relayout();
    const int w = static_cast<int>(popupWidth), h = static_cast<int>(windowRect.bottom), g = popupGap;
    // Any placement other than 0 (left), 1 (above) and 2 (right) opens below. For a combo at
    // 100,300 to 220,324 on the screen, a gap of 2 and a popup 200 high, below gives y 326 and
    // above gives y 98.
    int x = topLeft.x - 1, y = bottomRight.y + g;
    switch (listPlacement) {
        case 0:
            x = topLeft.x - w - g;
            y = topLeft.y - 1;
            break;
        case 1:
            x = topLeft.x - 1;
            y = topLeft.y - h - g;
            break;
        case 2:
            x = bottomRight.x + g;
            y = topLeft.y - 1;
            break;
        default: break;
    }
    UINT flags = SWP_SHOWWINDOW;
    // The edit of a style 2 combo is to hold the keyboard, so showing the list must not activate
    // it.
    if (comboStyle == 2) flags |= SWP_NOACTIVATE;
    SetWindowPos(nullptr, x, y, w, h, flags);
    Invalidate(FALSE);
}

void D2DUIComboDlg::OnDraw() {
    ID2D1RenderTarget* t = offscreenTarget.get();
    if (!t || !brush) return;
    if (scroll.scrolling) {
        Relayout();
        brush->SetOpacity(1.0f);
        brush->SetColor(ToD2DColor(dragging ? thumbDragColor : thumbHovered ? thumbHoverColor : thumbColor));
        t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(scroll.thumbRect), 3.0f, 3.0f), brush.get());
    }
    // The loop draws every item, scrolled out or not; the clip is what keeps them inside the
    // track.
    t->PushAxisAlignedClip(ToD2DRect(trackRect), D2D1_ANTIALIAS_MODE_ALIASED);
    for (D2DUIButton* b : items) {
        // The selection is filled before the button draws, so that its text stays on top.
        if (b->id == selection) {
            brush->SetOpacity(1.0f);
            brush->SetColor(ToD2DColor(selectionColor));
            FillShape(t, brush.get(), b->rect, b->rounded, b->cornerRadius);
        }
        b->Draw(t, brush.get());
    }
    t->PopAxisAlignedClip();
}

void D2DUIComboDlg::MoveThumbTo(float top) {
    // The height is taken before the top moves, because the bottom is rebuilt from it.
    const float height = scroll.thumbRect.bottom - scroll.thumbRect.top;
    scroll.thumbRect.top = ClampThumbTop(top, height, trackRect);
    scroll.thumbRect.bottom = scroll.thumbRect.top + height;
    Relayout();
}

void D2DUIComboDlg::OnMouseMove(UINT flags, CPoint point) {
    StartMouseTracking(tracking, m_hWnd);
    // The grab offset keeps the held point of the thumb under the mouse: grabbed 12 below its top,
    // a mouse at 100 puts the top at 88.
    if (dragging)
        MoveThumbTo(point.y - grabOffset.y);
    else
        thumbHovered = scroll.scrolling && scroll.thumbRect.Contains(point.x, point.y) ? 1 : 0;
    // The hover poll does not run for a popup that is never activated: the items follow the mouse here.
    for (D2DUIButton* b : std::vector<D2DUIButton*>(items)) b->OnMouseMove(flags, {point.x, point.y});
    D2DUIDialog::OnMouseMove(flags, point);
    Invalidate(FALSE);
}

void D2DUIComboDlg::OnLButtonDown(UINT flags, CPoint point) {
    // This can take the focus from the combo's edit. OnKillFocus then finds the cursor over the
    // popup and leaves both open, so the press can still become a choice.
    SetFocus();
    pressedItem = -1;
    for (D2DUIButton* b : std::vector<D2DUIButton*>(items)) {
        if (b->OnLButtonDown({point.x, point.y})) {
            pressedItem = b->id;
            SetCapture();
        }
    }
    // The last mouse move decided whether the thumb is under the cursor. The capture lets the drag
    // go on outside the window.
    if (thumbHovered) {
        dragging = 1;
        grabOffset = PointF{point.x - scroll.thumbRect.left, point.y - scroll.thumbRect.top};
        SetCapture();
    }
    D2DUIDialog::OnLButtonDown(flags, point);
    // The items and the thumb are no controls of the dialog's list: the list is drawn again whole.
    Invalidate(FALSE);
}

void D2DUIComboDlg::OnLButtonUp(UINT flags, CPoint point) {
    const D2DUIPoint p{point.x, point.y};
    if (dragging) {
        dragging = 0;
        thumbHovered = scroll.thumbRect.Contains(p.x, p.y) ? 1 : 0;
        grabOffset = PointF{0.0f, 0.0f};
    }
    // The owner may refill the list from its notification: walk a copy.
    bool chosen = false;
    for (D2DUIButton* b : std::vector<D2DUIButton*>(items)) {
        // The release has to be accepted by the item and still lie on it, so sliding off before
        // letting go chooses nothing.
        if (b->OnLButtonUp(p) && b->HitTest(p)) {
            selection = b->id;
            b->OnClick(owner, p);
            chosen = true;
            break;
        }
    }
    pressedItem = -1;
    D2DUIDialog::OnLButtonUp(flags, point);
    // The press took the focus from the combo's edit for a choice that did not come: the edit gets it back, so that
    // Escape, Enter and a click elsewhere close the list as they do while typing.
    if (!chosen && comboStyle == 2) {
        auto* combo = dynamic_cast<D2DUICombo*>(owner);
        if (combo && combo->editWindow && combo->editWindow->GetSafeHwnd() && combo->editWindow->IsWindowVisible())
            combo->editWindow->SetFocus();
    }
}

BOOL D2DUIComboDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Turning the wheel towards the user gives a negative delta and moves the thumb down. The size
    // of delta does not matter, and a list that fits does not move.
    if (scroll.scrolling) MoveThumbTo(scroll.thumbRect.top + (delta < 0 ? kWheelStep : -kWheelStep));
    Invalidate(FALSE);
    return D2DUIDialog::OnMouseWheel(flags, delta, point);
}

void D2DUIComboDlg::OnMouseLeave() {
    D2DUIDialog::OnMouseLeave();
    // Windows reports a leave once per request, so the flag is cleared for the next move to ask
    // again.
    tracking = 0;
    pressedItem = -1;
    Invalidate(FALSE);
}

void D2DUIComboDlg::OnCaptureChanged(CWnd* window) {
    // Losing the capture ends the drag even when no button release arrives; otherwise the thumb
    // would go on following the mouse.
    dragging = 0;
    D2DUIDialog::OnCaptureChanged(window);
}

int D2DUIComboDlg::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) {
    // The click is still delivered, but the popup does not become the active window.
    if (comboStyle == 2) return MA_NOACTIVATE;
    return D2DUIDialog::OnMouseActivate(topParent, hitTest, message);
}

void D2DUIComboDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    D2DUIDialog::OnActivate(state, other, minimized);
    // A style 3 list closes as soon as another window becomes active. The message to the parent is
    // posted, so it is handled after this activation change.
    if (comboStyle == 3 && state == WA_INACTIVE) {
        ShowWindow(SW_HIDE);
        if (parentWindow_ && parentWindow_->GetSafeHwnd()) parentWindow_->PostMessage(WM_SETFOCUS, 0, 0);
    }
}

D2DUICombo::D2DUICombo(ID2DUIEventHandler* eventOwner, int style, int placement, ID2DUIButtonHandler* painter,
                       CWnd* parent)
    : parentWindow(parent), comboStyle(style), listPlacement(placement), owner(eventOwner), itemPainter(painter) {
    kind = kKindCombo;
}

D2DUICombo::~D2DUICombo() {
    DebugTrace(L"[ %s ] start(%s)", L"D2DUICombo::~D2DUICombo", text);
    if (dropDown) {
        // A list that was never opened has no window whose end would delete the object, so it is
        // deleted directly.
        if (dropDown->GetSafeHwnd())
            dropDown->CloseByOwner();  // deletes itself after its window
        else
            delete dropDown;
        dropDown = nullptr;
    }
    delete editWindow;
    editWindow = nullptr;
    DebugTrace(L"[ %s ] end(%s)", L"D2DUICombo::~D2DUICombo", text);
}

// Set the id, fonts, gap and parent first, since they are read here and a second call does
// nothing. A failed edit still returns true: the combo then works as a plain list.
bool D2DUICombo::Create() {
    if (dropDown) return true;
    dropDown = new D2DUIComboDlg(this, listPlacement, comboStyle, itemPainter, parentWindow);
    dropDown->itemFontFace = fontFace;
    dropDown->itemFontSize = fontSize;
    dropDown->itemBold = 0;
    dropDown->popupGap = dropDownGap;
    // The list's window is made when the list first opens (OpenDropDown): a dialog with a dozen lists would
    // otherwise make a dozen windows, each with its drawing targets, before it can show.
    if (comboStyle == 2 && parentWindow && parentWindow->GetSafeHwnd()) {
        editWindow = new CEditEx;
        // The edit's id is the combo's moved up by 20000, so 5 becomes 20005; a result of -1 is
        // replaced.
        const UINT editId = id + 20000 == -1 ? 2000 : static_cast<UINT>(id + 20000);
        if (!editWindow->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 0, 0),
                                parentWindow, editId)) {
            delete editWindow;
            editWindow = nullptr;
            return true;
        }
        editWindow->SetFontFace(editFontFace);
        editWindow->SetBackColor(RGB(64, 62, 77));
        editWindow->textColor = RGB(255, 255, 255);
        editWindow->PlaceTextVertically();
        editWindow->ShowWindow(SW_HIDE);
        // The handler is set last, so the calls that set up the edit do not report to the combo.
        editWindow->handler = this;
    }
    return true;
}

CString D2DUICombo::GetText() const {
    if (comboStyle == 2 && editWindow && editWindow->GetSafeHwnd()) return editWindow->GetText();
    return text;
}

// Hides without saving, so the callers settle the text first.
void D2DUICombo::CloseEdit() {
    if (editWindow && editWindow->GetSafeHwnd()) editWindow->ShowWindow(SW_HIDE);
    if (dropDown && dropDown->GetSafeHwnd()) dropDown->ShowWindow(SW_HIDE);
}

int D2DUICombo::OnEditKeyDown(int, UINT key, UINT) {
    if (!editWindow) return 1;
    if (key == VK_ESCAPE) {
        // The old text goes back into the edit because GetText reads the edit even while it is
        // hidden. Neither Escape nor Enter tells the owner, as onComboSel is sent from onBtnClk.
        editWindow->SetWindowText(text);
        CloseEdit();
    } else if (key == VK_RETURN) {
        text = editWindow->GetText();
        CloseEdit();
    }
    return 1;
}

void D2DUICombo::OnSetFocus(int) {
    DebugTrace(L"[ %s ] start", L"D2DUICombo::OnSetFocus");
    if (!editWindow) return;
    editWindow->SendMessage(EM_SETSEL, 0, -1);
    editWindow->SendMessage(EM_SCROLLCARET);
    if (parentWindow && parentWindow->GetSafeHwnd()) parentWindow->Invalidate(TRUE);
}

void D2DUICombo::OnKillFocus(int) {
    // An edit that is already hidden has nothing to save; this also covers a focus loss after
    // Escape or Enter.
    if (!editWindow || !editWindow->IsWindowVisible()) return;
    // The press that took the focus is about to choose an item of the list.
    if (dropDown && dropDown->GetSafeHwnd() && dropDown->IsWindowVisible()) {
        POINT cursor;
        GetCursorPos(&cursor);
        RECT popup;
        dropDown->GetWindowRect(&popup);
        if (PtInRect(&popup, cursor)) return;
    }
    DebugTrace(L"[ %s ] start", L"D2DUICombo::OnKillFocus");
    // Leaving the edit for anywhere outside the list keeps what was typed, as Enter does.
    text = editWindow->GetText();
    CloseEdit();
    if (parentWindow && parentWindow->GetSafeHwnd()) parentWindow->Invalidate(TRUE);
}

void D2DUICombo::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    const bool arrow = arrowVisible && enabled && !locked && visible && (listPlacement == 1 || listPlacement == 3);
    // The arrow keeps its room: a text that would reach it ends before it (with an ellipsis when it is longer),
    // a text that stays clear of it keeps its place.
    const RectF full = textRect;
    if (arrow && textVisible && !text.IsEmpty()) {
        const float width = float(D2DManager::GetInstance().MeasureText(text, fontFace, fontSize, bold).width);
        // Where the text would end by its alignment. In a rectangle of 0 to 100 the limit is 68: a
        // centred text 60 wide ends at 80 and the rectangle is cut, while the same text aligned
        // left ends at 60 and is not.
        const float end = textAlign == 0   ? full.left + width
                          : textAlign == 1 ? (full.left + full.right + width) / 2.0f
                                           : full.right;
        if (end > full.right - kTextEndBeforeArrow)
            textRect.right = std::max(full.left, full.right - kTextEndBeforeArrow);
    }
    D2DUIButton::Draw(t, b);
    // The narrowing is for the base drawing alone; the arrow below and the edit's placement need
    // the full rectangle.
    textRect = full;
    // Covers the combo's own text while the edit is open; the arrow is drawn afterwards and stays
    // visible.
    if (comboStyle == 2 && editWindow && editWindow->GetSafeHwnd() && editWindow->IsWindowVisible()) {
        b->SetOpacity(opacity);
        b->SetColor(ToD2DColor(pressedColor));
        t->FillRectangle(ToD2DRect(rect), b);
    }
    if (!arrowVisible || !enabled || locked || !visible) return;
    // Lists that open to the side have no arrow. The test at the top of Draw names the same two
    // placements and has to stay in step.
    const wchar_t* glyph = listPlacement == 1 ? L"\u25B2" : listPlacement == 3 ? L"\u25BC" : nullptr;
    if (!glyph) return;
    b->SetColor(ToD2DColor(CLR(200, 200, 200)));
    DrawCaption(t, b, glyph, L"Arial", 13.0f, 0, 1, 4,
                RectF(textRect.right - kArrowRoom, textRect.top, textRect.right - 10, textRect.bottom));
}

float D2DUICombo::TextRoomBesideArrow() const {
    return std::max(0.0f, textRect.right - kTextEndBeforeArrow - textRect.left);
}

// Needs Create to have run. After a failure there is still no window, so the next click tries
// again.
bool D2DUICombo::MakeDropDownWindow() {
    if (!dropDown) return false;
    if (dropDown->GetSafeHwnd()) return true;
    if (!dropDown->Create(191, CWnd::FromHandle(GetDesktopWindow()))) return false;
    dropDown->UpdateWindow();
    return true;
}

void D2DUICombo::OnClick(ID2DUIEventHandler*, D2DUIPoint) {
    // The window is asked for last, so a locked combo or one of another style does not make one.
    if (locked || (comboStyle != 2 && comboStyle != 3) || !MakeDropDownWindow()) return;
    const CRect r = IntRect(rect);
    const float width = dropDownWidth > 0 ? dropDownWidth : static_cast<float>(r.Width());
    dropDown->ShowDropDown(r, width);
    if (comboStyle != 2 || !editWindow) return;
    CRect edit = IntRect(textRect);
    // The edit sits 2 inside the text area and 7 further left: 20,0 to 120,30 becomes 15,2 to
    // 111,28.
    edit.DeflateRect(2, 2, 2, 2);
    edit.OffsetRect(-7, 0);
    editWindow->MoveWindow(edit.left, edit.top, edit.Width(), edit.Height());
    editWindow->SetWindowText(text);
    editWindow->ShowWindow(SW_SHOW);
    editWindow->SetFocus();
    editWindow->SendMessage(EM_SETSEL, 0, -1);
    editWindow->SendMessage(EM_SCROLLCARET);
}

void D2DUICombo::onBtnClk(int index) {
    // The text is copied out first, so it survives if the owner refills the list in its handler.
    const CString chosen = dropDown ? dropDown->GetItemText(index) : CString();
    if (comboStyle == 2 && editWindow && editWindow->GetSafeHwnd()) {
        editWindow->SetWindowText(chosen);
        editWindow->ShowWindow(SW_HIDE);
    }
    // With keepText the combo's caption stays, and the owner learns of the choice by its index.
    if (!keepText) text = chosen;
    if (dropDown && dropDown->GetSafeHwnd()) dropDown->ShowWindow(SW_HIDE);
    // Comes last, so the owner's handler runs with the list closed and the text up to date.
    if (owner) owner->onComboSel(id, index);
}

void D2DUICombo::SetCurSel(int index) {
    if (!dropDown) return;
    dropDown->selection = index;
    D2DUIButton* item = nullptr;
    for (D2DUIButton* b : dropDown->items)
        if (b->id == index) item = b;
    // Takes the same path as a mouse choice, with the combo as handler. An unknown index clicks
    // nothing.
    if (item) item->OnClick(this, {});
    // Sets the text even under keepText, and empties it for an unknown index.
    text = dropDown->GetItemText(index);
    SetRect(rect);
}

// Compares whole texts; of several equal items the last one wins, and -1 means none. The position
// equals the item's id, so it can go straight to SetCurSel.
int D2DUICombo::FindStringExact(const CString& wanted) const {
    int found = -1;
    if (!dropDown) return found;
    for (size_t i = 0; i < dropDown->items.size(); ++i)
        if (dropDown->items[i]->text == wanted) found = static_cast<int>(i);
    return found;
}

// Has no effect before Create. It also turns the frame on, and a list without a window yet simply
// keeps the colour for later.
void D2DUICombo::SetDropDownColor(CLR colour) {
    if (!dropDown) return;
    dropDown->frameVisible = 1;
    dropDown->frameColor = colour;
    if (dropDown->GetSafeHwnd()) dropDown->Invalidate(FALSE);
}
