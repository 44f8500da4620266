#pragma once
// The parts of a resolve reply that come from the network: the instance's full name and its TXT record.
#include "app/camera/discovery/camera_info.h"

#include <cstddef>

// Fills info from the record's entries (a length byte, then that many bytes). Keys it does not know are ignored;
// a key given twice keeps the last value. Walks no further than length, whatever the length bytes claim.
void ReadCameraTxt(const unsigned char* txt, size_t length, CameraInfo& info);

// True when the full name holds at least three dots that are not escaped, within its first 1,008 characters. A
// backslash escapes the character after it, so in "\\." the backslash is escaped and the dot counts.
bool IsCameraServiceName(const char* fullname);
