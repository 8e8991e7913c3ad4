// Stand-ins of the boundary routines until they are built: no initialisation
// of the boundary records and no summary.
#include "boundary/boundary.h"

void BND_INIT() {}
void BND_PRINT() {}
