// The operation exports. Pointers and indexes are checked here, once, where they enter: a null
// pointer or an index outside its range gives INVALID_PARAM with nothing written.
#include <cstring>

#include "exports_common.h"

using namespace pixcore;

// Declares call and object in the export's own scope, so the lock ObjectCall takes is held until
// the export returns. Wrapping these statements in a block would release the lock at once and hide
// object. A failed lookup returns from the export itself, before the other arguments are looked
// at: an unknown handle with a null pointer gives ISP_OBJECT_NOT_FOUND, not INVALID_PARAM.
#define PX_LOOKUP(handle)                                                           \
    const ObjectCall call(handle);                                                  \
    if (call.Status() != SUCCESS) return static_cast<PXCORE_RESULT>(call.Status()); \
    ISPVAR* const object = call.Object()

namespace {

// Images of an object with no pixels are never touched, so their pointers need not exist.
bool ImageOk(const ISPVAR* object, const void* p) { return p != nullptr || object->PixelCount() == 0; }

}  // namespace

extern "C" {

// Copies the whole structure while the object's lock is held, so the caller never gets half of a
// change made by another export. The other getters of settings work the same way.
PXCORE_RESULT PXCORE_GetInitCfg(PXCORE_HANDLE handle, __thermal_camera_isp_initial_configuration__* config) {
    PX_LOOKUP(handle);
    if (!config) return INVALID_PARAM;
    *config = object->config;
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetROI(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_roi_config_param__* roi, int index) {
    PX_LOOKUP(handle);
    if (!roi || !RoiIndexValid(index)) return INVALID_PARAM;
    *roi = object->rois[index];
    return SUCCESS;
}

// Only the pointer and the index are judged here; the ROI's contents go to object->SetROI, whose
// status becomes the result. The isotherm setters below have no such step and store the structure
// as it is.
PXCORE_RESULT PXCORE_SetROI(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index) {
    PX_LOOKUP(handle);
    if (!roi || !RoiIndexValid(index)) return INVALID_PARAM;
    return static_cast<PXCORE_RESULT>(object->SetROI(*roi, index));
}

PXCORE_RESULT PXCORE_GetIsotherm(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                 int index) {
    PX_LOOKUP(handle);
    if (!iso || !IsothermIndexValid(index)) return INVALID_PARAM;
    *iso = object->isotherms[index];
    return SUCCESS;
}

PXCORE_RESULT PXCORE_SetIsotherm(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                 int index) {
    PX_LOOKUP(handle);
    if (!iso || !IsothermIndexValid(index)) return INVALID_PARAM;
    object->isotherms[index] = *iso;
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetIsotherm_v2(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                    int index) {
    PX_LOOKUP(handle);
    if (!iso || !IsothermIndexValid(index)) return INVALID_PARAM;
    *iso = object->isothermsV2[index];
    return SUCCESS;
}

// isothermsV2 is an array apart from isotherms: setting an index here leaves what
// PXCORE_GetIsotherm returns for that index unchanged.
PXCORE_RESULT PXCORE_SetIsotherm_v2(PXCORE_HANDLE handle,
                                    const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso, int index) {
    PX_LOOKUP(handle);
    if (!iso || !IsothermIndexValid(index)) return INVALID_PARAM;
    object->isothermsV2[index] = *iso;
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetPalette(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_palette_config_param__* palette) {
    PX_LOOKUP(handle);
    if (!palette) return INVALID_PARAM;
    *palette = object->paletteConfig;
    return SUCCESS;
}

PXCORE_RESULT PXCORE_SetPalette(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_palette_config_param__* palette) {
    PX_LOOKUP(handle);
    if (!palette) return INVALID_PARAM;
    const uint32_t bpp = palette->bitsPerPixel;
    // The pixel size is judged first: 8 bits with palette -1 gives INVALID_BITS_PIXEL, 24 bits
    // with palette -1 gives INVALID_PARAM. kUserPalette itself is accepted. The object is not
    // touched until both tests pass.
    if (bpp != 16 && bpp != 24 && bpp != 32) return INVALID_BITS_PIXEL;
    if (palette->palette < 0 || palette->palette > kUserPalette) return INVALID_PARAM;
    return static_cast<PXCORE_RESULT>(object->SetPalette(*palette));
}

// The caller's buffer must hold kPaletteBytes bytes, as no length is passed to check it against.
// The caller gets a copy and keeps no pointer into the object.
PXCORE_RESULT PXCORE_GetPaletteBuf(PXCORE_HANDLE handle, uint8_t* paletteOut) {
    PX_LOOKUP(handle);
    if (!paletteOut) return INVALID_PARAM;
    std::memcpy(paletteOut, object->CurrentPalette(), kPaletteBytes);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_MirrorFlip(PXCORE_HANDLE handle, uint16_t* rawFrame, int mirror, int flip) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, rawFrame)) return INVALID_PARAM;
    object->MirrorFlip(rawFrame, mirror, flip);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_Raw2Temp(PXCORE_HANDLE handle, float* temperatures, const uint16_t* rawFrame, int rangeIndex) {
    PX_LOOKUP(handle);
    // A null image passes only when the object has no pixels. For a 640 x 480 object, either
    // pointer being null gives INVALID_PARAM.
    if (!ImageOk(object, temperatures) || !ImageOk(object, rawFrame)) return INVALID_PARAM;
    object->Raw2Temp(temperatures, rawFrame, rangeIndex);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_Raw2TempSingle(PXCORE_HANDLE handle, float* temperature, uint16_t raw,
                                    const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                    int rangeIndex) {
    PX_LOOKUP(handle);
    // One value is converted whatever the frame size, so both pointers are needed even for an
    // object with no pixels and ImageOk does not apply.
    if (!temperature || !correction) return INVALID_PARAM;
    // Must follow the null test, since it dereferences correction. A refused correction leaves the
    // output as it was.
    if (!CorrectionAccepted(*correction)) return INVALID_CORR_INFO;
    *temperature = object->Raw2TempSingle(raw, *correction, rangeIndex);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_Temp2RawSingle(PXCORE_HANDLE handle, uint16_t* raw, float temperature,
                                    const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                    int rangeIndex) {
    PX_LOOKUP(handle);
    if (!raw || !correction) return INVALID_PARAM;
    if (!CorrectionAccepted(*correction)) return INVALID_CORR_INFO;
    *raw = object->Temp2RawSingle(temperature, *correction, rangeIndex);
    return SUCCESS;
}

// Takes a single buffer, which is both input and output, where PXCORE_TempCorrROI reads source and
// writes destination.
PXCORE_RESULT PXCORE_TempCorr(PXCORE_HANDLE handle, float* temperatures,
                              const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                              int rangeIndex) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, temperatures) || !correction) return INVALID_PARAM;
    if (!CorrectionAccepted(*correction)) return INVALID_CORR_INFO;
    object->TempCorr(temperatures, *correction, rangeIndex);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_TempCorrROI(PXCORE_HANDLE handle, const float* source, float* destination,
                                 const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                 int rangeIndex, int roiIndex) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, source) || !ImageOk(object, destination) || !correction || !RoiIndexValid(roiIndex))
        return INVALID_PARAM;
    if (!CorrectionAccepted(*correction)) return INVALID_CORR_INFO;
    // The ROI reaches TempCorrBox only as the box Bounds gives for it, not as an index. The box is
    // taken under this call's lock, so a PXCORE_SetROI on another thread cannot change it midway.
    object->TempCorrBox(source, destination, *correction, rangeIndex, object->Bounds(roiIndex));
    return SUCCESS;
}

PXCORE_RESULT PXCORE_BoxBlur(PXCORE_HANDLE handle, float* temperatures, int radius) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, temperatures)) return INVALID_PARAM;
    object->BoxBlur(temperatures, radius);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_SharpeningFilter(PXCORE_HANDLE handle, float* temperatures) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, temperatures)) return INVALID_PARAM;
    object->SharpeningFilter(temperatures);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetGreyImage(PXCORE_HANDLE handle, uint8_t* grey, float* levels, const float* temperatures,
                                  const __thermal_camera_isp_sdk_agc_config_param__* agc) {
    PX_LOOKUP(handle);
    if (!agc || !levels || !ImageOk(object, grey) || !ImageOk(object, temperatures)) return INVALID_PARAM;
    // Tested before the ROI index: mode 3 with index -1 returns NONE, mode 1 with index -1 returns
    // INVALID_PARAM, and mode 0 goes on, as its index is not tested.
    if (agc->mode > 2) return NONE;
    if (agc->mode != 0 && !RoiIndexValid(agc->roiIndex)) return INVALID_PARAM;
    return static_cast<PXCORE_RESULT>(object->GetGreyImage(grey, levels, temperatures, *agc));
}

PXCORE_RESULT PXCORE_GetPalettedImage(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* grey) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, image) || !ImageOk(object, grey)) return INVALID_PARAM;
    return static_cast<PXCORE_RESULT>(object->GetPalettedImage(image, grey));
}

// source and grey have the same type, so the compiler cannot notice them exchanged. The order also
// differs from PXCORE_GetIsoImage_v2, which takes grey before the temperatures.
PXCORE_RESULT PXCORE_GetIsoImage(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* source, const float* temperatures,
                                 const uint8_t* grey) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, image) || !ImageOk(object, source) || !ImageOk(object, temperatures) ||
        !ImageOk(object, grey)) {
        return INVALID_PARAM;
    }
    object->GetIsoImage(image, source, temperatures, grey);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetIsoImage_v2(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                    const float* levels, const float* temperatures) {
    PX_LOOKUP(handle);
    // levels, an output of PXCORE_GetGreyImage, is an input here, and is required even when the
    // object has no pixels.
    if (!levels || !ImageOk(object, image) || !ImageOk(object, source) || !ImageOk(object, temperatures) ||
        !ImageOk(object, grey)) {
        return INVALID_PARAM;
    }
    object->GetIsoImageV2(image, source, grey, levels, temperatures);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetROIStats(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_roi_statistics__* stats,
                                 const float* temperatures, int index) {
    PX_LOOKUP(handle);
    if (!stats || !ImageOk(object, temperatures) || !RoiIndexValid(index)) return INVALID_PARAM;
    *stats = object->GetROIStats(temperatures, index);
    return SUCCESS;
}

// The mask's elements are 32 bits wide here and one byte wide in PXCORE_GetROIMask, so buffers for
// the two must not be sized alike.
PXCORE_RESULT PXCORE_GetROIMaskAll(PXCORE_HANDLE handle, uint32_t* mask) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, mask)) return INVALID_PARAM;
    object->GetROIMaskAll(mask);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetROIMask(PXCORE_HANDLE handle, int index, uint8_t* mask) {
    PX_LOOKUP(handle);
    if (!ImageOk(object, mask) || !RoiIndexValid(index)) return INVALID_PARAM;
    object->GetROIMask(index, mask);
    return SUCCESS;
}

PXCORE_RESULT PXCORE_GetHistogram(PXCORE_HANDLE handle, int32_t* counts, float* edges, const float* temperatures,
                                  const __thermal_camera_isp_sdk_histogram_config__* config) {
    PX_LOOKUP(handle);
    if (!config || !counts || !edges || !ImageOk(object, temperatures)) return INVALID_PARAM;
    // Follows the null test because it reads through config. One bin is the least accepted: a
    // binCount of 0 or below gives INVALID_PARAM with counts and edges unwritten.
    if (!RoiIndexValid(config->roiIndex) || config->binCount < 1) return INVALID_PARAM;
    object->GetHistogram(counts, edges, temperatures, *config);
    return SUCCESS;
}

// The engine fills values and its return value goes to count. No length is passed for values, so
// the caller must give it room for the whole plot.
PXCORE_RESULT PXCORE_GetProfilePlot(PXCORE_HANDLE handle, float* values, int32_t* count, const float* temperatures,
                                    const __thermal_camera_isp_sdk_profile_plot_config__* config) {
    PX_LOOKUP(handle);
    if (!config || !values || !count || !ImageOk(object, temperatures)) return INVALID_PARAM;
    if (!RoiIndexValid(config->roiIndex)) return INVALID_PARAM;
    *count = object->GetProfilePlot(values, temperatures, *config);
    return SUCCESS;
}

}  // extern "C"
