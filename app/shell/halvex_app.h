#pragma once
// The program's application object: the start-up sequence and the one modal
// main window. There is no message loop outside that window.
#include "mfc/win_app.h"

class CHalvexApp : public CWinApp {
public:
    CHalvexApp();
    ~CHalvexApp() override;

    BOOL InitInstance() override;
};
