// Must not compile: the whole image's chart settings come as copies and go back through their setters.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

EngineHistogramConfig& HeldConfig(ThermalCamera& camera) { return camera.ImageHistogramConfig(); }
