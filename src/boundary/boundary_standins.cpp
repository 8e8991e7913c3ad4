// Stand-ins of the boundary routines of the flow step until they are built:
// no forcing is evaluated, no flux boundary distributes its discharge, and
// the face fluxes set here are those of the structures alone.
#include "boundary/boundary.h"
#include "structures/structures.h"

void BND_EVAL() {}
void BND_FLUX_DISTRIB() {}
void BND_FACE_FLUX() { STRUCT_FACE_FLUX(); }
