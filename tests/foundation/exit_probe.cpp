// A program on the foundation: builds the pool, loads the settings, starts the
// log and a pooled worker, and ends through InitInstance returning FALSE.
// Everything after that (joining the pool, the last log lines) happens in
// static destructors.
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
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
        return FALSE;
    }
    int ExitInstance() override {
        Logger::GetInstance().Write(L"< Halvex > End.");
        return 0;
    }
};

ProbeApp theApp;

}  // namespace
