#pragma once
#include <windows.h>

// Error and information boxes before any window of the application exists;
// the caption is the application's name.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK);
