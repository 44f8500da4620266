#pragma once
// Folders and file names of every output kind, and the path forms the writers' libraries need.
#include "mfc/cstring.h"

#include <windows.h>

#include <string>

// One local clock reading gives both the date folder and the time in the name, so that a name made at
// midnight never straddles two days.
SYSTEMTIME LocalNameTime();
// "<base>\<YYYYMMDD>\<kind>".
CString KindFolder(const CString& basePath, const SYSTEMTIME& time, const wchar_t* kind);
// "HHMMSS".
CString NameClock(const SYSTEMTIME& time);

// A text that goes into a file name (a ROI name, the camera address): \ / : * ? " < > | and control
// characters become "_", so that no name leaves its folder, names a stream or fails every write.
CString SafeNamePart(const CString& text);

// The path itself when nothing is there, else the first of "<stem>_1<ext>", "<stem>_2<ext>", ... that is free:
// a recording started in the same second as the last one does not overwrite it.
CString FirstFreePath(const CString& path);

// Creates every missing level of the folder; true when it is a folder afterwards.
bool MakeFolder(const CString& folder);
// The folder part of a path ("" when it has none).
CString FolderOf(const CString& path);

// The path in the ANSI code page, for the libraries that take no other (OpenCV's video writer, Qvlink's
// .qtf files). False when a character has no ANSI form or the result would not fit MAX_PATH: the caller
// treats it as a failure to create the file, never a truncated name.
bool AnsiPath(const CString& path, std::string& out);

// ANSI bytes of text for a fixed field of size bytes (terminator included), cut at a character boundary.
std::string AnsiField(const CString& text, size_t size);
