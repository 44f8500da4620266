// The loader's header first: it brings Winsock's header in before windows.h.
#include "ir_file_loader.h"
#include "frame_time.h"

#include <time.h>
#include <wchar.h>

CString FormatRecordingTime(int64_t seconds, int format) {
    static const wchar_t* const kFormats[] = {L"%Y/%m/%d %H:%M:%S", L"%d/%m/%Y %H:%M:%S", L"%m/%d/%Y %H:%M:%S"};
    // Keeps the index within the three entries of kFormats.
    if (format < 0 || format > 2) return CString();
    const __time64_t time = seconds;
    struct tm local {};
    // Fills a struct of the caller's own, so threads can format times side by side; a negative
    // time is refused and gives the empty text.
    if (_localtime64_s(&local, &time) != 0) return CString();
    wchar_t text[64];
    if (wcsftime(text, sizeof text / sizeof text[0], kFormats[format], &local) == 0) return CString();
    return CString(text);
}

CString FormatFrameTime(const IRFileLoader& loader, int format) {
    // The loader's time is an atomic, so the stream thread may read on meanwhile.
    return FormatRecordingTime(loader.GetFrameTime(), format);
}
