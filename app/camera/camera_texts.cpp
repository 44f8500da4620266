/*
 * Turns numeric results into fixed texts: two lookups word the failures of the SDK and of the
 * engine, two name compute devices for the log. Each returns a string literal, so the caller frees
 * nothing and the pointer stays valid. None returns null, because an unlisted number falls to the
 * default.
 */
#include "app/camera/camera_texts.h"

// Success is 1 on this scale, so 0 does not count as success: it falls through to "Unknown
// Error.".
const wchar_t* SdkStatusText(int status) {
    switch (status) {
        case 1:
        case -100: return L"";
        case -1: return L"Invalid Handle.";
        case -2: return L"File Open Error.";
        case -3: return L"File Close Error.";
        case -4: return L"QTF File Read Error.";
        case -5: return L"File Stream Buffer Allocation Error.";
        case -6: return L"End of QTF File.";
        case -7: return L"Begin of QTF File.";
        case -8: return L"QTF File Write Error.";
        case -9: return L"Not Found WS2_32.dll.";
        case -10: return L"Connection error from a Camera.";
        case -11: return L"Disconnected from a Camera.";
        case -12: return L"Unknown Network Packet ID.";
        case -13: return L"Message Sending Error.";
        case -14: return L"First Frame size Error.";
        case -15: return L"Image Filter Size Error.";
        case -16: return L"Image Frame Count is Bigger than Limit.";
        case -17: return L"Palette File open Error.";
        case -18: return L"QTF File Signature Error.";
        case -19: return L"Unsupported Filter Type.";
        case -20: return L"Unsupported Packet Type.";
        case -1000: return L"Buffer Allocation Error.";
        case -1001: return L"Invalid API Parameter.";
        case -1002: return L"INvalid Model Type.";
        case -1003: return L"Unsupported Model Type.";
        case -1004: return L"Not Enough memory.";
        case -1005: return L"Error Packet size.";
        default: return L"Unknown Error.";
    }
}

// A scale of its own, not to be mixed with the SDK statuses: success is 2 here, and -1 means
// ISP_ERROR where SdkStatusText(-1) gives "Invalid Handle.".
const wchar_t* EngineErrorName(int32_t code) {
    switch (code) {
        case 2: return L"SUCCESS";
        case 1: return L"CANCEL";
        case 0: return L"NONE";
        case -1: return L"ISP_ERROR";
        case -2: return L"ISP_OBJECT_NOT_FOUND";
        case -3: return L"INVALID_BITS_PIXEL";
        case -4: return L"INVALID_CORR_INFO";
        case -5: return L"INVALID_NOTIFY_MODE";
        case -6: return L"INVALID_PARAM";
        case -7: return L"INVALID_PLATFORM";
        case -8: return L"INVALID_ROI_RANGE";
        case -9: return L"INVALID_ROI_TYPE";
        case -10: return L"INVALID_SPAN";
        case -11: return L"INVALID_TARGET_MODEL";
        // -12 and -15 have no case, so they end in the default text.
        case -13: return L"COPY_FAILURE";
        case -14: return L"DELETE_ISP_OBJECT_FAILURE";
        case -16: return L"KERNEL_FAIL";
        case -17: return L"READ_PALETTE_FILE_FAILURE";
        case -18: return L"CL_ERROR";
        default: return L"UNKOWN ERROR CODE";
    }
}

const wchar_t* PlatformTypeName(int32_t type) {
    switch (type) {
        case 0: return L"Intel";
        case 1: return L"NVIDIA";
        case 2: return L"AMD";
        default: return L"";
    }
}

// Numbered apart from the platform types: 1 is a GPU here but NVIDIA in PlatformTypeName.
const wchar_t* DeviceTypeName(int32_t type) {
    switch (type) {
        case 0: return L"CPU";
        case 1: return L"GPU";
        case 2: return L"ACCELERATOR";
        default: return L"";
    }
}
