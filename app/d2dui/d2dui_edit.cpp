/*
 * Two edit boxes that draw in their owner's colours and font and pass what happens in them to a
 * handler. Key presses are caught in PreTranslateMessage before the control sees them, while focus
 * and text changes come back through OnReflectedCommand. The first box can also regroup digits as
 * the text changes and place its text line vertically whenever it is resized. The second filters
 * keys and gives up the focus on Tab. Both work without a handler, but then report nothing.
 */
#include "app/d2dui/d2dui_edit.h"

#include "app/d2dui/d2dui_edit_rules.h"

#include <imm.h>

namespace {

void MakeFont(CFont& font, const CString& face, int height) {
    LOGFONTW lf{};
    // A positive height asks for the cell height; a negative one would mean the character height.
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    CopyFaceName(lf, face);
    // This frees the old handle, so a window still using it must be sent WM_SETFONT with the new
    // one, as both SetFontFace methods do.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

}  // namespace

CEditEx::CEditEx() : backBrush(RGB(64, 62, 77)), disabledBackBrush(0xF0F0F0) {}

void CEditEx::SetFontFace(const CString& face) {
    MakeFont(font, face, 23);
    if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font.m_hObject)), TRUE);
}

// Colour and brush change together because CtlColor uses the colour behind the characters and the
// brush for the rest of the box. Nothing is repainted here.
void CEditEx::SetBackColor(COLORREF colour) {
    backColor = colour;
    backBrush.DeleteObject();
    backBrush.CreateSolidBrush(colour);
}

void CEditEx::PlaceTextVertically() {
    if (!m_hWnd) return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = font.m_hObject ? ::SelectObject(dc, font.m_hObject) : nullptr;
    RECT measure{0, 0, 0, 0};
    ::DrawTextW(dc, L"TEST", -1, &measure, DT_CALCRECT);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT r = EditTextRect(client, measure.bottom - measure.top);
    // Only a multi-line edit control obeys EM_SETRECT; a single-line one ignores it.
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

BOOL CEditEx::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && handler &&
        !handler->OnEditKeyDown(GetDlgCtrlID(), static_cast<UINT>(msg->wParam), static_cast<UINT>(msg->lParam)))
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

HBRUSH CEditEx::CtlColor(CDC* dc, UINT ctlColor) {
    // Windows sends CTLCOLOR_STATIC for disabled edits as well as read-only ones, so both get this
    // text colour; the background depends on the enabled state alone.
    dc->SetTextColor(ctlColor == CTLCOLOR_STATIC ? readOnlyTextColor : textColor);
    const bool enabled = IsWindowEnabled() != FALSE;
    dc->SetBkColor(enabled ? backColor : disabledBackColor);
    return enabled ? static_cast<HBRUSH>(backBrush) : static_cast<HBRUSH>(disabledBackBrush);
}

// The result says whether to notify the handler: an emptied grouping box returns false, so its
// clearing is not reported.
bool CEditEx::ApplyGrouping() {
    if (!groupDigits || !(GetStyle() & ES_NUMBER)) return true;
    const CString current = GetWindowText();
    if (current.IsEmpty()) return false;
    // Equal text is not set again, so the change this causes ends the recursion.
    SetWindowText(GroupDigits(current));
    // Setting the text moves the caret to the start; a position past the end is clamped, which
    // puts it after the last character.
    SendMessage(EM_SETSEL, 0xFFFF, 0xFFFF);
    SendMessage(EM_SCROLLCARET);
    return true;
}

BOOL CEditEx::OnReflectedCommand(UINT code) {
    const int id = GetDlgCtrlID();
    switch (code) {
        case EN_SETFOCUS:
            if (repaintWhenEmpty && GetWindowText().IsEmpty()) Invalidate(TRUE);
            if (nativeImeOnFocus) {
                if (HIMC imc = ImmGetContext(m_hWnd)) {
                    DWORD conversion = 0, sentence = 0;
                    ImmGetConversionStatus(imc, &conversion, &sentence);
                    // Only two bits change: 0x0B (native, katakana, full shape) becomes 0x09, so
                    // full shape and the sentence mode survive.
                    conversion = (conversion & ~IME_CMODE_KATAKANA) | IME_CMODE_NATIVE;
                    ImmSetConversionStatus(imc, conversion, sentence);
                    ImmReleaseContext(m_hWnd, imc);
                }
            }
            if (handler) handler->OnSetFocus(id);
            return TRUE;
        case EN_KILLFOCUS:
            if (handler) handler->OnKillFocus(id);
            return TRUE;
        case EN_CHANGE:
            if (ApplyGrouping() && handler) handler->OnEditChange(id);
            return TRUE;
        case EN_UPDATE:
            if (ApplyGrouping() && handler) handler->OnEditUpdate(id);
            return TRUE;
        default: return FALSE;
    }
}

void CEditEx::OnSize(UINT type, int cx, int cy) {
    // The control's own size handling goes first, so it cannot overwrite the text rectangle set
    // next.
    Default();
    PlaceTextVertically();
}

void CEditEx::OnMouseMove(UINT flags, CPoint point) {
    if (!tracking) {
        // The hover request is spent once it fires, and tracking stays set until the pointer
        // leaves, so each entry gives at most one hover. A failed request is retried on the next
        // move.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 10};
        tracking = TrackMouseEvent(&tme) ? 1 : 0;
    }
    Default();
}

void CEditEx::OnMouseHover(UINT flags, CPoint point) {
    if (handler) handler->OnEditMouseHover(flags, point);
    Default();
}

void CEditEx::OnMouseLeave() {
    tracking = 0;
    if (handler) handler->OnEditMouseLeave();
    Default();
}

MyEdit::MyEdit() : backBrush(RGB(24, 22, 37)) {}

void MyEdit::SetFontFace(const CString& face, int height) {
    MakeFont(font, face, height);
    if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font.m_hObject)), TRUE);
}

void MyEdit::SetNumberOnly(bool on) {
    if (on)
        ModifyStyle(0, ES_NUMBER);
    else
        ModifyStyle(ES_NUMBER, 0);
    // Cleared in both cases, so a caller wanting the key filter must set it after this call.
    numericKeysOnly = 0;
}

BOOL MyEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && handler) {
        const UINT key = static_cast<UINT>(msg->wParam);
        // Tab leaves the box as a click beside it does, and the owner takes the value where the focus goes; a
        // multi-line box would otherwise keep it as a character, or, filtered, keep the focus and the typed text
        // that the operator took as entered.
        if (key == VK_TAB) {
            // Moving the focus raises EN_KILLFOCUS, which reaches the handler through
            // OnReflectedCommand.
            if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
            return TRUE;
        }
        // Swallowing the key-down also stops its character from being generated; the handler never
        // sees a rejected key.
        if (numericKeysOnly && !IsNumericEditKey(key)) return TRUE;
        if (!handler->OnMyEditKeyDown(GetDlgCtrlID(), key, static_cast<UINT>(msg->lParam))) return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}

HBRUSH MyEdit::CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(textColor);
    dc->SetBkColor(backColor);
    // The brush is rebuilt lazily, so assigning backColor is enough for the next paint to use it.
    if (brushColor_ != backColor || !backBrush.m_hObject) {
        backBrush.DeleteObject();
        backBrush.CreateSolidBrush(backColor);
        brushColor_ = backColor;
    }
    return backBrush;
}

BOOL MyEdit::OnReflectedCommand(UINT code) {
    if (code != EN_KILLFOCUS) return FALSE;
    if (handler) handler->OnMyEditKillFocus(GetDlgCtrlID());
    return TRUE;
}
