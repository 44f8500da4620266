// The four numbers of a module's "FileVersion" string, read from its version resource.
#pragma once

#include <cstdint>

namespace pixcore {

// Fills zeros when the module has no readable version block.
void ReadModuleVersion(void* module, int32_t version[4]);

} // namespace pixcore
