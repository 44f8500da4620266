// Must not compile: the camera never reaches the chart windows that read it.
#include "app/charts/chart_source.h"
