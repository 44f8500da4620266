/*
 * Cuts texts at a delimiter and builds two checks on the resulting list: one takes the second of
 * exactly two parts, the other tests a dotted IPv4 address.
 */
#include "app/foundation/text_parsing.h"

#include "app/foundation/string_list_ex.h"

namespace text_parsing {

void Split(const CString& text, const CString& delimiter, CStringList& list) {
    if (delimiter.IsEmpty()) {
        list.AddTail(text);
        return;
    }
    CString rest = text;
    for (;;) {
        int at = rest.Find(delimiter);
        if (at < 0) {
            // Empty text also ends here and gives one empty part.
            list.AddTail(rest);
            return;
        }
        list.AddTail(rest.Left(at));
        rest.Delete(0, at + delimiter.GetLength());
        // With "=" as delimiter, "a=b=" ends here with two parts, so SecondToken still gives "b".
        if (rest.IsEmpty()) return;
    }
}

CString SecondToken(const CString& text, const CString& delimiter) {
    CStringListEx parts;
    Split(text, delimiter, parts);
    return parts.GetCount() == 2 ? CStringListEx::GetAtIndex(parts, 1) : CString();
}

bool IsValidIPAddress(const CString& text) {
    // A trailing '.' would vanish in the split below.
    if (text.IsEmpty() || text[text.GetLength() - 1] == L'.') return false;
    CStringListEx parts;
    Split(text, L".", parts);
    if (parts.GetCount() != 4) return false;
    for (POSITION pos = parts.GetHeadPosition(); pos;) {
        const CString& part = parts.GetNext(pos);
        // Two dots in a row give an empty part; with three digits at most, _wtoi sees no more than
        // 999 and cannot overflow.
        if (part.IsEmpty() || part.GetLength() > 3) return false;
        for (int i = 0; i < part.GetLength(); ++i)
            if (part[i] < L'0' || part[i] > L'9') return false;
        if (_wtoi(part) > 255) return false;
    }
    return true;
}

}  // namespace text_parsing
