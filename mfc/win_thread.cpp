/*
 * Gives a thread object its own message loop. AfxBeginThread creates the object by class and
 * starts it suspended; ThreadEntry then runs InitInstance, Run and ExitInstance on the new thread
 * and, by default, deletes the object.
 */
#include "mfc/win_thread.h"

#include "mfc/wnd.h"

#include <process.h>

CWinThread::~CWinThread() {
    // Closing the handle does not stop the thread, so this also works when the object deletes
    // itself on it.
    if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

int CWinThread::Run() {
    MSG msg;
    BOOL got;
    while ((got = AfxIdleThenGetMessage(&msg)) != 0) {
        if (got == -1) break;
        if (PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    exitCode_ = got == 0 ? static_cast<int>(msg.wParam) : -1;
    return ExitInstance();
}

unsigned __stdcall CWinThread::ThreadEntry(void* self) {
    auto* thread = static_cast<CWinThread*>(self);
    int code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
    // The code was saved first, because self is gone after this.
    if (thread->m_bAutoDelete) delete thread;
    return static_cast<unsigned>(code);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize) {
    // One object starts at most one thread.
    if (m_hThread) return FALSE;
    unsigned id = 0;
    uintptr_t handle =
        _beginthreadex(nullptr, stackSize, &CWinThread::ThreadEntry, this, flags & CREATE_SUSPENDED, &id);
    if (!handle) return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nThreadID = id;
    return TRUE;
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD flags) {
    if (!threadClass) return nullptr;
    auto* thread = dynamic_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread) return nullptr;
    // Started suspended so that the priority is set before it runs a line.
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    // From here a self-deleting object may already be gone, so it is not touched again.
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}
