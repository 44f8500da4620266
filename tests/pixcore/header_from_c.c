/* The engine's public header in a C translation unit: its records, codes and exports compile as C and
   link by their plain names. The C++ tests call these. */
#include <stdint.h>
#include <wchar.h>

#include "pixcore/pixcore.h"

int32_t PixcoreVersionFromC(int32_t version[4]) {
    __thermal_camera_isp_sdk_roi_statistics__ unused;
    (void)unused;
    return PXCORE_GetVersion(version);
}

const wchar_t* PixcoreErrorNameFromC(int32_t code) { return GetIspErrorCodeName(code); }
