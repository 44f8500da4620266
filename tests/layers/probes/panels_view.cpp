// Must not compile: the panels stand beside the image view, never on it.
#include "app/view/view_geometry.h"
