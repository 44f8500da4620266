// A program on the foundation: builds the pool, loads the settings, starts the
// log and a pooled worker, and ends through InitInstance returning FALSE.
// Everything after that (joining the pool, the last log lines) happens in
// static destructors. With "--leave-thread" it ends instead leaving a named
// thread behind, and with "--hang-past-limit" its main thread waits for that
// thread without end after its close armed a short time limit.
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "app/foundation/process_end.h"
#include "app/foundation/thread_pool.h"
#include "mfc/win_app.h"

namespace {

struct SlowJob {
    int Run(void*) {
        Sleep(300);
        Logger::GetInstance().Write(L"< Probe > pooled job done.");
        return 0;
    }
};

SlowJob g_job;

DWORD WINAPI Stuck(void*) {
    Sleep(INFINITE);
    return 0;
}

// A thread that never ends, under a name the log of the end must show.
HANDLE StartStuckThread() {
    HANDLE thread = CreateThread(nullptr, 0, &Stuck, nullptr, 0, nullptr);
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (thread && describe) describe(thread, L"probe stuck thread");
    return thread;
}

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        EnvironmentMan::SetBasePathOverride(FileHelper::GetModuleFolderPath(L"base"));
        // The pool first: its job still logs when the pool joins it at exit.
        CThreadPoolEx& pool = CThreadPoolEx::GetInstance();
        DataLoader& loader = DataLoader::GetInstance();
        loader.LoadAndWait();
        Logger& logger = Logger::GetInstance();
        logger.StartWriter();
        logger.StartAutoDelete();
        logger.Write(L"< Halvex > Start.");
        pool.CreateThread<SlowJob>(L"probe job")->Run(&g_job, &SlowJob::Run);
        const wchar_t* command = GetCommandLineW();
        if (wcsstr(command, L"--leave-thread")) {
            StartStuckThread();
            EndProcessLeavingThreads(L"< Probe > a thread did not end.");
        }
        if (wcsstr(command, L"--hang-past-limit")) {
            HANDLE stuck = StartStuckThread();
            EndProcessWithin(500);
            WaitForSingleObject(stuck, INFINITE);
        }
        return FALSE;
    }
    int ExitInstance() override {
        Logger::GetInstance().Write(L"< Halvex > End.");
        return 0;
    }
};

ProbeApp theApp;

}  // namespace
