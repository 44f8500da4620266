// Must not compile: the figures serve the image view and the exported pictures alike, and reach neither.
#include "app/view/roi/roi_man.h"
