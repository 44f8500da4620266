// Must not compile: the settings dialogs never reach the image view and its ROI manager (they are handed the
// camera's records instead).
#include "app/view/view_geometry.h"
