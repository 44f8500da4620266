#pragma once
// Splitting texts at a delimiter, and the checks built on it.
#include "mfc/cstring.h"
#include "mfc/string_list.h"

namespace text_parsing {

// Appends the parts of text between delimiters; a trailing delimiter adds no empty part; an empty delimiter
// gives the whole text as one part.
void Split(const CString& text, const CString& delimiter, CStringList& list);
// The second part when there are exactly two, else "".
CString SecondToken(const CString& text, const CString& delimiter);
// Four dot-separated parts of 1 to 3 decimal digits, each at most 255.
bool IsValidIPAddress(const CString& text);

}  // namespace text_parsing
