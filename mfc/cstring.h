#pragma once
// Wide string of the class-library stand-in. Each object owns its buffer (no
// sharing), so different threads may copy different objects freely.
#include <windows.h>
#include <atomic>
#include <cstdarg>
#include <string>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : text_(text ? text : L"") {}
    CString(const wchar_t* text, int length);
    CString(wchar_t ch, int repeat = 1) : text_(repeat > 0 ? repeat : 0, ch) {}
    CString(const std::wstring& text) : text_(text) {}

    operator const wchar_t*() const { return text_.c_str(); }
    const wchar_t* GetString() const { return text_.c_str(); }
    const std::wstring& str() const { return text_; }

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    wchar_t GetAt(int index) const;
    wchar_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, wchar_t ch);

    // -1 when not found; a start beyond the end finds nothing.
    int Find(const wchar_t* sub, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    // Returns the new length.
    int Delete(int index, int count = 1);
    int Insert(int index, const wchar_t* text);
    int Replace(const wchar_t* oldText, const wchar_t* newText);

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();

    int Compare(const wchar_t* other) const { return text_.compare(other ? other : L""); }
    int CompareNoCase(const wchar_t* other) const;

    // printf-style with the Microsoft meaning of the conversions: %s takes a
    // wide string, %hs a narrow one. A CString argument is passed as its text.
    template <class... Args>
    void Format(const wchar_t* format, const Args&... args);
    template <class... Args>
    void AppendFormat(const wchar_t* format, const Args&... args);
    void FormatV(const wchar_t* format, va_list args);

    // For Win32 calls that fill a caller buffer: ReleaseBuffer(-1) cuts at the
    // first NUL, ReleaseBuffer(n) keeps n characters.
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const wchar_t* text) {
        text_ = text ? text : L"";
        return *this;
    }
    CString& operator=(wchar_t ch) {
        text_.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& other) {
        text_ += other.text_;
        return *this;
    }
    CString& operator+=(const wchar_t* text) {
        if (text) text_ += text;
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        text_ += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    friend CString operator+(const CString& a, const wchar_t* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const wchar_t* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, wchar_t b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(wchar_t a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }

private:
    std::wstring text_;
};

// printf-style formatting of C variadic arguments (Microsoft meaning of %s).
CString MsFormat(const wchar_t* format, ...);

// Arguments of the Format family: a CString goes through "..." as its text
// pointer; anything else must be a plain value.
inline const wchar_t* FormatArg(const CString& text) { return text.GetString(); }
template <class T>
T FormatArg(const std::atomic<T>& value) {
    return value.load();
}
template <class T>
T FormatArg(T value) {
    static_assert(std::is_trivially_copyable_v<T>, "pass .GetString() or a plain value to a printf-style format");
    return value;
}

template <class... Args>
void CString::Format(const wchar_t* format, const Args&... args) {
    *this = MsFormat(format, FormatArg(args)...);
}

template <class... Args>
void CString::AppendFormat(const wchar_t* format, const Args&... args) {
    *this += MsFormat(format, FormatArg(args)...);
}
