/*
 * Runs the program's life around one registered application object: AfxWinMain fills in the start
 * parameters, calls InitInstance, then either Run or ExitInstance.
 */
#include "mfc/win_app.h"

#include "mfc/wnd.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const wchar_t* appName) : m_pszAppName(appName) {
    // The last constructed object wins; a program has exactly one.
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
    MSG msg;
    BOOL got;
    while ((got = AfxIdleThenGetMessage(&msg)) != 0) {
        if (got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // WM_QUIT carries the exit code; after an error msg is not filled in, so -1 stands in.
    exitCode_ = got == 0 ? static_cast<int>(msg.wParam) : -1;
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
    CWinApp* app = AfxGetApp();
    // Constructors of global objects run before the entry point, so null means no application
    // object exists.
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine ? commandLine : L"";
    app->m_nCmdShow = showCommand;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
