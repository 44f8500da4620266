/*
 * Checks only that a buffer was passed; the code is ignored and no text is written.
 */
#include "qvlink/qvlink.h"

extern "C" IRF_STATUS GetError(int, char* buffer) { return buffer ? IRF_NO_ERROR : IRF_BUFFER_ERROR; }
