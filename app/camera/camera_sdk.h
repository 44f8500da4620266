#pragma once
// The camera SDK and engine exports that ThermalCamera calls, as one table of function pointers. The camera
// calls nothing of Qvlink except through it, so that a test can swap in fakes that record the calls or
// answer with chosen statuses; RealCameraSdk() holds the library's own exports.
#include "qvlink/qvlink.h"
#include "qvlink/qvlink_image.h"

struct CameraSdk {
    // Connection and camera messages.
    IRF_STATUS (*Connect2)(SOCKET* sock, HANDLE* timer, const char* address, uint16_t port, IRF_IR_CAM_DATA_T* record);
    IRF_STATUS (*Disconnect)(SOCKET* sock, HANDLE* timer);
    IRF_STATUS (*SendCommand)(SOCKET sock, HANDLE* timer, eIR_COMMAND_TYPE command);
    IRF_STATUS (*SendMessageToCamera)
    (SOCKET sock, HANDLE* timer, int type, uint16_t value1, uint16_t value2, uint32_t value3, uint32_t value4,
     uint32_t value5);
    IRF_STATUS (*SendCameraConfig)
    (SOCKET sock, HANDLE* timer, uint16_t item, uint16_t value, uint32_t value3, uint32_t value4, uint32_t value5);
    IRF_STATUS (*GetCamSysData)(SOCKET sock, HANDLE* timer, IRF_CAM_SYS_DATA_T* sysData);
    IRF_STATUS (*GetIRImages)(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record);
    IRF_STATUS (*GetTempRangeValue)
    (IRF_IR_CAM_DATA_T* record, IRF_DYNAMIC_RANGE_T range, float* tMin, float* tMax, uint16_t* rawMin,
     uint16_t* rawMax);

    // Engine objects and compute contexts.
    QVAPI_OBJECT (*CreateObject)
    (const __thermal_camera_isp_initial_configuration__* config, __thermal_camera_isp_sdk_error_code__* code);
    PXCORE_RESULT (*DeleteObject)(QVAPI_OBJECT object);
    PXCORE_RESULT (*GetCLDeviceCounts)(int* count);
    PXCORE_RESULT (*GetCLDeviceInfoList)(__thermal_camera_isp_cl_device_information__* devices, int* count);
    PXCORE_RESULT (*InitOpenCLContext)(__thermal_camera_isp_cl_context_configuration__* context);
    PXCORE_RESULT (*DestroyOpenCLContext)(__thermal_camera_isp_cl_context_configuration__* context);

    // Engine configuration.
    PXCORE_RESULT (*SetROI)(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
    PXCORE_RESULT (*SetIsotherm_v2)
    (QVAPI_OBJECT object, const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso, int index);
    PXCORE_RESULT (*SetPalette)(QVAPI_OBJECT object, const __thermal_camera_isp_sdk_palette_config_param__* palette);

    // The frame pipeline.
    PXCORE_RESULT (*MirrorFlip)(QVAPI_OBJECT object, uint16_t* rawFrame, int mirror, int flip);
    PXCORE_RESULT (*Raw2Temp)(QVAPI_OBJECT object, float* temperatures, const uint16_t* rawFrame, int rangeIndex);
    PXCORE_RESULT (*TempCorr2)
    (QVAPI_OBJECT object, const float* source, float* destination,
     const __thermal_camera_isp_sdk_thermal_correction_information__* correction, int rangeIndex);
    PXCORE_RESULT (*BoxBlur)(QVAPI_OBJECT object, float* temperatures, int radius);
    PXCORE_RESULT (*SharpeningFilter)(QVAPI_OBJECT object, float* temperatures);
    PXCORE_RESULT (*GetROIStats)
    (QVAPI_OBJECT object, __thermal_camera_isp_sdk_roi_statistics__* stats, const float* temperatures, int index);
    PXCORE_RESULT (*GetHistogram)
    (QVAPI_OBJECT object, int32_t* counts, float* edges, const float* temperatures,
     const __thermal_camera_isp_sdk_histogram_config__* config);
    PXCORE_RESULT (*GetGreyImage)
    (QVAPI_OBJECT object, uint8_t* grey, float* levels, const float* temperatures,
     const __thermal_camera_isp_sdk_agc_config_param__* agc);
    PXCORE_RESULT (*GetPalettedImage)(QVAPI_OBJECT object, uint8_t* image, const uint8_t* grey);
    PXCORE_RESULT (*GetIsoImage_v2)
    (QVAPI_OBJECT object, uint8_t* image, const uint8_t* source, const uint8_t* grey, const float* levels,
     const float* temperatures);
    PXCORE_RESULT (*GetProfilePlot)
    (QVAPI_OBJECT object, float* values, int32_t* count, const float* temperatures,
     const __thermal_camera_isp_sdk_profile_plot_config__* config);
    PXCORE_RESULT (*GetROIMask)(QVAPI_OBJECT object, int index, uint8_t* mask);
    // The correction of a ROI's own buffer, limited to the ROI's bounding box.
    PXCORE_RESULT (*TempCorrROI)
    (QVAPI_OBJECT object, const float* source, float* destination,
     const __thermal_camera_isp_sdk_thermal_correction_information__* correction, int rangeIndex,
     int roiIndex) = &QVAPI_TempCorrROI;
};

// The table of Qvlink's own exports.
const CameraSdk& RealCameraSdk();
