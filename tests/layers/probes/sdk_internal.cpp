// A client of the camera library sees its public headers, not its slots.
#include "slots.h"
