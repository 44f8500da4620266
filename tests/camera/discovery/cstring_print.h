#pragma once
// Failure messages show a CString as its text.
#include "mfc/conversion.h"

#include <ostream>

inline void PrintTo(const CString& text, std::ostream* out) { *out << '"' << CW2A(text, CP_UTF8).str() << '"'; }
