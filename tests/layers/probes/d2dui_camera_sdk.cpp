// The Direct2D toolkit never reaches the camera subsystem, nor through it the camera library.
#include "qvlink/qvlink.h"
