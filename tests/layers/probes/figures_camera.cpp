// Must not compile: the figures draw from records and values their callers hand them, never from the camera.
#include "app/camera/thermal_camera.h"
