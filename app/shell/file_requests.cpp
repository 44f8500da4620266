/*
 * Runs the file dialogs on a thread driven by one event per FileRequest value. Signal sets the
 * event at the request's index, ThreadProc turns the index that woke it back into the request, and
 * Handle shows the dialog and passes a chosen path to the handler.
 */
#include "app/shell/file_requests.h"

#include "mfc/pickers.h"

FileRequestWorker::FileRequestWorker(IFileRequestHandler& handler)
    : handler_(handler), thread_(L"*** [ HalvexDlgFileThread ]") {
    for (auto& e : events_) e.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

FileRequestWorker::~FileRequestWorker() {
    if (thread_.IsRunning()) {
        Signal(FileRequest::Quit);
        thread_.Stop(INFINITE);
    }
}

void FileRequestWorker::Start() { thread_.Run(this, &FileRequestWorker::ThreadProc, CString(), 0); }

void FileRequestWorker::Signal(FileRequest request) {
    int i = static_cast<int>(request);
    // A request whose event could not be created is dropped here.
    if (i >= 0 && i < kEventCount && events_[i]) SetEvent(events_[i].get());
}

void FileRequestWorker::StopPumping() {
    if (!thread_.IsRunning()) return;
    Signal(FileRequest::Quit);
    WaitThreadPumpingMessages(&thread_);
}

int FileRequestWorker::ThreadProc(void*) {
    HANDLE handles[kEventCount];
    for (int i = 0; i < kEventCount; ++i) handles[i] = events_[i].get();
    for (;;) {
        DWORD r = WaitForMultipleObjects(kEventCount, handles, FALSE, INFINITE);
        // Quit has index 0 and the wait reports the lowest signalled index, so it wins over file
        // requests pending with it.
        if (r == WAIT_OBJECT_0) return 1;
        if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + kEventCount)
            Handle(static_cast<FileRequest>(r - WAIT_OBJECT_0));
        else if (r == WAIT_FAILED)
            // A closed handle would spin: end the worker instead.
            return 1;
    }
}

void FileRequestWorker::Handle(FileRequest request) {
    const bool recording = request == FileRequest::OpenRecording;
    // Only SaveROISet gets a save dialog; the recording and both ROI-set imports get an open one.
    const bool open = request != FileRequest::SaveROISet;
    const wchar_t* ext = recording ? L"*.qtf" : L"*.json";
    const wchar_t* filter = recording ? L"RAW image File (*.qtf)|*.qtf||" : L"Json File (*.json)|*.json||";
    // No parent: the main window stays usable while the dialog is open.
    CFileDialog dialog(open ? TRUE : FALSE, ext, ext,
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_LONGNAMES, filter, nullptr, 0,
                       TRUE);
    // The dialog structure keeps only a pointer to this text, so the string must live until
    // DoModal returns.
    CString folder = handler_.GetInitialFolder();
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK) return;
    CString path = dialog.GetPathName();
    if (path.IsEmpty()) return;
    handler_.OnFileChosen(request, path);
}
