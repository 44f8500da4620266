#pragma once
// Where the panels' texts come from: the language module, or a test's table.
#include "mfc/cstring.h"

#include <functional>

// A UI text by number; empty when there is none.
using TextLookup = std::function<CString(UINT id)>;
// The language module's texts (MyHelper::GetResString).
TextLookup LanguageTexts();
