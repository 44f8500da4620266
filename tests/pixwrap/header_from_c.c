/* The wrapper's public header in a C translation unit; the C++ tests call this. */
#include <stdint.h>

#include "pixwrap/pixwrap.h"

PXCORE_RESULT PixwrapVersionFromC(int32_t wrapperVersion[4], int32_t engineVersion[4]) {
    return PXAPI_GetVersion(wrapperVersion, engineVersion);
}
