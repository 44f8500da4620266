#pragma once
// Which face draws a text that may hold a path. Korean fonts draw 0x5C as the won sign, which a Korean reader
// takes for the path separator and an English one does not: with the Latin separator on (the English UI), a
// text that holds one is drawn in font slot 4's face (a system Latin font) instead of the font asked for, and
// every other text keeps its font.
#include "mfc/cstring.h"

void SetLatinPathSeparator(bool on);
CString FontForText(const CString& fontName, const CString& text);
// The face for a box whose text is typed and may be a path (an address, a file).
inline CString FontForPaths(const CString& fontName) { return FontForText(fontName, L"\\"); }
