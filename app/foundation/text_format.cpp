/*
 * Expands a translated text by copying it character by character and handing each matched
 * conversion, one at a time, to swprintf through Print. An argument is used up only when its
 * conversion succeeds, so an unmatched '%' does not shift the later ones.
 */
#include "app/foundation/text_format.h"

#include <cwchar>
#include <string>

namespace {

bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }

// One conversion into a buffer that grows until the whole result fits.
template <class T>
bool Print(std::wstring& out, const std::wstring& directive, T value) {
    // Sizes run 256, 1024 and so on up to 1048576 characters; swprintf returns a negative value
    // when the result does not fit, which leads to the next size.
    for (size_t size = 256; size <= (1u << 20); size *= 4) {
        out.assign(size, L'\0');
        int written = swprintf(out.data(), size, directive.c_str(), value);
        if (written >= 0 && static_cast<size_t>(written) < size - 1) {
            out.resize(static_cast<size_t>(written));
            return true;
        }
    }
    return false;
}

}  // namespace

CString FormatText(const CString& format, std::initializer_list<TextArg> args) {
    const wchar_t* f = format.GetString();
    const size_t n = wcslen(f);
    auto next = args.begin();
    std::wstring out;
    for (size_t i = 0; i < n;) {
        if (f[i] != L'%') {
            out += f[i++];
            continue;
        }
        if (i + 1 < n && f[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        // Flags, width and precision (digits only: '*' would take an argument).
        size_t j = i + 1;
        while (j < n && IsFlag(f[j])) ++j;
        while (j < n && iswdigit(f[j])) ++j;
        if (j < n && f[j] == L'.') {
            ++j;
            while (j < n && iswdigit(f[j])) ++j;
        }
        std::wstring directive(f + i, f + j);
        // Steps over the l of %ls; the directive was cut before it, so both spellings continue
        // with the same text.
        if (j < n && f[j] == L'l' && j + 1 < n && f[j + 1] == L's') ++j;
        const wchar_t conv = j < n ? f[j] : 0;
        bool done = false;
        // A directive of 16 or more characters, such as one with a very long width, is printed as
        // it stands.
        if (next != args.end() && directive.size() < 16) {
            std::wstring piece;
            bool ok = false;
            if ((conv == L'd' || conv == L'i' || conv == L'u' || conv == L'x' || conv == L'X') &&
                std::holds_alternative<int>(*next)) {
                ok = Print(piece, directive + conv, std::get<int>(*next));
            } else if ((conv == L'f' || conv == L'e' || conv == L'g') && std::holds_alternative<double>(*next)) {
                ok = Print(piece, directive + conv, std::get<double>(*next));
            } else if (conv == L's' && std::holds_alternative<CString>(*next)) {
                // Wide text whatever the runtime's reading of %s.
                ok = Print(piece, directive + L"ls", std::get<CString>(*next).GetString());
            }
            if (ok) {
                out += piece;
                ++next;
                i = j + 1;
                done = true;
            }
        }
        // Only the '%' is copied; the rest follows as plain text, so "%n %d" with 5 gives "%n 5".
        if (!done) out += f[i++];
    }
    return CString(out.c_str());
}
