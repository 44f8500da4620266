/* Pixwrap: the front of the image-processing engine. Each PXAPI_ export takes the opaque object
   made by PXAPI_CreateObject, checks it and hands the call to the PXCORE_ export of the same name
   with the engine handle in its place; records and buffers are those of pixcore.h. */
#ifndef PIXWRAP_H
#define PIXWRAP_H

#include <stdint.h>

#include "pixcore/pixcore.h"

typedef void* PXAPI_OBJECT;

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the object, or null with *code set (INVALID_PLATFORM for a back end other than 0, the
   engine's code when the engine refuses, INVALID_PARAM for a null configuration). */
PXAPI_OBJECT PXAPI_CreateObject(const __thermal_camera_isp_initial_configuration__* config,
                                __thermal_camera_isp_sdk_error_code__* code);
/* Frees the object; returns the engine's result of deleting its object (SUCCESS normally). */
PXCORE_RESULT PXAPI_DeleteObject(PXAPI_OBJECT object);
PXCORE_RESULT PXAPI_GetInitCfg(PXAPI_OBJECT object, __thermal_camera_isp_initial_configuration__* config);

/* Compute devices do not exist in this engine: each returns SUCCESS and touches nothing. */
PXCORE_RESULT PXAPI_InitOpenCLContext(__thermal_camera_isp_cl_context_configuration__* context);
PXCORE_RESULT PXAPI_DestroyOpenCLContext(__thermal_camera_isp_cl_context_configuration__* context);
PXCORE_RESULT PXAPI_GetCLDeviceCounts(int* count);
PXCORE_RESULT PXAPI_GetCLDeviceInfoList(__thermal_camera_isp_cl_device_information__* devices, int* count);

/* Fills the wrapper's and the engine's file versions; returns the engine's result. */
PXCORE_RESULT PXAPI_GetVersion(int32_t wrapperVersion[4], int32_t engineVersion[4]);

PXCORE_RESULT PXAPI_GetROI(PXAPI_OBJECT object, __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT PXAPI_SetROI(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT PXAPI_GetIsotherm(PXAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param__* iso, int index);
PXCORE_RESULT PXAPI_SetIsotherm(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                int index);
PXCORE_RESULT PXAPI_GetIsotherm_v2(PXAPI_OBJECT object, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index);
PXCORE_RESULT PXAPI_SetIsotherm_v2(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                   int index);
PXCORE_RESULT PXAPI_GetPalette(PXAPI_OBJECT object, __thermal_camera_isp_sdk_palette_config_param__* palette);
PXCORE_RESULT PXAPI_SetPalette(PXAPI_OBJECT object, const __thermal_camera_isp_sdk_palette_config_param__* palette);
PXCORE_RESULT PXAPI_GetPaletteBuf(PXAPI_OBJECT object, uint8_t* paletteOut);

PXCORE_RESULT PXAPI_MirrorFlip(PXAPI_OBJECT object, uint16_t* rawFrame, int mirror, int flip);
PXCORE_RESULT PXAPI_Raw2Temp(PXAPI_OBJECT object, float* temperatures, const uint16_t* rawFrame, int rangeIndex);
PXCORE_RESULT PXAPI_Raw2TempSingle(PXAPI_OBJECT object, float* temperature, uint16_t raw,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex);
PXCORE_RESULT PXAPI_Temp2RawSingle(PXAPI_OBJECT object, uint16_t* raw, float temperature,
                                   const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                   int rangeIndex);
PXCORE_RESULT PXAPI_TempCorr(PXAPI_OBJECT object, float* temperatures,
                             const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                             int rangeIndex);
/* The whole-image correction limited to ROI roiIndex's bounding box (see PXCORE_TempCorrROI). */
PXCORE_RESULT PXAPI_TempCorrROI(PXAPI_OBJECT object, const float* source, float* destination,
                                const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                int rangeIndex, int roiIndex);
PXCORE_RESULT PXAPI_BoxBlur(PXAPI_OBJECT object, float* temperatures, int radius);
PXCORE_RESULT PXAPI_SharpeningFilter(PXAPI_OBJECT object, float* temperatures);

PXCORE_RESULT PXAPI_GetGreyImage(PXAPI_OBJECT object, uint8_t* grey, float* levels, const float* temperatures,
                                 const __thermal_camera_isp_sdk_agc_config_param__* agc);
PXCORE_RESULT PXAPI_GetPalettedImage(PXAPI_OBJECT object, uint8_t* image, const uint8_t* grey);
PXCORE_RESULT PXAPI_GetIsoImage(PXAPI_OBJECT object, uint8_t* image, const uint8_t* source, const float* temperatures,
                                const uint8_t* grey);
PXCORE_RESULT PXAPI_GetIsoImage_v2(PXAPI_OBJECT object, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                   const float* levels, const float* temperatures);

PXCORE_RESULT PXAPI_GetROIStats(PXAPI_OBJECT object, __thermal_camera_isp_sdk_roi_statistics__* stats,
                                const float* temperatures, int index);
PXCORE_RESULT PXAPI_GetROIMaskAll(PXAPI_OBJECT object, uint32_t* mask);
/* Note the argument order: index before the buffer. */
PXCORE_RESULT PXAPI_GetROIMask(PXAPI_OBJECT object, int index, uint8_t* mask);
PXCORE_RESULT PXAPI_GetHistogram(PXAPI_OBJECT object, int32_t* counts, float* edges, const float* temperatures,
                                 const __thermal_camera_isp_sdk_histogram_config__* config);
PXCORE_RESULT PXAPI_GetProfilePlot(PXAPI_OBJECT object, float* values, int32_t* count, const float* temperatures,
                                   const __thermal_camera_isp_sdk_profile_plot_config__* config);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PIXWRAP_H */
