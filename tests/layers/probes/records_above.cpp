// The camera records sit below the foundation.
#include "app/foundation/lock.h"
