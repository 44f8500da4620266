// Must not compile: the toolkit never reaches the charts built on it.
#include "app/charts/chart_types.h"
