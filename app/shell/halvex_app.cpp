// The main window's header brings the socket API, which must precede windows.h.
#include "app/shell/halvex_dlg.h"

#include "app/shell/halvex_app.h"
#include "app/shell/service_check.h"

#include "app/d2dui/d2d_warm_up.h"

#include "app/foundation/data_loader.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/process_end.h"
#include "mfc/app_shell.h"
#include "mfc/message_box.h"

#include <commctrl.h>
#include <objbase.h>

#include <memory>

CHalvexApp::CHalvexApp() : CWinApp(nullptr) { CoInitialize(nullptr); }

// The process-wide singletons are gone by now: the language module was freed
// by MyHelper's own teardown, so nothing of theirs is touched here.
CHalvexApp::~CHalvexApp() {
    CoUninitialize();
    DebugTrace(L"< CHalvexApp > Destruction!");
}

BOOL CHalvexApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto shellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager(nullptr);
    SetRegistryKey(L"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램");
    // Beside the settings and the language being loaded: the main window's first paint then finds the drawing
    // device started. Over before the window and its chart threads draw anything.
    D2DWarmUp warmUp;
    warmUp.Start();

    // Bounded: a loader that no longer runs answers at once; ENVIRONMENT is valid from here on.
    DataLoader::GetInstance().LoadAndWait();
    // Without a module every numbered text is empty; the program still runs.
    MyHelper::GetInstance().LoadLanguageResource();

    Logger& log = Logger::GetInstance();
    log.StartWriter();
    log.StartAutoDelete();
    log.Write(L"< Halvex > Start.");
    log.Write(L"< Halvex > window service check [ Bonjour Service ]");

    ServiceCheckReport report = DescribeServiceCheck(MyHelper::CheckServiceStatus(L"Bonjour Service"));
    if (*report.logLine) log.Write(report.logLine);
    if (report.showMessage) AfxMessageBox(MyHelper::GetInstance().GetResString(30000), MB_ICONERROR);

    warmUp.Finish();
    {
        auto dialog = std::make_unique<CHalvexDlg>();
        m_pMainWnd = dialog.get();
        dialog->DoModal();
        m_pMainWnd = nullptr;
        shellManager.reset();
        // A chart or camera thread that did not end may still wake and reach the window, the camera, its outputs
        // and the process-wide objects (the log, the settings, the drawing factories): nothing of them is
        // destroyed under it, and no wait for it holds the end up.
        if (ChartThreadsLeftRunning() > 0 || dialog->Camera().ThreadsLeftRunning())
            EndProcessLeavingThreads(L">> [E] < Halvex > a thread did not end: the program ends without it.");
    }
    // Freed while MyHelper still exists, not at exit after it is gone.
    MyHelper::GetInstance().FreeLanguageResource();
    return FALSE;
}

CHalvexApp theApp;
