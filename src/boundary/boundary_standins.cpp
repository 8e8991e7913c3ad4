// Stand-ins of the boundary routines until they are built: no boundaries.
#include "boundary/boundary.h"

void BND_DEFAULT() {}
void BND_CARD(std::string_view, bool& found) { found = false; }
void BND_INIT() {}
void BND_PRINT() {}
