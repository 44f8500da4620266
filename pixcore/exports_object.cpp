// Object creation, deletion, configuration and version exports.
#include <windows.h>

#include <cwchar>
#include <memory>
#include <new>

#include "common/module_version.h"
#include "diagnostics.h"
#include "ispvar.h"
#include "module_state.h"
#include "object_registry.h"

using namespace pixcore;

namespace {

// A side of 0 passes. The sides are compared first, then the product is formed in 64 bits, so it
// cannot wrap before the test against kMaxPixels.
bool SizeAccepted(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return false;
    // Every buffer's element and byte count must stay within i32.
    return width <= kMaxSide && height <= kMaxSide && static_cast<int64_t>(width) * height <= kMaxPixels;
}

// The half-made object, if any, is destroyed before the failure is logged.
PXCORE_HANDLE CreateFailed(std::unique_ptr<ISPVAR> object = nullptr) {
    // Without this the parameter would hold the object until the function returns, after the
    // message.
    object.reset();
    LogMessage(L"Create Object Fail", L"PXCORE_CreateObject", 141);
    return 0;
}

}  // namespace

// Returns 0 on every handled failure, with the reason in *code. Registration comes last, so a
// handle is given out only for an object that is initialised and has its palettes.
extern "C" PXCORE_HANDLE PXCORE_CreateObject(const __thermal_camera_isp_initial_configuration__* config, void* owner,
                                             __thermal_camera_isp_sdk_error_code__* code) {
    LogMessage(L"Create Object Start", L"PXCORE_CreateObject", 82);
    int32_t version[4];
    halvex::ReadModuleVersion(static_cast<HMODULE>(ModuleHandle()), version);
    // Four int32_t values take at most 11 characters each, so the text needs at most 17 + 44 + 3 =
    // 64 plus the terminator.
    wchar_t text[256];
    swprintf(text, 256, L"Pixcore version: %d.%d.%d.%d", version[0], version[1], version[2], version[3]);
    LogMessage(text, L"PXCORE_CreateObject", 91);

    __thermal_camera_isp_sdk_error_code__ ignored;
    // Callers may pass null for code; the local takes the writes, so no later step has to test it.
    if (!code) code = &ignored;
    if (!config || !SizeAccepted(config->width, config->height)) {
        *code = INVALID_PARAM;
        return CreateFailed();
    }

    std::unique_ptr<ISPVAR> object(new (std::nothrow) ISPVAR());
    if (!object) {
        *code = ISP_ERROR;
        return CreateFailed();
    }
    object->Initialise(*config);
    // Initialise reports through ready and status. The status must be copied out before the move
    // below, since CreateFailed destroys the object.
    if (object->ready == 0) {
        *code = static_cast<__thermal_camera_isp_sdk_error_code__>(object->status);
        return CreateFailed(std::move(object));
    }
    object->owner = owner;
    const int32_t loaded = object->LoadPalettes(ModuleHandle());
    if (loaded != SUCCESS) {
        *code = static_cast<__thermal_camera_isp_sdk_error_code__>(loaded);
        return CreateFailed(std::move(object));
    }
    PXCORE_HANDLE handle = 0;
    try {
        // Making the shared_ptr allocates its control block, so this can throw even though the
        // object already exists.
        handle = RegisterObject(std::shared_ptr<ISPVAR>(std::move(object)));
    } catch (const std::bad_alloc&) {
        // No exception may leave a C export; the object went with the failed listing.
        *code = ISP_ERROR;
        return CreateFailed();
    }
    *code = SUCCESS;
    LogMessage(L"Create Object Success", L"PXCORE_CreateObject", 132);
    return handle;
}

extern "C" PXCORE_RESULT PXCORE_DeleteObject(PXCORE_HANDLE handle) {
    LogMessage(L"Delete Object Start", L"ISP_DeleteObject", 1192);
    if (!DestroyObject(handle)) {
        LogError(L"Fail to DeleteObject", L"ISP_DeleteObject", 1214);
        return DELETE_ISP_OBJECT_FAILURE;
    }
    LogMessage(L"Delete Object Finish", L"ISP_DeleteObject", 1208);
    return SUCCESS;
}

// Needs no handle, so it works before any object is created; the array must have room for four
// values.
extern "C" PXCORE_RESULT PXCORE_GetVersion(int32_t version[4]) {
    if (!version) return INVALID_PARAM;
    halvex::ReadModuleVersion(static_cast<HMODULE>(ModuleHandle()), version);
    return SUCCESS;
}
