#pragma once
// Texts of the panels: where they come from (the language module, or a test's table) and the one safe way to
// use a translated text as a format.
#include "mfc/cstring.h"

#include <functional>

// A UI text by number; empty when there is none.
using TextLookup = std::function<CString(UINT id)>;
// The language module's texts (MyHelper::GetResString).
TextLookup LanguageTexts();

// A translated text used as a format with one value: the first occurrence of the expected conversion
// (%s, %d, ...) takes the value, "%%" gives "%", and every other "%" is printed as it stands. A text that
// carries a conversion nobody passes can then never make the formatter read an argument that is not there.
CString SubstituteConversion(const CString& format, wchar_t conversion, const CString& value);
