#pragma once
// The application object. One global instance per program; the entry point in
// win_main.cpp drives it and then returns normally, so that the C runtime runs
// the destructors of static and function-local objects.
#include <windows.h>

class CWnd;

// The command id of the help entry in an application's message map.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinApp {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program at once: ExitInstance runs and no message loop starts.
    virtual BOOL InitInstance() { return TRUE; }
    // The exit code of the process.
    virtual int ExitInstance() { return exitCode_; }
    // The message loop, entered only when InitInstance returned TRUE.
    virtual int Run();

    // Stores the key only: nothing in the program writes a profile, so the
    // registry is never touched.
    void SetRegistryKey(const wchar_t* key) { m_pszRegistryKey = key ? key : L""; }
    // The help command has no help file to open.
    virtual void OnHelp() {}

    HINSTANCE m_hInstance = nullptr;
    const wchar_t* m_lpCmdLine = L"";
    int m_nCmdShow = SW_SHOWNORMAL;
    const wchar_t* m_pszAppName = nullptr;
    const wchar_t* m_pszRegistryKey = L"";
    // The window that runs the program (a modal main dialog while it runs);
    // AfxGetMainWnd answers with it.
    CWnd* m_pMainWnd = nullptr;

protected:
    int exitCode_ = 0;
};

CWinApp* AfxGetApp();

// The body of the program's entry point; returns the exit code.
int AfxWinMain(HINSTANCE instance, const wchar_t* commandLine, int showCommand);
