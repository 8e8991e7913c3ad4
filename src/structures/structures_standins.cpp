// Stand-ins of the structure routines of the sediment step until they are
// built: no structures.
#include "structures/structures.h"

void STRUCT_HARDBOTTOM() {}
