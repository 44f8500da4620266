// Load and unload of the library: default tables, slot pool, Winsock. DllMain calls these; the unit tests,
// which link the library's code without the DLL, call them around their run.
#pragma once

namespace qvlink {

void LibraryStartup();
void LibraryShutdown();

}  // namespace qvlink
