// Must not compile: the camera never reaches the Direct2D toolkit (its outputs do, a layer above it).
#include "app/d2dui/d2d_manager.h"
