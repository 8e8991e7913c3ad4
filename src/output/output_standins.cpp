// Stand-ins of the initial-condition routines not built yet: a cold start.
#include "output/hotstart.h"

void HOT_READ() {}
void HOT_INIT() {}
