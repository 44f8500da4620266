#pragma once
// The text with id 30001 of the test language modules.
inline const wchar_t kLongText[] =
    L"Line 00 of a text longer than two hundred and fifty-six characters. Line 01 of a text longer than two hundred "
    L"and fifty-six characters. Line 02 of a text longer than two hundred and fifty-six characters. Line 03 of a text "
    L"longer than two hundred and fifty-six characters. Line 04 of a text longer than two hundred and fifty-six "
    L"characters. Line 05 of a text longer than two hundred and fifty-six characters. ";
