#pragma once
// Texts of the language module that carry a value: a translator writes the text, so it may hold a stray "%"
// or a conversion that does not match what the program passes. Only the first expected conversion is
// replaced; every other "%" stays as it is, so a mistaken text can never read an argument that is not there.
#include "mfc/cstring.h"

// The first "%s" of format replaced by value.
CString FormatTextString(const CString& format, const CString& value);
// The first "%d" of format replaced by value in decimal.
CString FormatTextInt(const CString& format, int value);
