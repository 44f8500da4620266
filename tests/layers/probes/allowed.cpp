// The control case: what the foundation may include compiles, so the failures above fail for their reason.
#include "app/records/camera_records.h"
#include "app/foundation/lock.h"
#include "common/owned.h"
#include "mfc/cstring.h"
