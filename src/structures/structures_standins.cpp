// Stand-ins of the structure routines of the flow step until they are built:
// no structures.
#include "structures/structures.h"

void STRUCT_GATE_STATE() {}
void STRUCT_WETDRY(const qel::Array1<int>&, qel::Array1<int>&) {}
void STRUCT_EDDYVIS() {}
void STRUCT_HARDBOTTOM() {}
