// Must not compile: the isotherms are read as copies and edited through EditIsotherm.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

IsothermRecord& HeldIsotherm(ThermalCamera& camera) { return camera.GetIsotherm(0); }
