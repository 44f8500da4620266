// QVAPI_ image operations: straight hand-offs to the engine's front library.
#include <cstring>

#include "qvlink/qvlink_image.h"

extern "C" {

// Like most of these exports, it adds no checks of its own: arguments go on as they come, and the
// engine's result is handed back unchanged. QVAPI_TempCorr2 is the exception that does work here.
QVAPI_OBJECT QVAPI_CreateObject(const __thermal_camera_isp_initial_configuration__* config,
                                __thermal_camera_isp_sdk_error_code__* code) {
    return PXAPI_CreateObject(config, code);
}
PXCORE_RESULT QVAPI_DeleteObject(QVAPI_OBJECT o) { return PXAPI_DeleteObject(o); }
PXCORE_RESULT QVAPI_GetInitCfg(QVAPI_OBJECT o, __thermal_camera_isp_initial_configuration__* c) {
    return PXAPI_GetInitCfg(o, c);
}

// No object is passed, so the context is set up apart from any single QVAPI_OBJECT.
PXCORE_RESULT QVAPI_InitOpenCLContext(__thermal_camera_isp_cl_context_configuration__* c) {
    return PXAPI_InitOpenCLContext(c);
}
PXCORE_RESULT QVAPI_DestroyOpenCLContext(__thermal_camera_isp_cl_context_configuration__* c) {
    return PXAPI_DestroyOpenCLContext(c);
}
PXCORE_RESULT QVAPI_GetCLDeviceCounts(int* count) { return PXAPI_GetCLDeviceCounts(count); }
PXCORE_RESULT QVAPI_GetCLDeviceInfoList(__thermal_camera_isp_cl_device_information__* d, int* count) {
    return PXAPI_GetCLDeviceInfoList(d, count);
}

// The index goes to the engine without a range check at this level; the same holds for the
// isotherm calls.
PXCORE_RESULT QVAPI_GetROI(QVAPI_OBJECT o, __thermal_camera_isp_sdk_roi_config_param__* roi, int i) {
    return PXAPI_GetROI(o, roi, i);
}
PXCORE_RESULT QVAPI_SetROI(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_roi_config_param__* roi, int i) {
    return PXAPI_SetROI(o, roi, i);
}
PXCORE_RESULT QVAPI_GetIsotherm(QVAPI_OBJECT o, __thermal_camera_isp_sdk_isotherm_config_param__* iso, int i) {
    return PXAPI_GetIsotherm(o, iso, i);
}
PXCORE_RESULT QVAPI_SetIsotherm(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_isotherm_config_param__* iso, int i) {
    return PXAPI_SetIsotherm(o, iso, i);
}
// The v2 calls take a different record type from the plain isotherm calls, so the two kinds cannot
// be mixed.
PXCORE_RESULT QVAPI_GetIsotherm_v2(QVAPI_OBJECT o, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso, int i) {
    return PXAPI_GetIsotherm_v2(o, iso, i);
}
PXCORE_RESULT QVAPI_SetIsotherm_v2(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int i) {
    return PXAPI_SetIsotherm_v2(o, iso, i);
}
PXCORE_RESULT QVAPI_GetPalette(QVAPI_OBJECT o, __thermal_camera_isp_sdk_palette_config_param__* p) {
    return PXAPI_GetPalette(o, p);
}
PXCORE_RESULT QVAPI_SetPalette(QVAPI_OBJECT o, const __thermal_camera_isp_sdk_palette_config_param__* p) {
    return PXAPI_SetPalette(o, p);
}
PXCORE_RESULT QVAPI_GetPaletteBuf(QVAPI_OBJECT o, uint8_t* out) { return PXAPI_GetPaletteBuf(o, out); }
// The third array is accepted but neither read nor written, so a caller must not expect values in
// it.
PXCORE_RESULT QVAPI_GetVersion(int32_t wrapperVersion[4], int32_t engineVersion[4], int32_t*) {
    return PXAPI_GetVersion(wrapperVersion, engineVersion);
}

// The raw picture is passed as one writable buffer, with no separate destination.
PXCORE_RESULT QVAPI_MirrorFlip(QVAPI_OBJECT o, uint16_t* raw, int mirror, int flip) {
    return PXAPI_MirrorFlip(o, raw, mirror, flip);
}
PXCORE_RESULT QVAPI_Raw2Temp(QVAPI_OBJECT o, float* t, const uint16_t* raw, int range) {
    return PXAPI_Raw2Temp(o, t, raw, range);
}
// Converts one value and takes the correction record directly, whereas QVAPI_Raw2Temp takes a
// picture and no such record.
PXCORE_RESULT QVAPI_Raw2TempSingle(QVAPI_OBJECT o, float* t, uint16_t raw,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range) {
    return PXAPI_Raw2TempSingle(o, t, raw, c, range);
}
PXCORE_RESULT QVAPI_Temp2RawSingle(QVAPI_OBJECT o, uint16_t* raw, float t,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range) {
    return PXAPI_Temp2RawSingle(o, raw, t, c, range);
}
// Works on a single buffer, so the uncorrected temperatures are not kept; QVAPI_TempCorr2 serves
// callers that still need them.
PXCORE_RESULT QVAPI_TempCorr(QVAPI_OBJECT o, float* t,
                             const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range) {
    return PXAPI_TempCorr(o, t, c, range);
}
// Correction into a second buffer, done by copying the source and correcting the copy in place.
// The two buffers must not overlap, because memcpy does not allow it.
PXCORE_RESULT QVAPI_TempCorr2(QVAPI_OBJECT o, const float* source, float* destination,
                              const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range) {
    // Checked before the copy: the engine would refuse a null record only after the destination was written.
    if (!source || !destination || !c) return INVALID_PARAM;
    // The buffers come without a length, so the picture size is taken from the object's own
    // configuration.
    __thermal_camera_isp_initial_configuration__ config;
    // Whatever the reason for the failure, the caller gets NONE, and the destination has not been
    // touched yet.
    if (PXAPI_GetInitCfg(o, &config) != SUCCESS) return NONE;
    // The sign is tested before the conversion to size_t, where a negative size would become a
    // huge count. A 640 by 480 picture copies 640 * 480 * 4 = 1228800 bytes.
    if (config.width > 0 && config.height > 0)
        std::memcpy(destination, source, size_t(config.width) * size_t(config.height) * sizeof(float));
    // The destination already holds the copy here, so an error from this call does not mean that
    // it is unchanged.
    return PXAPI_TempCorr(o, destination, c, range);
}
// The engine call takes source and destination itself, so no copy is made here as in
// QVAPI_TempCorr2.
PXCORE_RESULT QVAPI_TempCorrROI(QVAPI_OBJECT o, const float* source, float* destination,
                                const __thermal_camera_isp_sdk_thermal_correction_information__* c, int range,
                                int roi) {
    return PXAPI_TempCorrROI(o, source, destination, c, range, roi);
}
PXCORE_RESULT QVAPI_BoxBlur(QVAPI_OBJECT o, float* t, int radius) { return PXAPI_BoxBlur(o, t, radius); }
PXCORE_RESULT QVAPI_SharpeningFilter(QVAPI_OBJECT o, float* t) { return PXAPI_SharpeningFilter(o, t); }

// The temperatures are input only; grey and levels are outputs. The grey picture is the kind of
// input QVAPI_GetPalettedImage takes.
PXCORE_RESULT QVAPI_GetGreyImage(QVAPI_OBJECT o, uint8_t* grey, float* levels, const float* t,
                                 const __thermal_camera_isp_sdk_agc_config_param__* agc) {
    return PXAPI_GetGreyImage(o, grey, levels, t, agc);
}
PXCORE_RESULT QVAPI_GetPalettedImage(QVAPI_OBJECT o, uint8_t* image, const uint8_t* grey) {
    return PXAPI_GetPalettedImage(o, image, grey);
}
PXCORE_RESULT QVAPI_GetIsoImage(QVAPI_OBJECT o, uint8_t* image, const uint8_t* source, const float* t,
                                const uint8_t* grey) {
    return PXAPI_GetIsoImage(o, image, source, t, grey);
}
// The argument order differs from QVAPI_GetIsoImage: grey comes before the float arrays. Levels
// and temperatures are both const float pointers, so the compiler will not notice when they are
// swapped.
PXCORE_RESULT QVAPI_GetIsoImage_v2(QVAPI_OBJECT o, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                   const float* levels, const float* t) {
    return PXAPI_GetIsoImage_v2(o, image, source, grey, levels, t);
}
PXCORE_RESULT QVAPI_GetROIStats(QVAPI_OBJECT o, __thermal_camera_isp_sdk_roi_statistics__* s, const float* t, int i) {
    return PXAPI_GetROIStats(o, s, t, i);
}
PXCORE_RESULT QVAPI_GetROIMaskAll(QVAPI_OBJECT o, uint32_t* mask) { return PXAPI_GetROIMaskAll(o, mask); }
// The mask of one region has 8-bit elements, while QVAPI_GetROIMaskAll fills 32-bit ones, so the
// buffers are not interchangeable.
PXCORE_RESULT QVAPI_GetROIMask(QVAPI_OBJECT o, int i, uint8_t* mask) { return PXAPI_GetROIMask(o, i, mask); }
PXCORE_RESULT QVAPI_GetHistogram(QVAPI_OBJECT o, int32_t* counts, float* edges, const float* t,
                                 const __thermal_camera_isp_sdk_histogram_config__* c) {
    return PXAPI_GetHistogram(o, counts, edges, t, c);
}
// Both the values and their count are outputs.
PXCORE_RESULT QVAPI_GetProfilePlot(QVAPI_OBJECT o, float* values, int32_t* count, const float* t,
                                   const __thermal_camera_isp_sdk_profile_plot_config__* c) {
    return PXAPI_GetProfilePlot(o, values, count, t, c);
}

}  // extern "C"
