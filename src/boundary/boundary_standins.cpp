// Stand-ins of the boundary routines until they are built: no boundaries.
// Without open boundaries there is no forcing to evaluate and no boundary
// flux to set; structures still get their face fluxes.
#include "boundary/boundary.h"
#include "structures/structures.h"

void BND_DEFAULT() {}
void BND_CARD(std::string_view, bool& found) { found = false; }
void BND_INIT() {}
void BND_PRINT() {}

void BND_EVAL() {}
void BND_FLUX_DISTRIB() {}
void BND_FACE_FLUX() { STRUCT_FACE_FLUX(); }
