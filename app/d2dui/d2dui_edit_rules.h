#pragma once
// The edit boxes' rules apart from their windows: the numeric key filter,
// the thousands grouping of typed numbers, the font face copy and where the
// text line sits.
#include "mfc/cstring.h"

#include <windows.h>

// Keys a number box lets through: digits (main and keypad), minus and point of both, editing and caret keys.
// Up, Down, Tab and letters are filtered (Tab, though, leaves the box).
bool IsNumericEditKey(UINT key);
// "1234567" -> "1,234,567"; commas already in the text are ignored. Not a number gives "". Any length of
// digits fits: the buffer is sized by asking first.
CString GroupDigits(const CString& text);
// The face name into the font record, cut to what fits with its terminator.
void CopyFaceName(LOGFONTW& font, const CString& face);
// The formatting rectangle for a text line of height h: half a line down from the top, 5 in from each side.
RECT EditTextRect(const RECT& client, int textHeight);
