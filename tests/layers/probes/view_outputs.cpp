// Must not compile: the image view shares the exported picture's figures through app/figures, never by reaching
// the output writers.
#include "app/camera/outputs/frame_composer.h"
