#pragma once
// The recording time of a played frame as the playback bar shows it.
#include <cstdint>

#include "mfc/cstring.h"

class IRFileLoader;

// seconds since 1970 UTC in local time, by the TIMESTAMP_FORMAT setting: 0 "%Y/%m/%d %H:%M:%S",
// 1 "%d/%m/%Y %H:%M:%S", 2 "%m/%d/%Y %H:%M:%S". Another format, or a time the runtime cannot convert
// (the value comes from the file), gives an empty text.
CString FormatRecordingTime(int64_t seconds, int format);
// The time of the frame that the loader read last.
CString FormatFrameTime(const IRFileLoader& loader, int format);
