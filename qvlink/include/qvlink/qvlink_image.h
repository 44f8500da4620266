/* Qvlink's QVAPI_ image operations: each hands its arguments unchanged to the image engine's front
   library (the PXAPI_ export of the same name) and returns its result, an
   __thermal_camera_isp_sdk_error_code__ (SUCCESS = 2). Records and buffers are those of pixcore.h;
   buffers hold the object's width x height pixels. Only QVAPI_TempCorr2 does work of its own. */
#ifndef QVLINK_IMAGE_H
#define QVLINK_IMAGE_H

#include <stdint.h>

#include "pixwrap/pixwrap.h"

typedef void* QVAPI_OBJECT;

extern "C" {

QVAPI_OBJECT QVAPI_CreateObject(const __thermal_camera_isp_initial_configuration__* config,
                                __thermal_camera_isp_sdk_error_code__* code);
PXCORE_RESULT QVAPI_DeleteObject(QVAPI_OBJECT object);
PXCORE_RESULT QVAPI_GetInitCfg(QVAPI_OBJECT object, __thermal_camera_isp_initial_configuration__* config);

/* The engine has only its CPU back end: these return 2 and touch nothing. */
PXCORE_RESULT QVAPI_InitOpenCLContext(__thermal_camera_isp_cl_context_configuration__* context);
PXCORE_RESULT QVAPI_DestroyOpenCLContext(__thermal_camera_isp_cl_context_configuration__* context);
PXCORE_RESULT QVAPI_GetCLDeviceCounts(int* count);
PXCORE_RESULT QVAPI_GetCLDeviceInfoList(__thermal_camera_isp_cl_device_information__* devices, int* count);

PXCORE_RESULT QVAPI_GetROI(QVAPI_OBJECT object, __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT QVAPI_SetROI(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT QVAPI_GetIsotherm(QVAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param__* iso, int index);
PXCORE_RESULT QVAPI_SetIsotherm(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                int index);
PXCORE_RESULT QVAPI_GetIsotherm_v2(QVAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index);
PXCORE_RESULT QVAPI_SetIsotherm_v2(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index);
PXCORE_RESULT QVAPI_GetPalette(QVAPI_OBJECT object, __thermal_camera_isp_sdk_palette_config_param__* palette);
PXCORE_RESULT QVAPI_SetPalette(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_palette_config_param__* palette);
PXCORE_RESULT QVAPI_GetPaletteBuf(QVAPI_OBJECT object, uint8_t* paletteOut);
/* The third array is not touched. */
PXCORE_RESULT QVAPI_GetVersion(int32_t wrapperVersion[4], int32_t engineVersion[4], int32_t* unused);

PXCORE_RESULT QVAPI_MirrorFlip(QVAPI_OBJECT object, uint16_t* rawFrame, int mirror, int flip);
PXCORE_RESULT QVAPI_Raw2Temp(QVAPI_OBJECT object, float* temperatures, const uint16_t* rawFrame, int rangeIndex);
PXCORE_RESULT QVAPI_Raw2TempSingle(QVAPI_OBJECT object, float* temperature, uint16_t raw,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex);
PXCORE_RESULT QVAPI_Temp2RawSingle(QVAPI_OBJECT object, uint16_t* raw, float temperature,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex);
PXCORE_RESULT QVAPI_TempCorr(QVAPI_OBJECT object, float* temperatures,
                             const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                             int rangeIndex);
/* Corrects a copy: source stays as it is, destination receives the corrected image. 0 (NONE) when the
   object's configuration cannot be read; the destination is then untouched. */
PXCORE_RESULT QVAPI_TempCorr2(QVAPI_OBJECT object, const float* source, float* destination,
                              const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                              int rangeIndex);
/* QVAPI_TempCorr2 limited to ROI roiIndex's bounding box: only the box's pixels of destination are
   written (see PXCORE_TempCorrROI). */
PXCORE_RESULT QVAPI_TempCorrROI(QVAPI_OBJECT object, const float* source, float* destination,
                                const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                int rangeIndex, int roiIndex);
PXCORE_RESULT QVAPI_BoxBlur(QVAPI_OBJECT object, float* temperatures, int radius);
PXCORE_RESULT QVAPI_SharpeningFilter(QVAPI_OBJECT object, float* temperatures);

PXCORE_RESULT QVAPI_GetGreyImage(QVAPI_OBJECT object, uint8_t* grey, float* levels, const float* temperatures,
                                 const __thermal_camera_isp_sdk_agc_config_param__* agc);
PXCORE_RESULT QVAPI_GetPalettedImage(QVAPI_OBJECT object, uint8_t* image, const uint8_t* grey);
PXCORE_RESULT QVAPI_GetIsoImage(QVAPI_OBJECT object, uint8_t* image, const uint8_t* source, const float* temperatures,
                                const uint8_t* grey);
PXCORE_RESULT QVAPI_GetIsoImage_v2(QVAPI_OBJECT object, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                   const float* levels, const float* temperatures);
PXCORE_RESULT QVAPI_GetROIStats(QVAPI_OBJECT object, __thermal_camera_isp_sdk_roi_statistics__* stats,
                                const float* temperatures, int index);
PXCORE_RESULT QVAPI_GetROIMaskAll(QVAPI_OBJECT object, uint32_t* mask);
PXCORE_RESULT QVAPI_GetROIMask(QVAPI_OBJECT object, int index, uint8_t* mask);
PXCORE_RESULT QVAPI_GetHistogram(QVAPI_OBJECT object, int32_t* counts, float* edges, const float* temperatures,
                                 const __thermal_camera_isp_sdk_histogram_config__* config);
PXCORE_RESULT QVAPI_GetProfilePlot(QVAPI_OBJECT object, float* values, int32_t* count, const float* temperatures,
                                   const __thermal_camera_isp_sdk_profile_plot_config__* config);

} /* extern "C" */

#endif /* QVLINK_IMAGE_H */
