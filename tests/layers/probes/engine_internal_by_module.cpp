// Naming the module does not open its internals either.
#include "pixcore/ispvar.h"
