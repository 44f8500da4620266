#pragma once
// The kinds of output job and what the alarms ask of the job list and the two recorders. The
// job list and the writers live in app/camera/outputs, above the camera (they draw with Direct2D); the alarms
// reach them only through IOutputRequests.
#include "mfc/cstring.h"

#include <cstdint>

enum class OutputType : int32_t {
    IMAGE = 0,
    CSV = 1,
    STAT_CSV = 2,
    ISO_CSV = 3,
    ROI_CSV = 4,
    RECORDING = 5,
    AVI = 6,
    ALM_IMAGE = 7,
    ALM_CSV = 8,
    ALM_STAT_CSV = 9,
    ALM_ROI_CSV = 10,
};

// "IMAGE" .. "ALM_ROI_CSV"; "" for any other value.
const wchar_t* OutputTypeName(int type);
inline const wchar_t* OutputTypeName(OutputType type) { return OutputTypeName(int(type)); }

// The job list and the recorders as an alarm drives them.
class IOutputRequests {
public:
    virtual ~IOutputRequests() = default;
    // StartOutput (type, periodic, ROI, kind, request name): a pooled job, or for RECORDING and AVI the
    // recorder's requester bit 1 << kind (1 << ROI when kind is -1). The job's serial number, 0 when no job
    // was made (always for the recorders).
    virtual uint64_t StartOutput(OutputType type, int periodic, int roi, int kind, const CString& name) = 0;
    // FindOutput (type, ROI, alarm) and the job's stop event; false when no such job runs.
    virtual bool StopOutput(OutputType type, int roi, int alarm) = 0;
    virtual bool IsOutputRunning(OutputType type, int roi, int alarm) = 0;
    // The recorder of RECORDING or AVI lets go of requester bit.
    virtual void RecordOff(OutputType type, int bit) = 0;
};
