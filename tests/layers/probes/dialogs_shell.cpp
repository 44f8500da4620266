// Must not compile: the dialogs never reach the main window that opens them.
#include "app/shell/halvex_dlg.h"
