#pragma once
// The common interface of every output writer: created per job by the pooled output worker,
// opened once, written once or every output interval, finished once, all on the job's worker thread.
#include "app/camera/output_types.h"
#include "mfc/cstring.h"

#include <windows.h>

class ThermalCamera;
class IHistoryList;

// What a writer knows of its job, fixed when the job starts.
struct OutputJobInfo {
    OutputType type = OutputType(-1);
    int alarm = -1;  // -1 for the operator's jobs
    int roi = -1;    // the ROI, or the isotherm index of an isotherm job
};

// History rows: start rows white without a path, finish rows in this blue with the last file's path.
constexpr int kStartRowColor = 255 | (255 << 8) | (255 << 16);
constexpr int kFinishRowColor = 62 | (123 << 8) | (188 << 16);
// Rows that say why an output was not made or ended early, in the recording buttons' red.
constexpr int kFailureRowColor = 199 | (99 << 8) | (92 << 16);

// History texts of outputs that failed.
enum OutputFailureText : int {
    kRawCreateFailed = 20381,    // "Raw recording failed: the file could not be created"
    kRawWriteFailed = 20382,     // "Raw recording stopped: the file could not be written"
    kVideoCreateFailed = 20383,  // "Video recording failed: the file could not be created"
    kVideoWriteFailed = 20384,   // "Video recording stopped: the file could not be written"
    kVideoDiskFull = 20385,      // "Video recording stopped: the disk is full"
    kRecordingNoSource = 20386,  // "Recording needs a connected camera or an open file"
    kImageFailed = 20387,        // "Image could not be saved"
    kCsvFailed = 20388,          // "CSV could not be saved"
    kRecorderNotRunning = 20389,  // "Recording could not start: the recorder is not running"
    kVideoPictureFailed = 20390,  // "Video recording failed: the picture could not be prepared"
    kVideoNoRoom = 20391,         // "Video recording failed: the disk is full"
};

// The source's part of automatic file names: the camera's address, or in file mode the recording's file
// name without its extension (never the address of a camera connected before); safe for a file name.
CString SourceNamePart(ThermalCamera& camera);

class OutputBase {
public:
    explicit OutputBase(ThermalCamera* camera) : m_camera(camera) {}
    virtual ~OutputBase() = default;
    OutputBase(const OutputBase&) = delete;
    OutputBase& operator=(const OutputBase&) = delete;

    // Stores the three values and binds the camera's history list; 1 on success.
    virtual int Open(int periodic, const CString& basePath, const CString& requestName);
    virtual int Reserved() { return 1; }
    // One sample or frame: non-zero goes on, 0 stops the job.
    virtual int Write() = 0;
    // Closes and reports; the owner window is not used by any writer.
    virtual void Finish(HWND owner);
    virtual int GetROIIndex() const { return -1; }

    void SetJob(const OutputJobInfo& job) { m_job = job; }
    const OutputJobInfo& Job() const { return m_job; }
    // ALM_IMAGE, ALM_CSV, ALM_ROI_CSV or ALM_STAT_CSV.
    static bool IsAlarmType(OutputType type);
    bool IsAlarmJob() const { return IsAlarmType(m_job.type); }
    const CString& GetFilePath() const { return m_filePath; }
    const CString& GetFolder() const { return m_folder; }
    // The failure text of the job's last failure (an OutputFailureText), 0 when none.
    int Failure() const { return m_failure; }

protected:
    void SetLastFile(const CString& path);
    // A row, when a history list is bound.
    void Report(int textId, int color, const CString& path) const;
    // Why the output was not made: the operator's job says so in a failure row at once; an alarm's job keeps
    // it for the job list, which lets the alarms say it once for all the jobs of a raise.
    void ReportFailure(int textId);
    // The alarm number of names (alarm index + 1).
    int AlarmNumber() const { return m_job.alarm + 1; }

    ThermalCamera* m_camera;
    OutputJobInfo m_job;
    IHistoryList* m_history = nullptr;
    int m_periodic = 0;
    CString m_basePath;
    CString m_requestName;
    CString m_filePath;
    CString m_folder;
    int m_failure = 0;
};
