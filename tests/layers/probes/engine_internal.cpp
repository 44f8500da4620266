// Application code must not see the engine's internals, only its public header.
#include "ispvar.h"
