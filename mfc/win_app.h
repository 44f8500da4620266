#pragma once
// The application object. One global instance per program; the entry point in
// win_main.cpp drives it and then returns normally, so that the C runtime runs
// the destructors of static and function-local objects.
#include <windows.h>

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

    HINSTANCE m_hInstance = nullptr;
    const wchar_t* m_lpCmdLine = L"";
    int m_nCmdShow = SW_SHOWNORMAL;
    const wchar_t* m_pszAppName = nullptr;

protected:
    int exitCode_ = 0;
};

CWinApp* AfxGetApp();

// The body of the program's entry point; returns the exit code.
int AfxWinMain(HINSTANCE instance, const wchar_t* commandLine, int showCommand);
