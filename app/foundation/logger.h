#pragma once
// The application log: lines stamped at Write time, queued, and appended every
// 100 ms by "*** LoggerThread ***" to <exe>\LOG\LOG_yyyymmdd.txt in the ANSI
// code page with CR LF. A one-shot worker deletes files past LOG_LIMIT_DAY.
#include "app/foundation/lock.h"
#include "app/foundation/thread_ex.h"
#include "mfc/cstring.h"

#include <deque>
#include <functional>

struct LogEntry {
    SYSTEMTIME time;
    CString text;
};

class Logger {
public:
    using LocalClock = std::function<SYSTEMTIME()>;
    using LimitDays = std::function<int()>;

    static Logger& GetInstance();

    // folder: where the daily files go; clock: local time (GetLocalTime when
    // empty); limitDays: LOG_LIMIT_DAY (the environment's when empty).
    explicit Logger(const CString& folder, LocalClock clock = {}, LimitDays limitDays = {});
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The text is not a format.
    void Write(const wchar_t* text);
    template <class... Args>
    void WriteFormat(const wchar_t* format, const Args&... args) {
        Write(FormatString(format, args...));
    }

    // Runs the writer (loop, 100 ms, stack 1024) unless it runs, creating the
    // LOG folder first.
    void StartWriter();
    void StartAutoDelete();
    // Writes the queued lines now, on the caller's thread, as the writer would; false when the writer held the
    // file for longer than waitMs (a thread stopped in the middle of a write).
    bool WriteOut(DWORD waitMs);

    int WriterThreadProc(void* param);
    int AutoDeleteThreadProc(void* param);

    CString GetFilePath() const { return filePath_; }
    CString GetFolder() const { return folder_; }
    size_t GetQueuedCount();
    CThreadEx<Logger>& GetWriter() { return writer_; }
    CThreadEx<Logger>& GetCleaner() { return cleaner_; }

    // The ANSI bytes of one line: at most 1023, cut on a character boundary.
    static std::string ToAnsiLine(const CString& text);

private:
    void CheckDayChange();
    void SetFileNameFor(const SYSTEMTIME& day);
    void ClearQueue();
    void WriteQueued();
    SYSTEMTIME Now() const;

    std::deque<LogEntry> queue_;
    CSection queueLock_;
    // One writer of the file at a time: the writer thread, or a caller that writes the lines out itself.
    SRWLOCK fileLock_ = SRWLOCK_INIT;
    CString filePath_;
    CString folder_;
    CString fileName_;
    CThreadEx<Logger> writer_;
    CThreadEx<Logger> cleaner_;
    WORD year_ = 0, month_ = 0, day_ = 0;

    LocalClock clock_;
    LimitDays limitDays_;
    CSection startLock_;
    bool writerStarted_ = false;
    bool closing_ = false;
};
