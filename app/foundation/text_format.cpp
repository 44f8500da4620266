#include "app/foundation/text_format.h"

namespace {

CString ReplaceFirst(const CString& format, const wchar_t* conversion, const CString& value) {
    const int at = format.Find(conversion);
    if (at < 0) return format;
    return format.Left(at) + value + format.Mid(at + 2);
}

}  // namespace

CString FormatTextString(const CString& format, const CString& value) { return ReplaceFirst(format, L"%s", value); }

CString FormatTextInt(const CString& format, int value) {
    CString number;
    number.Format(L"%d", value);
    return ReplaceFirst(format, L"%d", number);
}
