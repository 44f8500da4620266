/*
 * Producers only stamp a line and put it in a queue; the disk work happens later in WriteQueued,
 * which the writer thread, WriteOut and the destructor reach, each holding fileLock_. At the first
 * batch of a new day WriteQueued switches the file name and starts the clean-up, whose own
 * messages go back through the same queue. Locks nest in one order: fileLock_ first, then
 * startLock_ or queueLock_ inside it, so code that holds either of those two must not go on to
 * take fileLock_.
 */
#include "app/foundation/logger.h"

#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/string_list_ex.h"
#include "common/owned.h"
#include "mfc/conversion.h"
#include "mfc/ole_datetime.h"

Logger& Logger::GetInstance() {
    // The clean-up reads the environment: built first, it is destroyed after the logger.
    EnvironmentMan::GetInstance();
    // Built on first use; the language makes this initialisation safe when several threads arrive
    // together.
    static Logger logger(FileHelper::GetModuleFolderPath(L"LOG"));
    return logger;
}

Logger::Logger(const CString& folder, LocalClock clock, LimitDays limitDays)
    : folder_(folder),
      writer_(L"*** LoggerThread ***"),
      cleaner_(L"*** AutoDeleteLoggerThread ***"),
      clock_(std::move(clock)),
      limitDays_(std::move(limitDays)) {
    // Done in the body because it needs folder_ and clock_, which are both set by then.
    SetFileNameFor(Now());
}

Logger::~Logger() {
    {
        // Once closing_ is set under this lock, neither thread can be started again. The lock is
        // released before the stops: the writer may be waiting for it in StartAutoDelete, and
        // stopping it with the lock held would never end.
        ScopedLock guard(startLock_);
        closing_ = true;
    }
    // The writer goes first: at a change of day it may start the clean-up.
    writer_.Stop(INFINITE);
    cleaner_.Stop(INFINITE);
    // Lines queued in the last moments (disconnect, close) are still written.
    if (writerStarted_) WriterThreadProc(nullptr);
    ClearQueue();
}

SYSTEMTIME Logger::Now() const {
    if (clock_) return clock_();
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

void Logger::SetFileNameFor(const SYSTEMTIME& day) {
    year_ = day.wYear;
    month_ = day.wMonth;
    day_ = day.wDay;
    // 5 March 2024 gives LOG_20240305.txt; AutoDeleteThreadProc reads the date back from the eight
    // characters before the dot, so both must change together. An empty folder gives an empty
    // path, which makes WriteQueued drop the lines.
    fileName_ = FormatString(L"LOG_%04d%02d%02d.txt", day.wYear, day.wMonth, day.wDay);
    filePath_ = folder_.IsEmpty() ? CString() : folder_ + L"\\" + fileName_;
}

void Logger::Write(const wchar_t* text) {
    LogEntry entry;
    entry.time = Now();
    entry.text = FormatString(L"[%02d:%02d:%02d.%03d] %s", entry.time.wHour, entry.time.wMinute, entry.time.wSecond,
                              entry.time.wMilliseconds, text ? text : L"");
    // Copied before the entry is moved into the queue, so that the debug output can run after
    // queueLock_ is released.
    CString debugLine = entry.text + L"\r\n";
    {
        ScopedLock guard(queueLock_);
        queue_.push_back(std::move(entry));
    }
    EmitDebugString(debugLine);
}

void Logger::StartWriter() {
    ScopedLock guard(startLock_);
    // The check and the start share one lock, so two callers at once cannot both start the writer.
    if (closing_ || writer_.IsRunning()) return;
    FileHelper::CreateFolderPath(folder_);
    writerStarted_ = true;
    writer_.Run(this, &Logger::WriterThreadProc, CString(), 1, nullptr, 1024);
}

void Logger::StartAutoDelete() {
    // Called from the UI thread at start-up and from the writer at a change of day.
    ScopedLock guard(startLock_);
    if (closing_ || cleaner_.IsRunning()) return;
    cleaner_.Run(this, &Logger::AutoDeleteThreadProc);
}

size_t Logger::GetQueuedCount() {
    ScopedLock guard(queueLock_);
    return queue_.size();
}

void Logger::ClearQueue() {
    ScopedLock guard(queueLock_);
    queue_.clear();
}

void Logger::CheckDayChange() {
    SYSTEMTIME now = Now();
    // The whole date: a month without lines must not keep the old file.
    if (now.wYear == year_ && now.wMonth == month_ && now.wDay == day_) return;
    // year_, month_, day_ and the path change only here after construction, with fileLock_ held by
    // the caller of WriteQueued.
    SetFileNameFor(now);
    StartAutoDelete();
}

std::string Logger::ToAnsiLine(const CString& text) {
    std::string bytes = WideToMultiByte(text, CP_ACP);
    constexpr size_t kMaxBytes = 1023;
    if (bytes.size() <= kMaxBytes) return bytes;
    size_t cut = 0;
    while (cut < bytes.size()) {
        // Walks from the start because a trail byte cannot be told from a single one by its value.
        // With 1022 single bytes followed by a two-byte character, cut stops at 1022, since 1022 +
        // 2 exceeds 1023, and no half character is left.
        size_t step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[cut])) ? 2 : 1;
        if (cut + step > kMaxBytes) break;
        cut += step;
    }
    bytes.resize(cut);
    return bytes;
}

int Logger::WriterThreadProc(void*) {
    // An idle pass neither opens the file nor looks at the date, so a new day's file appears with
    // its first line.
    if (GetQueuedCount() == 0) return 1;
    AcquireSRWLockExclusive(&fileLock_);
    WriteQueued();
    ReleaseSRWLockExclusive(&fileLock_);
    return 1;
}

bool Logger::WriteOut(DWORD waitMs) {
    const ULONGLONG start = GetTickCount64();
    // An SRW lock has no timed wait, hence the polling. With waitMs 0 there is still one attempt
    // before the function gives up.
    while (!TryAcquireSRWLockExclusive(&fileLock_)) {
        if (GetTickCount64() - start >= waitMs) return false;
        Sleep(5);
    }
    if (GetQueuedCount() > 0) WriteQueued();
    ReleaseSRWLockExclusive(&fileLock_);
    return true;
}

void Logger::WriteQueued() {
    // The day is judged when the batch is written, not from entry.time: a line stamped just before
    // midnight but written after it goes into the new file.
    CheckDayChange();
    halvex::HandleOwner file;
    if (!filePath_.IsEmpty())
        file.reset(CreateFileW(filePath_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    if (!file) {
        // Bounds the queue when the folder is missing or the file is locked.
        ClearQueue();
        return;
    }
    for (;;) {
        LogEntry entry;
        {
            // Held only while one entry is taken out, so callers of Write do not wait for the
            // disk.
            ScopedLock guard(queueLock_);
            if (queue_.empty()) break;
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        // OPEN_ALWAYS leaves the position at the start of an existing file; without this move the
        // old lines would be overwritten.
        SetFilePointer(file.get(), 0, nullptr, FILE_END);
        std::string line = ToAnsiLine(entry.text);
        line += "\r\n";
        DWORD written = 0;
        WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

// Goes through every listed file in the folder, not just those named like a log: a name that
// yields no valid date is deleted whatever the limit, so nothing else can be kept there.
int Logger::AutoDeleteThreadProc(void*) {
    WriteFormat(L"< AutoDeleteThread > Start.");
    SYSTEMTIME now = Now();
    COleDateTime today(now.wYear, now.wMonth, now.wDay, 0, 0, 0);
    int limit = limitDays_ ? limitDays_() : EnvironmentMan::GetInstance().LOG_LIMIT_DAY.load();

    CStringListEx names;
    FileHelper::ListFiles(names, folder_);
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        const CString& name = names.GetNext(pos);
        CString path = folder_ + L"\\" + name;
        int dot = name.ReverseFind(L'.');
        // For LOG_20240305.txt the dot is at 12, so the date starts at 4. With fewer than eight
        // characters before the dot, or no dot, the first eight characters of the name are taken.
        int start = dot >= 8 ? dot - 8 : 0;
        CString date = name.Mid(start, 8);
        COleDateTime fileDay(_wtoi(date.Left(4)), _wtoi(date.Mid(4, 2)), _wtoi(date.Mid(6, 2)), 0, 0, 0);
        if (fileDay.GetStatus() != COleDateTime::valid) {
            DeleteFileW(path);
            continue;
        }
        // Whole calendar days; a file dated after today gives a negative count,
        // which as an unsigned value exceeds any limit.
        long long days = (today - fileDay).GetDays();
        // With a limit of 30 on 31 March 2024, the file of 1 March (30 days) stays and that of 29
        // February (31 days) goes. A limit of 0 keeps only today's file.
        if (static_cast<unsigned>(days) > static_cast<unsigned>(limit)) {
            WriteFormat(L"< AutoDeleteThread > logfile[%s], overDay[%d], LimitDay[%d] => delete.", name.GetString(),
                        static_cast<int>(days), limit);
            DeleteFileW(path);
        }
    }
    WriteFormat(L"< AutoDeleteThread > End.");
    return 1;
}
