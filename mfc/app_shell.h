#pragma once
// Start-up calls of the application that have nothing to do here: the
// application draws every window itself, hosts no controls and has no shell
// views, so these only keep the start-up code reading as written.
#include "mfc/win_thread.h"

#include <windows.h>

inline BOOL AfxEnableControlContainer() { return TRUE; }

class CShellManager {};

class CMFCVisualManager : public CObject {
public:
    static void SetDefaultManager(CRuntimeClass*) {}
};

class CMFCVisualManagerWindows : public CMFCVisualManager {};
