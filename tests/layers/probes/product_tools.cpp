// The product never reaches the simulator or the stand-ins.
#include "tools/camsim/announce.h"
