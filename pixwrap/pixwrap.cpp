// PXAPI_ exports: check the wrapper object, then hand the call to the engine with its handle.
#include <windows.h>

#include <cstdlib>

#include "common/module_version.h"
#include "pixwrap/pixwrap.h"
#include "wrapper_object.h"

using pixwrap::WrapperObject;

namespace {

// Null -> INVALID_PARAM; a back end other than the CPU -> INVALID_PLATFORM; otherwise SUCCESS and the
// engine handle.
PXCORE_RESULT Resolve(PXAPI_OBJECT object, PXCORE_HANDLE& handle) {
    // The object must come from PXAPI_CreateObject and must not have been deleted yet; null is the
    // one bad pointer that can be recognised here.
    if (!object) return INVALID_PARAM;
    const auto* wrapper = static_cast<const WrapperObject*>(object);
    // PXAPI_CreateObject frees an object with another back end instead of returning it, so objects
    // it hands out pass this test as long as nobody writes to them.
    if (wrapper->backEnd != 0) return INVALID_PLATFORM;
    // Written on success alone, so callers must test the result before they use the handle.
    handle = wrapper->engineHandle;
    return SUCCESS;
}

// Compute devices do not exist here; every such call succeeds and touches nothing.
PXCORE_RESULT NoComputeDevice() { return SUCCESS; }

}  // namespace

// Declares handle in the calling function, so it can stand there once and must be the last
// statement. The call is pasted in as text and therefore runs after Resolve has filled handle;
// when Resolve fails, its code is returned and the engine is not entered. The remaining arguments
// go to the engine as they came, with no check at this level.
#define PXAPI_FORWARD(object, call)                                              \
    PXCORE_HANDLE handle = 0;                                                    \
    if (const PXCORE_RESULT r = Resolve(object, handle); r != SUCCESS) return r; \
    return call

extern "C" {

// Builds the wrapper first and the engine object second, since the engine call takes the wrapper's
// address. The outcome is read from *code: a failing path returns null and keeps no wrapper
// allocated, and a caller that gets an object has to give it back through PXAPI_DeleteObject.
PXAPI_OBJECT PXAPI_CreateObject(const __thermal_camera_isp_initial_configuration__* config,
                                __thermal_camera_isp_sdk_error_code__* code) {
    // A caller may pass null for code; the local takes its place so that the steps below can write
    // and test *code without asking again.
    __thermal_camera_isp_sdk_error_code__ ignored;
    if (!code) code = &ignored;
    if (!config) {
        *code = INVALID_PARAM;
        return nullptr;
    }
    *code = SUCCESS;
    // Zeroed memory keeps engineHandle at 0 until the engine answers. It comes from calloc, so the
    // matching release is free and not delete.
    auto* wrapper = static_cast<WrapperObject*>(std::calloc(1, sizeof(WrapperObject)));
    if (!wrapper) {
        *code = ISP_ERROR;
        return nullptr;
    }
    wrapper->backEnd = config->backEnd;
    // With backEnd 1, for example, *code becomes INVALID_PLATFORM, the engine is not called and
    // the block below frees the wrapper.
    if (wrapper->backEnd != 0) {
        *code = INVALID_PLATFORM;
    } else {
        wrapper->engineHandle = PXCORE_CreateObject(config, wrapper, code);
    }
    // The refused back end and the engine's failure both arrive here. The decision rests on *code
    // and not on the handle's value.
    if (*code != SUCCESS) {
        std::free(wrapper);
        return nullptr;
    }
    return wrapper;
}

// Does not go through Resolve, because the wrapper has to be freed whatever its back end or the
// engine's answer. After a call with a non-null object the pointer is dead even when the result is
// an error, so a failed delete must not be retried.
PXCORE_RESULT PXAPI_DeleteObject(PXAPI_OBJECT object) {
    if (!object) return INVALID_PARAM;
    auto* wrapper = static_cast<WrapperObject*>(object);
    PXCORE_RESULT result = SUCCESS;
    // The handle is read out of the wrapper, so this has to come before the free.
    if (wrapper->backEnd == 0) result = PXCORE_DeleteObject(wrapper->engineHandle);
    std::free(wrapper);
    // The engine's refusal (DELETE_ISP_OBJECT_FAILURE, an engine handle it no longer knows) is passed on
    // rather than hidden.
    return result;
}

PXCORE_RESULT PXAPI_GetInitCfg(PXAPI_OBJECT object, __thermal_camera_isp_initial_configuration__* config) {
    PXAPI_FORWARD(object, PXCORE_GetInitCfg(handle, config));
}

// Needs no object, since no engine call follows; the parameter is unnamed because nothing reads or
// writes it.
PXCORE_RESULT PXAPI_InitOpenCLContext(__thermal_camera_isp_cl_context_configuration__*) { return NoComputeDevice(); }
PXCORE_RESULT PXAPI_DestroyOpenCLContext(__thermal_camera_isp_cl_context_configuration__*) { return NoComputeDevice(); }
// The count keeps whatever the caller stored there, so a caller that wants to read 0 must set it
// beforehand.
PXCORE_RESULT PXAPI_GetCLDeviceCounts(int*) { return NoComputeDevice(); }
PXCORE_RESULT PXAPI_GetCLDeviceInfoList(__thermal_camera_isp_cl_device_information__*, int*) {
    return NoComputeDevice();
}

// Takes no object, so it can be called before PXAPI_CreateObject. The wrapper's version is read
// before the engine is asked, so that step has already run when the engine returns an error.
PXCORE_RESULT PXAPI_GetVersion(int32_t wrapperVersion[4], int32_t engineVersion[4]) {
    if (!wrapperVersion) return INVALID_PARAM;
    // The handle noted at process attach names this DLL; a null module would mean the host
    // program's executable to the Windows lookup functions.
    halvex::ReadModuleVersion(static_cast<HMODULE>(pixwrap::ModuleHandle()), wrapperVersion);
    return PXCORE_GetVersion(engineVersion);
}

PXCORE_RESULT PXAPI_GetROI(PXAPI_OBJECT object, __thermal_camera_isp_sdk_roi_config_param__* roi, int index) {
    PXAPI_FORWARD(object, PXCORE_GetROI(handle, roi, index));
}

PXCORE_RESULT PXAPI_SetROI(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index) {
    PXAPI_FORWARD(object, PXCORE_SetROI(handle, roi, index));
}

PXCORE_RESULT PXAPI_GetIsotherm(PXAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param__* iso, int index) {
    PXAPI_FORWARD(object, PXCORE_GetIsotherm(handle, iso, index));
}

PXCORE_RESULT PXAPI_SetIsotherm(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                int index) {
    PXAPI_FORWARD(object, PXCORE_SetIsotherm(handle, iso, index));
}

PXCORE_RESULT PXAPI_GetIsotherm_v2(PXAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index) {
    PXAPI_FORWARD(object, PXCORE_GetIsotherm_v2(handle, iso, index));
}

PXCORE_RESULT PXAPI_SetIsotherm_v2(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index) {
    PXAPI_FORWARD(object, PXCORE_SetIsotherm_v2(handle, iso, index));
}

PXCORE_RESULT PXAPI_GetPalette(PXAPI_OBJECT object, __thermal_camera_isp_sdk_palette_config_param__* palette) {
    PXAPI_FORWARD(object, PXCORE_GetPalette(handle, palette));
}

PXCORE_RESULT PXAPI_SetPalette(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_palette_config_param__* palette) {
    PXAPI_FORWARD(object, PXCORE_SetPalette(handle, palette));
}

PXCORE_RESULT PXAPI_GetPaletteBuf(PXAPI_OBJECT object, uint8_t* paletteOut) {
    PXAPI_FORWARD(object, PXCORE_GetPaletteBuf(handle, paletteOut));
}

// mirror and flip are both int, so the compiler cannot catch a swap between them.
PXCORE_RESULT PXAPI_MirrorFlip(PXAPI_OBJECT object, uint16_t* rawFrame, int mirror, int flip) {
    PXAPI_FORWARD(object, PXCORE_MirrorFlip(handle, rawFrame, mirror, flip));
}

PXCORE_RESULT PXAPI_Raw2Temp(PXAPI_OBJECT object, float* temperatures, const uint16_t* rawFrame, int rangeIndex) {
    PXAPI_FORWARD(object, PXCORE_Raw2Temp(handle, temperatures, rawFrame, rangeIndex));
}

PXCORE_RESULT PXAPI_Raw2TempSingle(PXAPI_OBJECT object, float* temperature, uint16_t raw,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex) {
    PXAPI_FORWARD(object, PXCORE_Raw2TempSingle(handle, temperature, raw, correction, rangeIndex));
}

PXCORE_RESULT PXAPI_Temp2RawSingle(PXAPI_OBJECT object, uint16_t* raw, float temperature,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex) {
    PXAPI_FORWARD(object, PXCORE_Temp2RawSingle(handle, raw, temperature, correction, rangeIndex));
}

PXCORE_RESULT PXAPI_TempCorr(PXAPI_OBJECT object, float* temperatures,
                             const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                             int rangeIndex) {
    PXAPI_FORWARD(object, PXCORE_TempCorr(handle, temperatures, correction, rangeIndex));
}

// Passes a const source and a separate destination, where PXAPI_TempCorr hands over one writable
// buffer. rangeIndex comes before roiIndex, and both are plain int.
PXCORE_RESULT PXAPI_TempCorrROI(PXAPI_OBJECT object, const float* source, float* destination,
                                const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                int rangeIndex, int roiIndex) {
    PXAPI_FORWARD(object, PXCORE_TempCorrROI(handle, source, destination, correction, rangeIndex, roiIndex));
}

PXCORE_RESULT PXAPI_BoxBlur(PXAPI_OBJECT object, float* temperatures, int radius) {
    PXAPI_FORWARD(object, PXCORE_BoxBlur(handle, temperatures, radius));
}

PXCORE_RESULT PXAPI_SharpeningFilter(PXAPI_OBJECT object, float* temperatures) {
    PXAPI_FORWARD(object, PXCORE_SharpeningFilter(handle, temperatures));
}

PXCORE_RESULT PXAPI_GetGreyImage(PXAPI_OBJECT object, uint8_t* grey, float* levels, const float* temperatures,
                                 const __thermal_camera_isp_sdk_agc_config_param__* agc) {
    PXAPI_FORWARD(object, PXCORE_GetGreyImage(handle, grey, levels, temperatures, agc));
}

PXCORE_RESULT PXAPI_GetPalettedImage(PXAPI_OBJECT object, uint8_t* image, const uint8_t* grey) {
    PXAPI_FORWARD(object, PXCORE_GetPalettedImage(handle, image, grey));
}

// Here temperatures comes before grey; the v2 call below puts it last, so arguments cannot be
// copied from one to the other unchanged.
PXCORE_RESULT PXAPI_GetIsoImage(PXAPI_OBJECT object, uint8_t* image, const uint8_t* source, const float* temperatures,
                                const uint8_t* grey) {
    PXAPI_FORWARD(object, PXCORE_GetIsoImage(handle, image, source, temperatures, grey));
}

// levels and temperatures have the same type, as do source and grey, so a swap within either pair
// compiles without complaint.
PXCORE_RESULT PXAPI_GetIsoImage_v2(PXAPI_OBJECT object, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                   const float* levels, const float* temperatures) {
    PXAPI_FORWARD(object, PXCORE_GetIsoImage_v2(handle, image, source, grey, levels, temperatures));
}

PXCORE_RESULT PXAPI_GetROIStats(PXAPI_OBJECT object, __thermal_camera_isp_sdk_roi_statistics__* stats,
                                const float* temperatures, int index) {
    PXAPI_FORWARD(object, PXCORE_GetROIStats(handle, stats, temperatures, index));
}

// The elements are 32 bits wide here and 8 bits wide in PXAPI_GetROIMask, so the two calls cannot
// share a buffer type.
PXCORE_RESULT PXAPI_GetROIMaskAll(PXAPI_OBJECT object, uint32_t* mask) {
    PXAPI_FORWARD(object, PXCORE_GetROIMaskAll(handle, mask));
}

PXCORE_RESULT PXAPI_GetROIMask(PXAPI_OBJECT object, int index, uint8_t* mask) {
    PXAPI_FORWARD(object, PXCORE_GetROIMask(handle, index, mask));
}

PXCORE_RESULT PXAPI_GetHistogram(PXAPI_OBJECT object, int32_t* counts, float* edges, const float* temperatures,
                                 const __thermal_camera_isp_sdk_histogram_config__* config) {
    PXAPI_FORWARD(object, PXCORE_GetHistogram(handle, counts, edges, temperatures, config));
}

PXCORE_RESULT PXAPI_GetProfilePlot(PXAPI_OBJECT object, float* values, int32_t* count, const float* temperatures,
                                   const __thermal_camera_isp_sdk_profile_plot_config__* config) {
    PXAPI_FORWARD(object, PXCORE_GetProfilePlot(handle, values, count, temperatures, config));
}

}  // extern "C"
