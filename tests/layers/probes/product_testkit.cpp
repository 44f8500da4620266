// The product never reaches the scenes kept for benchmarks, galleries and tests.
#include "testkit/view_scene.h"
