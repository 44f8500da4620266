/* Qvlink: the older exports that SDK clients still call and the application does not: service
   messages (firmware update, FPGA register, EEPROM), the older .qtf stream frames and the file kind
   with 1028-byte headers, the older grey-image, palette and temperature-map functions, the GDI colour
   bar, the older temperature functions and the older 8-bit image filters.

   Included by qvlink.h; the records and status codes are those of qvlink.h. */
#ifndef QVLINK_OLDER_H
#define QVLINK_OLDER_H

#include "qvlink/qvlink.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
   Service messages. The senders work as every sender of qvlink.h. The readers take one reply each,
   wait at most 5 s for it (then -10), answer a header without the magic with a NAK (RecvEEPROM,
   which has no timer, does not) and return -12, and refuse a reply shorter than its record (-1005,
   payload left unread); a longer reply is read whole and only its first bytes are kept. */
enum { IRF_UPDATE_BLOCK_SIZE = 2068, IRF_FPGA_REGISTER_SIZE = 8, IRF_EEPROM_SIZE = 8194 };
enum { IRF_KIND_FPGA_REGISTER = 20, IRF_KIND_UPDATE_REPLY = 21 };

#pragma pack(push, 1)
typedef struct IRF_UPDATE_REPLY_T {
    uint8_t data[16];     /* first 16 bytes of the 0x82 payload */
    int32_t kind;         /* -1, IRF_KIND_ACK, IRF_KIND_NAK or IRF_KIND_UPDATE_REPLY */
    uint16_t replyValue1; /* values of an ACK or NAK */
    uint16_t replyValue2;
} IRF_UPDATE_REPLY_T;

typedef struct IRF_FPGA_REPLY_T {
    uint8_t data[8]; /* first 8 bytes of the 0x91 payload */
    int32_t kind;    /* IRF_KIND_FPGA_REGISTER when it came; kept as it was otherwise */
    uint16_t replyValue1;
    uint16_t replyValue2;
} IRF_FPGA_REPLY_T;
#pragma pack(pop)

IRF_STATUS SendUpdateMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* block); /* 2068 bytes */
IRF_STATUS GetUpdateData(SOCKET sock, HANDLE* timer, IRF_UPDATE_REPLY_T* reply);
IRF_STATUS SendFpgaRegMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* reg); /* 8 bytes */
IRF_STATUS GetFpgaRegData(SOCKET sock, HANDLE* timer, IRF_FPGA_REPLY_T* reply);
IRF_STATUS SendSetEEPROM(SOCKET sock, HANDLE* timer, const uint8_t* image); /* 8194 bytes */
IRF_STATUS SendGetEEPROM(SOCKET sock, HANDLE* timer);
/* The second argument is not used. */
IRF_STATUS RecvEEPROM(SOCKET sock, HANDLE* unused, uint8_t* image);

/* ---------------------------------------------------------------------------------------------
   Older stream frames inside .qtf files, by the file's version byte v: u32 IRF_FRAME_MARKER,
   i32 value, [v >= 20: u64 time (seconds since 1970), W - 8 zero u16], then n values (v < 32) or
   n + W values (v >= 32), n = pixel count, W the row width of QVAPI_Write_v2. Positions and file
   sizes of these readers are 32-bit; the readers never seek outside the given file size. */
IRF_STATUS QVAPI_Write(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value, uint32_t* frameCounter,
                       uint8_t version);
IRF_STATUS QVAPI_ReadForward(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize, uint32_t* position,
                             int32_t* value, int64_t* time, int loop, uint8_t version, IRF_IR_CAM_DATA_T* record);
IRF_STATUS QVAPI_ReadBackword(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position, int32_t* value,
                              int64_t* time, uint8_t version, IRF_IR_CAM_DATA_T* record);
/* Frames of 2n + 8 bytes (no time, n values) from position 21, or 1022 with from1022 set. */
IRF_STATUS GetIRImageFromStream(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                uint32_t* position, int32_t* value, int loop);
IRF_STATUS GetIRImageFromStream_n(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                  uint32_t* position, int32_t* value, int loop, int from1022);
IRF_STATUS GetIRImageFromStream_v2(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t fileSize,
                                   uint32_t* position, int32_t* value, int64_t* time, int loop, uint8_t version);
/* Backward: reads the frame at *position and steps back one frame; -7 (position at the first frame)
   when there is no frame before the one read. */
IRF_STATUS GetRevIRImageFromStream(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                   int32_t* value);
IRF_STATUS GetRevIRImageFromStream_n(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                     int32_t* value, int from1022);
IRF_STATUS GetRevIRImageFromStream_v2(FILE* file, uint16_t* buffer, uint32_t pixelCount, uint32_t* position,
                                      int32_t* value, int64_t* time, uint8_t version);
/* Value 0 and below is stored as 33. SetIRImageToStream always writes frames without time. */
IRF_STATUS SetIRImageToStream(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value,
                              uint32_t* frameCounter);
IRF_STATUS SetIRImageToStream_v2(FILE* file, const uint16_t* values, uint32_t pixelCount, int32_t value,
                                 uint32_t* frameCounter, uint8_t version);
/* Creates a file holding the 21-byte file header only. */
IRF_STATUS SaveIRImage(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fileHeader);

/* ---------------------------------------------------------------------------------------------
   The file kind with a 1028-byte header and frames of a 260-byte frame header plus data, at a
   stride of width x height x 2 + 260 bytes from offset 1028; at most 9601 frames. */
#pragma pack(push, 1)
typedef struct IRF_QTF_HEADER_T {
    char tag[3];         /* "QTF" */
    uint16_t headerSize; /* 1024 */
    uint8_t caller0;
    uint8_t kind; /* 20 */
    uint16_t width;
    uint16_t height;
    uint8_t caller1[17];
    int32_t year, month, day; /* 0 when the local time is not available */
    int32_t hour, minute;     /* -1 when the local time is not available */
    int32_t second;           /* -1 likewise; AppendNewFrame also stores the frame count here */
    uint32_t frameCount;      /* written by AppendNewFrame, read by QueryFrame */
    int32_t rate;             /* set to 30 at creation when 0 or below */
    uint8_t caller2[968];
} IRF_QTF_HEADER_T;

/* The caller's frame record: the 260-byte frame header, then width x height values. Its first
   valueCount x 2 bytes (header included) are the frame's data part. */
typedef struct IRF_QTF_FRAME_HEADER_T {
    uint8_t tag; /* 'X' */
    uint8_t caller1;
    uint8_t zero;
    uint8_t caller3;
    uint32_t frameNumber; /* 1 for the first frame */
    uint64_t time;        /* seconds since 1970, taken at writing */
    uint32_t valueCount;
    uint8_t caller2[240];
} IRF_QTF_FRAME_HEADER_T;
#pragma pack(pop)

enum { IRF_QTF_OPEN_READ = 0, IRF_QTF_CREATE = 1 };
enum { IRF_QUERY_NEXT = 3, IRF_QUERY_PREVIOUS = 4, IRF_QUERY_FIRST = 5, IRF_QUERY_LAST = 6 };

/* Mode 1 creates the file and writes the header (filling tag, sizes and local time); any other mode
   opens an existing file (path check as LoadIRImage) and reads its header: -18 when it is not one. */
IRF_STATUS QTFFileOpen(FILE** file, char* path, int mode, IRF_QTF_HEADER_T* header);
/* Appends the next frame (flag 0: -1000; more than 9600 frames: -16) and stores the count. */
IRF_STATUS AppendNewFrame(FILE* file, void* frame, int flag);
/* Reads the next, previous, first or (any other kind) last frame relative to the record's frame
   number into the record. -1000 when the stored value count does not fit the record. */
IRF_STATUS QueryFrame(FILE* file, const IRF_QTF_HEADER_T* header, void* frame, int unused, int kind, int loop);
IRF_STATUS CloseIRStream(FILE* file);

/* ---------------------------------------------------------------------------------------------
   Older grey-image functions. Levels and spans are degrees Celsius; automatic modes write both back,
   and a span below 6 becomes 6. Files are read from the folder of the process's executable. */
#pragma pack(push, 1)
typedef struct IRF_IMAGE_AGC_T {
    int32_t manual;   /* non-zero: level and span are the caller's */
    int32_t autoMode; /* 0 0.1 %, 1 clipFraction, 2 mean +- sigmaFactor sigma, 3 mean, 4 2 % wide */
    int32_t mapMode;  /* 0 linear, 2 clipped, 3 adaptive, 4 valley equalisation, other power law */
    float clipFraction;
    float sigmaFactor;
    uint8_t greyOffset;
    float exponent;
    int32_t clipLimit;
    float spreadFactor;
    float smoothFactor;
    float clipState; /* carried from call to call; 0 = none yet */
} IRF_IMAGE_AGC_T;
#pragma pack(pop)

/* Index of a palette in "colormap.bin". */
typedef enum IRF_PALETTE_TYPE_T { IRF_PALETTE_FIRST = 0 } IRF_PALETTE_TYPE_T;

/* 1; -1000 for a null buffer, record, raw frame, level, span, AGC record or correction, or a record
   of level 16 or below without table; -1 from level 33 for a range index above 3 or a record without
   its slot. The Arbor forms refuse data levels below 32 with -1. The pixel count is limited to the raw
   frame's capacity (and from level 33 to the model's frame). */
IRF_STATUS GetImage(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, const float* table, float* level,
                    float* span, IRF_IMAGE_AGC_T* agc);
IRF_STATUS GetImageArbor(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, float* level, float* span,
                         IRF_IMAGE_AGC_T* agc);
IRF_STATUS GetCorrectedImage(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount, const float* table,
                             const IRF_TEMP_CORR_T* correction, float* level, float* span, IRF_IMAGE_AGC_T* agc);
IRF_STATUS GetCorrectedImageArbor(uint8_t* grey, IRF_IR_CAM_DATA_T* record, int pixelCount,
                                  const IRF_TEMP_CORR_T* correction, float* level, float* span, IRF_IMAGE_AGC_T* agc);
/* Adds one count per pixel (counts has 65,536 entries and is not cleared). */
IRF_STATUS GetIRHistogram(int* counts, const uint16_t* frame, int pixelCount);
/* 768 bytes of one palette (or its reversed form) from "colormap.bin": 1, -2 no file, -1000. */
IRF_STATUS GetImageLUT(uint8_t* palette, int index, int reversed);
IRF_STATUS QVAPI_GetImageLUT(IRF_PALETTE_TYPE_T index, int reversed, uint8_t* palette);
/* 65,536 floats from "TempMapTable_L.bin" (type 0) or "TempMapTable_M.bin" (type 1): 1, -2, -1000. */
IRF_STATUS GetTempMapTable(float* table, int type);
/* 32 bpp 0x00RRGGBB, 16 bpp RGB565, 24 bpp the palette bytes of entry 255 - g; other depths write
   nothing. Mirror reverses rows, flip takes them bottom up. -1000 for a null buffer or palette. */
IRF_STATUS GetGrayToPaletteImage(const uint8_t* grey, void* image, uint16_t width, uint16_t height,
                                 const uint8_t* palette, int bitsPerPixel, int mirror, int flip);

/* ---------------------------------------------------------------------------------------------
   Colour bar. DrawColorBar paints the palette bar, the top and bottom values (unit 0 Celsius,
   1 Fahrenheit, 2 Kelvin, other: no labels) and a tick scale at the right edge of the window's client
   area; the palette (768 bytes) is not read with scaleOnly. DrawMinMaxPos paints the cold and hot
   markers. Both return the result of their last GDI call. */
BOOL DrawColorBar(HWND window, HDC dc, const uint8_t* palette, float level, float span, int unit, bool scaleOnly);
BOOL DrawMinMaxPos(HDC dc, POINT cold, POINT hot, int size);

/* ---------------------------------------------------------------------------------------------
   Older temperature functions, for every data level (the caller's 65,536-entry table serves levels
   up to 16; the Arbor forms need level 32 and up). */
#pragma pack(push, 1)
typedef struct IRF_IMAGE_SIZE_T {
    uint16_t width, height;
} IRF_IMAGE_SIZE_T;
typedef struct IRF_POINT_T {
    int32_t x, y;
} IRF_POINT_T;
typedef struct IRF_ROI_RECT_T {
    int32_t left, top, right, bottom;
} IRF_ROI_RECT_T; /* right, bottom excluded */
typedef struct IRF_ROI_TEMP_T {
    float minimum, maximum, mean, deviation;
} IRF_ROI_TEMP_T;
#pragma pack(pop)

/* -1000.0 for a null record (or table, in the forms that take one). A null correction or a point
   outside the image gives 0.0 from level 33 (as does a record without its slot, a range index above 3
   or a size larger than the model's frame) and -1000.0 below. Arbor forms: -1.0 below level 32. */
float GetPointTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                   const IRF_TEMP_CORR_T* correction, IRF_POINT_T point);
float GetPointTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                        IRF_POINT_T point);
float GetNeighborPointTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                           const IRF_TEMP_CORR_T* correction, IRF_POINT_T point);
float GetNeighborPointTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                                IRF_POINT_T point);
/* The rectangle is limited to the image (and put in order). 1; -1000 null record or table, or a raw
   frame smaller than the size; -1001 a null rectangle, result, position or correction, or no pixel left
   (nothing is written then); -1 below level 32 (Arbor), no slot or a range index above 3. Positions are
   (x, y): from level 33 of the first extreme, below of the last. */
IRF_STATUS GetROITemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                      const IRF_TEMP_CORR_T* correction, const IRF_ROI_RECT_T* rect, IRF_ROI_TEMP_T* result,
                      int* minPosition, int* maxPosition);
IRF_STATUS GetROITempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                           const IRF_ROI_RECT_T* rect, IRF_ROI_TEMP_T* result, int* minPosition, int* maxPosition);
/* width x height temperatures into image: 1; -1000 null record, table or image; -1001 null correction;
   -1 as for the rectangles. */
IRF_STATUS GetRawToTemp(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const float* table,
                        const IRF_TEMP_CORR_T* correction, float* image);
IRF_STATUS GetRawToTempArbor(IRF_IR_CAM_DATA_T* record, IRF_IMAGE_SIZE_T size, const IRF_TEMP_CORR_T* correction,
                             float* image);
/* -1000.0 null record or correction; 0.0 below level 32 or without slot. */
float ConvertRawToTempArbor(IRF_IR_CAM_DATA_T* record, const IRF_TEMP_CORR_T* correction, int raw);
/* 64536 null record or correction; 0 below level 32 or without slot. */
uint16_t ConvertTempToRawArbor(IRF_IR_CAM_DATA_T* record, const IRF_TEMP_CORR_T* correction, float temperature);

/* ---------------------------------------------------------------------------------------------
   Older 8-bit image filters, in place. Radius errors -15, unknown kernel type -19, null image -1000. */
void BilateralFilter(uint8_t* image, uint16_t width, uint16_t height, float spatialSigma, float rangeSigma, int radius);
IRF_STATUS BoxBlur(uint8_t* image, int width, int height, int radius);
IRF_STATUS FastStackBlur(uint8_t* image, int width, int height, int radius);
/* Kernel of 2r + 1 entries and weight table of (2r + 1) x 256 entries for r in 1..248 (others are
   brought into that range); returns 255 x r x r, or 0 for a null buffer. */
uint32_t GetGaussianKernel(uint32_t* kernel, uint32_t* weights, int radius);
IRF_STATUS FastGaussianBlur(uint8_t* image, int width, int height, const uint32_t* kernel, const uint32_t* weights,
                            int radius);
/* Kernel types 2, 3 (smoothing) and 4, 5 (sharpening). Colour images: 32 bpp (byte 3 becomes 0),
   24 bpp, any other value RGB565. */
IRF_STATUS ApplyImageFilter(uint8_t* image, uint16_t width, uint16_t height, int type);
IRF_STATUS ApplyColorImageFilter(void* image, uint16_t width, uint16_t height, int type, int bitsPerPixel);

#ifdef __cplusplus
}

static_assert(sizeof(IRF_UPDATE_REPLY_T) == 24, "update reply");
static_assert(sizeof(IRF_FPGA_REPLY_T) == 16, "FPGA reply");
static_assert(sizeof(IRF_QTF_HEADER_T) == 1028, "1028-byte header");
static_assert(offsetof(IRF_QTF_HEADER_T, width) == 7, "1028-byte header");
static_assert(offsetof(IRF_QTF_HEADER_T, year) == 28, "1028-byte header");
static_assert(offsetof(IRF_QTF_HEADER_T, second) == 48, "1028-byte header");
static_assert(offsetof(IRF_QTF_HEADER_T, frameCount) == 52, "1028-byte header");
static_assert(offsetof(IRF_QTF_HEADER_T, rate) == 56, "1028-byte header");
static_assert(sizeof(IRF_QTF_FRAME_HEADER_T) == 260, "frame header");
static_assert(offsetof(IRF_QTF_FRAME_HEADER_T, frameNumber) == 4, "frame header");
static_assert(offsetof(IRF_QTF_FRAME_HEADER_T, time) == 8, "frame header");
static_assert(offsetof(IRF_QTF_FRAME_HEADER_T, valueCount) == 16, "frame header");
static_assert(sizeof(IRF_IMAGE_AGC_T) == 41, "AGC record");
static_assert(offsetof(IRF_IMAGE_AGC_T, greyOffset) == 20, "AGC record");
static_assert(offsetof(IRF_IMAGE_AGC_T, clipState) == 37, "AGC record");
static_assert(sizeof(IRF_IMAGE_SIZE_T) == 4, "image size");
static_assert(sizeof(IRF_POINT_T) == 8, "point");
#endif

#endif
