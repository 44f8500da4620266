/* Qvlink: the camera SDK library.
   The camera protocol over TCP (packets, keep-alive, commands, frame reception, connect sequence),
   the camera's temperature tables and raw-to-temperature conversion, temperature units, and .qtf
   record files. The QVAPI_ image forwarders into the image engine are declared in qvlink_image.h.

   Every record is owned by the caller and filled by the library; the library frees nothing that it
   is given. Camera, packet and file functions return a 16-bit status (IRF_STATUS): 1 for success,
   a negative code otherwise. A connection is two caller-owned handles: the socket (INVALID_SOCKET,
   i.e. -1, when there is none) and the keep-alive timer (NULL or INVALID_HANDLE_VALUE when there is
   none). Winsock is started by the library when it loads; callers need not start it. */
#ifndef QVLINK_H
#define QVLINK_H

#include <winsock2.h>
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
   Status codes */
enum {
    IRF_NO_ERROR = 1,
    IRF_HANDLE_ERROR = -1,    /* no connection; no camera-data slot; range or type out of table */
    IRF_FILE_OPEN_ERROR = -2, /* file not opened or created, or null file handle */
    IRF_FILE_CLOSE_ERROR = -3,
    IRF_FILE_READ_ERROR = -4, /* a frame could not be read in full */
    IRF_END_OF_STREAM = -6,
    IRF_BEGIN_OF_STREAM = -7,
    IRF_FILE_WRITE_ERROR = -8, /* a frame could not be written in full */
    IRF_SOCKET_INIT_ERROR = -9,
    IRF_CONNECTION_CLOSED = -10, /* peer closed (more than 10 empty receives), no reply in time, or a
                                          packet that could not be sent whole */
    IRF_RECEIVE_ERROR = -11,
    IRF_BAD_MAGIC = -12, /* header without the protocol magic; a NAK was sent back */
    IRF_NO_FRAME_MARKER = -14,
    IRF_FILTER_WINDOW_ERROR = -15,
    IRF_FILE_FULL = -16,
    IRF_NOT_QTF_FILE = -18,
    IRF_FILTER_TYPE_ERROR = -19,
    IRF_UNKNOWN_PACKET = -20, /* also: null record given to the slot functions */
    IRF_CAMERA_NAK = -100,
    IRF_BUFFER_ERROR = -1000, /* a required buffer is null, or a header/block not read */
    IRF_ARGUMENT_ERROR = -1001,
    IRF_UNSUPPORTED_MODEL = -1002,
    IRF_DATA_LEVEL_ERROR = -1003, /* data level below 32 */
    IRF_RAW_BUFFER_TOO_SMALL = -1004,
    IRF_PAYLOAD_LENGTH_ERROR = -1005
};
typedef short IRF_STATUS;

/* Always 1 with a buffer and -1000 without; the buffer is never written. */
IRF_STATUS GetError(int code, char* buffer);

/* ---------------------------------------------------------------------------------------------
   Commands (QVAPI_SendCommand, SendCameraMessage) and the message types of SendMessageToCamera.
   Command -> packet id: 0 0x06, 1 0x15, 2 0x20, 3 0x21, 4 0x22, 6 0x50, 7 0x24, 12 0x29, 14 0x33,
   15 0x34, 19 0x36, 22 0xA1, 25 0xC2. SendMessageToCamera knows 0, 1, 2, 3, 4, 6, 7, 8 (0x25),
   9 (0x26), 10 (0x27, 48-byte configuration), 12 and 19. Other values send nothing. */
typedef enum eIR_COMMAND_TYPE {
    _IRF_ACK = 0,
    _IRF_NAK = 1,
    _IRF_ALIVE = 2,
    _IRF_STREAM_START = 3,    /* 0x21: start (or restart) the frame stream */
    _IRF_STREAM_STOP = 4,     /* 0x22 */
    _IRF_CMD_50 = 6,          /* 0x50 */
    _IRF_REQ_CAM_DATA = 7,    /* 0x24, answered by 0x25 */
    _IRF_MSG_25 = 8,          /* 0x25 as a request; SendMessageToCamera only */
    _IRF_MSG_26 = 9,          /* 0x26; SendMessageToCamera only */
    _IRF_MSG_CAM_CONFIG = 10, /* 0x27; SendMessageToCamera only */
    _IRF_REQ_SYS_DATA = 12,   /* 0x29, answered by 0x30 */
    _IRF_CMD_33 = 14,         /* 0x33 */
    _IRF_CMD_34 = 15,         /* 0x34 */
    _IRF_CMD_36 = 19,         /* 0x36 */
    _IRF_COREINFO = 22,       /* 0xA1, answered by 0xA2 */
    _IRF_REQ_EEPROM = 25      /* 0xC2 */
} eIR_COMMAND_TYPE;

/* Packet ids of the camera's replies. */
enum {
    _IRF_IR_DATA = 0x23,    /* one frame */
    _IRF_CAM_DATA = 0x25,   /* the 512-byte data block */
    _IRF_CAM_CONFIG = 0x27, /* configuration message (sent) */
    _IRF_COREINFO_DATA = 0xA2
};

/* Kind of the last packet stored in a record (lastKind). */
enum {
    IRF_KIND_NONE = -1, /* set at the start of every receive call */
    IRF_KIND_ACK = 0,
    IRF_KIND_NAK = 1,
    IRF_KIND_IR_DATA = 5,     /* frame 0x23 */
    IRF_KIND_CAM_DATA = 8,    /* data block 0x25 */
    IRF_KIND_SYS_DATA = 13,   /* system data 0x30 */
    IRF_KIND_RAW_DATA = 16,   /* raw block 0x35 (GetIRImages only) */
    IRF_KIND_TEMP_TABLE = 19, /* 0x37 / 0x38 (GetCamTempTable) */
    IRF_KIND_COREINFO = 23    /* core information 0xA2 */
};

/* Configuration items of 0x27 (QVAPI_SendCameraConfig, SendMessageToCamera type 10). */
enum {
    IRF_CONFIG_DIGITAL_OUT_1 = 1025,
    IRF_CONFIG_DIGITAL_OUT_2 = 1028,
    IRF_CONFIG_SETUP = 1041, /* sent at set-up with 0 then 1, third value 262400 */
    IRF_CONFIG_FRAME_DIVIDER = 2561
};

/* Model codes (data block byte 5). */
enum { IRF_MODEL_ALDER = 0x20, IRF_MODEL_BIRCH = 0x21, IRF_MODEL_CEDAR = 0x22 };

enum { IRF_PACKET_MAGIC = 0x4B455A02, IRF_STAGING_BUFFER_SIZE = 8192, IRF_DATA_BLOCK_SIZE = 512 };

/* Index (0..3) of one temperature range of a camera. */
typedef enum IRF_DYNAMIC_RANGE_T {
    IRF_RANGE_NORMAL = 0,
    IRF_RANGE_HIGH = 1,
    IRF_RANGE_MEDICAL = 2,
    IRF_RANGE_4TH = 3
} IRF_DYNAMIC_RANGE_T;

/* Size limit of a .qtf file for QVAPI_Write_v2; any other value allows no frame. */
typedef enum IRF_IR_FILE_SIZE_T {
    IRF_FILE_SIZE_600MB = 0, /* 629,145,600 bytes */
    IRF_FILE_SIZE_1GB = 1,
    IRF_FILE_SIZE_2GB = 2,
    IRF_FILE_SIZE_3GB = 3,
    IRF_FILE_SIZE_4GB = 4
} IRF_IR_FILE_SIZE_T;

#pragma pack(push, 1)

/* 16-byte header of every packet, both directions, little-endian. */
typedef struct IRF_PACKET_HEADER_T {
    uint32_t magic;  /* IRF_PACKET_MAGIC, or a caller's value in some sent messages */
    uint32_t length; /* total length, header included */
    uint16_t id;
    uint8_t zero[6];
} IRF_PACKET_HEADER_T;

/* One camera connection or one open .qtf file. Zero it, then set rawBuffer, rawCapacity and
   stagingBuffer (8192 bytes) before the first call. offsetCorrection and frameFilter are the
   owner's switches: the library only reads them. */
typedef struct IRF_IR_CAM_DATA_T {
    uint16_t* rawBuffer;    /* receives each frame: image rows and metadata row */
    uint32_t rawCapacity;   /* in 16-bit values */
    uint8_t* stagingBuffer; /* IRF_STAGING_BUFFER_SIZE bytes shared by all reads of the connection */
    uint32_t stagedCount;   /* received bytes not yet consumed */
    uint32_t stagedOffset;  /* offset of the first unconsumed byte */
    int32_t lastKind;       /* IRF_KIND_... */
    uint8_t dataBlock[IRF_DATA_BLOCK_SIZE];
    uint32_t cameraAddress; /* system-data payload bytes 6..9 */
    uint32_t coreWord;      /* core-information payload bytes 0..3 */
    uint16_t coreValue1;    /* bytes 4..5 */
    uint16_t coreValue2;    /* bytes 6..7 */
    uint16_t replyValue1;   /* last ACK/NAK: the packet id it answers */
    uint16_t replyValue2;
    int32_t slotIndex;         /* camera-data slot 0..31, -1 when none */
    uint32_t securityWord;     /* 3 for data level 32, else the range mask; 0 = security mode */
    void* slot;                /* the camera-data slot, null when none */
    uint16_t* slotFrame;       /* the slot's smoothed frame */
    uint32_t offsetCorrection; /* 1: apply the data block's temperature offset to frames */
    int32_t frameFilter;       /* 0 none, 1 3x3 mean, 2 3-tap medians, 3 3x3 median */
    uint8_t reserved[16];
} IRF_IR_CAM_DATA_T;

/* Filled by GetCamSysData. Payload: bytes 0..5 MAC, 6..9 IPv4 (printed 9.8.7.6), 10 two firmware
   nibbles, 11..13 firmware numbers. */
typedef struct IRF_CAM_SYS_DATA_T {
    uint8_t payload[64];
    int32_t kind;         /* -1, or IRF_KIND_SYS_DATA when the payload was stored */
    uint16_t replyValue1; /* values of an ACK or NAK that came instead */
    uint16_t replyValue2;
} IRF_CAM_SYS_DATA_T;

/* Filled by GetCamTempTable. */
typedef struct IRF_CAM_TEMP_TABLE_T {
    uint32_t kind; /* IRF_KIND_TEMP_TABLE when a table was stored */
    uint8_t table37[2056];
    uint8_t table38[2056];
    uint16_t replyValue1;
    uint16_t replyValue2;
} IRF_CAM_TEMP_TABLE_T;

/* .qtf file header. The library itself reads only the version. */
typedef struct IRF_IR_FILE_HEADER_T {
    uint8_t version; /* the camera's data level */
    uint16_t width;
    uint16_t height;
    float emissivity;
    float atmosphere;
    float transmission;
    int32_t zeroOffsetX10;
} IRF_IR_FILE_HEADER_T;

/* .qtf data header (absent in files whose version is 16 or less). */
typedef struct IRF_IR_DATA_HEADER_T {
    uint8_t rangeIndex;
    uint32_t year, month, day, hour, minute, second;
    uint8_t zero[4];
    uint8_t dataBlock[IRF_DATA_BLOCK_SIZE]; /* so byte 33 = data level, byte 34 = model */
    uint8_t reserved[460];
} IRF_IR_DATA_HEADER_T;

/* The row stored before each .qtf frame. Only its first W 16-bit values are stored and read
   (W = 384, 640 or 1024, see QVAPI_Write_v2); the library checks only the marker. The fields
   after the marker are the application's. */
typedef struct IRF_WRITE_TEMPORARY_T {
    uint32_t marker; /* IRF_FRAME_MARKER */
    uint32_t value;
    int64_t time; /* seconds since 1970, UTC */
    uint8_t requesterMask;
    uint8_t conditionBits;
    char roiName1[4][20];
    char roiName2[4][20];
    uint8_t target1[4];
    uint8_t target2[4];
    uint8_t type1[4];
    uint8_t type2[4];
    float temp1a[4];
    float temp1b[4];
    float temp2a[4];
    float temp2b[4];
    uint8_t conditionOperator[4];
    uint8_t rest[2048];
} IRF_WRITE_TEMPORARY_T;

/* Correction record of the older functions. Neutral: 0.95, 20.0, 1.0. */
typedef struct IRF_TEMP_CORR_T {
    float emissivity;
    float ambient; /* degrees Celsius */
    float transmission;
} IRF_TEMP_CORR_T;

#pragma pack(pop)

enum { IRF_FRAME_MARKER = 0x499602D2 };

#ifdef __cplusplus
static_assert(sizeof(IRF_PACKET_HEADER_T) == 16, "packet header");
static_assert(sizeof(IRF_IR_CAM_DATA_T) == 608, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, rawCapacity) == 8, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, stagingBuffer) == 12, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, stagedCount) == 20, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, stagedOffset) == 24, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, lastKind) == 28, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, dataBlock) == 32, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, cameraAddress) == 544, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, coreWord) == 548, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, coreValue1) == 552, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, coreValue2) == 554, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, replyValue1) == 556, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, replyValue2) == 558, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, slotIndex) == 560, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, securityWord) == 564, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, slot) == 568, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, slotFrame) == 576, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, offsetCorrection) == 584, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, frameFilter) == 588, "camera record");
static_assert(offsetof(IRF_IR_CAM_DATA_T, reserved) == 592, "camera record");
static_assert(sizeof(IRF_CAM_SYS_DATA_T) == 72, "system data");
static_assert(offsetof(IRF_CAM_SYS_DATA_T, kind) == 64, "system data");
static_assert(offsetof(IRF_CAM_SYS_DATA_T, replyValue1) == 68, "system data");
static_assert(offsetof(IRF_CAM_SYS_DATA_T, replyValue2) == 70, "system data");
static_assert(sizeof(IRF_CAM_TEMP_TABLE_T) == 4120, "temperature tables");
static_assert(offsetof(IRF_CAM_TEMP_TABLE_T, table38) == 2060, "temperature tables");
static_assert(offsetof(IRF_CAM_TEMP_TABLE_T, replyValue1) == 4116, "temperature tables");
static_assert(sizeof(IRF_IR_FILE_HEADER_T) == 21, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, width) == 1, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, height) == 3, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, emissivity) == 5, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, atmosphere) == 9, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, transmission) == 13, "file header");
static_assert(offsetof(IRF_IR_FILE_HEADER_T, zeroOffsetX10) == 17, "file header");
static_assert(sizeof(IRF_IR_DATA_HEADER_T) == 1001, "data header");
static_assert(offsetof(IRF_IR_DATA_HEADER_T, year) == 1, "data header");
static_assert(offsetof(IRF_IR_DATA_HEADER_T, second) == 21, "data header");
static_assert(offsetof(IRF_IR_DATA_HEADER_T, dataBlock) == 29, "data header");
static_assert(offsetof(IRF_IR_DATA_HEADER_T, reserved) == 541, "data header");
static_assert(sizeof(IRF_WRITE_TEMPORARY_T) == 2310, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, time) == 8, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, requesterMask) == 16, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, roiName1) == 18, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, roiName2) == 98, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, target1) == 178, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, type2) == 190, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, temp1a) == 194, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, temp2b) == 242, "frame row");
static_assert(offsetof(IRF_WRITE_TEMPORARY_T, conditionOperator) == 258, "frame row");
static_assert(sizeof(IRF_TEMP_CORR_T) == 12, "correction record");
#endif

/* ---------------------------------------------------------------------------------------------
   Packets and senders. Every sender deletes the keep-alive timer in *timer, sends (nothing when
   the socket is INVALID_SOCKET), then starts a new keep-alive timer (due at once, every 7000 ms)
   and stores it in *timer. They return 1; a null payload gives -1001. A packet that does not go out
   whole within 5 s, or a send the socket refuses, gives -10: the socket is then shut down (a reader
   blocked on it returns), *timer is NULL and no keep-alive runs for it; disconnect and connect again.
   A keep-alive that fails does the same, and only the first failure of a socket is logged. Each
   socket has its own send lock: a camera that stops reading holds up no other camera. */
IRF_STATUS SendCameraMessage(SOCKET sock, HANDLE* timer, int command, uint16_t value1, uint16_t value2);
IRF_STATUS SendMessageToCamera(SOCKET sock, HANDLE* timer, int type, uint16_t value1, uint16_t value2, uint32_t value3,
                               uint32_t value4, uint32_t value5);
IRF_STATUS SendPaletteMessage(SOCKET sock, HANDLE* timer, const uint8_t* palette);                /* 9228 bytes */
IRF_STATUS SendFirmwareMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* block); /* 1036 */
IRF_STATUS SendMacMessage(SOCKET sock, HANDLE* timer, uint32_t value, const uint8_t* bytes);      /* 32 bytes */
IRF_STATUS SendTempOffsetTableMessage(SOCKET sock, HANDLE* timer, const uint8_t* table);          /* 2056 bytes */

/* ---------------------------------------------------------------------------------------------
   Transport. OpenConnect: 1, -1 or -9; the socket is INVALID_SOCKET on failure. family 2 (IPv4),
   type 1 (stream) for a camera. CloseConnect closes the socket (INVALID_SOCKET afterwards) and
   releases its camera-data slot; the timer is deleted when valid, the caller's copy stays as is. */
IRF_STATUS OpenConnect(SOCKET* sock, HANDLE* timer, const char* address, const char* port, int family, int type);
IRF_STATUS CloseConnect(SOCKET* sock, HANDLE timer);

/* ---------------------------------------------------------------------------------------------
   Reception: one packet per call into the record (lastKind tells what came). These wait until the
   packet is complete; closing the socket from another thread ends the wait. */
IRF_STATUS QVAPI_GetIRImages(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record);
IRF_STATUS GetIRImages2(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record);
IRF_STATUS GetIRImages(SOCKET sock, HANDLE* timer, IRF_IR_CAM_DATA_T* record);
/* The replies to a request: each waits at most 5 s for its packets (then -10). */
IRF_STATUS GetCamSysData(SOCKET sock, HANDLE* timer, IRF_CAM_SYS_DATA_T* sysData);
IRF_STATUS GetCamTempTable(SOCKET sock, HANDLE* timer, IRF_CAM_TEMP_TABLE_T* tables);

/* ---------------------------------------------------------------------------------------------
   Connection. On failure both handles are -1. Each reply of the connect sequence is awaited for at
   most 5 s (then -10). */
IRF_STATUS QVAPI_Connect2(SOCKET* sock, HANDLE* timer, const char* address, uint16_t port, IRF_IR_CAM_DATA_T* record);
IRF_STATUS QVAPI_Connect(SOCKET* sock, HANDLE* timer, const char* address, IRF_IR_CAM_DATA_T* record);
IRF_STATUS QVAPI_Disconnect(SOCKET* sock, HANDLE* timer);
IRF_STATUS QVAPI_SendCommand(SOCKET sock, HANDLE* timer, eIR_COMMAND_TYPE command);
IRF_STATUS QVAPI_SendCameraConfig(SOCKET sock, HANDLE* timer, uint16_t item, uint16_t value, uint32_t value3,
                                  uint32_t value4, uint32_t value5);

/* ---------------------------------------------------------------------------------------------
   .qtf record files. Paths are ANSI and must end in ".qtf" (any case; the path given to
   LoadIRImage and QVAPI_OpenQTF is lower-cased in place). Sizes and positions are 64-bit. */
IRF_STATUS QVAPI_CreateQTF(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fileHeader,
                           const IRF_IR_DATA_HEADER_T* dataHeader);
IRF_STATUS SaveIRHeader(FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fileHeader,
                        const IRF_IR_DATA_HEADER_T* dataHeader);
IRF_STATUS QVAPI_OpenQTF(FILE** file, char* path, IRF_IR_FILE_HEADER_T* fileHeader, IRF_IR_DATA_HEADER_T* dataHeader,
                         IRF_IR_CAM_DATA_T* record, uint64_t* fileSize, uint64_t* position);
IRF_STATUS QVAPI_CloseQTF(FILE** file, IRF_IR_CAM_DATA_T* record);
IRF_STATUS QVAPI_GetIRHeaders(FILE* file, IRF_IR_FILE_HEADER_T* fileHeader, IRF_IR_DATA_HEADER_T* dataHeader,
                              uint64_t* position);
IRF_STATUS GetIRHeaders(FILE* file, IRF_IR_FILE_HEADER_T* fileHeader, IRF_IR_DATA_HEADER_T* dataHeader,
                        uint64_t* position);
IRF_STATUS GetIRHeader(FILE* file, uint8_t* buffer, uint64_t* position); /* the 21-byte file header */
IRF_STATUS LoadIRImage(FILE** file, char* path, uint64_t* fileSize);
/* Appends the first W values of row, then pixelCount + W frame values. */
IRF_STATUS QVAPI_Write_v2(FILE* file, const uint16_t* frame, uint32_t pixelCount, uint32_t* frameCounter,
                          uint8_t version, const IRF_WRITE_TEMPORARY_T* row, IRF_IR_FILE_SIZE_T sizeLimit);
/* Reads the frame at *position into frame (pixelCount + W values) and its row; advances *position. */
IRF_STATUS QVAPI_ReadForward_v2(FILE* file, uint16_t* frame, uint32_t pixelCount, uint64_t fileSize, uint64_t* position,
                                IRF_WRITE_TEMPORARY_T* row, int loop, uint8_t version, IRF_IR_CAM_DATA_T* record);
IRF_STATUS GetIRImageFromStream_v3(FILE* file, uint16_t* frame, uint32_t pixelCount, uint64_t fileSize,
                                   uint64_t* position, IRF_WRITE_TEMPORARY_T* row, int loop, uint8_t version);

/* ---------------------------------------------------------------------------------------------
   Camera-data slots and temperature ranges. */
/* Bounds of range 0..3 of the record's slot: 1, or -1 (no slot, bad range) with outputs untouched. */
IRF_STATUS QVAPI_GetTempRangeValue(IRF_IR_CAM_DATA_T* record, IRF_DYNAMIC_RANGE_T range, float* tMin, float* tMax,
                                   uint16_t* rawMin, uint16_t* rawMax);
IRF_STATUS CreateIRCamDataArbor(IRF_IR_CAM_DATA_T* record);
IRF_STATUS CloseIRCamDataArbor(IRF_IR_CAM_DATA_T* record);
IRF_STATUS LoadIRCamDataArbor(IRF_IR_CAM_DATA_T* record, const uint16_t* frame);
IRF_STATUS GetTempMapTableArbor(IRF_IR_CAM_DATA_T* record, float* table, int range); /* 65,536 entries */
IRF_STATUS GetTempRangeValueArbor(IRF_IR_CAM_DATA_T* record, int range, short* tMin, short* tMax);
IRF_STATUS GetTempRangeValue(int range, short* tMin, short* tMax);
IRF_STATUS GetCameraTempRangeValue(int cameraType, int range, short* tMin, short* tMax);

/* ---------------------------------------------------------------------------------------------
   Temperature units and radiometric helpers (single precision, degrees Celsius). */
float ConvertCelsToFah(float celsius);
float ConvertFahToCels(float fahrenheit);
float ConvertKelvToCels(float kelvin);
float ConvertCelToKel(float celsius);
float ConvertKelvToFah(float kelvin);
float ConvertFahToKel(float fahrenheit);
/* Raw-domain correction through a 65,536-entry table; -1000.0 for a null table or record. */
float GetCorrectedTemp(const float* table, const IRF_TEMP_CORR_T* correction, uint16_t raw);
float GetIRdataToTemp(uint16_t raw, const float* table, const IRF_TEMP_CORR_T* correction);
/* Rectangles are left, top, right, bottom (right and bottom excluded); the vertical bounds must lie
   inside the image. Pixels outside 0.0 .. 70.1 degrees are ignored. 1, or -1000. */
IRF_STATUS GetFaceTemp(const float* image, const int* rectA, const int* rectB, float* faceTemp, float* hotAreaMean,
                       int width);
/* Element width x height + 325 of the frame (in its metadata row); 0 for a null frame. */
uint16_t GetThermistorEnvVal(const uint16_t* frame, int width, int height);

#ifdef __cplusplus
}
#endif

/* The older exports that the application does not call. */
#include "qvlink/qvlink_older.h"

#endif
