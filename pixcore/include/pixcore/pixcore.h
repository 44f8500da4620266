/* Pixcore: the image-processing engine. Engine objects are named by 64-bit handles (below 2^32,
   never 0); every record below crosses Qvlink -> Pixwrap -> Pixcore unchanged, so each one is a
   fixed little-endian layout. Buffers are caller-owned, row-major and unpadded: pixel (x, y) is
   element y * width + x. Colour pixels are blue, green, red (, fourth byte). Includable from C11
   and C++. */
#ifndef PIXCORE_H
#define PIXCORE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h> /* static_assert */
#endif

#pragma pack(push, 1)

/* One temperature range: a line from (rawMin, tempMin) to (rawMax, tempMax). */
typedef struct __thermal_camera_isp_temperature_range__ __thermal_camera_isp_temperature_range__;
struct __thermal_camera_isp_temperature_range__ {
    float tempMin;
    float tempMax;
    uint16_t rawMin;
    uint16_t rawMax;
};

typedef struct __thermal_camera_isp_initial_configuration__ __thermal_camera_isp_initial_configuration__;
struct __thermal_camera_isp_initial_configuration__ {
    int32_t backEnd; /* 0 = CPU, the only back end */
    uint8_t reserved0[328];
    __thermal_camera_isp_temperature_range__ ranges[4]; /* index = camera temperature mode */
    uint16_t rangeMask;                                 /* bit i: range i present */
    uint8_t reserved1[258];
    int32_t width;
    int32_t height;
    uint8_t reserved2[512];
};

typedef struct __thermal_camera_isp_point__ __thermal_camera_isp_point__;
struct __thermal_camera_isp_point__ {
    int32_t x;
    int32_t y;
};

/* The band part of an isotherm v2 record; a ROI record carries one as its own isotherm. */
typedef struct __thermal_camera_isp_sdk_isotherm_band__ __thermal_camera_isp_sdk_isotherm_band__;
struct __thermal_camera_isp_sdk_isotherm_band__ {
    uint32_t enabled;
    uint32_t trackByColor; /* 1 grey-level band, 0 temperature band, anything else paints nothing */
    float tempMin;
    float tempMax;
    uint32_t levelMin; /* low byte used */
    uint32_t levelMax; /* low byte used */
    uint32_t color;    /* 0x00BBGGRR */
    uint32_t isoType;  /* the application's display style; not read by the engine */
    uint32_t usePalette;
    uint32_t paletteIndex; /* built-in palette 0..12, normal table */
    float alpha;           /* below 1: blended with the source image */
};

typedef struct __thermal_camera_isp_sdk_roi_config_param__ __thermal_camera_isp_sdk_roi_config_param__;
struct __thermal_camera_isp_sdk_roi_config_param__ {
    uint32_t enabled;
    uint32_t type; /* 0 spot, 1 line, 2 rectangle, 3 ellipse, 4 polygon, 5 3x3 spot */
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t pointCount; /* line and polygon: 0..20 */
    __thermal_camera_isp_point__ points[20];
    __thermal_camera_isp_sdk_isotherm_band__ iso;
    uint8_t reserved[512];
};

typedef struct __thermal_camera_isp_sdk_isotherm_config_param_v2__ __thermal_camera_isp_sdk_isotherm_config_param_v2__;
struct __thermal_camera_isp_sdk_isotherm_config_param_v2__ {
    uint32_t enabled;
    uint32_t trackByColor;
    float tempMin;
    float tempMax;
    uint32_t levelMin;
    uint32_t levelMax;
    uint32_t color;
    uint32_t isoType;
    uint32_t usePalette;
    uint32_t paletteIndex;
    float alpha;
    uint8_t reserved[256];
};

/* First version. Note that offset 4 has the opposite sense from trackByColor. */
typedef struct __thermal_camera_isp_sdk_isotherm_config_param__ __thermal_camera_isp_sdk_isotherm_config_param__;
struct __thermal_camera_isp_sdk_isotherm_config_param__ {
    uint32_t enabled;
    uint32_t byTemperature; /* exactly 1: temperature band; anything else: grey-level band */
    float tempMin;
    float tempMax;
    int32_t levelMin;
    int32_t levelMax;
    uint32_t color; /* 0x00BBGGRR */
    uint8_t reserved[256];
};

typedef struct __thermal_camera_isp_sdk_palette_config_param__ __thermal_camera_isp_sdk_palette_config_param__;
struct __thermal_camera_isp_sdk_palette_config_param__ {
    int32_t palette;        /* 0..12 built-in, 13 the user table */
    int32_t reverse;        /* 1 the reversed table */
    uint32_t bitsPerPixel;  /* 16, 24 or 32 */
    uint8_t userTable[768]; /* 256 entries of blue, green, red */
    uint8_t reserved[256];
};

typedef struct __thermal_camera_isp_sdk_agc_config_param__ __thermal_camera_isp_sdk_agc_config_param__;
struct __thermal_camera_isp_sdk_agc_config_param__ {
    uint32_t mode; /* 0 linear, 1 plateau equalisation, 2 equalisation with detail enhancement */
    float low;
    float high;
    int32_t roiIndex; /* modes 1 and 2: mask of this ROI builds the histogram */
    int32_t plateau;
    float detailGain;
};

typedef struct __thermal_camera_isp_sdk_thermal_correction_information__
    __thermal_camera_isp_sdk_thermal_correction_information__;
struct __thermal_camera_isp_sdk_thermal_correction_information__ {
    float emissivity;     /* (0, 1] */
    float atmosphereTemp; /* degrees Celsius */
    float transmission;   /* (0, 1] */
    float zeroOffset;     /* degrees added to every result */
};

typedef struct __thermal_camera_isp_sdk_roi_statistics__ __thermal_camera_isp_sdk_roi_statistics__;
struct __thermal_camera_isp_sdk_roi_statistics__ {
    float min;
    int32_t minX;
    int32_t minY;
    float max;
    int32_t maxX;
    int32_t maxY;
    float mean;
    float stdDev; /* sample standard deviation */
    int32_t count;
};

/* The application's declarations; the engine reads only the leading fields. */
typedef struct __thermal_camera_isp_sdk_histogram_config__ __thermal_camera_isp_sdk_histogram_config__;
struct __thermal_camera_isp_sdk_histogram_config__ {
    int32_t roiIndex;
    int32_t binCount;
    float min;
    float max;
    uint8_t reserved[260];
};

typedef struct __thermal_camera_isp_sdk_profile_plot_config__ __thermal_camera_isp_sdk_profile_plot_config__;
struct __thermal_camera_isp_sdk_profile_plot_config__ {
    int32_t roiIndex;
    int32_t direction; /* 0 one value per column, 1 one value per row */
    int32_t statistic; /* 0 min, 1 max, 2 mean, 3 sum, 4 population standard deviation */
    uint8_t reserved[256];
};

/* Compute-device records of back ends that this engine does not have. */
typedef struct __thermal_camera_isp_cl_context_configuration__ __thermal_camera_isp_cl_context_configuration__;
struct __thermal_camera_isp_cl_context_configuration__ {
    int32_t platformType; /* 0 Intel, 1 NVIDIA, 2 AMD */
    int32_t deviceType;   /* 0 CPU, 1 GPU, 2 accelerator */
};

typedef struct __thermal_camera_isp_cl_device_information__ __thermal_camera_isp_cl_device_information__;
struct __thermal_camera_isp_cl_device_information__ {
    int32_t platformType;
    int32_t deviceType;
    uint8_t reserved[320];
};

#pragma pack(pop)

static_assert(sizeof(__thermal_camera_isp_temperature_range__) == 12, "range layout");
static_assert(sizeof(__thermal_camera_isp_initial_configuration__) == 1160, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, ranges) == 332, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, ranges[1]) == 344, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, ranges[3].rawMax) == 378, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, rangeMask) == 380, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, width) == 640, "configuration layout");
static_assert(offsetof(__thermal_camera_isp_initial_configuration__, height) == 644, "configuration layout");
static_assert(sizeof(__thermal_camera_isp_sdk_isotherm_band__) == 44, "isotherm band layout");
static_assert(sizeof(__thermal_camera_isp_sdk_roi_config_param__) == 744, "ROI layout");
static_assert(offsetof(__thermal_camera_isp_sdk_roi_config_param__, pointCount) == 24, "ROI layout");
static_assert(offsetof(__thermal_camera_isp_sdk_roi_config_param__, points) == 28, "ROI layout");
static_assert(offsetof(__thermal_camera_isp_sdk_roi_config_param__, iso) == 188, "ROI layout");
static_assert(sizeof(__thermal_camera_isp_sdk_isotherm_config_param_v2__) == 300, "isotherm v2 layout");
static_assert(offsetof(__thermal_camera_isp_sdk_isotherm_config_param_v2__, color) == 24, "isotherm v2 layout");
static_assert(offsetof(__thermal_camera_isp_sdk_isotherm_config_param_v2__, paletteIndex) == 36, "isotherm v2 layout");
static_assert(offsetof(__thermal_camera_isp_sdk_isotherm_config_param_v2__, alpha) == 40, "isotherm v2 layout");
static_assert(sizeof(__thermal_camera_isp_sdk_isotherm_config_param__) == 284, "isotherm v1 layout");
static_assert(offsetof(__thermal_camera_isp_sdk_isotherm_config_param__, color) == 24, "isotherm v1 layout");
static_assert(sizeof(__thermal_camera_isp_sdk_palette_config_param__) == 1036, "palette layout");
static_assert(offsetof(__thermal_camera_isp_sdk_palette_config_param__, userTable) == 12, "palette layout");
static_assert(sizeof(__thermal_camera_isp_sdk_agc_config_param__) == 24, "AGC layout");
static_assert(offsetof(__thermal_camera_isp_sdk_agc_config_param__, detailGain) == 20, "AGC layout");
static_assert(sizeof(__thermal_camera_isp_sdk_thermal_correction_information__) == 16, "correction layout");
static_assert(sizeof(__thermal_camera_isp_sdk_roi_statistics__) == 36, "statistics layout");
static_assert(offsetof(__thermal_camera_isp_sdk_roi_statistics__, mean) == 24, "statistics layout");
static_assert(sizeof(__thermal_camera_isp_sdk_histogram_config__) == 276, "histogram configuration layout");
static_assert(sizeof(__thermal_camera_isp_sdk_profile_plot_config__) == 268, "profile configuration layout");
static_assert(sizeof(__thermal_camera_isp_cl_context_configuration__) == 8, "CL context layout");
static_assert(sizeof(__thermal_camera_isp_cl_device_information__) == 328, "CL device layout");

/* Result of every engine, wrapper and forwarding operation: 32 bits in either language. */
#ifdef __cplusplus
enum __thermal_camera_isp_sdk_error_code__ : int32_t {
#else
enum __thermal_camera_isp_sdk_error_code__ {
#endif
    SUCCESS = 2,
    CANCEL = 1,
    NONE = 0,
    ISP_ERROR = -1,
    ISP_OBJECT_NOT_FOUND = -2,
    INVALID_BITS_PIXEL = -3,
    INVALID_CORR_INFO = -4,
    INVALID_NOTIFY_MODE = -5,
    INVALID_PARAM = -6,
    INVALID_PLATFORM = -7,
    INVALID_ROI_RANGE = -8,
    INVALID_ROI_TYPE = -9,
    INVALID_SPAN = -10,
    INVALID_TARGET_MODEL = -11,
    COPY_FAILURE = -13,
    DELETE_ISP_OBJECT_FAILURE = -14,
    KERNEL_FAIL = -16,
    READ_PALETTE_FILE_FAILURE = -17,
    CL_ERROR = -18
};
#ifndef __cplusplus
typedef enum __thermal_camera_isp_sdk_error_code__ __thermal_camera_isp_sdk_error_code__;
#endif
static_assert(sizeof(__thermal_camera_isp_sdk_error_code__) == 4, "error code width");

/* The text shown for a result code. */
static inline const wchar_t* GetIspErrorCodeName(int32_t code) {
    switch (code) {
        case SUCCESS: return L"SUCCESS";
        case CANCEL: return L"CANCEL";
        case NONE: return L"NONE";
        case ISP_ERROR: return L"ISP_ERROR";
        case ISP_OBJECT_NOT_FOUND: return L"ISP_OBJECT_NOT_FOUND";
        case INVALID_BITS_PIXEL: return L"INVALID_BITS_PIXEL";
        case INVALID_CORR_INFO: return L"INVALID_CORR_INFO";
        case INVALID_NOTIFY_MODE: return L"INVALID_NOTIFY_MODE";
        case INVALID_PARAM: return L"INVALID_PARAM";
        case INVALID_PLATFORM: return L"INVALID_PLATFORM";
        case INVALID_ROI_RANGE: return L"INVALID_ROI_RANGE";
        case INVALID_ROI_TYPE: return L"INVALID_ROI_TYPE";
        case INVALID_SPAN: return L"INVALID_SPAN";
        case INVALID_TARGET_MODEL: return L"INVALID_TARGET_MODEL";
        case COPY_FAILURE: return L"COPY_FAILURE";
        case DELETE_ISP_OBJECT_FAILURE: return L"DELETE_ISP_OBJECT_FAILURE";
        case KERNEL_FAIL: return L"KERNEL_FAIL";
        case READ_PALETTE_FILE_FAILURE: return L"READ_PALETTE_FILE_FAILURE";
        case CL_ERROR: return L"CL_ERROR";
        default: return L"UNKOWN ERROR CODE";
    }
}

typedef __thermal_camera_isp_sdk_error_code__ PXCORE_RESULT;
typedef uint64_t PXCORE_HANDLE;

#ifdef __cplusplus
extern "C" {
#endif

/* Returns the new object's handle, or 0 with *code set (INVALID_PARAM: bad size or null
   configuration; ISP_ERROR: out of memory; READ_PALETTE_FILE_FAILURE: palette resource unreadable). */
PXCORE_HANDLE PXCORE_CreateObject(const __thermal_camera_isp_initial_configuration__* config, void* owner,
                                  __thermal_camera_isp_sdk_error_code__* code);
PXCORE_RESULT PXCORE_DeleteObject(PXCORE_HANDLE handle);
PXCORE_RESULT PXCORE_GetInitCfg(PXCORE_HANDLE handle, __thermal_camera_isp_initial_configuration__* config);

PXCORE_RESULT PXCORE_GetROI(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT PXCORE_SetROI(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_roi_config_param__* roi, int index);
PXCORE_RESULT PXCORE_GetIsotherm(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                 int index);
PXCORE_RESULT PXCORE_SetIsotherm(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_isotherm_config_param__* iso,
                                 int index);
PXCORE_RESULT PXCORE_GetIsotherm_v2(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso,
                                    int index);
PXCORE_RESULT PXCORE_SetIsotherm_v2(PXCORE_HANDLE handle,
                                    const __thermal_camera_isp_sdk_isotherm_config_param_v2__* iso, int index);
PXCORE_RESULT PXCORE_GetPalette(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_palette_config_param__* palette);
PXCORE_RESULT PXCORE_SetPalette(PXCORE_HANDLE handle, const __thermal_camera_isp_sdk_palette_config_param__* palette);
/* 768 bytes: the current palette as blue, green, red entries. */
PXCORE_RESULT PXCORE_GetPaletteBuf(PXCORE_HANDLE handle, uint8_t* paletteOut);

PXCORE_RESULT PXCORE_MirrorFlip(PXCORE_HANDLE handle, uint16_t* rawFrame, int mirror, int flip);
PXCORE_RESULT PXCORE_Raw2Temp(PXCORE_HANDLE handle, float* temperatures, const uint16_t* rawFrame, int rangeIndex);
PXCORE_RESULT PXCORE_Raw2TempSingle(PXCORE_HANDLE handle, float* temperature, uint16_t raw,
                                    const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                    int rangeIndex);
PXCORE_RESULT PXCORE_Temp2RawSingle(PXCORE_HANDLE handle, uint16_t* raw, float temperature,
                                    const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                    int rangeIndex);
PXCORE_RESULT PXCORE_TempCorr(PXCORE_HANDLE handle, float* temperatures,
                              const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                              int rangeIndex);
/* PXCORE_TempCorr over the bounding box of ROI roiIndex alone: the box's pixels of source are corrected
   into destination (source itself, or a buffer that does not overlap it); every pixel outside the box is
   left as it is. A ROI never set has an empty box: nothing is written. Everything a ROI's statistics,
   histogram and profiles read lies inside its box. */
PXCORE_RESULT PXCORE_TempCorrROI(PXCORE_HANDLE handle, const float* source, float* destination,
                                 const __thermal_camera_isp_sdk_thermal_correction_information__* correction,
                                 int rangeIndex, int roiIndex);
PXCORE_RESULT PXCORE_BoxBlur(PXCORE_HANDLE handle, float* temperatures, int radius);
PXCORE_RESULT PXCORE_SharpeningFilter(PXCORE_HANDLE handle, float* temperatures);

/* grey: width x height bytes; levels: 257 floats. 0 (NONE) for an unknown mode. */
PXCORE_RESULT PXCORE_GetGreyImage(PXCORE_HANDLE handle, uint8_t* grey, float* levels, const float* temperatures,
                                  const __thermal_camera_isp_sdk_agc_config_param__* agc);
PXCORE_RESULT PXCORE_GetPalettedImage(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* grey);
PXCORE_RESULT PXCORE_GetIsoImage(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* source, const float* temperatures,
                                 const uint8_t* grey);
PXCORE_RESULT PXCORE_GetIsoImage_v2(PXCORE_HANDLE handle, uint8_t* image, const uint8_t* source, const uint8_t* grey,
                                    const float* levels, const float* temperatures);

PXCORE_RESULT PXCORE_GetROIStats(PXCORE_HANDLE handle, __thermal_camera_isp_sdk_roi_statistics__* stats,
                                 const float* temperatures, int index);
PXCORE_RESULT PXCORE_GetROIMaskAll(PXCORE_HANDLE handle, uint32_t* mask);
/* Note the argument order: index before the buffer. */
PXCORE_RESULT PXCORE_GetROIMask(PXCORE_HANDLE handle, int index, uint8_t* mask);
/* counts: binCount ints; edges: binCount + 1 floats. */
PXCORE_RESULT PXCORE_GetHistogram(PXCORE_HANDLE handle, int32_t* counts, float* edges, const float* temperatures,
                                  const __thermal_camera_isp_sdk_histogram_config__* config);
/* values: at least 3200 floats and at least the ROI's width and height. */
PXCORE_RESULT PXCORE_GetProfilePlot(PXCORE_HANDLE handle, float* values, int32_t* count, const float* temperatures,
                                    const __thermal_camera_isp_sdk_profile_plot_config__* config);

/* Fills the engine's file version (1, 1, 0, 0). */
PXCORE_RESULT PXCORE_GetVersion(int32_t version[4]);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PIXCORE_H */
