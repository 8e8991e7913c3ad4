// Stand-ins of the boundary routines until they are built: no open
// boundaries, so every ghost face of an active cell is a closed side; there
// is no forcing to evaluate and no boundary flux to set, and structures
// still get their face fluxes.
#include "BND_DATA.h"
#include "boundary/bnd_lists.h"
#include "boundary/boundary.h"
#include "structures/structures.h"

void BND_DEFAULT() {}
void BND_CARD(std::string_view, bool& found) { found = false; }

// The open-boundary list stays empty; the wall-face list is its last step.
void BND_INIT() {
  BND_DATA::n_open_bnd = 0;
  BND_DATA::open_bnd.allocate(0);
  BND_WALL_LIST();
}

void BND_PRINT() {}

void BND_EVAL() {}
void BND_FLUX_DISTRIB() {}
void BND_FACE_FLUX() { STRUCT_FACE_FLUX(); }
