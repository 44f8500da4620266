/*
 * Builds the one constant table through which the camera reaches the library's own exports; it is
 * made on the first call and shared by every later one.
 */
#include "app/camera/camera_sdk.h"

const CameraSdk& RealCameraSdk() {
    // Entries are matched by position, so their order must follow the members of CameraSdk.
    // InitOpenCLContext and DestroyOpenCLContext share a signature: swapped, they would still
    // compile.
    static const CameraSdk sdk{
        &QVAPI_Connect2,
        &QVAPI_Disconnect,
        &QVAPI_SendCommand,
        &SendMessageToCamera,
        &QVAPI_SendCameraConfig,
        &GetCamSysData,
        &QVAPI_GetIRImages,
        &QVAPI_GetTempRangeValue,
        &QVAPI_CreateObject,
        &QVAPI_DeleteObject,
        &QVAPI_GetCLDeviceCounts,
        &QVAPI_GetCLDeviceInfoList,
        &QVAPI_InitOpenCLContext,
        &QVAPI_DestroyOpenCLContext,
        &QVAPI_SetROI,
        &QVAPI_SetIsotherm_v2,
        &QVAPI_SetPalette,
        &QVAPI_MirrorFlip,
        &QVAPI_Raw2Temp,
        &QVAPI_TempCorr2,
        &QVAPI_BoxBlur,
        &QVAPI_SharpeningFilter,
        &QVAPI_GetROIStats,
        &QVAPI_GetHistogram,
        &QVAPI_GetGreyImage,
        &QVAPI_GetPalettedImage,
        &QVAPI_GetIsoImage_v2,
        &QVAPI_GetProfilePlot,
        &QVAPI_GetROIMask,
        &QVAPI_TempCorrROI,
    };
    return sdk;
}
