#pragma once
// Narrow <-> wide conversions. The code page is always the caller's choice
// (CP_ACP, CP_THREAD_ACP, CP_UTF8...): the settings file and the log depend on
// which one is used.
#include "mfc/cstring.h"

#include <string>

std::string WideToMultiByte(const wchar_t* text, UINT codePage);
std::string WideToMultiByte(const CString& text, UINT codePage);
CString MultiByteToWide(const char* text, UINT codePage);
CString MultiByteToWide(const std::string& text, UINT codePage);

// Temporary converters in the style of the class library's conversion macros.
class CW2A {
public:
    CW2A(const wchar_t* text, UINT codePage) : text_(WideToMultiByte(text, codePage)) {}
    operator const char*() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

class CA2W {
public:
    CA2W(const char* text, UINT codePage) : text_(MultiByteToWide(text, codePage)) {}
    operator const wchar_t*() const { return text_; }
    const CString& str() const { return text_; }

private:
    CString text_;
};
