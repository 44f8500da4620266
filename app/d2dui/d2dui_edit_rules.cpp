/*
 * Stateless helpers for the edit boxes: a key test, a number formatter, a face name copy and a
 * rectangle calculation, each independent of the others.
 */
#include "app/d2dui/d2dui_edit_rules.h"

#include <cwchar>
#include <vector>

bool IsNumericEditKey(UINT key) {
    if (key >= 0x30 && key <= 0x39) return true;
    if (key >= 0x60 && key <= 0x69) return true;
    switch (key) {
        case 0x6D:
        case 0x6E:
        case VK_BACK:
        case VK_RETURN:
        case VK_SPACE:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_INSERT:
        case VK_DELETE:
        case 0xBD:
        case 0xBE: return true;
        default: return false;
    }
}

CString GroupDigits(const CString& text) {
    CString plain = text;
    plain.Replace(L",", L"");
    if (plain.IsEmpty()) return CString();
    wchar_t decimal[] = L".";
    wchar_t thousand[] = L",";
    NUMBERFMTW fmt{};
    fmt.NumDigits = 0;
    fmt.LeadingZero = 0;
    fmt.Grouping = 3;
    fmt.lpDecimalSep = decimal;
    fmt.lpThousandSep = thousand;
    fmt.NegativeOrder = 0;
    // With no buffer the call returns the length needed, terminator included; 0 means the text was
    // refused, and the result is then empty.
    const int needed = GetNumberFormatW(0, 0, plain, &fmt, nullptr, 0);
    if (needed <= 0) return CString();
    std::vector<wchar_t> buffer(static_cast<size_t>(needed));
    if (GetNumberFormatW(0, 0, plain, &fmt, buffer.data(), needed) <= 0) return CString();
    return CString(buffer.data());
}

void CopyFaceName(LOGFONTW& font, const CString& face) {
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    // wcsncpy writes no terminator when the name fills the whole count, so the last slot is set by
    // hand.
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
}

RECT EditTextRect(const RECT& client, int h) {
    RECT r = client;
    // For h = 16 in a client area from 0 to 23, top is 8 and bottom, 24, is held to 23.
    const int top = h / 2, bottom = h + h / 2;
    r.top = top > client.top ? top : client.top;
    r.bottom = bottom < client.bottom ? bottom : client.bottom;
    r.left += 5;
    r.right -= 5;
    return r;
}
