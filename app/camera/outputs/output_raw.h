#pragma once
// OutputRAW: the raw 16-bit frames of the camera into .qtf files, each camera frame once, with
// the time, the requester mask and the requesting alarms' configuration in the row before each frame; files
// split at the RAW_REC_FILE_SIZE limit.
#include "app/camera/outputs/recorder_base.h"
#include "app/records/camera_records.h"
#include "qvlink/qvlink.h"

#include <cstdio>
#include <memory>

class CameraAlarms;

// Qvlink's .qtf writing exports, as a table so that a test can put a small size limit in front of them.
struct RawFileSdk {
    IRF_STATUS (*CreateQTF)
    (FILE** file, const char* path, const IRF_IR_FILE_HEADER_T* fileHeader, const IRF_IR_DATA_HEADER_T* dataHeader);
    IRF_STATUS (*Write_v2)
    (FILE* file, const uint16_t* frame, uint32_t pixelCount, uint32_t* frameCounter, uint8_t version,
     const IRF_WRITE_TEMPORARY_T* row, IRF_IR_FILE_SIZE_T sizeLimit);
    IRF_STATUS (*CloseQTF)(FILE** file, IRF_IR_CAM_DATA_T* record);
};
const RawFileSdk& RealRawFileSdk();

// Fills the leading row of a frame: marker, 30, time, mask and, for each alarm k (1..4) whose bit is in the
// mask, its enabled conditions (ROI names, target and type bits, temperatures or trend count) and operator.
// Indexes outside their ranges give an empty name or a zero byte. roiNames: the 20 ROI slots' names.
void BuildFrameRow(IRF_WRITE_TEMPORARY_T& row, int64_t time, int mask, const AlarmSlot* alarms,
                   const CString* roiNames);

class OutputRAW : public RecorderBase {
public:
    // alarms: whose locks guard the alarm fields the rows copy (none in tests of the recorder alone).
    OutputRAW(ThermalCamera& camera, const RawFileSdk* sdk = nullptr, CameraAlarms* alarms = nullptr);
    ~OutputRAW() override;

    const CString& GetFilePath() const { return m_filePath; }
    uint32_t FrameCounter() const { return m_frameCounter; }

protected:
    bool StartRecording() override;
    bool WriteFrame() override;
    void EndRecording() override;
    // The thread sleeps until the camera hands over a frame (once a second at most it looks all the same), also
    // after a frame it could not read: the writer inside that buffer hands over a frame when it leaves.
    HANDLE FrameEvent() override;

private:
    bool OpenFile();
    void CloseFile(bool report);
    void FillRow(int64_t time);

    const RawFileSdk& m_sdk;
    CameraAlarms* m_alarms;
    FILE* m_file = nullptr;
    // A file of this recording was opened and its finish row is still due (also while a split's new file
    // could not be created: the row then names the last file written).
    bool m_unreported = false;
    CString m_filePath;
    CString m_folder;
    uint32_t m_frameCounter = 0;
    int64_t m_lastFrameNumber = -1;
    IRF_IR_FILE_SIZE_T m_sizeLimit = IRF_FILE_SIZE_600MB;
    uint8_t m_version = 0;
    std::unique_ptr<uint16_t[]> m_frame;
    IRF_WRITE_TEMPORARY_T m_row{};
};
