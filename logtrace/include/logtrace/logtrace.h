/* Logtrace: named debug objects that write time-stamped diagnostic lines to the
   debugger, to a daily UTF-16 log file or to a named pipe read by a console viewer.
   Every text is a NUL-terminated UTF-16 string; handles are plain 64-bit values. */
#ifndef LOGTRACE_H
#define LOGTRACE_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t LGHANDLE;

/* Output modes of a debug object. */
enum {
    LG_MODE_DEBUGGER = 0,    /* OutputDebugString */
    LG_MODE_FILE = 1,        /* LOG\<prefix>_YYYYMMDD.log in the directory current at load */
    LG_MODE_GLOBAL_PIPE = 2, /* the process-wide pipe "qv_global" */
    LG_MODE_OWN_PIPE = 3     /* a pipe and viewer of the object's own */
};

/* Answers for an unknown handle. */
enum { LG_UNKNOWN_MODE = 4, LG_UNKNOWN_FORMAT = 8 };

/* Limits in UTF-16 characters. */
enum {
    LG_NAME_MAX = 127,   /* longest name accepted */
    LG_PREFIX_MAX = 259, /* longest log-file prefix accepted */
    LG_TEXT_MAX = 512,   /* longest text or format string accepted */
    LG_LINE_MAX = 1023   /* longest line, time stamp and CR LF included */
};

/* Returns the new object's handle, or 0. prefix may be null. */
LGHANDLE LGAPI_CreateObject(const wchar_t* name, int mode, int format, const wchar_t* prefix);
void LGAPI_DeleteObject(LGHANDLE handle);

/* 1 done; 0 for an unknown handle or when the new target could not be opened
   (the object then falls back to mode 0). */
int LGAPI_SetOutputMode(LGHANDLE handle, int mode);
/* The mode, or LG_UNKNOWN_MODE. */
int LGAPI_GetOutputMode(LGHANDLE handle);
/* 1, or 0 for an unknown handle; the format is stored unchecked. */
int LGAPI_SetOutputFormat(LGHANDLE handle, int format);
/* The format, or LG_UNKNOWN_FORMAT. */
int LGAPI_GetOutputFormat(LGHANDLE handle);

/* Each returns 1 when a line was written, else 0. level 0..3 picks the colour of a pipe record.
   Format strings follow the Microsoft C runtime: %s is a wide string, %hs a narrow one. */
int LGAPI_DebugOutputMessage(LGHANDLE handle, int level, const wchar_t* text);
int LGAPI_DebugOutputFormat(LGHANDLE handle, int level, const wchar_t* format, ...);
int LGAPI_DebugOutputTraceInfo(LGHANDLE handle, int level, const wchar_t* className, const wchar_t* functionName,
                               int lineNumber, const wchar_t* format, ...);

/* The system's US-English text of an error code, cut at its first line break.
   allocate == 0: the text goes into buffer (bufferChars characters).
   allocate != 0: buffer is really a wchar_t** that receives a LocalAlloc'd text (free with LocalFree).
   Returns 1, or 0 when the system has no text. Both names are the same function. */
int LGAPI_GerneralFormatMessage(uint32_t errorCode, int allocate, uint32_t bufferChars, wchar_t* buffer);
int LGAPI_WinsockFormatMessage(uint32_t errorCode, int allocate, uint32_t bufferChars, wchar_t* buffer);

/* 1 when the address's page is PAGE_READONLY or PAGE_EXECUTE_READ (a read-write page gives 0). */
int LGAPI_IsReadableMemory(const void* address);
/* 1 when the address's page is PAGE_READWRITE or PAGE_EXECUTE_READWRITE. */
int LGAPI_IsWritableMemory(const void* address);

#ifdef __cplusplus
}
#endif

#endif /* LOGTRACE_H */
