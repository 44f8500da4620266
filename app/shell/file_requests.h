#pragma once
// The main window's file dialogs run on a worker of their own, so that the
// window keeps painting and handling camera messages while the operator
// browses. Requests arrive as auto-reset events: a request made again while
// the same one is pending merges with it.
#include "app/foundation/thread_ex.h"
#include "common/owned.h"
#include "mfc/cstring.h"

#include <windows.h>

enum class FileRequest : int { Quit = 0, OpenRecording = 1, SaveROISet = 2, LoadROISetReplace = 3, LoadROISetAdd = 4 };

// What the worker does with a chosen path. Called on the worker's thread: an
// implementation that touches windows hands the step to their thread.
class IFileRequestHandler {
public:
    virtual ~IFileRequestHandler() = default;
    virtual CString GetInitialFolder() = 0;
    virtual void OnFileChosen(FileRequest request, const CString& path) = 0;
};

class FileRequestWorker {
public:
    static constexpr int kEventCount = 5;

    explicit FileRequestWorker(IFileRequestHandler& handler);
    // Stops the worker (without a time limit: a file dialog that is open must be closed first).
    ~FileRequestWorker();
    FileRequestWorker(const FileRequestWorker&) = delete;
    FileRequestWorker& operator=(const FileRequestWorker&) = delete;

    void Start();
    void Signal(FileRequest request);
    // Asks the worker to end and waits for it while dispatching this thread's
    // messages, so that a step it hands to this thread can still run.
    void StopPumping();
    bool IsRunning() const { return thread_.IsRunning() != 0; }

    int ThreadProc(void* param);

private:
    void Handle(FileRequest request);

    IFileRequestHandler& handler_;
    halvex::HandleOwner events_[kEventCount];
    CThreadEx<FileRequestWorker> thread_;
};
