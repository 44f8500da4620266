#pragma once
// The source information list's rows: title text numbers and contents for a live camera or a recording.
// Pure: the list window fills these from the camera and shows them.
#include "app/panels/panel_texts.h"

#include <cstdint>
#include <vector>

struct InfoRow {
    UINT titleId;
    CString content;
};

// Texts the main window takes from the camera it found; all empty when it has none.
struct CameraInfoTexts {
    CString macAddress;
    CString firmwareVersion;
    CString ipAddress;
};

struct CameraFacts {
    int securityMode = 0;
    // Null when no camera information was given.
    const CameraInfoTexts* info = nullptr;
    int sensorCode = -1;  // 0 384x288, 1 640x480, 2 1024x768
    float rangeLow = 0.0f;
    float rangeHigh = 0.0f;
    float receivedRate = 0.0f;
    float processedRate = 0.0f;
};

struct RecordingFacts {
    int securityMode = 0;
    // From the data header: year, month, day, hour, minute, second.
    int dateTime[6] = {};
    uint64_t fileSize = 0;
    int frameCount = 0;
    int width = 0;
    int height = 0;
    float rangeLow = 0.0f;
    float rangeHigh = 0.0f;
};

// Row positions the live refresh rewrites.
constexpr int kCameraRangeRow = 5;
constexpr int kCameraRateRow = 6;
constexpr int kRecordingDateRow = 2;

std::vector<InfoRow> CameraInfoRows(const CameraFacts& camera, int tempFormat, const CString& unit,
                                    const TextLookup& texts);
std::vector<InfoRow> RecordingInfoRows(const RecordingFacts& recording, int tempFormat, int timestampFormat,
                                       const CString& unit, const TextLookup& texts);

// The sensor code of a camera model code from its data block; -1 for an unknown model.
int SensorCodeOfModel(int modelCode);
// "384*288", "640*480", "1024*768"; text 20116 for any other code.
CString SensorText(int sensorCode, const TextLookup& texts);
CString RangeText(float lowCelsius, float highCelsius, int tempFormat, const CString& unit);
CString FrameRateText(float received, float processed);
// The recording's date and time in the order of the timestamp setting (0 y/m/d, 1 d/m/y, 2 m/d/y); empty for
// any other setting.
CString RecordingDateText(int timestampFormat, const int dateTime[6]);
// Bytes, KB, MB or GB: the size is shifted right by 10 bits while it is greater than 1024.
CString FileSizeText(uint64_t bytes);
