#pragma once
// UI threads: a thread object with its own message loop, made from a runtime
// class so that AfxBeginThread can create it by type.
#include <windows.h>

class CObject;

// Creation by type: what AfxBeginThread needs of a class.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

    template <class T>
    static CRuntimeClass* Of() {
        static CRuntimeClass info{typeid_name<T>(), []() -> CObject* { return new T(); }};
        return &info;
    }

private:
    template <class T>
    static const char* typeid_name() {
        return __PRETTY_FUNCTION__;
    }
};

#define RUNTIME_CLASS(class_name) (CRuntimeClass::Of<class_name>())

class CObject {
public:
    virtual ~CObject() = default;
};

class CWnd;

class CWinThread : public CObject {
public:
    CWinThread() = default;
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // On the new thread: TRUE runs the message loop, FALSE goes to ExitInstance at once.
    virtual BOOL InitInstance() { return FALSE; }
    // The thread's exit code.
    virtual int ExitInstance() { return exitCode_; }
    // The message loop (with the PreTranslateMessage walk) until WM_QUIT; then ExitInstance.
    virtual int Run();
    // Called for each message before it is dispatched; TRUE eats it.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Starts the thread; with CREATE_SUSPENDED it waits for ResumeThread.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
    }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // The object deletes itself when its thread ends; set it to FALSE to wait on m_hThread.
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;

protected:
    int exitCode_ = 0;

private:
    static unsigned __stdcall ThreadEntry(void* self);
};

// A UI thread of the given class (made with new), at the given priority.
// With CREATE_SUSPENDED the caller resumes it. Null when it cannot start.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0);
