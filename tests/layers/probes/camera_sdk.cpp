// The foundation sits below the camera subsystem and never talks to the camera library.
#include "qvlink/qvlink.h"
