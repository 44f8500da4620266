// The stand-in classes never depend on the application.
#include "app/foundation/lock.h"
