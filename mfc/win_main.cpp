// Entry point of a program built on CWinApp (link with -municode -mwindows).
// It returns instead of calling ExitProcess: the workers of the process-wide
// objects are joined by their destructors, which only run on a normal return.
#include "mfc/win_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    return AfxWinMain(instance, commandLine, showCommand);
}
