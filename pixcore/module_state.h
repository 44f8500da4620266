#pragma once

namespace pixcore {

// The engine module's own instance handle (resources, version block).
void* ModuleHandle();

}  // namespace pixcore
