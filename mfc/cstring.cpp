/*
 * Keeps text in one std::wstring and puts int indexes and null-tolerant arguments in front of it.
 * Positions and counts are checked or clamped before they reach the wstring, which would otherwise
 * throw or take a negative number as a huge one. Formatting runs from MsFormat into FormatV, which
 * measures first and then writes. GetBuffer and GetBufferSetLength lend the storage to a caller,
 * and ReleaseBuffer then sets the length.
 */
#include "mfc/cstring.h"

#include "common/ms_format.h"

#include <algorithm>
#include <cwctype>

CString::CString(const wchar_t* text, int length) {
    if (text && length > 0) text_.assign(text, static_cast<size_t>(length));
}

// The index equal to the length reads as NUL, so a scan may stop on the terminator as with a plain
// array.
wchar_t CString::GetAt(int index) const {
    return (index >= 0 && index < GetLength()) ? text_[static_cast<size_t>(index)] : L'\0';
}

void CString::SetAt(int index, wchar_t ch) {
    if (index >= 0 && index < GetLength()) text_[static_cast<size_t>(index)] = ch;
}

int CString::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t at = text_.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
    size_t at = text_.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(text_.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // Counted from the clamped first: on "abcdef", Mid(4, 10) becomes 4 and 2 and gives "ef".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(text_.substr(static_cast<size_t>(GetLength() - count)));
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength())
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

int CString::Insert(int index, const wchar_t* text) {
    index = std::clamp(index, 0, GetLength());
    if (text) text_.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    if (!oldText || !*oldText) return 0;
    std::wstring from(oldText), to(newText ? newText : L"");
    int replaced = 0;
    // The search resumes behind the inserted text, so a newText containing oldText still ends: "a"
    // to "aa" turns "aba" into "aabaa", two replacements.
    for (size_t at = text_.find(from); at != std::wstring::npos; at = text_.find(from, at + to.size())) {
        text_.replace(at, from.size(), to);
        ++replaced;
    }
    return replaced;
}

CString& CString::MakeUpper() {
    if (!text_.empty()) CharUpperBuffW(text_.data(), static_cast<DWORD>(text_.size()));
    return *this;
}

CString& CString::MakeLower() {
    if (!text_.empty()) CharLowerBuffW(text_.data(), static_cast<DWORD>(text_.size()));
    return *this;
}

CString& CString::Trim() {
    auto blank = [](wchar_t c) { return std::iswspace(c) != 0; };
    auto first = std::find_if_not(text_.begin(), text_.end(), blank);
    auto last = std::find_if_not(text_.rbegin(), text_.rend(), blank).base();
    // In all-blank text first is the end and last the beginning, hence the comparison.
    text_ = first < last ? std::wstring(first, last) : std::wstring();
    return *this;
}

// lstrcmpiW follows the user's locale, so its order can differ from that of Compare, which goes by
// character codes.
int CString::CompareNoCase(const wchar_t* other) const { return lstrcmpiW(text_.c_str(), other ? other : L""); }

CString MsFormat(const wchar_t* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

void CString::FormatV(const wchar_t* format, va_list args) {
    if (!format) {
        text_.clear();
        return;
    }
    va_list counting;
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the writing
    // pass.
    va_copy(counting, args);
    int needed = halvex::MsFormatCount(format, counting);
    va_end(counting);
    if (needed <= 0) {
        text_.clear();
        return;
    }
    // The extra place is for the NUL that MsFormatInto puts at the end; the resize below drops it
    // again.
    std::wstring buffer(static_cast<size_t>(needed) + 1, L'\0');
    int written = halvex::MsFormatInto(buffer.data(), buffer.size(), format, args);
    buffer.resize(written > 0 ? static_cast<size_t>(std::min(written, needed)) : 0);
    text_.swap(buffer);
}

wchar_t* CString::GetBuffer(int minLength) {
    // Only grows; the added characters are NUL, which lets ReleaseBuffer(-1) find the end of
    // shorter text.
    if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    text_.resize(static_cast<size_t>(std::max(length, 0)));
    return text_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        text_.resize(wcsnlen(text_.c_str(), text_.size()));
    } else {
        text_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
    }
}
