#include "app/panels/panel_texts.h"

#include "app/foundation/my_helper.h"

TextLookup LanguageTexts() {
    return [](UINT id) { return MyHelper::GetInstance().GetResString(id); };
}

CString SubstituteConversion(const CString& format, wchar_t conversion, const CString& value) {
    CString out;
    bool substituted = false;
    const int n = format.GetLength();
    for (int i = 0; i < n; ++i) {
        const wchar_t c = format[i];
        if (c != L'%' || i + 1 >= n) {
            out += c;
            continue;
        }
        const wchar_t next = format[i + 1];
        if (next == L'%') {
            out += L'%';
            ++i;
        } else if (next == conversion && !substituted) {
            out += value;
            substituted = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
